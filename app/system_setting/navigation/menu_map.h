// The entries of the settings menu and the rule that chooses which of them the menu offers, from
// the user's rights, the number of selected connected printers and the current model's sections.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QWidget;

namespace molv {

struct MenuMap {
    QString key; // also the translation key of the row's label
    QString icon; // asset path of an SVG image
    QString activeIcon; // shown while the entry is the current one
    int index = 0; // the entry's page in the page area
    // Makes the entry's page; the page area owns what it returns.
    std::function<QWidget*()> page;
    // Printer information, basic and port settings keep their state while another page is shown.
    bool keepAlive = false;
};

namespace menu_map {

// The eleven entries in index order, with the given page makers (missing ones: none).
QList<MenuMap> allEntries(const std::function<std::function<QWidget*()>(const QString& key)>& pageFor = {});

// The keys the menu offers, in menu order. The printer pages need a positive count, a current
// model configuration and a user whose editFlag is 1; "printerInfo" also needs a count of exactly 1.
QStringList menuKeys(int lastCount, const std::optional<nlohmann::ordered_json>& modelConfig,
                     const std::optional<User>& user);

} // namespace menu_map

// Empties `shown` and refills it with the entries of `all` for the keys, in key order.
void updateMenuMap(QList<MenuMap>& shown, const QList<MenuMap>& all, const QStringList& keys);

} // namespace molv

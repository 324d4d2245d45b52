// The settings shell's state without widgets: the eleven menu entries, the shown ones, the current
// page, and the handler of the count notice that chooses the current model configuration, reads
// the connected printers' resolution and recomputes the menu.
#pragma once
#include "app/request/http_api.h"
#include "app/system_setting/navigation/menu_map.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>

namespace molv {

class SystemParameterNavigationState : public QObject {
    Q_OBJECT
public:
    using PageFor = std::function<std::function<QWidget*()>(const QString& key)>;
    explicit SystemParameterNavigationState(const PageFor& pageFor = {}, QObject* parent = nullptr);

    const QList<MenuMap>& entries() const { return entries_; }
    // The one list object the menu column reads; refilled in place.
    QList<MenuMap>& shownEntries() { return shown_; }
    QStringList shownKeys() const;
    int currentIndex() const { return currentIndex_; }
    int lastCount() const { return lastCount_; }

    // A menu tap: shows the page of that index.
    void onTap(int index);
    // The count notice's handler; a resolution read it starts is dropped when a later handler
    // starts its own.
    QCoro::Task<void> onCount(int n);
    void updateMenuMap();

signals:
    // The page area shows this page now.
    void pageChanged(int index);
    // The shown entries changed: the menu column redraws.
    void menuChanged();

private:
    void showMenu();

    QList<MenuMap> entries_;
    QList<MenuMap> shown_;
    int currentIndex_ = 0;
    int lastCount_ = -1;
    Jobs dpiReads_;
    QMetaObject::Connection subscription_;
};

} // namespace molv

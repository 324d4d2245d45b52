// The users page's table (`GroupAbleDataTable`): one row per user with a check box, the user's name
// and account type. A row is ticked while that very row object is in the page's selection, so a
// reload, which makes new objects, shows no old tick.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "app/widgets/controls/ticked_table_model.h"

#include <QList>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace molv::user_page {

using UserRef = std::shared_ptr<const molv::User>;
using Selection = QList<UserRef>;

// The translation key of an account type: 0 "superAdmin", 1 "admin", any other value "user".
QString accountTypeKey(std::int64_t type);

// The table's model. The selection belongs to the page; ticking adds or removes the row's user
// object in it and reports selectionChanged.
class GroupAbleDataTableState : public TickedRows<molv::User> {
    Q_OBJECT
public:
    enum Column { checkColumn = kCheckColumn, userColumn, accountTypeColumn, columnTotal };

    explicit GroupAbleDataTableState(Selection* selection, QObject* parent = nullptr);

    // The column keys, headed by their translations.
    static QStringList columnKeys();

protected:
    QString cellText(int position, int column) const override;
};

// The view: 0.7 of the window's height; a tap anywhere on a row toggles its tick.
class GroupAbleDataTable : public QTableView {
    Q_OBJECT
public:
    explicit GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent = nullptr);

private:
    void applyHeight();
};

} // namespace molv::user_page

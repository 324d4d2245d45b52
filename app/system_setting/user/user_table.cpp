/*
 * Shows the users as a table of name and account type, with a column for ticks. The state object
 * supplies the cell texts and works on the selection it is given. The view takes that object as
 * its model and hands the row of a tick to its toggle.
 */
#include "app/system_setting/user/user_table.h"

#include "app/widgets/controls/plain_table.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

namespace molv::user_page {

// Any number other than 0 and 1 falls through to "user", so 2 and -1 give the same key.
QString accountTypeKey(std::int64_t type) {
    if (type == 0) return QStringLiteral("superAdmin");
    if (type == 1) return QStringLiteral("admin");
    return QStringLiteral("user");
}

GroupAbleDataTableState::GroupAbleDataTableState(Selection* selection, QObject* parent)
    : TickedRows<molv::User>(selection, columnKeys(), parent) {}

QStringList GroupAbleDataTableState::columnKeys() {
    return {QStringLiteral("user"), QStringLiteral("accountType")};
}

QString GroupAbleDataTableState::cellText(int position, int column) const {
    const molv::User& user = rowAt(position);
    return column == userColumn ? user.userName : molv::tr(accountTypeKey(user.type));
}

GroupAbleDataTable::GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("userTable"));
    setModel(model);
    plain_table::setUpTicked(this, GroupAbleDataTableState::checkColumn, [model](int row) { model->toggle(row); });
    setMinimumWidth(100);
    applyHeight();
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &GroupAbleDataTable::applyHeight);
}

void GroupAbleDataTable::applyHeight() {
    // Cut down to whole pixels: a window 755 high gives 528.
    setFixedHeight(int(ScreenScale::instance().windowSize().height() * 0.7));
}

} // namespace molv::user_page

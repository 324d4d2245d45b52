/*
 * Supplies the group dialog's table with its texts and its view. getRow joins a group object with
 * its tick, cellText picks one string of that row for the model, and a tap in the view goes back
 * to the model's toggle. The height follows the window through ScreenScale.
 */
#include "app/system_setting/device_list/add_group_table.h"

#include "app/system_setting/device_list/group_item_state.h"
#include "app/widgets/controls/plain_table.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

namespace molv::add_group {

GroupAbleDataTableState::GroupAbleDataTableState(Selection* selection, QObject* parent)
    : TickedRows<TbGroup>(selection, columnKeys(), parent) {}

// The order must match nameColumn and categoryColumn, which follow the check column in the enum.
QStringList GroupAbleDataTableState::columnKeys() {
    return {QStringLiteral("name"), QStringLiteral("category")};
}

QString GroupAbleDataTableState::transData(std::int64_t type) {
    return group_item::kindText(type);
}

Row GroupAbleDataTableState::getRow(int position) const {
    const TbGroup& group = rowAt(position);
    // The seeded group is named by a translation key; any other name has no entry and shows as typed.
    return Row{molv::tr(group.name), transData(group.type), isTicked(position)};
}

QString GroupAbleDataTableState::cellText(int position, int column) const {
    const Row row = getRow(position);
    // Every column other than nameColumn yields the category, so a new text column needs a branch
    // of its own.
    return column == nameColumn ? row.name : row.category;
}

GroupAbleDataTable::GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("groupTable"));
    setModel(model);
    plain_table::setUpTicked(this, GroupAbleDataTableState::checkColumn, [model](int row) { model->toggle(row); });
    applyHeight();
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &GroupAbleDataTable::applyHeight);
}

void GroupAbleDataTable::applyHeight() {
    // Half the window's height in whole pixels: 1080 gives 540, and so does 1081.
    setFixedHeight(ScreenScale::instance().windowSize().height() / 2);
}

} // namespace molv::add_group

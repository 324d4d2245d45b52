#include "app/system_setting/device_list/add_group_table.h"

#include "app/src/generated/prisma/prisma_models.h"
#include "app/system_setting/device_list/group_item_state.h"
#include "app/widgets/controls/plain_table.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"

#include <algorithm>

namespace molv::add_group {

GroupAbleDataTableState::GroupAbleDataTableState(Selection* selection, QObject* parent)
    : QAbstractTableModel(parent), selection_(selection) {
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, columnTotal - 1);
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnTotal - 1));
    });
}

QStringList GroupAbleDataTableState::columnKeys() {
    return {QStringLiteral("name"), QStringLiteral("category")};
}

QString GroupAbleDataTableState::transData(std::int64_t type) {
    return group_item::kindText(type);
}

void GroupAbleDataTableState::setRows(std::vector<GroupRef> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

bool GroupAbleDataTableState::isTicked(const GroupRef& group) const {
    return std::find(selection_->cbegin(), selection_->cend(), group) != selection_->cend();
}

Row GroupAbleDataTableState::getRow(int position) const {
    const GroupRef& group = rows_.at(static_cast<std::size_t>(position));
    // The seeded group is named by a translation key; any other name has no entry and shows as typed.
    return Row{molv::tr(group->name), transData(group->type), isTicked(group)};
}

void GroupAbleDataTableState::setTicked(int position, bool ticked) {
    const GroupRef& group = rows_.at(static_cast<std::size_t>(position));
    if (ticked == isTicked(group)) return;
    if (ticked)
        selection_->append(group);
    else
        selection_->removeAll(group);
    emit dataChanged(index(position, checkColumn), index(position, checkColumn), {Qt::CheckStateRole});
    emit selectionChanged();
}

void GroupAbleDataTableState::toggle(int position) {
    if (position < 0 || position >= rowCount()) return;
    setTicked(position, !isTicked(rows_[static_cast<std::size_t>(position)]));
}

void GroupAbleDataTableState::selectionReset() {
    if (!rows_.empty())
        emit dataChanged(index(0, checkColumn), index(rowCount() - 1, checkColumn), {Qt::CheckStateRole});
    emit selectionChanged();
}

int GroupAbleDataTableState::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GroupAbleDataTableState::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

QVariant GroupAbleDataTableState::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignCenter));
    const Row row = getRow(index.row());
    switch (index.column()) {
    case checkColumn:
        return role == Qt::CheckStateRole ? QVariant(int(row.ticked ? Qt::Checked : Qt::Unchecked)) : QVariant();
    case nameColumn: return role == Qt::DisplayRole ? QVariant(row.name) : QVariant();
    case categoryColumn: return role == Qt::DisplayRole ? QVariant(row.category) : QVariant();
    default: return {};
    }
}

bool GroupAbleDataTableState::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != checkColumn || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags GroupAbleDataTableState::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == checkColumn) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant GroupAbleDataTableState::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignCenter));
    if (role != Qt::DisplayRole || section == checkColumn || section >= columnTotal) return {};
    return molv::tr(columnKeys()[section - nameColumn]);
}

GroupAbleDataTable::GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("groupTable"));
    setModel(model);
    plain_table::setUpTicked(this, GroupAbleDataTableState::checkColumn, [model](int row) { model->toggle(row); });
    applyHeight();
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &GroupAbleDataTable::applyHeight);
}

void GroupAbleDataTable::applyHeight() {
    setFixedHeight(ScreenScale::instance().windowSize().height() / 2);
}

} // namespace molv::add_group

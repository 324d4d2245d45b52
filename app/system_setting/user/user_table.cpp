#include "app/system_setting/user/user_table.h"

#include "app/widgets/controls/plain_table.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"

#include <algorithm>

namespace molv::user_page {

QString accountTypeKey(std::int64_t type) {
    if (type == 0) return QStringLiteral("superAdmin");
    if (type == 1) return QStringLiteral("admin");
    return QStringLiteral("user");
}

GroupAbleDataTableState::GroupAbleDataTableState(Selection* selection, QObject* parent)
    : QAbstractTableModel(parent), selection_(selection) {
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, columnTotal - 1);
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnTotal - 1));
    });
}

QStringList GroupAbleDataTableState::columnKeys() {
    return {QStringLiteral("user"), QStringLiteral("accountType")};
}

void GroupAbleDataTableState::setRows(std::vector<UserRef> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

bool GroupAbleDataTableState::isTicked(const UserRef& user) const {
    return std::find(selection_->cbegin(), selection_->cend(), user) != selection_->cend();
}

bool GroupAbleDataTableState::isTicked(int position) const {
    return position >= 0 && position < rowCount() && isTicked(rows_[static_cast<std::size_t>(position)]);
}

void GroupAbleDataTableState::setTicked(int position, bool ticked) {
    const UserRef& user = rows_.at(static_cast<std::size_t>(position));
    if (ticked == isTicked(user)) return;
    if (ticked)
        selection_->append(user);
    else
        selection_->removeAll(user);
    emit dataChanged(index(position, checkColumn), index(position, checkColumn), {Qt::CheckStateRole});
    emit selectionChanged();
}

void GroupAbleDataTableState::toggle(int position) {
    if (position < 0 || position >= rowCount()) return;
    setTicked(position, !isTicked(position));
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
    const molv::User& user = *rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case checkColumn:
        return role == Qt::CheckStateRole ? QVariant(int(isTicked(index.row()) ? Qt::Checked : Qt::Unchecked))
                                          : QVariant();
    // Item views draw a display text as plain text: a stored name is never read as markup.
    case userColumn: return role == Qt::DisplayRole ? QVariant(user.userName) : QVariant();
    case accountTypeColumn: return role == Qt::DisplayRole ? QVariant(molv::tr(accountTypeKey(user.type))) : QVariant();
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
    return molv::tr(columnKeys()[section - userColumn]);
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
    setFixedHeight(int(ScreenScale::instance().windowSize().height() * 0.7));
}

} // namespace molv::user_page

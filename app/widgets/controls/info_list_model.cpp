/*
 * Serves a fixed list of label and message pairs to a table view, with text and look as roles, so
 * that a delegate can measure and draw a cell from its index.
 */
#include "app/widgets/controls/info_list_model.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/info_list.h"

namespace molv {

InfoListModel::InfoListModel(QList<InfoItem> items, QObject* parent)
    : QAbstractTableModel(parent), items_(std::move(items)) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int InfoListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

int InfoListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InfoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size()) return {};
    const InfoItem& item = items_[index.row()];
    const bool label = index.column() == LabelColumn;
    switch (role) {
    case Qt::DisplayRole: return label ? item.sn : item.msg;
    // Passed as a plain int because the delegate reads this role with toInt().
    case Qt::TextAlignmentRole: return int(label ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    case Qt::FontRole: return info_list::resultFont();
    case Qt::ForegroundRole: return app_style::resultText();
    default: return {};
    }
}

} // namespace molv

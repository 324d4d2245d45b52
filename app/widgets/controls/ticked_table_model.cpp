/*
 * Serves a table of check boxes and texts, while the ticks and cell texts come from the subclass
 * through isTicked, tick and cellText. An edit in the view arrives at setData, other code calls
 * toggle, and both go through setTicked, which signals only when tick reports a change. An owner
 * that alters its selection directly has to call selectionReset, as the model cannot notice it.
 */
#include "app/widgets/controls/ticked_table_model.h"

#include "platform/core/translator.h"

namespace molv {

TickedTableModel::TickedTableModel(QStringList columnKeys, QObject* parent)
    : QAbstractTableModel(parent), columnKeys_(std::move(columnKeys)) {
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        // Cell texts may depend on the language too, so they are announced with the headers; an
        // empty table has no valid index to announce.
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

void TickedTableModel::setTicked(int position, bool ticked) {
    if (!tick(position, ticked)) return;
    emit dataChanged(index(position, kCheckColumn), index(position, kCheckColumn), {Qt::CheckStateRole});
    emit selectionChanged();
}

void TickedTableModel::toggle(int position) {
    // isTicked is false outside the rows, so without this check toggle would ask tick to add a row
    // that does not exist.
    if (position < 0 || position >= rowCount()) return;
    setTicked(position, !isTicked(position));
}

// The model does not know which ticks the owner changed, so the whole check column is announced.
void TickedTableModel::selectionReset() {
    if (rowCount() > 0)
        emit dataChanged(index(0, kCheckColumn), index(rowCount() - 1, kCheckColumn), {Qt::CheckStateRole});
    emit selectionChanged();
}

int TickedTableModel::columnCount(const QModelIndex& parent) const {
    // Two title keys give three columns; a valid parent is a cell, and cells of a table have no
    // children.
    return parent.isValid() ? 0 : int(columnKeys_.size()) + 1;
}

QVariant TickedTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignCenter));
    if (index.column() == kCheckColumn)
        return role == Qt::CheckStateRole ? QVariant(int(isTicked(index.row()) ? Qt::Checked : Qt::Unchecked))
                                          : QVariant();
    // Item views draw a display text as plain text: a stored name is never read as markup.
    return role == Qt::DisplayRole ? QVariant(cellText(index.row(), index.column())) : QVariant();
}

bool TickedTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kCheckColumn || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TickedTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == kCheckColumn) f |= Qt::ItemIsUserCheckable;
    // Rows are not selectable in the view's own sense: the ticks are the selection.
    return f;
}

QVariant TickedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignCenter));
    // Sections run one ahead of the keys: section 1 shows key 0, and with two keys section 2 is
    // the last one allowed.
    if (role != Qt::DisplayRole || section <= kCheckColumn || section > columnKeys_.size()) return {};
    return molv::tr(columnKeys_[section - 1]);
}

} // namespace molv

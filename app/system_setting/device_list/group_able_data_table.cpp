/*
 * Turns the device state's groups into one flat list of table rows, a header row followed by the
 * printers of its group, and draws it. The list keeps ids and group names, while a printer's cells
 * are read from the state whenever Qt asks for them. Ticks go the other way, from a cell or the
 * select-all box into the state, whose signals then update the model and the box. After rows come,
 * go or are reset, the view sets the spans and heights again, since both depend on where the group
 * rows stand.
 */
#include "app/system_setting/device_list/group_able_data_table.h"

#include "app/system_setting/device_list/device_list_state.h"
#include "app/tool/codec/printer_status.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/focus_ring.h"
#include "app/widgets/controls/plain_table.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QSet>

namespace molv {

namespace device_table {

QString interfaceText(const TbDevice& row) {
    if (row.interface == 0) return QStringLiteral("USB");
    if (row.interface == 1) return QStringLiteral("COM");
    return QStringLiteral("IP: ") + row.ip.value_or(QString());
}

QString statusKey(const Item& item) {
    return item.status == 1 ? item.statusText : QStringLiteral("noConnected");
}

QString statusText(const Item& item) {
    return printer_info::shortStatus(molv::tr(statusKey(item)));
}

} // namespace device_table

DeviceTableModel::DeviceTableModel(DeviceListState* state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {
    connect(state_, &DeviceListState::rowsLaidOut, this, &DeviceTableModel::follow);
    connect(state_, &DeviceListState::rowChanged, this, &DeviceTableModel::updateRow);
    connect(state_, &DeviceListState::valuesChanged, this, &DeviceTableModel::updateCells);
    // Group names, statuses and titles are translated when drawn, so a new language needs no new
    // rows, just a redraw of the cells and of the six titles (sections 0 to 5).
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        updateCells();
        emit headerDataChanged(Qt::Horizontal, 0, int(columnKeys.size()) - 1);
    });
    follow();
}

// Compares old and new rows by kind and id; groups and printers have separate sets, so that equal
// ids of a group and a printer do not mix. Example: the old rows are group 10, printers 1 and 2,
// group 20, printer 3, and the new ones have printer 4 in place of 2. The other four rows are
// common and in the same order, so row 2 is removed and then printer 4 is inserted at row 2.
void DeviceTableModel::follow() {
    QList<Row> next;
    QSet<qint64> nextGroups;
    QSet<qint64> nextPrinters;
    for (const Group& group : state_->groups()) {
        next.append(Row{true, group.id, group.name});
        nextGroups.insert(group.id);
        for (const qint64 id : group.ids) {
            next.append(Row{false, id, {}});
            nextPrinters.insert(id);
        }
    }
    QSet<qint64> oldGroups;
    QSet<qint64> oldPrinters;
    for (const Row& row : std::as_const(rows_)) (row.header ? oldGroups : oldPrinters).insert(row.id);
    auto stays = [&](const Row& row) { return (row.header ? nextGroups : nextPrinters).contains(row.id); };
    auto came = [&](const Row& row) { return !(row.header ? oldGroups : oldPrinters).contains(row.id); };
    QList<Row> kept;
    for (const Row& row : std::as_const(rows_))
        if (stays(row)) kept.append(row);
    // These are the rows in common again, but in the new order. A printer that moves from one
    // group to the next passes that group's header row, so the two lists differ and the table
    // resets. An id listed once before and twice now makes them differ too.
    QList<Row> keptInNext;
    for (const Row& row : std::as_const(next))
        if (!came(row)) keptInNext.append(row);
    // Rows in common must keep their order; otherwise, or with nothing in common, the list is new.
    if (kept.isEmpty() || kept != keptInNext) {
        beginResetModel();
        rows_ = std::move(next);
        indexRows();
        endResetModel();
        return;
    }
    // Removal runs from the bottom up, so the indexes still to be visited do not shift.
    // Neighbouring rows that went form one range: with rows 2 to 4 gone, one pair of calls covers
    // all three and the walk goes on at row 1.
    for (int last = int(rows_.size()) - 1; last >= 0;) {
        if (stays(rows_[last])) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !stays(rows_[first - 1])) --first;
        beginRemoveRows({}, first, last);
        rows_.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    // Insertion runs from the top down. The rows above `first` already match `next` and the rows
    // below are ones that stayed, so a new range goes in at the index it has in `next`, and a kept
    // row is met at its own.
    for (int first = 0; first < next.size();) {
        if (!came(next[first])) {
            rows_[first] = next[first]; // a group's name may have changed
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < next.size() && came(next[last + 1])) ++last;
        beginInsertRows({}, first, last);
        for (int r = first; r <= last; ++r) rows_.insert(r, next[r]);
        endInsertRows();
        first = last + 1;
    }
    // Until here rowOf_ holds the old positions: a slot that runs on the remove and insert signals
    // must go by rows_, as isGroupRow does.
    indexRows();
    // The rows that stayed may show other values (their status, their tick).
    updateCells();
}

// Group rows are left out because a group's id may equal a printer's. If a printer id stands in
// two rows, the later row wins.
void DeviceTableModel::indexRows() {
    rowOf_.clear();
    rowOf_.reserve(rows_.size());
    for (int r = 0; r < rows_.size(); ++r)
        if (!rows_[r].header) rowOf_.insert(rows_[r].id, r);
}

void DeviceTableModel::updateRow(qint64 id) {
    if (const int r = rowOf(id); r >= 0) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void DeviceTableModel::updateCells() {
    // Without rows the last index would be for row -1, an invalid one that dataChanged must not
    // carry.
    if (rows_.isEmpty()) return;
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1));
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columnKeys.size());
}

bool DeviceTableModel::isGroupRow(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].header;
}

const Item* DeviceTableModel::itemAt(int row) const {
    if (row < 0 || row >= rows_.size() || rows_[row].header) return nullptr;
    return state_->row(rows_[row].id);
}

int DeviceTableModel::rowOf(qint64 id) const {
    return rowOf_.value(id, -1);
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    // A group row answers for column 0 alone, since layoutRows spans that cell over the whole row.
    if (isGroupRow(index.row())) {
        if (column != 0) return {};
        if (role == Qt::DisplayRole) return molv::tr(rows_[index.row()].name);
        if (role == Qt::ForegroundRole) return AppTextStyle::setGroupStyle().color;
        if (role == Qt::FontRole) return app_style::font(AppTextStyle::setGroupStyle());
        return {};
    }
    const Item* item = itemAt(index.row());
    if (!item) return {};
    const TbDevice& row = item->deviceRecord;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return device_table::statusText(*item);
        case 1: return row.name;
        case 2: return row.model;
        case 3: return device_table::interfaceText(row);
        case 4: return row.sn.value_or(QString());
        case 5: return row.version.value_or(QString());
        }
        return {};
    case Qt::CheckStateRole:
        if (column != 0) return {};
        return state_->isSelected(row.id) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (column == 0)
            return item->status == 1 ? AppTextStyle::setBoldStyle().color : AppTextStyle::setDescStyle().color;
        return app_style::resultText();
    case Qt::TextAlignmentRole: return column == 5 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: return column == 0 ? device_table::statusText(*item) : QVariant();
    }
    return {};
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnKeys.size()) return {};
    if (role == Qt::DisplayRole) return molv::tr(columnKeys[section]);
    if (role == Qt::ForegroundRole) return app_style::titleBlue();
    return {};
}

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || isGroupRow(index.row())) return Qt::ItemIsEnabled;
    if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

// Takes nothing but a tick in a printer's first cell. An invalid index has row -1, for which
// itemAt gives nullptr, so it is refused as well. Qt::Checked ticks; another check state, the
// partial one included, unticks.
bool DeviceTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Item* item = itemAt(index.row());
    if (role != Qt::CheckStateRole || index.column() != 0 || !item) return false;
    // The state answers with `rowChanged`, which redraws the row.
    state_->tick(item->deviceRecord.id, value.toInt() == Qt::Checked);
    return true;
}

SelectAllHeader::SelectAllHeader(DeviceListState* state, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), state_(state) {
    box_ = new QCheckBox(this);
    box_->setObjectName(QStringLiteral("selectAll"));
    box_->resize(box_->sizeHint());
    // The header is little higher than the box: the ring stands close around it.
    focus_ring::follow(box_, 2);
    // setChecked does not emit `clicked`, so follow can set the box without ticking or unticking
    // the printers.
    connect(box_, &QCheckBox::clicked, this, [this](bool ticked) { state_->tickAll(ticked); });
    connect(state_, &DeviceListState::changed, this, &SelectAllHeader::follow);
    connect(this, &QHeaderView::sectionResized, this, &SelectAllHeader::placeBox);
    follow();
}

void SelectAllHeader::follow() {
    const QSignalBlocker quiet(box_);
    box_->setChecked(state_->selectAll());
}

void SelectAllHeader::placeBox() {
    // The centred title leaves the box its place at the left of the first section.
    box_->move(sectionViewportPosition(0) + 6, (height() - box_->height()) / 2);
}

void SelectAllHeader::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    placeBox();
}

GroupAbleDataTable::GroupAbleDataTable(DeviceListState* state, QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("deviceTable"));
    model_ = new DeviceTableModel(state, this);
    header_ = new SelectAllHeader(state, this);
    setHorizontalHeader(header_);
    setModel(model_);
    plain_table::setUp(this, 0);
    // Select-all comes before the rows, as it stands above them.
    setTabOrder(header_->box(), this);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setStyleSheet(QStringLiteral("QTableView#deviceTable { background: white; border: 1px solid #e0e6ef; }"
                                 "QTableView#deviceTable::item { border-bottom: 1px solid #eef1f5; }"));
    // New group rows need their spans; the rows below a change move.
    auto relayout = [this] {
        // A model reset can bring as many rows as before, say 5 for 5, with the group rows
        // elsewhere. Without forgetting the last layout, layoutRows would see equal numbers and
        // keep the old spans.
        laidOut_.reset();
        layoutRows();
    };
    // Connected after setModel on purpose of order: Qt calls slots in the order they were
    // connected, so the view and its headers have taken in the new rows before their spans and
    // heights are set.
    connect(model_, &QAbstractItemModel::modelReset, this, relayout);
    connect(model_, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, relayout);
    layoutRows();
}

void GroupAbleDataTable::layoutRows() {
    // Group names span the row; the version takes at most two lines. Printer rows take the default
    // height and only the group rows are sized one by one.
    const int line = fontMetrics().lineSpacing();
    // A group row's name is drawn in its own scaled font: its height follows that font.
    const int groupLine = QFontMetrics(app_style::font(AppTextStyle::setGroupStyle())).lineSpacing();
    const RowsLaidOut now{model_->rowCount(), line, groupLine};
    // A resize that changed no font leaves the rows as they are.
    if (laidOut_ == now) return;
    laidOut_ = now;
    // Old spans go first: one left on a row that now holds a printer would cover its columns 1 to
    // 5.
    clearSpans();
    QHeaderView* rows = verticalHeader();
    // The default also resizes rows that are already there, so it must come before the group rows
    // get their own height. With a line of 16 a printer row is 2 * 16 + 10 = 42 high; with a group
    // line of 18 a group row is 32.
    rows->setDefaultSectionSize(2 * line + 10);
    // Each single resize of a shown header finds the row's place anew, a walk over every row
    // before it: the header is sized quietly and drawn once.
    const bool updates = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    for (int r = 0; r < now.rows; ++r) {
        if (!model_->isGroupRow(r)) continue;
        setSpan(r, 0, 1, model_->columnCount());
        setRowHeight(r, groupLine + 14);
    }
    rows->setUpdatesEnabled(updates);
    viewport()->update();
}

// The line heights are measured again at each resize; this is where a font that changed while the
// rows did not takes effect.
void GroupAbleDataTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutRows();
}

} // namespace molv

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

namespace {

// The same groups with the same printers in the same order: only values may differ.
bool sameRows(const QList<Group>& a, const QList<Group>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype g = 0; g < a.size(); ++g) {
        if (a[g].id != b[g].id || a[g].name != b[g].name || a[g].items.size() != b[g].items.size()) return false;
        for (qsizetype i = 0; i < a[g].items.size(); ++i)
            if (a[g].items[i].deviceRecord.id != b[g].items[i].deviceRecord.id) return false;
    }
    return true;
}

} // namespace

DeviceTableModel::DeviceTableModel(DeviceListState* state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {
    connect(state_, &DeviceListState::changed, this, &DeviceTableModel::follow);
    connect(&Translator::instance(), &Translator::localeChanged, this, [this] {
        updateCells();
        emit headerDataChanged(Qt::Horizontal, 0, int(columnKeys.size()) - 1);
    });
    reload();
}

void DeviceTableModel::follow() {
    if (!sameRows(groups_, state_->groups())) {
        reload();
        return;
    }
    groups_ = state_->groups();
    updateCells();
}

void DeviceTableModel::updateCells() {
    if (rows_.isEmpty()) return;
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1));
}

void DeviceTableModel::reload() {
    beginResetModel();
    groups_ = state_->groups();
    rows_.clear();
    for (int g = 0; g < groups_.size(); ++g) {
        rows_.append(Row{g, -1});
        for (int i = 0; i < groups_[g].items.size(); ++i) rows_.append(Row{g, i});
    }
    endResetModel();
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columnKeys.size());
}

bool DeviceTableModel::isGroupRow(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].item < 0;
}

const Item* DeviceTableModel::itemAt(int row) const {
    if (row < 0 || row >= rows_.size() || rows_[row].item < 0) return nullptr;
    return &groups_[rows_[row].group].items[rows_[row].item];
}

int DeviceTableModel::rowOf(qint64 id) const {
    for (int r = 0; r < rows_.size(); ++r)
        if (const Item* item = itemAt(r); item && item->deviceRecord.id == id) return r;
    return -1;
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    if (isGroupRow(index.row())) {
        if (column != 0) return {};
        if (role == Qt::DisplayRole) return molv::tr(groups_[rows_[index.row()].group].name);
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
        return state_->selectedIds().contains(row.id) ? Qt::Checked : Qt::Unchecked;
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

bool DeviceTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Item* item = itemAt(index.row());
    if (role != Qt::CheckStateRole || index.column() != 0 || !item) return false;
    // The state answers with `changed`, which updates this model's copy of the rows.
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
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        laidOut_.reset();
        layoutRows();
    });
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
    clearSpans();
    QHeaderView* rows = verticalHeader();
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

void GroupAbleDataTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutRows();
}

} // namespace molv

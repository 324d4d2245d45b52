// The device list's table: a Qt model over the state's groups (a header row per group, then one
// row per printer, six columns) and its view, whose first column title carries the select-all
// check box. No widget per row.
#pragma once
#include "app/models/item.h"
#include "app/system_setting/device_list/group.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <optional>

class QCheckBox;

namespace molv {

class DeviceListState;

namespace device_table {
// "USB" for interface 0, "COM" for 1, else "IP: " and the address.
QString interfaceText(const TbDevice& row);
// The status cell's translation key: "noConnected" unless connected, else the status text.
QString statusKey(const Item& item);
// The status as the table shows it: the key's translation in the language of the moment, up to
// its first "," (the status check stores the key of the printer's first condition).
QString statusText(const Item& item);
} // namespace device_table

class DeviceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QStringList columnKeys{QStringLiteral("status"),       QStringLiteral("name"),
                                               QStringLiteral("model"),        QStringLiteral("interface"),
                                               QStringLiteral("serialNumber"), QStringLiteral("version")};

    explicit DeviceTableModel(DeviceListState* state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isGroupRow(int row) const;
    // The printer of a row, or nullptr for a group row.
    const Item* itemAt(int row) const;
    // The row of a printer id, or -1.
    int rowOf(qint64 id) const;

private:
    // A row of the table: a group's header row (id: the group's) or a printer's row (id: the
    // printer's).
    struct Row {
        bool header = false;
        qint64 id = 0;
        QString name; // a header row's group name
        bool operator==(const Row& other) const { return header == other.header && id == other.id; }
    };
    // The state's groups were laid out anew: rows that went are removed and rows that came are
    // inserted, one range at a time; only a table with no row in common with the old one resets.
    void follow();
    void updateRow(qint64 id);
    void updateCells();
    void indexRows();
    DeviceListState* state_;
    QList<Row> rows_;
    // Printer id to its row.
    QHash<qint64, int> rowOf_;
};

class SelectAllHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SelectAllHeader(DeviceListState* state, QWidget* parent = nullptr);
    // The select-all check box in the first section.
    QCheckBox* box() const { return box_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void placeBox();
    DeviceListState* state_;
    QCheckBox* box_ = nullptr;
};

class GroupAbleDataTable : public QTableView {
    Q_OBJECT
public:
    explicit GroupAbleDataTable(DeviceListState* state, QWidget* parent = nullptr);
    DeviceTableModel* tableModel() const { return model_; }
    SelectAllHeader* selectAllHeader() const { return header_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    // What the rows were laid out for: a model's rows in the fonts of the moment.
    struct RowsLaidOut {
        int rows = 0;
        int line = 0;
        int groupLine = 0;
        bool operator==(const RowsLaidOut&) const = default;
    };
    DeviceTableModel* model_;
    SelectAllHeader* header_;
    std::optional<RowsLaidOut> laidOut_;
};

} // namespace molv

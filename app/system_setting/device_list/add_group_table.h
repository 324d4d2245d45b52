// The table of the group dialog: one row per group with a check box, the group's name (looked up as
// a translation key) and its connection kind. No group header rows and no select-all. A row is
// ticked while that very group object is in the dialog's selection, so a reload, which makes new
// objects, shows no old tick.
#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace molv {

struct TbGroup;

namespace add_group {

using GroupRef = std::shared_ptr<const TbGroup>;
using Selection = QList<GroupRef>;

// One shown row.
struct Row {
    QString name;
    QString category;
    bool ticked = false;
    bool operator==(const Row&) const = default;
};

// The table's model. The selection belongs to the dialog; ticking adds or removes the row's group
// object in it and reports selectionChanged.
class GroupAbleDataTableState : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { checkColumn, nameColumn, categoryColumn, columnTotal };

    explicit GroupAbleDataTableState(Selection* selection, QObject* parent = nullptr);

    // The column keys, headed by their translations.
    static QStringList columnKeys();
    // The text of a connection kind.
    static QString transData(std::int64_t type);

    void setRows(std::vector<GroupRef> rows);
    const std::vector<GroupRef>& rows() const { return rows_; }
    Row getRow(int position) const;
    void toggle(int position);
    // The selection was changed by its owner (emptied after an action).
    void selectionReset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void selectionChanged();

private:
    bool isTicked(const GroupRef& group) const;
    void setTicked(int position, bool ticked);

    Selection* selection_;
    std::vector<GroupRef> rows_;
};

// The view: a tap anywhere on a row toggles its tick.
class GroupAbleDataTable : public QTableView {
    Q_OBJECT
public:
    explicit GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent = nullptr);

private:
    void applyHeight();
};

} // namespace add_group
} // namespace molv

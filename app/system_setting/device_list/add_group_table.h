// The table of the group dialog: one row per group with a check box, the group's name (looked up as
// a translation key) and its connection kind. No group header rows and no select-all. A row is
// ticked while that very group object is in the dialog's selection, so a reload, which makes new
// objects, shows no old tick.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "app/widgets/controls/ticked_table_model.h"

#include <QList>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace molv {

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
class GroupAbleDataTableState : public TickedRows<TbGroup> {
    Q_OBJECT
public:
    enum Column { checkColumn = kCheckColumn, nameColumn, categoryColumn, columnTotal };

    explicit GroupAbleDataTableState(Selection* selection, QObject* parent = nullptr);

    // The column keys, headed by their translations.
    static QStringList columnKeys();
    // The text of a connection kind.
    static QString transData(std::int64_t type);

    Row getRow(int position) const;

protected:
    QString cellText(int position, int column) const override;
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

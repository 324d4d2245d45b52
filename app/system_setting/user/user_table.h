// The users page's table (`GroupAbleDataTable`): one row per user with a check box, the user's name
// and account type. A row is ticked while that very row object is in the page's selection, so a
// reload, which makes new objects, shows no old tick.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <vector>

namespace molv::user_page {

using UserRef = std::shared_ptr<const molv::User>;
using Selection = QList<UserRef>;

// The translation key of an account type: 0 "superAdmin", 1 "admin", any other value "user".
QString accountTypeKey(std::int64_t type);

// The table's model. The selection belongs to the page; ticking adds or removes the row's user
// object in it and reports selectionChanged.
class GroupAbleDataTableState : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { checkColumn, userColumn, accountTypeColumn, columnTotal };

    explicit GroupAbleDataTableState(Selection* selection, QObject* parent = nullptr);

    // The column keys, headed by their translations.
    static QStringList columnKeys();

    void setRows(std::vector<UserRef> rows);
    const std::vector<UserRef>& rows() const { return rows_; }
    bool isTicked(int position) const;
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
    bool isTicked(const UserRef& user) const;
    void setTicked(int position, bool ticked);

    Selection* selection_;
    std::vector<UserRef> rows_;
};

// The view: 0.7 of the window's height; a tap anywhere on a row toggles its tick.
class GroupAbleDataTable : public QTableView {
    Q_OBJECT
public:
    explicit GroupAbleDataTable(GroupAbleDataTableState* model, QWidget* parent = nullptr);

private:
    void applyHeight();
};

} // namespace molv::user_page

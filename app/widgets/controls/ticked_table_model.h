// The model of the tables whose rows are ticked (the group dialog's, the users page's): a check box
// column first, then one column per title key. A row is ticked while that very row object is in
// its owner's selection, so a reload, which makes new objects, shows no old tick.
#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace molv {

class TickedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckColumn = 0;

    TickedTableModel(QStringList columnKeys, QObject* parent);

    virtual bool isTicked(int position) const = 0;
    void toggle(int position);
    // The selection was changed by its owner (emptied after an action).
    void selectionReset();

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The column keys' translations, centred; none over the check boxes.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void selectionChanged();

protected:
    // Adds or removes the row's object in the selection; false when it was so already.
    virtual bool tick(int position, bool ticked) = 0;
    // The shown text of a column after the check boxes.
    virtual QString cellText(int position, int column) const = 0;

private:
    void setTicked(int position, bool ticked);
    QStringList columnKeys_;
};

// The rows as shared objects, and the owner's selection of them.
template <typename Row>
class TickedRows : public TickedTableModel {
public:
    using Ref = std::shared_ptr<const Row>;
    using Selection = QList<Ref>;

    TickedRows(Selection* selection, QStringList columnKeys, QObject* parent)
        : TickedTableModel(std::move(columnKeys), parent), selection_(selection) {}

    void setRows(std::vector<Ref> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Ref>& rows() const { return rows_; }
    bool isTicked(int position) const override {
        return position >= 0 && position < rowCount() &&
               std::find(selection_->cbegin(), selection_->cend(), rows_[std::size_t(position)]) != selection_->cend();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

protected:
    const Row& rowAt(int position) const { return *rows_.at(std::size_t(position)); }
    bool tick(int position, bool ticked) override {
        if (ticked == isTicked(position)) return false;
        const Ref& row = rows_.at(std::size_t(position));
        if (ticked)
            selection_->append(row);
        else
            selection_->removeAll(row);
        return true;
    }

private:
    Selection* selection_;
    std::vector<Ref> rows_;
};

} // namespace molv

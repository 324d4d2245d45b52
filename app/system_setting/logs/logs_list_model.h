// The operation log's entries as a list model: one row per entry, its time and its text under
// roles of their own for the row delegate, and the whole line as the display text.
#pragma once
#include <QAbstractListModel>

namespace molv {

class LogsState;

class LogsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TimeRole = Qt::UserRole + 1, EntryRole };

    explicit LogsListModel(LogsState* state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LogsState* state_;
};

} // namespace molv

/*
 * Answers the view straight from the state's rows and keeps no copy, so each change of the state
 * is passed on as a full reset.
 */
#include "app/system_setting/logs/logs_list_model.h"

#include "app/system_setting/logs/logs_state.h"
#include "app/widgets/controls/app_style.h"

namespace molv {

LogsListModel::LogsListModel(LogsState* state, QObject* parent) : QAbstractListModel(parent), state_(state) {
    connect(state_, &LogsState::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int LogsListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(state_->rows().size());
}

QVariant LogsListModel::data(const QModelIndex& index, int role) const {
    // An index beyond the current rows gets an empty value instead of a read past the end.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LogsEntity& entry = state_->rows()[index.row()];
    switch (role) {
    case TimeRole: return logs_page::timeText(entry);
    case EntryRole: return logs_page::entryText(entry);
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString time = logs_page::timeText(entry);
        // Without a time the text stands alone, with no leading space.
        return time.isEmpty() ? logs_page::entryText(entry) : time + QLatin1Char(' ') + logs_page::entryText(entry);
    }
    case Qt::FontRole: return app_style::font(14);
    case Qt::ForegroundRole: return app_style::resultText();
    default: return {};
    }
}

} // namespace molv

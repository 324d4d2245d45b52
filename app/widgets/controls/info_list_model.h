// The rows of a result list as a table model: column 0 the row's label, column 1 its message, each
// with the font, colour and alignment that the list shows them in.
#pragma once
#include "app/widgets/controls/info_item.h"

#include <QAbstractTableModel>

namespace molv {

class InfoListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LabelColumn = 0, MessageColumn = 1, ColumnCount = 2 };

    explicit InfoListModel(QList<InfoItem> items, QObject* parent = nullptr);

    const QList<InfoItem>& items() const { return items_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<InfoItem> items_;
};

} // namespace molv

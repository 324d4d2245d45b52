#include "app/widgets/controls/plain_table.h"

#include <QHeaderView>
#include <QTableView>

namespace molv::plain_table {

void setUp(QTableView* view) {
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

} // namespace molv::plain_table

// The look the console's tables share: no cell selection, no editing, no grid, no row header, and
// columns that share the width; the keys of row_keys, Space ticking the current row's box.
#pragma once
#include <functional>

class QTableView;

namespace molv::plain_table {

void setUp(QTableView* view, int checkColumn);
// The tables of the dialogs and pages whose rows are ticked: the plain look, the header in the
// title colour, 14 text, a fixed check box column and a tap on any other cell toggling its row.
void setUpTicked(QTableView* view, int checkColumn, std::function<void(int row)> toggle);

} // namespace molv::plain_table

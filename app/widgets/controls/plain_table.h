// The look the console's tables share: no cell selection, no editing, no focus frame, no grid, no
// row header, and columns that share the width.
#pragma once

class QTableView;

namespace molv::plain_table {

void setUp(QTableView* view);

} // namespace molv::plain_table

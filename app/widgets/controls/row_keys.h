// The keys of a list or table whose rows the operator walks: the view is one stop of the Tab chain
// (Tab and Shift+Tab leave it), the arrows, Home, End and the page keys move its current row, a
// ring marks that row while the view has the focus, and Space acts on it.
#pragma once
#include <QRect>
#include <functional>

class QAbstractItemView;

namespace molv::row_keys {

// Set on a view whose current row has the ring: its cells draw no focus frame of their own.
constexpr const char* kRingedRows = "ringedRows";

// Space calls onSpace with the current row; nothing happens without one or without onSpace. A
// reload of the model keeps the current row's place while the view has the focus.
void install(QAbstractItemView* view, std::function<void(int row)> onSpace = {});
// Space flips the current row's box in checkColumn through the model, as a click on the box does;
// a row without a box (a group's title row) is left as it is.
void installTicked(QAbstractItemView* view, int checkColumn);
// Where the ring of a row stands, in the view's viewport: the row's height over the viewport's
// width; empty for a row that is not shown.
QRect rowRect(const QAbstractItemView* view, int row);

} // namespace molv::row_keys

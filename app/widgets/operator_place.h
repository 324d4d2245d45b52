// What a page or a dialog keeps of the operator's place when it is drawn again as a whole (a new
// scale): the focused field with its caret and selection, and how far its scroll areas were scrolled.
#pragma once
#include <functional>

class QWidget;

namespace molv::operator_place {

// Runs `redraw` and gives `scope` back its focus and scroll positions: a settings form's row by
// the form's state and the field's key, any other widget by its class and name. A scroll area
// that the redraw kept shows the same part of its new content once that has settled.
void keepAcross(QWidget* scope, const std::function<void()>& redraw);
// Calls `redraw` through keepAcross whenever the window's size changes the scaled sizes, so that
// `scope` is drawn again as a whole at the new scale, for as long as it lives.
void redrawOnRescale(QWidget* scope, std::function<void()> redraw);

} // namespace molv::operator_place

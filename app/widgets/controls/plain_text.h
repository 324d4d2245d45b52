// Stored names (groups, printers, users) and other data shown as the text they are: never read as
// markup, and an "&" in a button's or check box's text is shown instead of marking a shortcut key.
#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace molv::plain_text {

// A label that shows text as it stands.
QLabel* label(const QString& text, QWidget* parent = nullptr);
// The text to give a button or check box so that it shows text as it stands.
QString forButton(const QString& text);

} // namespace molv::plain_text

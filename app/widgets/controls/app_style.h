// The look of the controls in one place: the application style sheet (selected by object names
// and properties) and the fonts of the named text styles, scaled to the window.
#pragma once
#include "app/const/app_text_style.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace molv::app_style {

QString styleSheet();
// Installs the style sheet on the application once; every control calls it when it is made.
void ensureApplied();

// "#aarrggbb" style sheet colour.
QString css(const QColor& color);
// A font of the given pixel size (logical pixels, at least 1) and weight.
QFont font(double pixelSize, int weight = 400);
// A named text style; its design size scaled to the window when scaled is set.
QFont font(const TextStyle& style, bool scaled = true);
// Sets a widget's text colour through its palette.
void setTextColor(QWidget* widget, const QColor& color);

// The fixed colours of the controls.
inline QColor resultText() {
    return QColor::fromRgba(0xFF333333u);
}
inline QColor greyFill() {
    return QColor::fromRgba(0xFFF0F0F0u);
}
inline QColor inputBorder() {
    return QColor::fromRgba(0xFF7A7A7Au);
}
inline QColor inputFill() {
    return QColor::fromRgba(0xFFF4F5F6u);
}
inline QColor lightBlueGround() {
    return QColor::fromRgba(0x80DFEDFFu);
}
inline QColor titleBlue() {
    return QColor::fromRgba(0xFF19549Cu);
}

} // namespace molv::app_style

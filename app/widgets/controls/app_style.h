// The look of the controls in one place: the application style sheet (selected by object names
// and properties) and the fonts of the named text styles, scaled to the window.
#pragma once
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_text_style.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace molv::app_style {

QString styleSheet();
// The inner space beside the text of an address box (IPv4, MAC part): narrow, so that the box's
// widest text fits.
inline constexpr int kSegmentPadding = 3;
// Installs the style sheet and the default text colour (the theme's) on the application once; the
// root and every control call it when they are made.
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
    return AppColors::theme();
}
// The soft shadow under a raised button.
inline QColor buttonShadow() {
    QColor c = AppColors::shawColor();
    c.setAlpha(60);
    return c;
}

// The part of the application sheet for the login page, selected by its object names: white texts,
// the two fields as white pills of kLoginFieldRadius with black text, the eye and the database
// settings button without border or ground, the remember box as a white outline filled in the login
// colour when ticked.
inline constexpr int kLoginFieldRadius = 25;
QString loginSheet();

// Sheets of a widget's own, where a page sets a piece apart from the application sheet.
// A SelectWidget's box as a white pill.
QString pillSelectSheet(int radius);
// The login button: the login colour, and greyed while it is disabled. Its own sheet: the button's
// font, set in code and scaled to the window, holds only beside a sheet of the button's own.
QString loginButtonSheet();

} // namespace molv::app_style

// The named text styles of the screens; sizes are in 1920 x 1080 design units.
#pragma once
#include "app/widgets/controls/app_colors.h"

#include <QColor>
#include <QFont>

namespace molv {

// Describes how a piece of text looks: colour, design size and weight. Each named style below is
// an accessor returning a reference to one shared constant, which callers hand to the font and
// colour helpers. The weight is a plain number, and fontWeight only casts it to Qt's enum.
struct TextStyle {
    QColor color;
    qreal size; // design units
    int weight; // CSS-like weight: 400 normal, 600, 700 bold
    QFont::Weight fontWeight() const { return static_cast<QFont::Weight>(weight); }
};

namespace AppTextStyle {

// The function-local static is built on the first call and kept, so an entry using
// AppColors::theme() holds the colour read then.
#define MOLV_STYLE(name, argb, size, weight)                                                                           \
    inline const TextStyle& name() {                                                                                   \
        static const TextStyle s{QColor::fromRgba(argb), size, weight};                                                \
        return s;                                                                                                      \
    }

MOLV_STYLE(setColorStyle, 0xFF19548Cu, 26, 400)
MOLV_STYLE(setDescStyle, 0xFF999999u, 26, 400)
MOLV_STYLE(setGroupStyle, 0xFF007FFFu, 26, 600)
MOLV_STYLE(setBoldStyle, 0xFF3582ECu, 25, 700)
MOLV_STYLE(setBtnStyle, 0xFFFFFFFFu, 25, 400)
MOLV_STYLE(setActiveBtnStyle, AppColors::theme().rgba(), 25, 400)
MOLV_STYLE(setUserStyle, 0xFFFFFFFFu, 30, 400)
MOLV_STYLE(setActiveUserStyle, AppColors::theme().rgba(), 30, 700)
#undef MOLV_STYLE

} // namespace AppTextStyle
} // namespace molv

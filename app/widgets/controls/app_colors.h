// The named colours of the screens.
#pragma once
#include "app/tool/codec/color_util.h"

#include <QColor>

namespace molv::AppColors {

// Defines one function per colour. The text is parsed on the first call and the same object is
// returned afterwards, so no colour is built at program start. The hex argument must be a string
// literal, as QStringLiteral requires.
#define MOLV_COLOR(name, hex)                                                                                          \
    inline const QColor& name() {                                                                                      \
        static const QColor c = QColor::fromRgba(ColorUtil::fromHex(QStringLiteral(hex)));                             \
        return c;                                                                                                      \
    }

// Has the same value as pluGradientBottomColor, but the two are separate entries: changing one
// leaves the other as it is.
MOLV_COLOR(theme, "#19549c")
MOLV_COLOR(pluGradientTopColor, "#377EA8")
MOLV_COLOR(pluGradientBottomColor, "#19549c")
MOLV_COLOR(shawColor, "#000000")
MOLV_COLOR(bgColor, "#e2edfd")
MOLV_COLOR(keyboardNumberColor, "#37474F")
MOLV_COLOR(homePopBtnStartColor, "#C56648")
MOLV_COLOR(homePopBtnEndColor, "#933623")
MOLV_COLOR(pluBgColor, "#D8D8D8")
MOLV_COLOR(productListBg, "#ECEFF1")
MOLV_COLOR(themeKeyboardSelected, "#599EAB")
MOLV_COLOR(loginButtonColor, "#0091ff")
MOLV_COLOR(loginButtonDisabledColor, "#b8c4cf")
MOLV_COLOR(loginButtonDisabledTextColor, "#eef2f5")
MOLV_COLOR(hintColor, "#9e9e9e")
#undef MOLV_COLOR

} // namespace molv::AppColors

// The till's enumerations: function keys, search modes, trade interactions and letter keys.
#pragma once
#include <QString>

namespace molv {

enum class HomePluSettingType { close, copy, paperAlign, backspace, peel, makeZero, print, back };
enum class HomeProductFilterMode { plu, price };
enum class HomeInteractMode { normal, multiProduct, priceEditOnce, priceDiscount, priceEdit, tradeDiscount };
enum class HomeLetterMenuType {
    letterA,
    letterB,
    letterC,
    letterD,
    letterE,
    letterF,
    letterG,
    letterH,
    letterI,
    letterJ,
    letterK,
    letterL,
    letterM,
    letterN,
    letterO,
    letterP,
    letterQ,
    letterR,
    letterS,
    letterT,
    letterU,
    letterV,
    letterW,
    letterX,
    letterY,
    letterZ,
    back,
    hideKeyboard
};

// The text form: the enumeration's name, a point and the value's name ("HomeProductFilterMode.plu").
QString toString(HomePluSettingType value);
QString toString(HomeProductFilterMode value);
QString toString(HomeInteractMode value);
QString toString(HomeLetterMenuType value);

} // namespace molv

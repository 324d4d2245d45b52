/*
 * Turns each of the till's enumerators into text by using its number as an index into a list of
 * names built on the first call.
 */
#include "app/home/home_enums.h"

#include <QStringList>

namespace molv {

namespace {

// The names must stand in the order of the enumerators: print is 6 and picks the seventh name. A
// number beyond the list gives an empty name, so only "HomeInteractMode." would remain.
template <typename E>
QString text(const char* enumeration, const QStringList& names, E value) {
    return QString::fromLatin1(enumeration) + QLatin1Char('.') + names.value(static_cast<int>(value));
}

} // namespace

QString toString(HomePluSettingType value) {
    static const QStringList names{"close", "copy", "paperAlign", "backspace", "peel", "makeZero", "print", "back"};
    return text("HomePluSettingType", names, value);
}

QString toString(HomeProductFilterMode value) {
    static const QStringList names{"plu", "price"};
    return text("HomeProductFilterMode", names, value);
}

QString toString(HomeInteractMode value) {
    static const QStringList names{"normal",        "multiProduct", "priceEditOnce",
                                   "priceDiscount", "priceEdit",    "tradeDiscount"};
    return text("HomeInteractMode", names, value);
}

QString toString(HomeLetterMenuType value) {
    static const QStringList names = [] {
        QStringList n;
        // Position 0 is "letterA" and 25 is "letterZ", so back at 26 and hideKeyboard at 27 must
        // follow in that order.
        for (char c = 'A'; c <= 'Z'; ++c) n << QStringLiteral("letter") + QLatin1Char(c);
        n << QStringLiteral("back") << QStringLiteral("hideKeyboard");
        return n;
    }();
    return text("HomeLetterMenuType", names, value);
}

} // namespace molv

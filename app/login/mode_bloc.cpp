/*
 * Gives the mode its text, the same for any argument.
 */
#include "app/login/mode_bloc.h"

namespace molv {

QString toString(LoginSystemMode) {
    return QStringLiteral("LoginSystemMode.shop");
}

} // namespace molv

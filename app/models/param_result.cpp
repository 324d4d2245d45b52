/*
 * Maps outcomes and kinds to fixed texts, without any state.
 */
#include "app/models/param_result.h"

namespace molv {

QString statusText(Status status) {
    switch (status) {
    case Status::success: return QStringLiteral("成功");
    case Status::fail: return QStringLiteral("失败");
    case Status::errorFunctionType: return QStringLiteral("非法的 FunctionType");
    }
    // Reached only by a value outside the enumerators; with no default label above, a compiler can
    // warn about a new enumerator left out.
    return QStringLiteral("未知状态");
}

QString toString(Status status) {
    switch (status) {
    case Status::success: return QStringLiteral("Status.success");
    case Status::fail: return QStringLiteral("Status.fail");
    case Status::errorFunctionType: return QStringLiteral("Status.errorFunctionType");
    }
    return {};
}

// Whatever is not read counts as write, so a third kind would need its own branch.
QString toString(Type type) {
    return type == Type::read ? QStringLiteral("Type.read") : QStringLiteral("Type.write");
}

} // namespace molv

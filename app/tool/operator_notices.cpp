#include "app/tool/operator_notices.h"

#include "app/tool/console.h"

#include <utility>

namespace molv::operator_notices {
namespace {
std::shared_ptr<OperatorNotices>& current() {
    static std::shared_ptr<OperatorNotices> notices;
    return notices;
}
} // namespace

std::shared_ptr<OperatorNotices> setOperatorNotices(std::shared_ptr<OperatorNotices> notices) {
    return std::exchange(current(), std::move(notices));
}

OperatorNotices* registered() {
    return current().get();
}

void notice(const QString& text) {
    if (auto* notices = registered())
        notices->notice(text);
    else
        console::print(QStringLiteral("toast: ") + text);
}

void busy(const QString& label) {
    if (auto* notices = registered()) notices->busy(label);
}

void idle() {
    if (auto* notices = registered()) notices->idle();
}

} // namespace molv::operator_notices

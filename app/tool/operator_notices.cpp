#include "app/tool/operator_notices.h"

#include "app/tool/console.h"

#include <utility>

namespace molv::operator_notices {
namespace {
Reports& own() {
    static Reports reports;
    return reports;
}
Reports*& current() {
    static Reports* reports = nullptr;
    return reports;
}
} // namespace

Reports& reports() {
    return current() ? *current() : own();
}

Reports* replaceReports(Reports* replacement) {
    return std::exchange(current(), replacement);
}

void notice(const QString& text) {
    if (reports().isHeard())
        reports().notice(text);
    else
        console::print(QStringLiteral("toast: ") + text);
}

void busy(const QString& label) {
    reports().busy(label);
}

void idle() {
    reports().idle();
}

} // namespace molv::operator_notices

// Collects what the device link and the store report to the operator while it lives, in place of
// the screens' toasts and overlay; the reports it replaced come back afterwards.
#pragma once
#include "app/tool/operator_notices.h"

#include <QStringList>
#include <functional>

namespace molv::test {

class NoticeLog {
public:
    // `onNotice` sees each notice as it comes (a fixture may keep its own list).
    explicit NoticeLog(std::function<void(const QString&)> onNotice = {}) {
        QObject::connect(&reports_, &Reports::noticed, &reports_,
                         [this, onNotice = std::move(onNotice)](Reports::Kind, const QString& text) {
                             notices << text;
                             if (onNotice) onNotice(text);
                         });
        QObject::connect(&reports_, &Reports::busyChanged, &reports_, [this](bool on, const QString& label) {
            if (on) busyLabels << label;
            busy = on;
        });
        QObject::connect(&reports_, &Reports::waitChanged, &reports_, [this](bool on, const QString& label) {
            if (on) waitLabels << label;
            waiting = on;
        });
        previous_ = operator_notices::replaceReports(&reports_);
    }
    ~NoticeLog() { operator_notices::replaceReports(previous_); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    QStringList notices;
    QStringList busyLabels;
    bool busy = false;
    QStringList waitLabels;
    bool waiting = false;

private:
    Reports reports_;
    Reports* previous_ = nullptr;
};

} // namespace molv::test

// Collects what the device link and the store report to the operator while it lives, in place of
// the screens' toasts and overlay; the implementation it replaced comes back afterwards.
#pragma once
#include "app/tool/operator_notices.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace molv::test {

class NoticeLog {
public:
    // `onNotice` sees each notice as it comes (a fixture may keep its own list).
    explicit NoticeLog(std::function<void(const QString&)> onNotice = {}) : sink_(std::make_shared<Sink>()) {
        sink_->log = this;
        sink_->onNotice = std::move(onNotice);
        previous_ = operator_notices::setOperatorNotices(sink_);
    }
    ~NoticeLog() {
        sink_->log = nullptr;
        operator_notices::setOperatorNotices(std::move(previous_));
    }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    QStringList notices;
    QStringList busyLabels;
    bool busy = false;

private:
    struct Sink : OperatorNotices {
        NoticeLog* log = nullptr;
        std::function<void(const QString&)> onNotice;
        void notice(const QString& text) override {
            if (!log) return;
            log->notices << text;
            if (onNotice) onNotice(text);
        }
        void busy(const QString& label) override {
            if (!log) return;
            log->busyLabels << label;
            log->busy = true;
        }
        void idle() override {
            if (log) log->busy = false;
        }
    };
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<OperatorNotices> previous_;
};

} // namespace molv::test

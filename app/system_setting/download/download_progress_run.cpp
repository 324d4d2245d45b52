/*
 * Follows a download into several printers row by row until each has ended, then reports the
 * failures and lets the run delete itself. start() sets the row timers going; a timer's tick()
 * sends a poll, applyPoll() turns the reply into an Outcome through applyReply(), and endRow()
 * retires the row and, after the last one, the run. Two flags decide the lifetime: the run goes
 * once allEnded_ is true and dialogOpen_ is false. When the session no longer counts, endQuietly()
 * ends everything at once, past hooks and notices.
 */
#include "app/system_setting/download/download_progress_run.h"

#include "app/const/error_text.h"
#include "app/databases/logs_code.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/system_setting/tools/tools_rules.h"
#include "app/tool/json_read.h"
#include "app/tool/operator_notices.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTimer>

namespace molv {

// rows_, timers_, polls_ and ended_ share one index and keep their length after this constructor,
// so the row number caught by each timer stays valid. The timers are only set up here.
DownloadProgressRun::DownloadProgressRun(QList<ProgressFile> rows, Hooks hooks)
    : QObject(QCoreApplication::instance()), rows_(std::move(rows)), hooks_(std::move(hooks)) {
    const int interval = Settings::instance().timeoutMs(QLatin1String(kPollInterval), kPollIntervalMs);
    for (int i = 0; i < rows_.size(); ++i) {
        auto* timer = new SteadyTimer(this);
        timer->setInterval(interval);
        connect(timer, &SteadyTimer::timeout, this, [this, i] { tick(i); });
        timers_ << timer;
        polls_.push_back(std::make_unique<Jobs>());
        ended_ << false;
    }
}

QPointer<DownloadProgressRun> DownloadProgressRun::start(QList<ProgressFile> rows, Hooks hooks,
                                                         std::function<bool()> counts) {
    QPointer<DownloadProgressRun> run = new DownloadProgressRun(std::move(rows), std::move(hooks));
    // Set before the timers start, so that the first tick can already ask.
    run->counts_ = std::move(counts);
    for (SteadyTimer* timer : run->timers_) timer->start();
    // Without rows there is no timer, so endRow() would never come to end the run. The end waits
    // for the event loop, so that the caller has the returned pointer first.
    if (run->rows_.isEmpty())
        QTimer::singleShot(0, run, [r = run.data()] {
            if (r->hooks_.allEnded) r->hooks_.allEnded();
            r->deleteLater();
        });
    return run;
}

// True for a run without rows, as all_of is for an empty range.
bool DownloadProgressRun::allRowsEnded() const {
    return std::all_of(ended_.begin(), ended_.end(), [](bool e) { return e; });
}

void DownloadProgressRun::requestClose() {
    if (!dialogOpen_) return;
    if (hooks_.mayClose && !hooks_.mayClose(rows_)) return;
    // Cleared before the signal and the hook, so that a second request made from either returns at
    // the first check.
    dialogOpen_ = false;
    emit closeDialog();
    if (hooks_.closed) hooks_.closed();
    // Closed in the middle of a download, the run goes on polling and endRow() deletes it later.
    if (allEnded_) deleteLater();
}

// Asks no rule and calls no hook, because the dialog is gone already. It also follows a close made
// through requestClose(), where a repeated deleteLater() does no harm.
void DownloadProgressRun::dialogGone() {
    dialogOpen_ = false;
    if (allEnded_) deleteLater();
}

void DownloadProgressRun::tick(int row) {
    // A poll that still waits for its reply keeps the next tick from starting another.
    if (ended_.value(row, true) || polls_[row]->isRunning()) return;
    // Asked before the poll goes out and again in applyPoll(), since the session can end while the
    // reply is awaited.
    if (counts_ && !counts_()) {
        endQuietly();
        return;
    }
    polls_[row]->start(promise::getProcess(rows_[row].printerId),
                       [this, row](nlohmann::ordered_json reply) { applyPoll(row, reply); });
}

// Code 0 with the text "100" is success; 702 and -7102 keep the row running; anything else, code 0
// with another value included, ends it as error. A null reply ends it as failed.
DownloadProgressRun::Outcome DownloadProgressRun::applyReply(ProgressFile& file, const nlohmann::ordered_json& reply,
                                                             QString* message) {
    if (reply.is_null()) {
        file.inProgress = false;
        file.failure = molv::tr(QStringLiteral("downFailed"));
        if (message) *message = file.failure;
        return Outcome::failed;
    }
    const nlohmann::ordered_json custom = tools_rules::memberOf(reply, "custom");
    const nlohmann::ordered_json code = tools_rules::memberOf(custom, "code");
    const nlohmann::ordered_json value = tools_rules::memberOf(custom, "value");
    const bool codeZero = json_read::int32(code) == 0;
    if (codeZero && value.is_string() && value.get<std::string>() == "100") {
        file.progressValue = 100;
        file.inProgress = false;
        if (message) *message = molv::tr(QStringLiteral("downSuccess"));
        return Outcome::success;
    }
    if (json_read::int32(code) == 702 || json_read::int32(code) == -7102) {
        file.inProgress = true;
        bool ok = false;
        const double v = value.is_string() ? QString::fromStdString(value.get<std::string>()).toDouble(&ok) : 0;
        // "42.5" gives 42.5 and "130" gives 100, yet the row runs on: only code 0 makes it a
        // success. Text that is no number leaves the old progress.
        if (ok) file.progressValue = std::clamp(v, 0.0, 100.0);
        return Outcome::running;
    }
    file.inProgress = false;
    const QString reason = error_text::errorCode(code);
    // The row keeps the reason with its prefix for the failure list, while the message is the bare
    // reason.
    file.failure = molv::tr(QStringLiteral("downFailed")) + QStringLiteral(": ") + reason;
    if (message) *message = reason;
    return Outcome::error;
}

QList<InfoGroupItem> DownloadProgressRun::failures() const {
    QList<InfoGroupItem> groups;
    for (const ProgressFile& file : rows_)
        if (!file.failure.isEmpty())
            groups.append(InfoGroupItem{file.name, {InfoItem{molv::tr(QStringLiteral("down")), file.failure}}});
    return groups;
}

void DownloadProgressRun::applyPoll(int row, const nlohmann::ordered_json& reply) {
    // A row ends once: a reply that comes after its end changes nothing.
    if (ended_[row]) return;
    if (counts_ && !counts_()) {
        endQuietly();
        return;
    }
    QString message;
    const Outcome outcome = applyReply(rows_[row], reply, &message);
    // Sent after the row was changed, because a listener gets just the number and reads the row
    // back through rows().
    emit rowChanged(row);
    if (hooks_.rowMoved) hooks_.rowMoved(row, rows_[row]);
    if (outcome == Outcome::running) return;
    if (outcome == Outcome::failed) LogsCode::successLog(message);
    // Several printers download at once: each notice says whose download it is.
    const QString name = rows_[row].name;
    notice(name.isEmpty() ? message : namedNotice(QStringList{name}, message),
           outcome == Outcome::success ? Reports::Kind::success : Reports::Kind::failure);
    // Comes after the row's own notice, since ending the last row also reports the failures of the
    // whole run.
    endRow(row, outcome);
}

void DownloadProgressRun::notice(const QString& text, Reports::Kind kind) {
    Reports& to = reports_.isHeard() ? reports_ : operator_notices::reports();
    to.notice(text, kind);
}

// Marking every row as ended makes applyPoll() drop a reply still on its way. The deletion is
// deferred because tick() or applyPoll() of this same run is still on the stack.
void DownloadProgressRun::endQuietly() {
    if (allEnded_) return;
    allEnded_ = true;
    for (int i = 0; i < rows_.size(); ++i) {
        ended_[i] = true;
        timers_[i]->stop();
    }
    if (dialogOpen_) {
        dialogOpen_ = false;
        emit closeDialog();
    }
    deleteLater();
}

void DownloadProgressRun::reportFailures() {
    const QList<InfoGroupItem> groups = failures();
    if (groups.isEmpty()) return;
    // Emitted to nobody, the failures would be lost, so the connection is checked first.
    if (isSignalConnected(QMetaMethod::fromSignal(&DownloadProgressRun::failuresReported))) {
        emit failuresReported(groups);
        return;
    }
    QStringList names;
    for (const InfoGroupItem& group : groups) names << group.name;
    notice(namedNotice(names, molv::tr(QStringLiteral("downFailed"))), Reports::Kind::failure);
}

void DownloadProgressRun::endRow(int row, Outcome outcome) {
    // Marked before the hook runs, so that a caller asking allRowsEnded() from it already finds
    // this row counted.
    ended_[row] = true;
    timers_[row]->stop();
    if (hooks_.rowEnded) hooks_.rowEnded(row, rows_[row], outcome);
    if (allEnded_ || !allRowsEnded()) return;
    allEnded_ = true;
    if (dialogOpen_ && hooks_.closeWhenAllEnded) {
        dialogOpen_ = false;
        emit closeDialog();
    }
    // The progress dialog has been told to close before the failures open theirs, and allEnded
    // follows both.
    reportFailures();
    if (hooks_.allEnded) hooks_.allEnded();
    // A dialog left open keeps the run: its close control still reaches the caller's hook.
    if (!dialogOpen_) deleteLater();
}

} // namespace molv

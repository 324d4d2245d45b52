// The progress run of a file download into printers: one row per printer, each polled once a second
// until it ends, with a hook per ended row and one when all have ended. The application owns a
// run (it outlives the page that started it); the dialog that shows it is only a view.
#pragma once
#include "app/models/progress_file.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/info_item.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace molv {

class SteadyTimer;

class DownloadProgressRun : public QObject {
    Q_OBJECT
public:
    // The poll period and the wait before the first poll, and its production value.
    static constexpr const char* kPollInterval = "downloadProgress.poll";
    static constexpr int kPollIntervalMs = 1000;

    enum class Outcome { running, success, failed, error };

    // What the run tells the page that started it. A page passes callbacks made by its own Jobs'
    // relay, so that nothing reaches a page that went; what must happen without the page (the
    // printers' restart) is a callback that keeps only values.
    struct Hooks {
        std::function<void(int row, const ProgressFile& file, Outcome outcome)> rowEnded;
        std::function<void()> allEnded; // runs once, after the last row ended
        // The caller's rule for the close control: true lets the dialog close.
        std::function<bool(const QList<ProgressFile>& rows)> mayClose;
        std::function<void()> closed; // the dialog was closed by its control
        std::function<void(int row, const ProgressFile& file)> rowMoved; // a poll moved a row
        // Whether the run closes its dialog once every row has ended; when not, the dialog stays
        // until its control closes it, and the run lives as long as the dialog.
        bool closeWhenAllEnded = true;
    };

    // Starts one timer per row. A run belongs to the application, not to the page that started it:
    // the printers go on downloading when the operator leaves the page, and their rows, notices and
    // restarts follow them to the end. It deletes itself once every row has ended, the all-ended hook
    // has run and no dialog shows it any more. When counts is given, the run ends without a word
    // (no hook, no notice, its dialog closed) once it answers false: the session it belongs to ended.
    static QPointer<DownloadProgressRun> start(QList<ProgressFile> rows, Hooks hooks,
                                               std::function<bool()> counts = {});

    const QList<ProgressFile>& rows() const { return rows_; }
    bool rowEnded(int row) const { return ended_.value(row); }
    bool allRowsEnded() const;
    bool dialogOpen() const { return dialogOpen_; }
    // The notices of ended rows; the dialog's view shows them for as long as the run lives. A run
    // that nobody shows (its page went before its dialog opened) tells the process-wide notices.
    const Reports* reports() const { return &reports_; }

    // The close control: closes (and tells the caller) only when the caller's rule allows it.
    void requestClose();
    void dialogShown() { dialogOpen_ = true; }
    // The dialog went by another road than its control (its navigator closed it).
    void dialogGone();

    // The failed rows, one group per printer, with why each failed; empty while none failed.
    QList<InfoGroupItem> failures() const;

    // How a GetProcess reply moves a row; pure. A row that ends without success holds why in its
    // failure.
    static Outcome applyReply(ProgressFile& file, const nlohmann::ordered_json& reply, QString* message);

signals:
    void rowChanged(int row);
    void closeDialog();
    // The run ended with these failures. A run whose failures nobody takes says in a notice which
    // printers failed, so that it never ends on the others' success alone.
    void failuresReported(const QList<molv::InfoGroupItem>& groups);

private:
    DownloadProgressRun(QList<ProgressFile> rows, Hooks hooks);
    void tick(int row);
    void applyPoll(int row, const nlohmann::ordered_json& reply);
    void endRow(int row, Outcome outcome);
    void notice(const QString& text, Reports::Kind kind);
    void endQuietly();
    void reportFailures();

    QList<ProgressFile> rows_;
    Hooks hooks_;
    std::function<bool()> counts_;
    QList<SteadyTimer*> timers_;
    // One per row: a poll that still waits for its reply keeps the next tick from starting another.
    std::vector<std::unique_ptr<Jobs>> polls_;
    QList<bool> ended_;
    bool allEnded_ = false;
    bool dialogOpen_ = false;
    Reports reports_;
};

} // namespace molv

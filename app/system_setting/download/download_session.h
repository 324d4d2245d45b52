// A download into the selected printers as the session's work: from the press on, the re-open, the
// requests and the progress run that follows them (its polls, notices and restarts) belong to the
// logged-in session (ConsoleSession owns this object), not to the page that started them; the page
// only shows what it still sees.
// While one download's requests are under way a second start is refused: two re-opens of the same
// printers at once would replace each other's handles.
#pragma once
#include "app/request/async_task.h"
#include "app/request/printer_name.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/system_setting/download/download_request.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace molv {

class DownloadSession : public QObject {
    Q_OBJECT
public:
    // The requests and runs are started within `session`'s jobs.
    explicit DownloadSession(const Jobs* session);

    using Notice = std::function<void(const QString& text, Reports::Kind kind)>;
    // What follows the requests when every printer took its own.
    struct Follow {
        QString type; // the rows' file type
        QString startNotice; // told once per row when the run begins; empty: none
        // The run's hooks for the printers that were sent the download. The run may outlive the
        // page: they keep values and the page's relays only.
        std::function<DownloadProgressRun::Hooks(const QList<qint64>& ids)> hooks;
        Notice notice; // the start's notices: a refusal, the start notice
    };

    // Tells the page's reports while counts() holds (the page lives), the process-wide notices after.
    static Notice noticeTo(Reports* page, std::function<bool()> counts);

    // A download's requests are under way.
    bool isRequesting() const { return requests_.isRunning(); }

    // The requests, then their progress run. None when another download's requests were under way
    // (nothing is sent), when no printer was left, when a printer refused (told "downFailed" under
    // the names of those that did), or when the session ended meanwhile.
    template <typename Item>
    QCoro::Task<QPointer<DownloadProgressRun>>
    send(Item item, asyncTask::TaskFunction<Item, SinglePrinterTaskResult> task, Follow follow) {
        if (isRequesting()) co_return QPointer<DownloadProgressRun>();
        std::optional<download_request::Requested> requested;
        QCoro::Task<void> requesting = requests_.run(download_request::requestDownloads(std::move(item), task),
                                                     [&requested](download_request::Requested r) { requested = r; });
        emit requestingChanged();
        try {
            co_await std::move(requesting);
        } catch (...) {
            emit requestingChanged();
            throw;
        }
        emit requestingChanged();
        if (!requested) co_return QPointer<DownloadProgressRun>();
        co_return startRun(std::move(*requested), std::move(follow));
    }

signals:
    // A download's requests began or ended.
    void requestingChanged();

private:
    QPointer<DownloadProgressRun> startRun(download_request::Requested requested, Follow follow);

    Jobs requests_;
    // The runs: the session's end ends them without a word.
    Jobs runs_;
};

} // namespace molv

/*
 * Turns the outcome of a download's requests into a progress run, or into a notice when a printer
 * refused. startRun() builds the rows and hands the run a test taken from runs_, which ends it
 * with the session. noticeTo() makes a notice function that picks its target anew at each call.
 */
#include "app/system_setting/download/download_session.h"

#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/tool/operator_notices.h"
#include "platform/core/translator.h"

namespace molv {

// isRequesting() asks requests_ alone, so a run still being polled does not refuse the next
// download.
DownloadSession::DownloadSession(const Jobs* session)
    : requests_(Jobs::Policy::EveryResult, session), runs_(Jobs::Policy::EveryResult, session) {}

// The page pointer is used only right after counts() answered true, so it may outlive the page.
// Without counts, the process-wide reports are told.
DownloadSession::Notice DownloadSession::noticeTo(Reports* page, std::function<bool()> counts) {
    return [page, counts = std::move(counts)](const QString& text, Reports::Kind kind) {
        Reports& to = counts && counts() ? *page : operator_notices::reports();
        to.notice(text, kind);
    };
}

QPointer<DownloadProgressRun> DownloadSession::startRun(download_request::Requested requested, Follow follow) {
    if (requested.ids.isEmpty()) return nullptr;
    // One refusal stops the whole start: of five printers with one refusing, the other four get no
    // run either.
    if (!requested.refused.isEmpty()) {
        if (follow.notice)
            follow.notice(namedNotice(printerNames(requested.refused), molv::tr(QStringLiteral("downFailed"))),
                          Reports::Kind::failure);
        return nullptr;
    }
    // The rows are the printers that were sent the download, whatever the selection is by now.
    QList<ProgressFile> rows;
    // Rows keep the order of ids, so row i in a hook is the printer ids[i].
    for (const qint64 id : requested.ids) {
        ProgressFile file;
        file.name = printerName(id);
        file.printerId = HttpApi::printerIdMap().value(id);
        file.type = follow.type;
        rows << file;
    }
    if (!follow.startNotice.isEmpty() && follow.notice)
        for (qsizetype i = 0; i < rows.size(); ++i) follow.notice(follow.startNotice, Reports::Kind::info);
    DownloadProgressRun::Hooks hooks = follow.hooks ? follow.hooks(requested.ids) : DownloadProgressRun::Hooks{};
    return DownloadProgressRun::start(std::move(rows), std::move(hooks), runs_.stillCounts());
}

} // namespace molv

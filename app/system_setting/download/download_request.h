// The start of a download into the selected printers: they are opened again, and each one's
// request is sent, five at a time, before the progress run polls them.
#pragma once
#include "app/request/async_task.h"
#include "app/request/reconnect.h"
#include "app/tool/log.h"

#include <QCoroTask>
#include <QList>
#include <exception>

namespace molv::download_request {

struct Requested {
    QList<qint64> ids; // empty: no printer was selected after the re-open, or the re-open failed (logged)
    QList<qint64> refused; // those of ids that did not take their request
};

// Sends one copy of item, with its printer's id, to each selected printer.
template <typename Item>
QCoro::Task<Requested> requestDownloads(Item item, asyncTask::TaskFunction<Item, SinglePrinterTaskResult> task) {
    Requested out;
    try {
        // Started before it is awaited: g++ destroys an argument of a co_await expression twice.
        QCoro::Task<reconnect::BatchRun<SinglePrinterTaskResult>> sending =
            reconnect::reopenAndRun<Item, SinglePrinterTaskResult>(std::move(item), task);
        const reconnect::BatchRun<SinglePrinterTaskResult> run = co_await std::move(sending);
        out.ids = run.ids;
        out.refused = notTaken(run.ids, run.results);
    } catch (const std::exception& e) {
        log::debugLog(e);
        out.ids.clear();
    }
    co_return out;
}

} // namespace molv::download_request

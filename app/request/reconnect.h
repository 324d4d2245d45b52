// Re-opening the selected printers before a batch operation: close the old handle, pause, up to
// three opens. A printer that cannot be opened leaves the device state with a notice naming it.
// The one road of a batch goes through here: the selected printers opened again, then one task
// per printer left selected.
#pragma once
#include "app/models/item.h"
#include "app/request/async_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv {

struct connectResult {
    qint64 id = 0;
    bool ok = false;
    bool operator==(const connectResult&) const = default;
};

namespace reconnect {

// The pause between closing and opening again, and its production value.
inline constexpr const char* kReopenPause = "reconnect.pause";
inline constexpr int kReopenPauseMs = 100;
inline constexpr int kMaxOpenAttempts = 3;

// Every printer of batchIdsList, then the count notice.
QCoro::Task<QList<connectResult>> reconnect();
// Only the printers whose port name holds neither "COM" nor "ttyUSB", then the count notice.
QCoro::Task<QList<connectResult>> reconnect1();
// One printer: (id, false) with nothing sent when it has no handle.
QCoro::Task<connectResult> reconnectTask(qint64 id);
// The open attempts; 0 and 715 with a handle count as opened (promise::openedHandle), -372 ends
// them at once.
QCoro::Task<connectResult> connectPrinter(qint64 id, Item item);

// Every printer of batchIdsList opened again; the ids still selected after it, in their order.
QCoro::Task<QList<qint64>> reopenSelected();

// What a batch was given and what it gave: the printers that were sent the task (those left
// selected after the re-open) and each one's result, in the order they finished.
template <typename Result>
struct BatchRun {
    QList<qint64> ids;
    QList<Result> results;
};

// Re-opens the selected printers, then runs task once per printer left, each with its own copy of
// item whose id is that printer's. No printer left: nothing runs.
template <typename Item, typename Result>
QCoro::Task<BatchRun<Result>> reopenAndRun(Item item, asyncTask::TaskFunction<Item, Result> task) {
    BatchRun<Result> run;
    run.ids = co_await reopenSelected();
    if (run.ids.isEmpty()) co_return run;
    QList<Item> items;
    items.reserve(run.ids.size());
    for (const qint64 id : run.ids) {
        items.append(item);
        items.back().id = id;
    }
    // Started before it is awaited: g++ destroys an argument of a co_await expression twice.
    QCoro::Task<QList<Result>> tasks = asyncTask::asyncTaskCompleter<Item, Result>(std::move(items), task);
    run.results = co_await std::move(tasks);
    co_return run;
}

// The printer's store row in the form the open request reads.
nlohmann::ordered_json deviceRecordJson(const TbDevice& device);

} // namespace reconnect
} // namespace molv

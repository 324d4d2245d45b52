// Re-opening the selected printers before a batch operation: close the old handle, pause, up to
// three opens. A printer that cannot be opened leaves the device state with a notice naming it.
#pragma once
#include "app/models/item.h"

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
// The open attempts; 0 and 715 count as opened, -372 ends them at once.
QCoro::Task<connectResult> connectPrinter(qint64 id, Item item);

// The printer's store row in the form the open request reads.
nlohmann::ordered_json deviceRecordJson(const TbDevice& device);

} // namespace reconnect
} // namespace molv

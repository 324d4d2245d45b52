/*
 * Closes and reopens the selected printers and records the outcome in the device state. reconnect
 * and reconnect1 take the ids from the batch list, run reconnectTask for them through
 * asyncTaskCompleter and then emit the count; reconnect1 first leaves out serial printers.
 * reconnectTask closes the old handle, pauses and passes the printer's row to connectPrinter,
 * which repeats the open until it has a handle or gives up. Success stores the new handle, giving
 * up drops the printer with a notice to the operator.
 */
#include "app/request/reconnect.h"

#include "app/request/async_task.h"
#include "app/request/http_api.h"
#include "app/request/promise.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

namespace molv::reconnect {
namespace {

using Json = nlohmann::ordered_json;

QString flag(bool ok) {
    return ok ? QStringLiteral("true") : QStringLiteral("false");
}

// The match is case-sensitive and may sit anywhere in the name: "COM3" and "/dev/ttyUSB0" count as
// serial, an empty port does not.
bool isSerialPort(const QString& port) {
    return port.contains(QLatin1String("COM")) || port.contains(QLatin1String("ttyUSB"));
}

// Drops the printer that could not be opened and tells the operator which one.
void dropUnreachable(qint64 id, const QString& name) {
    operator_notices::idle();
    device_state::drop(id);
    QVariantMap args;
    args.insert(QStringLiteral("name"), name);
    operator_notices::notice(tr(QStringLiteral("printerDis"), args));
}

// A row the open request refuses (no usable connection kind) counts as an open without reply.
QCoro::Task<Json> openOnce(Json record) {
    // Only the exception that printerOpen throws before sending is caught; any other passes
    // through connectPrinter to its caller.
    try {
        Json reply = co_await promise::printerOpen(std::move(record));
        co_return reply;
    } catch (const std::invalid_argument& e) {
        LogUtils::d(QStringLiteral("*** connectPrinter ***  ") + QString::fromUtf8(e.what()));
        co_return Json();
    }
}

} // namespace

Json deviceRecordJson(const TbDevice& d) {
    return d.toJson();
}

QCoro::Task<QList<connectResult>> reconnect() {
    LogUtils::d(QStringLiteral("***reconnect***reconnect  Start"));
    // The ids are copied first, so a change to the batch list while the tasks wait does not
    // disturb the run.
    QList<connectResult> results =
        co_await asyncTask::asyncTaskCompleter(QList<qint64>(HttpApi::batchIdsList()), &reconnectTask);
    device_state::emitCount();
    for (const connectResult& r : results)
        LogUtils::d(QStringLiteral("*** reconnect ***  重连旧 result 打印机id ") + QString::number(r.id) +
                    QStringLiteral("+") + flag(r.ok));
    LogUtils::d(QStringLiteral("***reconnect***reconnect  end"));
    co_return results;
}

QCoro::Task<QList<qint64>> reopenSelected() {
    co_await reconnect();
    // The list is read again after the reconnect, so the caller gets the selection as it stands
    // now and not the ids the run began with.
    co_return QList<qint64>(HttpApi::batchIdsList());
}

QCoro::Task<QList<connectResult>> reconnect1() {
    LogUtils::d(QStringLiteral("*** reconnect1 ***  重连1"));
    QList<qint64> kept;
    for (const qint64 id : QList<qint64>(HttpApi::batchIdsList())) {
        // The port name is taken from the row's serialNumber. With no row or no serialNumber it
        // stays empty, which is not serial, so the id is kept and reconnectTask deals with it.
        QString port;
        for (const Item& item : HttpApi::printerAllList())
            if (item.deviceRecord.id == id) {
                port = item.deviceRecord.serialNumber.value_or(QString());
                break;
            }
        LogUtils::d(QStringLiteral("*** reconnect1 ***  printerPort> ") + port);
        if (!isSerialPort(port)) kept.append(id);
    }
    QList<connectResult> results;
    // When only serial printers were selected no task is started and the result is empty, but the
    // count is still emitted.
    if (!kept.isEmpty()) results = co_await asyncTask::asyncTaskCompleter(std::move(kept), &reconnectTask);
    device_state::emitCount();
    for (const connectResult& r : results)
        LogUtils::d(QStringLiteral("*** reconnect1 *** 打印机id >") + QString::number(r.id) +
                    QStringLiteral(" 重连结果为> ") + flag(r.ok));
    co_return results;
}

QCoro::Task<connectResult> reconnectTask(qint64 id) {
    const QString handle = HttpApi::printerIdMap().value(id);
    // Without a stored handle there is nothing to close, so the id is reported as failed without a
    // drop or a notice.
    if (handle.isEmpty()) co_return connectResult{id, false};

    // The row is looked up before anything is closed: a printer without exactly one row cannot be
    // opened again, so it is dropped like one that does not answer.
    std::optional<Item> item;
    QString lookupError;
    // A lookup error is only noted here, because the old handle has to be closed whether or not
    // the row was found; the drop follows after the close.
    try {
        item = getPrinterInfoById(id, HttpApi::printerAllList());
    } catch (const PrinterLookupError& e) {
        lookupError = QString::fromStdString(e.what());
    }

    // The reply is logged and not tested: a close that failed does not stop the reopening.
    Json closed = co_await promise::printerClose(handle);
    LogUtils::d(QStringLiteral("***reconnectTask*** 关闭打印机结果 >") + redact::plainText(closed) +
                QStringLiteral(" 打印机id") + handle);

    if (!item) {
        LogUtils::d(QStringLiteral("***reconnectTask*** 获取当前打印机的设备信息 >") + lookupError);
        // The name is empty because there is no single row to take it from.
        dropUnreachable(id, QString());
        co_return connectResult{id, false};
    }
    LogUtils::d(QStringLiteral("***reconnectTask*** 获取当前打印机的设备信息 >") + item->toString());

    // The pause belongs between the close and the first open; connectPrinter adds none between its
    // own attempts.
    co_await pauseAtLeast(Settings::instance().timeoutMs(QLatin1String(kReopenPause), kReopenPauseMs));
    Item row = *item;
    connectResult result = co_await connectPrinter(id, std::move(row));
    co_return result;
}

QCoro::Task<connectResult> connectPrinter(qint64 id, Item item) {
    connectResult result{id, true};
    // The record is built once and copied into each attempt, since openOnce moves its own copy
    // into the request.
    const Json record = deviceRecordJson(item.deviceRecord);
    // The loop has no condition of its own: it ends by a usable handle or by giving up, and at
    // least one open is made.
    for (int attempts = 0;;) {
        Json reply = co_await openOnce(record);
        LogUtils::d(QStringLiteral("*** connectPrinter ***  连接打印机结果----") + redact::plainText(reply) +
                    QStringLiteral("  openRes == null -> ") + flag(reply.is_null()));
        ++attempts;
        const bool answered = reply.is_object();
        const Json code = answered ? reply.value("code", Json()) : Json();
        // A reply without a usable handle is a failed attempt, whatever its code.
        if (const std::optional<QString> handle = promise::openedHandle(reply)) {
            LogUtils::d(QStringLiteral("*** connectPrinter ***  连接打印机成功"));
            // The delay is set through the new handle before the device state learns of it. Its
            // reply is dropped, so a refused delay does not undo a successful open.
            Json delay = co_await promise::setDelayTime(*handle);
            (void)delay;
            device_state::reopened(id, *handle);
            result.ok = true;
            break;
        }
        // Code -372 ends the attempts at once: as the first reply it drops the printer with
        // attempts at 1. The code must be a JSON integer, so the text "-372" is retried like other
        // failures, and a missing reply is bounded by the count alone.
        if (attempts >= kMaxOpenAttempts || (answered && code.is_number_integer() && code == -372)) {
            LogUtils::d(QStringLiteral("*** connectPrinter ***  连接打印机失败了，重试次数为 >") +
                        QString::number(attempts) + QStringLiteral("，id") + QString::number(id));
            dropUnreachable(id, item.deviceRecord.name);
            result.ok = false;
            break;
        }
    }
    co_return result;
}

} // namespace molv::reconnect

#include "app/isolate/check_status.h"

#include "app/request/http_api.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/printer_status.h"
#include "app/tool/console.h"
#include "app/tool/operator_notices.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"

#include <QCoroSignal>
#include <QVariantList>
#include <QVariantMap>

namespace molv::check_status {
namespace {

using Json = nlohmann::ordered_json;
using HandleMap = QMap<qint64, QString>;
using StateList = QList<PrinterIDAndState>;

const QString kBatchIds = QStringLiteral("batchIdsList");
const QString kHandles = QStringLiteral("printerIdMap");

StatusCheck defaultCheck = &checkPrinters;

QString dataText(const Json& reply) {
    const auto it = reply.find("data");
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The worker's whole life after its client exists; it quits its loop when done.
QCoro::Task<void> runWorker(isolate::SendPort uiPort, StatusCheck check) {
    try {
        co_await checkStatus(uiPort, check);
    } catch (...) {
        // This thread has no application log and no error hook of its own: the console only.
        console::print(QStringLiteral("*** checkStatus ***  ") + describeError(std::current_exception()));
    }
    QThread::currentThread()->quit();
}

QCoro::Task<void> waitForEnd(StatusWorker* worker) {
    while (!worker->hasEnded()) co_await qCoro(worker, &StatusWorker::ended);
}

} // namespace

StatusWorker::StatusWorker(isolate::SendPort uiPort, StatusCheck check) : uiPort_(std::move(uiPort)), check_(check) {
    // finished comes from the worker thread; the flag is set on this object's (the caller's) thread.
    connect(
        this, &QThread::finished, this,
        [this] {
            ended_ = true;
            emit ended();
        },
        Qt::QueuedConnection);
}

void StatusWorker::run() {
    HttpClientOwner client; // this thread's own device-service client, ended on this thread
    // Catches everything itself; suspends at once on its first message.
    molv::detach(runWorker(uiPort_, check_));
    exec();
}

QCoro::Task<QVariant> sendToReceive(isolate::SendPort port, QVariant message) {
    isolate::ReceivePort replyPort;
    port.send(QVariantList{QVariant::fromValue(replyPort.sendPort()), std::move(message)});
    QVariant reply = co_await replyPort.first();
    co_return reply;
}

QCoro::Task<PrinterIDAndState> sendAsyncTask(StatusRead params) {
    const QString command = custom_instruction::getVal(QStringLiteral("printer_status"));
    const Json reply = co_await promise::getResponseData(params.handle, command, true, 1);
    const Json code = reply.is_object() ? reply.value("code", Json()) : Json();
    const QString data = reply.is_object() ? dataText(reply) : QString();
    const bool answered = code.is_number_integer() && (code == 701 || (code == 0 && !data.isEmpty()));
    if (!answered) co_return PrinterIDAndState{params.id, QString(), false};
    const QString decoded = printer_info::analysisPrinterStatusValue(data, printer_info::keyTranslate());
    co_return PrinterIDAndState{params.id, printer_info::shortStatus(decoded), true};
}

QCoro::Task<QList<PrinterIDAndState>> checkPrinters(QVariantMap request) {
    const QList<qint64> ids = request.value(kBatchIds).value<QList<qint64>>();
    if (ids.isEmpty()) co_return StateList();
    const HandleMap handles = request.value(kHandles).value<HandleMap>();
    QList<StatusRead> tasks;
    for (const qint64 id : ids) tasks.append(StatusRead{id, handles.value(id)});
    co_return co_await asyncTask::asyncTaskCompleter(std::move(tasks), &sendAsyncTask);
}

QCoro::Task<void> checkStatus(isolate::SendPort uiPort, StatusCheck check) {
    isolate::ReceivePort requestPort;
    uiPort.send(QVariant::fromValue(requestPort.sendPort()));
    const QVariantList request = (co_await requestPort.first()).toList();
    const isolate::SendPort replyPort = request.value(0).value<isolate::SendPort>();

    // The UI thread waits for this one reply: an error is a reply too.
    QVariant reply;
    try {
        reply = QVariant::fromValue(co_await check(request.value(1).toMap()));
    } catch (...) {
        const QString message = describeError(std::current_exception());
        // This thread has no application log and no error hook of its own: the console only.
        console::print(QStringLiteral("*** checkStatus ***  ") + message);
        reply = QVariant::fromValue(StatusCheckFailure{message});
    }
    replyPort.send(reply);
}

void setDefaultCheck(StatusCheck check) {
    defaultCheck = check ? check : &checkPrinters;
}

QCoro::Task<void> openIsolate(StatusCheck check) {
    if (!check) check = defaultCheck;
    QVariantMap object;
    object.insert(kBatchIds, QVariant::fromValue(QList<qint64>(HttpApi::batchIdsList())));
    object.insert(kHandles, QVariant::fromValue(HandleMap(HttpApi::printerIdMap())));

    isolate::ReceivePort uiPort;
    auto* worker = new StatusWorker(uiPort.sendPort(), check);
    worker->start();
    const isolate::SendPort workerPort = (co_await uiPort.first()).value<isolate::SendPort>();
    const QVariant reply = co_await sendToReceive(workerPort, QVariant(object));

    operator_notices::idle();
    if (reply.metaType() == QMetaType::fromType<StatusCheckFailure>()) {
        co_await waitForEnd(worker);
        delete worker;
        throw std::runtime_error(
            ("the status check failed: " + reply.value<StatusCheckFailure>().message).toStdString());
    }
    const StateList states = reply.value<StateList>();

    // Applied to the lists as they stand now: the batch may have changed while the worker ran.
    for (const PrinterIDAndState& state : states) {
        if (state.ok) {
            device_state::setStatusText(state.id, state.status);
            continue;
        }
        const QString handle = HttpApi::printerIdMap().value(state.id);
        Json closed = co_await promise::printerClose(handle);
        (void)closed;
        device_state::drop(state.id);
    }
    device_state::emitCount();

    co_await waitForEnd(worker);
    delete worker;
}

} // namespace molv::check_status

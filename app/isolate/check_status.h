// The status check of the selected printers, asked from a worker thread with its own event loop
// and its own device-service client. The two threads exchange exactly three messages, all copies:
// the worker's request port, the request (ids and handles) and the reply (one state per printer).
#pragma once
#include "app/isolate/message_port.h"
#include "app/request/async_task.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QThread>
#include <QVariantMap>

namespace molv {

struct PrinterIDAndState {
    qint64 id = 0;
    QString status;
    bool ok = false; // the printer answered
    bool operator==(const PrinterIDAndState&) const = default;
};

namespace check_status {

// The reply of a check that ended with an error, in place of the states.
struct StatusCheckFailure {
    QString message;
};

// The states of the request's printers; runs in the worker.
using StatusCheck = QCoro::Task<QList<PrinterIDAndState>> (*)(QVariantMap request);
// The check of every printer of the request: sendAsyncTask over them, five at a time.
QCoro::Task<QList<PrinterIDAndState>> checkPrinters(QVariantMap request);

// The thread of one status check: runs checkStatus on its own event loop and ends with it.
class StatusWorker : public QThread {
    Q_OBJECT
public:
    explicit StatusWorker(isolate::SendPort uiPort, StatusCheck check = &checkPrinters);
    // Set on the thread that made the worker once the thread has run to its end.
    bool hasEnded() const { return ended_; }

signals:
    void ended();

protected:
    void run() override;

private:
    isolate::SendPort uiPort_;
    StatusCheck check_;
    bool ended_ = false;
};

// One complete check of batchIdsList: the printers that answered get their status text, the
// others are closed and dropped; then the count notice. The busy phase ends first.
// A check that failed in the worker changes no list and throws its error here. Without a check,
// the default one runs.
QCoro::Task<void> openIsolate(StatusCheck check = nullptr);
// The default check: checkPrinters, or what a test puts in its place to make the worker fail
// (null gives checkPrinters back).
void setDefaultCheck(StatusCheck check);

// The worker's side: sends its request port, answers one request (with the states, or a
// StatusCheckFailure when the check threw), ends.
QCoro::Task<void> checkStatus(isolate::SendPort uiPort, StatusCheck check = &checkPrinters);
// Sends [a fresh reply port, message] and completes with the first reply.
QCoro::Task<QVariant> sendToReceive(isolate::SendPort port, QVariant message);
// One printer's status question (in the worker): the printer and the handle the service gave it.
struct StatusRead {
    qint64 id = 0;
    QString handle;
};
QCoro::Task<PrinterIDAndState> sendAsyncTask(StatusRead params);

} // namespace check_status
} // namespace molv

Q_DECLARE_METATYPE(molv::PrinterIDAndState)
Q_DECLARE_METATYPE(molv::check_status::StatusCheckFailure)

// A write whose answer nobody reads (the unlock before a printer's settings, the save and restart
// after them): whatever goes wrong is only logged, so that the caller goes on with its next step.
#pragma once
#include <QCoroTask>
#include <QString>

namespace molv::unchecked_write {

// Sends hex to the printer of handle; a failure is logged after logPrefix.
QCoro::Task<void> send(QString handle, QString hex, QString logPrefix);

} // namespace molv::unchecked_write

// The debug log: molvLinkDatabases/logs/<date>, one writer thread, callers never wait.
#pragma once
#include <QDate>
#include <QString>
#include <exception>

namespace molv::log {

// Queues "date time message" LF for the writer and returns at once; entries keep call order.
void debugLog(const QString& message);
void debugLog(const std::exception& error);

// The file name of a date: yyyy-MM-dd, no extension.
QString fileName(const QDate& date);
// Waits until every queued entry is written (tests).
void flush();

} // namespace molv::log

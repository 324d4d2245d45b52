/*
 * Awaits the write inside a try block, so the caller's co_await ends normally whether the write
 * worked or threw.
 */
#include "app/request/unchecked_write.h"

#include "app/request/promise.h"
#include "app/tool/log_utils.h"

#include <exception>
#include <utility>

namespace molv::unchecked_write {

QCoro::Task<void> send(QString handle, QString hex, QString logPrefix) {
    try {
        // Named before it is awaited, because g++ destroys an argument of a co_await expression
        // twice.
        QCoro::Task<promise::Json> write = promise::getWriteData(std::move(handle), std::move(hex));
        co_await std::move(write);
    } catch (const std::exception& e) {
        LogUtils::d(logPrefix + QString::fromUtf8(e.what()));
    } catch (...) {
        LogUtils::d(logPrefix + QStringLiteral("no reason given"));
    }
}

} // namespace molv::unchecked_write

// A test of the device link: a private program folder with its application log, the fake device
// service, and short time-outs.
#pragma once
#include "app/request/http_client.h"
#include "app/tool/log_utils.h"
#include "tests/app/request/fake_device_service.h"
#include "tests/support/test_env.h"

#include <QStringList>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace molv::test {

// test::await already hands a task's exception on; kept as the name these tests use.
template <typename T>
T awaitOrThrow(QCoro::Task<T>&& task) {
    return await(std::move(task));
}

class DeviceLinkTest : public ::testing::Test {
protected:
    DeviceLinkTest() {
        LogUtils::init();
        setTimeouts(2000);
    }
    ~DeviceLinkTest() override {
        service.stop();
        LogUtils::resetForTests();
    }

    static void setTimeouts(int ms) {
        auto& s = Settings::instance();
        s.setTimeoutMs(QLatin1String(HttpClient::kConnectTimeout), ms);
        s.setTimeoutMs(QLatin1String(HttpClient::kSendTimeout), ms);
        s.setTimeoutMs(QLatin1String(HttpClient::kReceiveTimeout), ms);
    }

    // The application log's messages, without their time stamps.
    QStringList logLines() const {
        QStringList lines;
        for (const QString& line :
             readFile(LogUtils::logFilePath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype at = line.indexOf(QStringLiteral("]:  "));
            lines.append(at < 0 ? line : line.mid(at + 4));
        }
        return lines;
    }
    QString logText() const { return readFile(LogUtils::logFilePath()); }

    ProgramDir dir;
    FakeDeviceService service;
};

} // namespace molv::test

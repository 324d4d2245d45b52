// Sending a certificate to a printer through the simulated device service: what the printer gets,
// and that the key material shows up in no log line and on no console line.
#include "app/request/certificate_write.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/device/certificate.h"
#include "app/tool/log_utils.h"
#include "platform/device_service/device_simulator.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace molv;
using Json = nlohmann::ordered_json;

namespace {

const QString kPem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcw\n"
                                    "Zq7CertSentinel9xYwAgEAAoIBAQC7\n-----END PRIVATE KEY-----\n");

sim::Printer usbPrinter() {
    sim::Printer p;
    p.id = "u1";
    p.kind = sim::PrinterKind::Usb;
    p.name = "Label U1";
    p.sn = "SN-U1";
    p.model = "KL-420";
    return p;
}

struct CertificateWriteTest : ::testing::Test {
    test::ProgramDir dir;
    sim::DeviceSimulator simulator{{usbPrinter()}};

    CertificateWriteTest() {
        LogUtils::init();
        auto& s = Settings::instance();
        for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 2000);
        s.setDeviceService(QStringLiteral("127.0.0.1"), simulator.start());
    }
    ~CertificateWriteTest() override {
        simulator.stop();
        LogUtils::resetForTests();
    }

    QString openHandle() {
        const Json reply = test::await(promise::printerOpen(Json{{"interface", 0}, {"sn", "SN-U1"}}));
        return QString::fromStdString(reply.value("printerid", std::string()));
    }
};

} // namespace

TEST_F(CertificateWriteTest, ThePrinterGetsTheCommandThenThePemBytesAndNothingIsPrinted) {
    const QString handle = openHandle();
    ASSERT_FALSE(handle.isEmpty());
    simulator.clearRequests();

    testing::internal::CaptureStdout();
    const Json reply =
        test::await(certificate::writeCertificateFileData(handle, QStringLiteral("wifi_client_key"), kPem));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());

    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply.value("code", -1), 0);

    const auto requests = simulator.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].funcname, "WriteData");
    EXPECT_EQ(requests[0].handle, handle.toStdString());
    EXPECT_TRUE(requests[0].numMatches);
    ASSERT_EQ(requests[0].commands.size(), 1u);
    EXPECT_EQ(requests[0].commands[0].verb, "do");
    EXPECT_EQ(requests[0].commands[0].args, std::vector<std::string>{"wifi_client_key"});

    EXPECT_EQ(requests[1].funcname, "WriteAndReadDataExist");
    EXPECT_EQ(requests[1].handle, handle.toStdString());
    EXPECT_EQ(requests[1].params.value("trytime", 0), 3);
    const QByteArray pemBytes = kPem.toUtf8();
    ASSERT_EQ(requests[1].units.size(), static_cast<size_t>(pemBytes.size()));
    for (qsizetype i = 0; i < pemBytes.size(); ++i)
        ASSERT_EQ(requests[1].units[static_cast<size_t>(i)], static_cast<uint8_t>(pemBytes[i])) << "byte " << i;

    EXPECT_TRUE(out.contains(QStringLiteral("-----------下发证书数据start---------------")));
    EXPECT_TRUE(out.contains(QStringLiteral("do -> ")));
    EXPECT_TRUE(out.contains(QStringLiteral("getWriteData -> ")));
    EXPECT_TRUE(out.contains(QStringLiteral("-----------下发证书数据 end---------------")));

    const QString log = test::readFile(LogUtils::logFilePath());
    for (const QString& piece : {QStringLiteral("Zq7CertSentinel9"), QStringLiteral("MIIEvQIBADANBgkq")}) {
        const QString hex = hex_transfer::strToHexString(piece);
        for (const QString& form : {piece, hex, QString(hex).remove(u' ')}) {
            EXPECT_FALSE(out.contains(form, Qt::CaseInsensitive)) << "stdout holds " << form.toStdString();
            EXPECT_FALSE(log.contains(form, Qt::CaseInsensitive)) << "log holds " << form.toStdString();
        }
    }
}

TEST_F(CertificateWriteTest, TheReplyLineLeavesOutTheReplyData) {
    // A printer that echoes the written bytes back: the echo must not reach the console.
    const QString handle = openHandle();
    ASSERT_FALSE(handle.isEmpty());
    simulator.updatePrinter("u1", [](sim::Printer& p) {
        for (char c : std::string("Zq7CertSentinel9")) p.pending.push_back(static_cast<uint8_t>(c));
    });
    testing::internal::CaptureStdout();
    const Json reply = test::await(certificate::writeCertificateFileData(handle, QStringLiteral("wifi_root_ca"), kPem));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(reply.is_object());
    const QString hex = hex_transfer::strToHexString(QStringLiteral("Zq7CertSentinel9"));
    EXPECT_FALSE(out.contains(hex, Qt::CaseInsensitive));
    EXPECT_FALSE(out.contains(QString(hex).remove(u' '), Qt::CaseInsensitive));
    EXPECT_FALSE(out.contains(QStringLiteral("Zq7CertSentinel9")));
}

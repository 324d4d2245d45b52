// The kwd-sim program: its start line, its refusal of other hosts, its ways to stop, and the
// printers fixture that ./run gives it.
#include "platform/device_service/printer_fixture.h"
#include "tests/platform/device_service/sim_client.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

using namespace molv::sim;

namespace {
const QString kProgram = QStringLiteral(MOLV_TEST_BIN_DIR "/kwd-sim");
const QString kFixture = QStringLiteral(MOLV_TEST_SOURCE_DIR "/assets/sim/printers.json");

// Starts the program on a free port and gives the port from its one start line.
int startSim(QProcess& p) {
    p.start(kProgram, {"--host", "127.0.0.1", "--port", "0", "--printers", kFixture});
    if (!p.waitForStarted(10000)) return 0;
    while (!p.canReadLine())
        if (!p.waitForReadyRead(10000)) return 0;
    const QString line = QString::fromUtf8(p.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on 127.0.0.1:");
    EXPECT_TRUE(line.startsWith(prefix)) << line.toStdString();
    return line.mid(prefix.size()).toInt();
}
} // namespace

TEST(KwdSim, ServesUntilItsStdinCloses) {
    QProcess p;
    const int port = startSim(p);
    ASSERT_GT(port, 0);
    test::SimClient client(port);
    const auto list = client.call("GetPrinterList", {}, {{"type", "usb"}, {"timeout", 5000}});
    EXPECT_EQ(list["code"], 0);
    EXPECT_FALSE(list["custom"]["printerlist"].empty());
    // Nothing else is printed.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());

    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(KwdSim, StopsOnSigterm) {
    QProcess p;
    ASSERT_GT(startSim(p), 0);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(KwdSim, RefusesHostsOffTheLoopback) {
    for (const char* host : {"0.0.0.0", "192.168.1.5", "example.com", "127.0.0.1.5"}) {
        QProcess p;
        p.start(kProgram, {"--host", host, "--port", "0"});
        ASSERT_TRUE(p.waitForFinished(10000)) << host;
        EXPECT_EQ(p.exitCode(), 2) << host;
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << host;
        EXPECT_TRUE(p.readAllStandardError().contains("non-loopback")) << host;
    }
}

TEST(KwdSim, FixtureHoldsLabelAndReceiptPrintersOfEveryConnection) {
    const auto printers = loadPrinters(kFixture.toStdString());
    std::set<PrinterKind> kinds;
    bool fiveByte = false, twentyByte = false;
    std::vector<std::string> withoutModel;
    int usb = 0;
    for (const auto& p : printers) {
        kinds.insert(p.kind);
        fiveByte |= p.status.size() == 5;
        twentyByte |= p.status.size() == 20;
        if (p.model.empty()) withoutModel.push_back(p.id);
        usb += p.kind == PrinterKind::Usb;
    }
    EXPECT_EQ(kinds.size(), 4u);
    // One USB printer reports no model, so that adding the USB printers shows the model picker.
    EXPECT_EQ(withoutModel, std::vector<std::string>{"unknown-usb"});
    EXPECT_GT(usb, 2);
    EXPECT_TRUE(fiveByte && twentyByte);
    // The sample label printer answers the command-language query with ZPL.
    const auto labelUsb =
        std::find_if(printers.begin(), printers.end(), [](const Printer& p) { return p.id == "label-usb"; });
    ASSERT_NE(labelUsb, printers.end());
    EXPECT_EQ(labelUsb->model, "ML-420T");
    EXPECT_EQ(labelUsb->commandLanguage, std::optional<uint8_t>(0));
}

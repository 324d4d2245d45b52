// The Wi-Fi certificate panel: when it shows, choosing and splitting files, the certificate write
// and the server setup to every selected printer, their result rows, the busy flag, and that no
// key material or password reaches a log or the console. The panel's own notices are read from its
// reports; the certificate tool's (a file without its block, an archive without a part) are toasts.
#include "tests/app/system_setting/port_set/port_set_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/system_setting/port_set/certificate_download.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/device/openssl.h"

#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using T = CertificateDownloadState;

const QString kKeyBlock = QStringLiteral("-----BEGIN PRIVATE KEY-----\nKeySentinelQ7w4\n-----END PRIVATE KEY-----");
const QString kCertBlock = QStringLiteral("-----BEGIN CERTIFICATE-----\nCertSentinelZ3k\n-----END CERTIFICATE-----");
QString caBlock(const QString& body) {
    return QStringLiteral("-----BEGIN CERTIFICATE-----\n%1\n-----END CERTIFICATE-----").arg(body);
}

class CertificateDownloadTest : public test::PortSetTest {
protected:
    // ML-420T printers connected, the panel's page made and the type chosen.
    CertificateDownloadState& panel(std::initializer_list<const char*> printers, const QString& type = "EAP-TLS") {
        connectPrinters(printers);
        PortSetState& state = makePage();
        state.certificateController()->setText(type);
        sim.clearRequests();
        CertificateDownloadState* s = state.certificateState();
        log = std::make_unique<test::ReportLog>(s->reports());
        QObject::connect(s, &CertificateDownloadState::failuresReported, s,
                         [this](const QList<InfoGroupItem>& groups) { reported = groups; });
        return *s;
    }
    QStringList notices() const { return log ? log->notices : QStringList(); }
    // PEM files with text around their blocks; the root CA file holds a chain of three.
    void pemFiles(CertificateDownloadState& s) {
        test::writeFile(dir.file("key.pem"), ("Bag Attributes\n" + kKeyBlock + "\n").toUtf8());
        test::writeFile(dir.file("cert.pem"), ("subject=/CN=client\n" + kCertBlock + "\n").toUtf8());
        test::writeFile(dir.file("ca.pem"),
                        (caBlock("CaFirst") + "\n" + caBlock("CaSecond") + "\n" + caBlock("CaThird") + "\n").toUtf8());
        s.setText(T::clientKeyPath, dir.file("key.pem"));
        s.setText(T::clientCertPath, dir.file("cert.pem"));
        s.setText(T::rootCAPath, dir.file("ca.pem"));
    }
    void refuse(const char* printer, const char* step, int code, const char* msg) {
        sim::Fault f{sim::Fault::Kind::Code, "WriteAndReadDataExist", printer, -1, 0, 500, code, msg};
        f.armed = step;
        sim.addFault(f);
    }
    static sim::Bytes padded(const std::string& text) {
        sim::Bytes b(text.begin(), text.end());
        b.resize(32, 0);
        return b;
    }
    // What the panel sent; the shell's resolution read after a count notice may still be under way.
    std::vector<std::string> panelRequests() const {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.funcname != "WriteAndReadData_Value_Key") out.push_back(r.funcname);
        return out;
    }
    void expectIdle(CertificateDownloadState& s) {
        EXPECT_FALSE(s.isBusy());
        EXPECT_FALSE(log->busy);
        EXPECT_FALSE(OverlayHost::isLoadingShown());
    }

    std::unique_ptr<test::ReportLog> log;
    QList<InfoGroupItem> reported; // the rows of the last result dialog
};

TEST_P(CertificateDownloadTest, ShowsOnlyForTheTwoEnterpriseTypesAndStartsEmpty) {
    CertificateDownloadState& s = panel({"A"}, "EAP-PEAP");
    CertificateDownloadController* controller = page->certificateController();
    EXPECT_TRUE(s.isShown());
    for (int i = 0; i < T::textCount; ++i) s.setText(T::Text(i), "typed");
    for (const QString& type : QStringList{"", "WPA2-PSK", "EAP-TLS ", "eap-peap", "EAP-TLS", "OPEN", "EAP-PEAP"}) {
        controller->setText(type);
        const bool shown = type == "EAP-TLS" || type == "EAP-PEAP";
        EXPECT_EQ(s.isShown(), shown) << type.toStdString();
    }
    // It passed through types that hide it: every input is empty now.
    for (int i = 0; i < T::textCount; ++i) EXPECT_EQ(s.text(T::Text(i)), QString()) << i;
}

TEST_P(CertificateDownloadTest, WritesEachBlockAndOnlyTheFirstOfAChain) {
    CertificateDownloadState& s = panel({"A", "B"});
    pemFiles(s);
    test::await(s.writeCertificate());
    EXPECT_EQ(notices(), QStringList{tr("writeSuccess")});
    EXPECT_EQ(log->busyLabels, QStringList{tr("writing")});
    expectIdle(s);
    for (const char* printer : {"A", "B"}) {
        SCOPED_TRACE(printer);
        const sim::Printer p = sim.printer(printer);
        EXPECT_EQ(p.certificates.at("wifi_client_key"), kKeyBlock.toStdString());
        EXPECT_EQ(p.certificates.at("wifi_client_cert"), kCertBlock.toStdString());
        EXPECT_EQ(p.certificates.at("wifi_root_ca"), caBlock("CaFirst").toStdString());
        EXPECT_EQ(doNames(printer), (std::vector<std::string>{"wifi_client_cert", "wifi_client_key", "wifi_root_ca"}));
    }
}

TEST_P(CertificateDownloadTest, ARefusedStepOfOnePrinterIsItsOnlyRow) {
    CertificateDownloadState& s = panel({"A", "B"});
    pemFiles(s);
    refuse("B", "wifi_client_key", 601, "keyRefused");
    test::await(s.writeCertificate());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
    EXPECT_TRUE(notices().isEmpty()) << notices().join('|').toStdString();
    EXPECT_EQ(reported, (QList<InfoGroupItem>{{"Printer B", {{"clientKey", "keyRefused"}}}}));
    expectIdle(s);
    EXPECT_EQ(sim.printer("B").certificates.count("wifi_root_ca"), 1u) << "the later steps are still sent";
}

TEST_P(CertificateDownloadTest, AFileWithoutItsBlockGoesOnAndThePrinterDecides) {
    CertificateDownloadState& s = panel({"A"});
    pemFiles(s);
    s.setText(T::rootCAPath, dir.file("missing.pem"));
    test::await(s.writeCertificate());
    EXPECT_EQ(toasts, QStringList{tr("invalidCertificate")});
    EXPECT_TRUE(notices().isEmpty());
    const QList<InfoGroupItem> groups = reported;
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].items.size(), 1);
    EXPECT_EQ(groups[0].items[0].sn, "rootCA");
    EXPECT_EQ(sim.printer("A").certificates.count("wifi_client_key"), 1u);
    expectIdle(s);
}

TEST_P(CertificateDownloadTest, ATransportFailureEndsTheBatchWithThatPrintersRows) {
    CertificateDownloadState& s = panel({"A", "B"});
    pemFiles(s);
    sim.addFault(sim::Fault{sim::Fault::Kind::HttpStatus, "WriteAndReadDataExist", "B"});
    test::await(s.writeCertificate());
    const QString noService = tr("openService");
    EXPECT_EQ(reported,
              (QList<InfoGroupItem>{
                  {"Printer B", {{"clientKey", noService}, {"clientCert", noService}, {"rootCA", noService}}}}));
    expectIdle(s);
}

// A write that reaches no printer (the re-open dropped the only one) is told, not ended in silence.
TEST_P(CertificateDownloadTest, AWriteThatReachesNoPrinterIsTold) {
    CertificateDownloadState& s = panel({"A"});
    pemFiles(s);
    sim.updatePrinter("A", [](sim::Printer& p) { p.attached = false; });
    test::await(s.writeCertificate());
    EXPECT_EQ(notices(), QStringList{tr("ConnectPrint")});
    EXPECT_EQ(log->kinds, QList<Reports::Kind>{Reports::Kind::failure});
    EXPECT_TRUE(sim.requests("WriteAndReadDataExist").empty());
    EXPECT_TRUE(reported.isEmpty());
    expectIdle(s);
}

TEST_P(CertificateDownloadTest, APrinterGoneFromTheListIsNamedByItsId) {
    CertificateDownloadState& s = panel({"A", "B"});
    pemFiles(s);
    // B's first step waits until the test has taken B off the device list.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "WriteAndReadDataExist", "B", 1, 3000});
    refuse("B", "wifi_client_key", 601, "keyRefused");
    const qint64 b = rows["B"];
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const auto& r : sim.requests("WriteAndReadDataExist"))
            if (r.printer == "B") {
                QList<Item> rest = HttpApi::printerAllList();
                if (rest.removeIf([b](const Item& i) { return i.deviceRecord.id == b; }) > 0)
                    device_state::replaceRows(std::move(rest));
            }
    });
    poll.start(1);
    test::await(s.writeCertificate());
    EXPECT_EQ(reported, (QList<InfoGroupItem>{{QString::number(b), {{"clientKey", "keyRefused"}}}}));
    expectIdle(s);
}

TEST_P(CertificateDownloadTest, ServerSetupChecksComeFirstAndSendNothing) {
    CertificateDownloadState& s = panel({"A"});
    const QString long33(33, u'x');
    const QString umlauts17 = QString(17, QChar(0xE9)); // 34 bytes in UTF-8
    struct Case {
        QString type, user, password, domain, toast;
    } cases[] = {
        {"EAP-TLS", "", "pw", "", tr("errorUserText")},
        {"EAP-TLS", "alice", "", "", tr("errorPwd")},
        {"EAP-PEAP", "alice", "pw", "", tr("domainEmptyTip")},
        {"EAP-TLS", long33, "pw", "", tr("serverSetupTooLong", {{"name", tr("username")}, {"count", 32}})},
        {"EAP-PEAP", "", umlauts17, "corp", tr("serverSetupTooLong", {{"name", tr("pwd")}, {"count", 32}})},
        {"EAP-PEAP", "", "", long33, tr("serverSetupTooLong", {{"name", tr("domain")}, {"count", 32}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        page->certificateController()->setText(c.type);
        s.setText(T::userName, c.user);
        s.setText(T::password, c.password);
        s.setText(T::domain, c.domain);
        log->notices.clear();
        test::await(s.writeServerSetup());
        EXPECT_EQ(notices(), QStringList{c.toast});
        expectIdle(s);
    }
    EXPECT_EQ(panelRequests(), std::vector<std::string>{}) << "not even the re-open";
}

TEST_P(CertificateDownloadTest, ServerSetupSendsTheThreeKeysPaddedToThirtyTwoBytes) {
    struct Case {
        QString type, user, password, domain;
    } cases[] = {
        // The values a type does not ask for may be empty: 32 zero bytes each.
        {"EAP-PEAP", "", "", "corp.example"},
        {"EAP-TLS", "alice", "s3cret", ""},
        // Exactly 32 bytes fit.
        {"EAP-TLS", QString(16, QChar(0xE9)), QString(32, u'p'), ""},
    };
    CertificateDownloadState& s = panel({"A", "B"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " " + c.user.toStdString());
        page->certificateController()->setText(c.type);
        s.setText(T::userName, c.user);
        s.setText(T::password, c.password);
        s.setText(T::domain, c.domain);
        sim.clearRequests();
        log->notices.clear();
        const int saves = sim.printer("A").paramZoneSaves;
        test::await(s.writeServerSetup());
        EXPECT_EQ(notices(), QStringList{tr("writeSuccess")});
        expectIdle(s);
        for (const char* printer : {"A", "B"}) {
            const sim::Printer p = sim.printer(printer);
            EXPECT_EQ(p.keys.at({1, 160}), padded(c.user.toStdString())) << printer;
            EXPECT_EQ(p.keys.at({1, 125}), padded(c.password.toStdString())) << printer;
            EXPECT_EQ(p.keys.at({1, 161}), padded(c.domain.toStdString())) << printer;
            EXPECT_EQ(setKeyIds(printer), (std::vector<int>{160, 125, 161})) << printer;
            EXPECT_EQ(doNames(printer), (std::vector<std::string>{"unlock_para", "save_param_zone", "reset_printer"}))
                << printer;
        }
        EXPECT_EQ(sim.printer("A").paramZoneSaves, saves + 1);
    }
}

TEST_P(CertificateDownloadTest, ARefusedServerKeyIsNamedByItsLabel) {
    CertificateDownloadState& s = panel({"A"}, "EAP-PEAP");
    s.setText(T::domain, "corp");
    // The second setkey exchange (the password) is refused.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "WriteAndReadDataExist", "A", 1, 0});
    sim.addFault(sim::Fault{sim::Fault::Kind::Code, "WriteAndReadDataExist", "A", 1, 0, 500, 601, "pwdRefused"});
    test::await(s.writeServerSetup());
    EXPECT_EQ(reported, (QList<InfoGroupItem>{{"Printer A", {{tr("pwd"), "pwdRefused"}}}}));
    expectIdle(s);
}

TEST_P(CertificateDownloadTest, ChoosingFilesAndTheBusyFlag) {
    CertificateDownloadState& s = panel({"A"});
    files->answers = {dir.file("first.pfx"), "", dir.file("key.pem"), ""};
    test::await(s.chooseArchive());
    EXPECT_EQ(s.text(T::archivePath), dir.file("first.pfx"));
    test::await(s.chooseArchive()); // cancelled: the archive stays
    EXPECT_EQ(s.text(T::archivePath), dir.file("first.pfx"));
    test::await(s.choosePem(T::clientKeyPath));
    EXPECT_EQ(s.text(T::clientKeyPath), dir.file("key.pem"));
    test::await(s.choosePem(T::clientKeyPath)); // cancelled: the path goes
    EXPECT_EQ(s.text(T::clientKeyPath), QString());
    EXPECT_EQ(files->asked, (QList<QStringList>{{"pfx"}, {"pfx"}, {"pem"}, {"pem"}}));

    // While one action runs, every other press does nothing.
    pemFiles(s);
    files->hold = true;
    files->answers = {dir.file("second.pfx")};
    detach(s.chooseArchive());
    ASSERT_TRUE(s.isBusy());
    test::await(s.writeCertificate());
    test::await(s.writeServerSetup());
    test::await(s.uncompress());
    test::await(s.choosePem(T::rootCAPath));
    EXPECT_EQ(files->asked.size(), 5);
    EXPECT_EQ(panelRequests(), std::vector<std::string>{});
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(notices().isEmpty());
    files->answerNow();
    MOLV_WAIT_UNTIL(!s.isBusy());
    EXPECT_EQ(s.text(T::archivePath), dir.file("second.pfx"));
    EXPECT_EQ(s.text(T::rootCAPath), dir.file("ca.pem"));
}

// The panel on the page shows the failed rows in the result dialog and the success as a toast.
TEST_P(CertificateDownloadTest, ThePanelOpensTheResultDialogAndShowsTheNotice) {
    connectPrinters({"A", "B"});
    PortSet view;
    CertificateDownload* shown = view.certificatePanel();
    ASSERT_NE(shown, nullptr);
    CertificateDownloadState& s = *shown->state();
    view.state()->certificateController()->setText("EAP-TLS");
    pemFiles(s);
    refuse("B", "wifi_client_key", 601, "keyRefused");
    test::await(s.writeCertificate());
    EXPECT_EQ(shownGroups(), (QList<InfoGroupItem>{{"Printer B", {{"clientKey", "keyRefused"}}}}));
    dialog()->closeButton()->click();
    QCoreApplication::processEvents();
    sim.clearFaults();
    toasts.clear();
    test::await(s.writeCertificate());
    EXPECT_EQ(toasts, QStringList{tr("writeSuccess")});
    EXPECT_FALSE(OverlayHost::isLoadingShown());
}

// A real archive made by the machine's openssl (test material only).
QString makeArchive(const test::ProgramDir& dir, const QString& password, bool withCa) {
    const QString w = dir.file("work");
    QDir().mkpath(w);
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", w + "/ca.key", "-out", w + "/ca.pem", "-days", "2",
         "-subj", "/CN=test-ca"});
    run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", w + "/c.key", "-out", w + "/c.csr", "-subj", "/CN=client"});
    run({"x509", "-req", "-in", w + "/c.csr", "-CA", w + "/ca.pem", "-CAkey", w + "/ca.key", "-CAcreateserial", "-out",
         w + "/c.pem", "-days", "2"});
    QStringList args{"pkcs12", "-export",         "-in",      w + "/c.pem",      "-inkey", w + "/c.key",
                     "-out",   dir.file("a.pfx"), "-passout", "pass:" + password};
    if (withCa) args << "-certfile" << w + "/ca.pem";
    run(args);
    QFile::remove(w + "/c.key");
    QFile::remove(w + "/ca.key");
    return dir.file("a.pfx");
}

TEST_P(CertificateDownloadTest, AnArchiveWithoutCaLeavesTheRootCaToChoose) {
    ASSERT_TRUE(openssl::archiveOpenssl());
    CertificateDownloadState& s = panel({"A"});
    test::await(s.uncompress());
    EXPECT_EQ(notices(), QStringList{tr("chooseCertificateTip")});
    s.setText(T::archivePath, makeArchive(dir, "Pfx-Pass-1", false));
    log->notices.clear();
    test::await(s.uncompress());
    EXPECT_EQ(notices(), QStringList{tr("passwordEmptyTip")});

    s.setText(T::archivePassword, "Pfx-Pass-1");
    log->notices.clear();
    toasts.clear();
    test::await(s.uncompress());
    EXPECT_EQ(toasts, QStringList{tr("uncompressFail", {{"name", QString("rootCA")}})});
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(s.text(T::clientKeyPath), openssl::opensslDir() + "/clientKey.pem");
    EXPECT_EQ(s.text(T::clientCertPath), openssl::opensslDir() + "/clientCert.pem");
    EXPECT_EQ(s.text(T::rootCAPath), QString());
    test::await(s.writeCertificate());
    EXPECT_EQ(notices(), QStringList{tr("chooseRootCATip")});
    EXPECT_EQ(panelRequests(), std::vector<std::string>{});
    expectIdle(s);
}

TEST_P(CertificateDownloadTest, NoKeyMaterialOrPasswordReachesALogOrTheConsole) {
    ASSERT_TRUE(openssl::archiveOpenssl());
    const QString archivePassword = QStringLiteral("Pfx-Sentinel-7c21");
    const QString serverPassword = QStringLiteral("Srv-Sentinel-90ab");
    const QString user = QStringLiteral("User-Sentinel-3e");
    const QString domain = QStringLiteral("Dom-Sentinel-5f");
    CertificateDownloadState& s = panel({"A"});
    s.setText(T::archivePath, makeArchive(dir, archivePassword, true));
    s.setText(T::archivePassword, archivePassword);

    testing::internal::CaptureStdout();
    test::await(s.uncompress());
    test::await(s.writeCertificate());
    page->certificateController()->setText("EAP-TLS");
    s.setText(T::userName, user);
    s.setText(T::password, serverPassword);
    s.setText(T::domain, domain);
    test::await(s.writeServerSetup());
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(notices(), QStringList({tr("writeSuccess"), tr("writeSuccess")}));

    // A line from inside each PEM body, as sent.
    QStringList secrets{archivePassword, serverPassword, user, domain};
    for (const QString& path : {s.text(T::clientKeyPath), s.text(T::clientCertPath), s.text(T::rootCAPath)}) {
        const QStringList lines = test::readFile(path).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 4) << path.toStdString();
        secrets << lines[lines.size() / 2];
    }
    QStringList forms;
    for (const QString& secret : secrets) {
        const QString hex = hex_transfer::strToHexString(secret);
        forms << secret << hex << QString(hex).remove(u' ');
    }
    QStringList texts{out};
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/openssl_v1/") || path.contains("/work/") || path.endsWith(".pfx")) continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) texts << QString::fromLatin1(file.readAll());
    }
    for (const QString& text : texts)
        for (const QString& form : forms) EXPECT_FALSE(text.contains(form, Qt::CaseInsensitive)) << form.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Store, CertificateDownloadTest, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv

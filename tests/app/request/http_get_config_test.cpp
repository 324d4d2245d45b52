// The model configuration download against the update-service stand-in: list, documents, progress,
// retries, refused names, the reload or restart afterwards, test mode and the look-ups.
#include "app/request/http_api.h"
#include "app/request/http_get_config.h"
#include "platform/device_service/device_simulator.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "app/widgets/config_download/config_download_dialog.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "platform/update_service/update_service.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace molv;
using namespace molv::http_getConfig;
using sim::Endpoint;
using sim::UpdateFault;
using sim::UpdateService;

namespace {

// Builds one ModelList entry. The text ModelName matters: a document in which no model has one is
// refused, as the unreadable bodies further down show.
Json model(const std::string& name) {
    return Json{{"ModelName", name}, {"BasicSettingConfig", {{"IsEnable", true}}}};
}

// Gives each test its own program folder, update service, navigator and device simulator, while
// settings, log, model configuration and printer state are shared by the whole process and are
// therefore reset at both ends. The folder is declared first, so it is destroyed last and outlives
// the members that run beside it.
struct HttpGetConfigTest : ::testing::Test {
    test::ProgramDir dir;
    UpdateService service;
    Navigator navigator;
    QStringList toasts;
    sim::DeviceSimulator devices;

    // The order matters in places: the service runs before its base address is read, and HttpApi
    // is reset before the printer is registered, so that the reset does not come after the state
    // the tests start from.
    HttpGetConfigTest() {
        test::useBuiltTranslations();
        LogUtils::init();
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        EXPECT_TRUE(service.start());
        auto& s = Settings::instance();
        s.setUpdateServiceBase(QString::fromStdString(service.baseUrl()));
        // A loopback port on which nothing is expected to listen. A request to the test endpoint
        // then fails on this machine and cannot be mistaken for one that reached the service.
        s.setTestEndpointBase(QStringLiteral("http://127.0.0.1:9"));
        s.setTestModeMarker(QStringLiteral("QA-MODE-2468"));
        // One second is well below the 3000 ms that the delay faults hold a reply back, so such a
        // fault runs into its limit. Tests that need another margin set their own values.
        for (const char* name :
             {kListSendTimeout, kListReceiveTimeout, kDocumentConnectTimeout, kDocumentReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), 1000);
        // Keeps the wait before a second download attempt negligible, since many tests let a
        // document fail twice.
        s.setTimeoutMs(QLatin1String(kRetryPause), 1);
        // The handler captures the fixture, so the destructor has to replace it. A toast shown
        // after that would otherwise append to a list that no longer exists.
        setToastHandler([this](const QString& t) { toasts << t; });
        ConfigDownloadDialog::install();
        Constant::globalNavKey().attach(&navigator);
        navigator.resize(1280, 720);
        // One printer in the device state; a restart forgets it and asks the service for its list.
        s.setDeviceService(QStringLiteral("127.0.0.1"), devices.start());
        HttpApi::resetForTests();
        // restarted() takes empty printer collections as half of its evidence, so a printer has to
        // be open before the test begins. Otherwise that half would say nothing.
        device_state::select(1, true);
        device_state::opened(1, QStringLiteral("h1"), QString());
    }
    // Stops the simulator before the state it feeds is reset, and detaches the reporter and the
    // toast handler before the fixture's members go away.
    ~HttpGetConfigTest() override {
        devices.stop();
        HttpApi::resetForTests();
        setConfigDownloadReporter(nullptr);
        setToastHandler({});
        service.stop();
        system_config::resetForTests();
        DataConverter::instance().resetForTests();
        LogUtils::resetForTests();
    }

    // Needs two signs of a restart: the printer collections are empty, and the device service was
    // asked for its printers again. The collections are looked at once, on entry, so callers run
    // settle() first. While the session still stands, it returns false without waiting.
    bool restarted() {
        const bool cleared = HttpApi::printerIdMap().isEmpty() && HttpApi::connectIdsList().isEmpty() &&
                             HttpApi::batchIdsList().isEmpty();
        // The new session asks for its list some time after the old state is cleared. The loop
        // gives it up to 400 rounds of 5 ms, about two seconds plus the time spent on events, and
        // stops as soon as the request is seen.
        for (int i = 0; cleared && i < 400 && !listAsked(); ++i) {
            settle();
            QThread::msleep(5);
        }
        return cleared && listAsked();
    }
    // Searches all requests the simulator has recorded, so one match keeps this true for the rest
    // of the test.
    bool listAsked() {
        for (const auto& r : devices.requests())
            if (r.funcname == "GetUseablePrinterList") return true;
        return false;
    }

    // Each document holds a single model named like the document. After a reload the size of the
    // merged ModelList therefore tells how many of these documents arrived.
    void addDocuments(const std::vector<std::string>& names) {
        for (const auto& n : names)
            service.addDocument(n, UpdateService::toDocument({{"ModelList", Json::array({model(n)})}}));
    }
    // The name is passed with its .dll extension, although list entries carry the name without it.
    QString configFile(const QString& name) const { return dir.file(QStringLiteral("configAll/") + name); }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
    // The notice of a list or of documents that the update service did not give.
    static QString notGiven(const QString& names) {
        return names + QStringLiteral(": ") + molv::tr(QStringLiteral("configNotGiven"));
    }
    static QString listNotGiven() { return notGiven(molv::tr(QStringLiteral("configList"))); }
    static Json entry(const std::string& name, const std::string& url) {
        return Json{{"qj_name", name}, {"dll_url", url}};
    }
    // Lets detached work (the soft restart) run to its end.
    static void settle() {
        // One pass handles what is pending now, and handling it may queue the next step. Several
        // passes let such a chain finish, but nothing here waits for timers or replies that are
        // not yet due.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

} // namespace

TEST(HttpGetConfigProgress, RoundsToTheNearestPercentAndEndsAt100) {
    // The index counts from zero, so entry i of n stands for (i + 1) * 100 / n. With three entries
    // 33.3 gives 33 and 66.7 gives 67; with eight, 12.5 gives 13 and 37.5 gives 38, so halves go
    // up.
    const std::vector<std::pair<int, std::vector<int>>> cases{
        {4, {25, 50, 75, 100}}, {3, {33, 67, 100}}, {8, {13, 25, 38, 50, 63, 75, 88, 100}}, {1, {100}}};
    for (const auto& [n, expected] : cases) {
        std::vector<int> got;
        for (int i = 0; i < n; ++i) got.push_back(progressAfter(i, n));
        EXPECT_EQ(got, expected) << n << " entries";
    }
}

TEST_F(HttpGetConfigTest, TheListRequestAndItsEntries) {
    addDocuments({"KL-420", "KP-80"});
    const Json list = test::await(readAllConfigFormWeb());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["qj_name"], "KL-420");
    // The address comes from the list entry itself, and the download later uses it as it stands.
    EXPECT_EQ(list[0]["dll_url"], service.documentUrl("KL-420"));
    const auto sent = service.requests(UpdateService::listPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(Json::parse(sent[0].body), (Json{{"qj_name", ""}}));
    EXPECT_TRUE(log().contains(QStringLiteral("current is formal mode")));
}

TEST_F(HttpGetConfigTest, ListFailuresGiveAnEmptyListWithTheirOwnLogLine) {
    // The service does have a document to list, so an empty result below can only come from the
    // failure.
    addDocuments({"KL-420"});
    struct Case {
        UpdateFault fault;
        QString line;
        bool toast;
    };
    const std::vector<Case> cases{
        {UpdateFault::serverError(), QStringLiteral("unknown err ,response  statusCode is500"), false},
        {UpdateFault::delay(3000), QStringLiteral("receive time out"), false},
        {UpdateFault::otherSuccess(204), QStringLiteral("get all Dll List Cause err [204]:unknown err"), true},
        {UpdateFault::badJson(), QStringLiteral("unknown err the list reply is not readable"), false},
    };
    for (const Case& c : cases) {
        // Only the delayed reply may run into the receive limit, however slow the machine is.
        const bool delayed = c.fault.kind == sim::UpdateFaultKind::Delay;
        Settings::instance().setTimeoutMs(QLatin1String(kListReceiveTimeout), delayed ? 100 : 10000);
        service.setFault(Endpoint::List, c.fault);
        toasts.clear();
        EXPECT_EQ(test::await(readAllConfigFormWeb()), Json::array()) << c.line.toStdString();
        // The log is not cleared between the rounds. The check still holds for its own round
        // because no two cases expect the same line.
        EXPECT_TRUE(log().contains(c.line)) << c.line.toStdString();
        EXPECT_EQ(toasts.contains(molv::tr(QStringLiteral("writeFail"))), c.toast) << c.line.toStdString();
    }
}

TEST_F(HttpGetConfigTest, TestModeNeedsTheExactMarker) {
    // The program one folder down, so the marker stays inside this test's folder.
    QDir().mkpath(dir.file(QStringLiteral("bin")));
    // The marker is looked for in the parent of the program folder. With the program in bin, that
    // is the test's own folder and not the one above it.
    Settings::instance().setProgramDir(dir.file(QStringLiteral("bin")));
    const QString marker = dir.file(QStringLiteral("test.ini"));
    EXPECT_FALSE(test::await(checkIsTest()));
    EXPECT_TRUE(log().contains(QStringLiteral("check test mode without file")));
    // The comparison is byte for byte: a line end, a leading space or lower-case letters each
    // leave the program in formal mode. An editor that appends a line end to the marker file is
    // enough to switch test mode off.
    const std::vector<std::pair<QByteArray, bool>> cases{{"QA-MODE-2468", true},
                                                         {"QA-MODE-2468\n", false},
                                                         {"qa-mode-2468", false},
                                                         {" QA-MODE-2468", false},
                                                         {"", false}};
    for (const auto& [content, on] : cases) {
        test::writeFile(marker, content);
        EXPECT_EQ(test::await(checkIsTest()), on) << content.toStdString();
    }
    // In test mode the list goes to the test endpoint, which is not the stand-in here.
    test::writeFile(marker, "QA-MODE-2468");
    EXPECT_EQ(test::await(readAllConfigFormWeb()), Json::array());
    // An empty list alone would also fit a failed request to the service. That the service saw no
    // request shows that the other endpoint was used.
    EXPECT_TRUE(service.requests(UpdateService::listPath).empty());
    EXPECT_TRUE(log().contains(QStringLiteral("current is test mode")));
    // The mode is logged, but the marker text that switches it on must stay out of the log.
    EXPECT_FALSE(log().contains(QStringLiteral("QA-MODE-2468")));
}

TEST_F(HttpGetConfigTest, ASecondAttemptRescuesAFailedDownload) {
    addDocuments({"KL-420"});
    // The fault applies to a single request, so the first attempt fails and the second is served.
    // That makes the two requests counted below.
    service.setFault(Endpoint::Document, UpdateFault::serverError().once(), "KL-420");
    EXPECT_TRUE(test::await(repeatDownIfFalse(entry("KL-420", service.documentUrl("KL-420")))));
    EXPECT_EQ(service.requests("/configs/KL-420.dll").size(), 2u);
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("KL-420.dll"))));
    EXPECT_TRUE(log().contains(QStringLiteral("get one dll fail:KL-420")));
    // The second request is logged as number 1, together with its own result.
    EXPECT_TRUE(log().contains(QStringLiteral("下载KL-420第1 次,下载结果为true")));

    // Without once() the fault stays, so the second attempt fails as well and its result becomes
    // the result of the whole call.
    service.setFault(Endpoint::Document, UpdateFault::serverError(), "KL-420");
    EXPECT_FALSE(test::await(repeatDownIfFalse(entry("KL-420", service.documentUrl("KL-420")))));
    EXPECT_TRUE(log().contains(QStringLiteral("下载KL-420第1 次,下载结果为false")));
}

TEST_F(HttpGetConfigTest, AFailedOrTruncatedDownloadKeepsTheOldDocument) {
    addDocuments({"KL-420"});
    QDir().mkpath(dir.file(QStringLiteral("configAll")));
    test::writeFile(configFile(QStringLiteral("KL-420.dll")), "old good document");
    Settings::instance().setTimeoutMs(QLatin1String(kDocumentReceiveTimeout), 100);
    // Four different ways to fail: a body cut short, an error status, a reply later than the 100
    // ms limit, and a success status other than the expected one. A 204 must not count as an empty
    // document that replaces the old file.
    for (const UpdateFault& f : {UpdateFault::truncated(), UpdateFault::serverError(), UpdateFault::delay(3000),
                                 UpdateFault::otherSuccess(204)}) {
        service.setFault(Endpoint::Document, f, "KL-420");
        EXPECT_FALSE(test::await(downloadDllFile(entry("KL-420", service.documentUrl("KL-420")))));
        EXPECT_EQ(test::readFile(configFile(QStringLiteral("KL-420.dll"))), QStringLiteral("old good document"));
    }
    // Hidden files are counted too, so a partial or temporary file left by one of the four
    // failures would show up here. The one entry is the old document.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("configAll"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    service.clearFaults();
    EXPECT_TRUE(test::await(downloadDllFile(entry("KL-420", service.documentUrl("KL-420")))));
    EXPECT_NE(test::readFile(configFile(QStringLiteral("KL-420.dll"))), QStringLiteral("old good document"));
}

TEST_F(HttpGetConfigTest, ADocumentTheMergeCannotReadKeepsTheOldFileAndFailsItsEntry) {
    const std::string good = UpdateService::toDocument({{"ModelList", Json::array({model("KL-420")})}});
    // Pairs the reason expected in the log with a body that leads to it. The bodies pass one check
    // after another: Base64, JSON, an object at the top, objects in ModelList, UTF-8, a usable
    // model name, and the nesting depth.
    const std::vector<std::pair<const char*, std::string>> bodies{
        {"is not Base64 text", "%%% not base64 %%%"},
        {"is not JSON", QByteArray("{\"ModelList\": [").toBase64().toStdString()},
        {"is not a JSON object", QByteArray("[1, 2]").toBase64().toStdString()},
        {"has a ModelList entry that is not an object", QByteArray(R"({"ModelList": [3]})").toBase64().toStdString()},
        {"is not UTF-8 text", QByteArray("{\"ModelList\": [], \"x\": \"\xff\"}").toBase64().toStdString()},
        // Read by the merge, but no model of it could be selected.
        {"has no model with a text ModelName", QByteArray(R"({"ModelList": []})").toBase64().toStdString()},
        {"has no model with a text ModelName",
         QByteArray(R"({"ModelList": [{"ModelName": 3}, {"ModelName": ["KL-420"]}, {"ModelName": ""}]})")
             .toBase64()
             .toStdString()},
        // Every selection of its printer would walk it.
        {"is not JSON: nested deeper than 64 levels",
         QByteArray::fromStdString(R"({"ModelList": [{"ModelName": "KL-420", "BasicSettingConfig": )" +
                                   std::string(100000, '[') + std::string(100000, ']') + "}]}")
             .toBase64()
             .toStdString()},
    };
    for (const auto& [fault, body] : bodies) {
        SCOPED_TRACE(fault);
        // Every round starts from a folder that holds only the good document, so nothing written
        // in an earlier round can make the checks pass.
        QDir(dir.file(QStringLiteral("configAll"))).removeRecursively();
        QDir().mkpath(dir.file(QStringLiteral("configAll")));
        test::writeFile(configFile(QStringLiteral("KL-420.dll")), QByteArray::fromStdString(good));
        service.addDocument("KL-420", body);
        // With the loaded configuration forgotten, the one found after the download must come from
        // this round's reload.
        system_config::resetForTests();
        toasts.clear();
        // The first run's download: the entry fails (tried twice), the old document stays and the
        // reload after it still finds the model.
        EXPECT_FALSE(test::await(downLoadConfig(nullptr, false)));
        settle();
        EXPECT_EQ(test::readFile(configFile(QStringLiteral("KL-420.dll"))), QString::fromStdString(good));
        EXPECT_TRUE(toasts.contains(notGiven(QStringLiteral("KL-420"))));
        EXPECT_TRUE(log().contains(QStringLiteral("unknown err KL-420.dll: ") + QLatin1String(fault)))
            << log().toStdString();
        ASSERT_TRUE(system_config::systemConfig().has_value());
        // The single model is that of the kept document. None of the refused content was merged,
        // and the reload reports no problem either.
        EXPECT_EQ(system_config::systemConfig()->at("ModelList").size(), 1u);
        EXPECT_EQ(system_config::loadProblem(), std::nullopt);
        EXPECT_EQ(navigator.dialogCount(), 0);
    }
    // A readable document replaces the old one.
    service.addDocument("KL-420",
                        UpdateService::toDocument({{"ModelList", Json::array({model("KL-420"), model("KP-80")})}}));
    EXPECT_TRUE(test::await(downLoadConfig(nullptr, false)));
    settle();
    ASSERT_TRUE(system_config::systemConfig().has_value());
    // Both models come from one file, so the merge takes every model of a document and not just
    // the first.
    EXPECT_EQ(system_config::systemConfig()->at("ModelList").size(), 2u);
}

// An endless reply ends at the size limit of the list or of a document, and one that trickles at
// the limit of the whole exchange; each is the failure the list or the entry has for a reply that
// did not come whole, and a document's old file stays.
TEST_F(HttpGetConfigTest, AnEndlessReplyEndsAtItsLimitsAsAFailedExchange) {
    const std::string good = UpdateService::toDocument({{"ModelList", Json::array({model("KL-420")})}});
    auto& s = Settings::instance();
    // 256 * 1024 is the 262144 that the expected log lines name, so a change here has to be made
    // there too.
    s.setSizeLimit(QLatin1String(kListMaxBytes), 256 * 1024);
    s.setSizeLimit(QLatin1String(kDocumentMaxBytes), 256 * 1024);
    struct Case {
        Endpoint endpoint;
        UpdateFault fault;
        QString line;
    };
    const std::vector<Case> cases{
        {Endpoint::List, UpdateFault::endless(), QStringLiteral("the reply is larger than the limit of 262144 bytes")},
        {Endpoint::Document, UpdateFault::endless(),
         QStringLiteral("the reply is larger than the limit of 262144 bytes")},
        {Endpoint::List, UpdateFault::endless(20), QStringLiteral("receive time out")},
        {Endpoint::Document, UpdateFault::endless(20), QStringLiteral("receive time out")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + (c.endpoint == Endpoint::List ? " (list)" : " (document)"));
        const bool trickle = c.fault.delayMs > 0;
        // A trickling reply sends something every 20 ms and so stays clear of the 1000 ms receive
        // limit. Only the 300 ms for the whole exchange can end it, and that is logged with the
        // same receive time-out text. A fast endless reply gets 60 seconds, so that the size ends
        // it.
        for (const char* name : {kListWholeTimeout, kDocumentWholeTimeout})
            s.setTimeoutMs(QLatin1String(name), trickle ? 300 : 60000);
        // A loaded machine may leave a pause of a second between the bytes of a fast reply: only
        // the size may end it.
        for (const char* name : {kListReceiveTimeout, kDocumentReceiveTimeout})
            s.setTimeoutMs(QLatin1String(name), trickle ? 1000 : 60000);
        QDir(dir.file(QStringLiteral("configAll"))).removeRecursively();
        QDir().mkpath(dir.file(QStringLiteral("configAll")));
        test::writeFile(configFile(QStringLiteral("KL-420.dll")), QByteArray::fromStdString(good));
        service.addDocument("KL-420", good);
        service.clearFaults();
        ASSERT_TRUE(service.setFault(c.endpoint, c.fault));
        // List and document cases expect the same lines, and the log keeps growing. The count
        // before and after the download ties the line to this round.
        const auto ended = [&] { return log().count(c.line); };
        const qsizetype seen = ended();
        toasts.clear();
        EXPECT_FALSE(test::await(downLoadConfig(nullptr, false)));
        settle();
        EXPECT_GT(ended(), seen) << log().toStdString();
        EXPECT_EQ(test::readFile(configFile(QStringLiteral("KL-420.dll"))), QString::fromStdString(good));
        EXPECT_TRUE(
            toasts.contains(c.endpoint == Endpoint::List ? listNotGiven() : notGiven(QStringLiteral("KL-420"))));
    }
}

// The first start against an update service whose list and documents never end: the production
// limits hold what the console keeps to a fraction of the memory it may use.
TEST_F(HttpGetConfigTest, AFirstStartAgainstAnEndlessServiceStaysWithinItsMemory) {
    addDocuments({"KL-420"});
    // ru_maxrss is the highest resident size the process has ever had, in kilobytes on Linux, and
    // it does not fall again. The difference between two readings is therefore the growth of the
    // peak, which misses anything that stays below a peak reached by earlier tests.
    const auto peakKb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKb();
    for (const Endpoint endpoint : {Endpoint::List, Endpoint::Document}) {
        service.clearFaults();
        ASSERT_TRUE(service.setFault(endpoint, UpdateFault::endless()));
        EXPECT_FALSE(test::await(downLoadConfig(nullptr, false)));
        settle();
    }
    // AddressSanitizer keeps up to 256 MiB of freed memory in its quarantine before it reuses any.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kQuarantineKb = 256L * 1024;
#else
    constexpr long kQuarantineKb = 0;
#endif
    // 300 * 1024 KB is 300 MiB over both endless downloads. Under AddressSanitizer the quarantine
    // is added, which makes 556 MiB.
    EXPECT_LT(peakKb() - before, 300L * 1024 + kQuarantineKb);
}

TEST_F(HttpGetConfigTest, UnsafeNamesAndAddressesAreRefusedAndWriteNothing) {
    // Covers path separators and parent folders, a drive prefix, device names reserved on Windows,
    // a trailing dot or space, a control character and the empty name. Reserved names are refused
    // in either letter case, and com1.txt shows that an extension does not make one acceptable.
    for (const char* bad :
         {"../evil", "..", "a/b", "a\\b", "C:x", "CON", "nul", "com1.txt", "LPT9", "name.", "name ", "bad\x01name", ""})
        EXPECT_FALSE(isSafeDocumentName(QString::fromUtf8(bad))) << bad;
    // The near misses that have to pass: an inner space, an inner dot, and names that merely begin
    // like a reserved one, such as con1 and COMPACT.
    for (const char* good : {"KL-420", "KP 80", "COMPACT", "con1", "ML.420T"})
        EXPECT_TRUE(isSafeDocumentName(QString::fromUtf8(good))) << good;

    addDocuments({"KL-420"});
    // The address is that of a good document, so only the name can be the ground for refusal. The
    // next entry is the reverse, an acceptable name with an address that is not HTTP.
    service.addListEntry("../evil", service.documentUrl("KL-420"));
    service.addListEntry("KP-80", "file:///etc/passwd");
    EXPECT_FALSE(test::await(downLoadConfig(nullptr, false)));
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("KL-420.dll"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("evil.dll"))));
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("KP-80.dll"))));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("configAll"))).entryList(QDir::Files).size(), 1);
    // Only the good document was fetched.
    EXPECT_EQ(service.requests("/configs/KL-420.dll").size(), 1u);
    ASSERT_FALSE(toasts.isEmpty());
    // Refused entries are reported like documents that the service did not give, joined in the
    // order of the list.
    EXPECT_EQ(toasts.last(), notGiven(QStringLiteral("../evil, KP-80")));
}

TEST_F(HttpGetConfigTest, FirstRunReloadsInPlaceEvenAfterAFailure) {
    addDocuments({"KL-420", "KP-80", "KL-610"});
    service.setFault(Endpoint::Document, UpdateFault::serverError(), "KP-80");
    EXPECT_FALSE(test::await(downLoadConfig(nullptr, false)));
    settle();
    EXPECT_EQ(navigator.dialogCount(), 0);
    ASSERT_TRUE(system_config::systemConfig().has_value());
    // Three documents were listed and KP-80 failed, so two models remain. One failed entry does
    // not hold back the others or the reload.
    EXPECT_EQ(system_config::systemConfig()->at("ModelList").size(), 2u);
    EXPECT_FALSE(restarted());
    EXPECT_TRUE(toasts.contains(notGiven(QStringLiteral("KP-80"))));
    EXPECT_TRUE(log().contains(QStringLiteral("KP-80 writeFail")));
}

TEST_F(HttpGetConfigTest, FirstRunWithoutAListClosesTheDialogReloadsAndToastsOnce) {
    struct Case {
        const char* name;
        UpdateFault fault;
        int toasts; // of the list's notice
        bool result;
    };
    // An empty list is a success with nothing to fetch, so it gives true and no notice. A list
    // that failed gives false and exactly one notice.
    const std::vector<Case> cases{
        {"empty list", UpdateFault::emptyList(), 0, true},
        {"server error", UpdateFault::serverError(), 1, false},
        {"no content", UpdateFault::otherSuccess(204), 1, false},
    };
    // A document from an earlier run is what the reload finds.
    QDir().mkpath(dir.file(QStringLiteral("configAll")));
    test::writeFile(configFile(QStringLiteral("KL-420.dll")), QByteArray::fromStdString(UpdateService::toDocument(
                                                                  {{"ModelList", Json::array({model("KL-420")})}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system_config::resetForTests();
        toasts.clear();
        service.setFault(Endpoint::List, c.fault);
        EXPECT_EQ(test::await(downLoadConfig(nullptr, false)), c.result);
        settle();
        EXPECT_EQ(navigator.dialogCount(), 0);
        EXPECT_EQ(toasts.count(listNotGiven()), c.toasts);
        // Reading the list on its own shows the writeFail toast for a 204. Within a download that
        // toast must not appear, because the notice about the list takes its place.
        EXPECT_FALSE(toasts.contains(molv::tr(QStringLiteral("writeFail"))));
        ASSERT_TRUE(system_config::systemConfig().has_value());
        EXPECT_EQ(system_config::systemConfig()->at("ModelList").size(), 1u);
        EXPECT_FALSE(restarted());
    }
}

// A list that the update service does not give, however it fails, ends both the first run's and
// the help page's download with a notice that names the list and says that the service did not
// give it; neither restarts.
TEST_F(HttpGetConfigTest, AListTheServiceDidNotGiveIsNamedInBothRuns) {
    // A document is on offer so that its absence, both in the requests and on disk, shows that
    // nothing is fetched without a list.
    addDocuments({"KL-420"});
    auto& s = Settings::instance();
    // Whichever limit ends a reply, it ends as the same failure.
    s.setSizeLimit(QLatin1String(kListMaxBytes), 256 * 1024);
    // The delayed reply of 3000 ms ends at these 300 ms. The trickling one, with 20 ms between its
    // parts, never reaches them and ends at the 1000 ms for the whole exchange.
    s.setTimeoutMs(QLatin1String(kListReceiveTimeout), 300);
    s.setTimeoutMs(QLatin1String(kListWholeTimeout), 1000);
    const struct {
        const char* name;
        UpdateFault fault;
    } cases[] = {
        {"cut", UpdateFault::truncated()},
        {"server error", UpdateFault::serverError()},
        {"not JSON", UpdateFault::badJson()},
        {"endless", UpdateFault::endless()},
        {"trickling", UpdateFault::endless(20)},
        {"no reply in time", UpdateFault::delay(3000)},
        {"no content", UpdateFault::otherSuccess(204)},
        {"no answer", {}},
    };
    for (const auto& c : cases) {
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (restart ? " (configuration update)" : " (first run)"));
            service.clearFaults();
            // The case without a fault stands for a service that cannot be reached. The base
            // address is not put back afterwards, so this case has to stay the last in the table.
            if (c.fault.kind == sim::UpdateFaultKind::None)
                s.setUpdateServiceBase(QStringLiteral("http://127.0.0.1:9"));
            else
                ASSERT_TRUE(service.setFault(Endpoint::List, c.fault));
            toasts.clear();
            EXPECT_FALSE(test::await(downLoadConfig(nullptr, restart)));
            settle();
            // Compares the whole list of toasts, so a second notice or a different one fails the
            // test as well.
            EXPECT_EQ(toasts, QStringList{listNotGiven()});
            EXPECT_TRUE(service.requests("/configs/KL-420.dll").empty());
            EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("KL-420.dll"))));
            EXPECT_EQ(navigator.dialogCount(), restart ? 1 : 0);
            // On the help page's run the dialog stays open after a failure. It is closed here so
            // that the next round again starts without dialogs.
            if (restart) {
                auto* dialog = qobject_cast<WidgetDialog*>(navigator.topDialog());
                ASSERT_NE(dialog, nullptr);
                dialog->closeIcon()->click();
                settle();
            }
            EXPECT_FALSE(restarted());
        }
    }
}

// Each document that failed is named with what became of it: not given by the service (cut,
// unreadable, an error status), or given and not written here.
TEST_F(HttpGetConfigTest, EachFailedDocumentIsNamedWithWhatBecameOfIt) {
    addDocuments({"A1", "A2", "A3", "A4"});
    ASSERT_TRUE(service.setFault(Endpoint::Document, UpdateFault::truncated(), "A1"));
    ASSERT_TRUE(service.setFault(Endpoint::Document, UpdateFault::badJson(), "A3"));
    ASSERT_TRUE(service.setFault(Endpoint::Document, UpdateFault::serverError(), "A4"));
    // A folder in the place of the document's file: it came, but cannot be saved.
    QDir().mkpath(configFile(QStringLiteral("A2.dll")));
    // Four documents meet four fates: A1 is cut, A2 arrives but cannot be written, A3 is
    // unreadable and A4 gets an error status.
    EXPECT_FALSE(test::await(downLoadConfig(nullptr, true)));
    settle();
    ASSERT_FALSE(toasts.isEmpty());
    // The notice has one line for each kind of failure, with the names in list order: three
    // documents not given, then the one not written. The log line below names all four together.
    EXPECT_EQ(toasts.last(), notGiven(QStringLiteral("A1, A3, A4")) + u'\n' + QStringLiteral("A2: ") +
                                 molv::tr(QStringLiteral("writeFail")));
    EXPECT_TRUE(log().contains(QStringLiteral("A1 A2 A3 A4 writeFail")));
    EXPECT_EQ(navigator.dialogCount(), 1);
    EXPECT_FALSE(restarted());
}

TEST_F(HttpGetConfigTest, TheProgressRowEndsAt100) {
    addDocuments({"A1", "A2", "A3"});
    auto* row = new InsProgress(QString(), 0);
    const Json list = test::await(readAllConfigFormWeb());
    // Three entries move the row through 33 and 67 to 100, and the value stays there once the task
    // has ended.
    EXPECT_TRUE(test::await(setTimerProgress(ProgressFile{}, std::make_shared<ConfigProgressDialog>(row), list)));
    EXPECT_EQ(row->value(), 100);
    // The row was created without a parent, and the test deletes it itself.
    delete row;
    // A row that is gone by then is skipped.
    EXPECT_TRUE(test::await(setTimerProgress(ProgressFile{}, std::make_shared<ConfigProgressDialog>(nullptr), list)));
    EXPECT_TRUE(test::await(setTimerProgress(ProgressFile{}, nullptr, Json::array())));
}

TEST_F(HttpGetConfigTest, SuccessWithRestartRestartsOnce) {
    addDocuments({"KL-420"});
    // The pages of the ended session are replaced, not left alive below the login.
    QPointer<QWidget> earlier = new QWidget;
    navigator.push(earlier, false);
    navigator.push(new QWidget, false);
    EXPECT_TRUE(test::await(downLoadConfig(nullptr, true)));
    settle();
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_TRUE(restarted());
    EXPECT_TRUE(toasts.contains(molv::tr(QStringLiteral("RestartWait"))));
    // The order of the toasts is part of the check: the request to wait comes during the restart,
    // and the one to log in again is the last.
    EXPECT_EQ(toasts.last(), molv::tr(QStringLiteral("LoginAgain")));
    ASSERT_NE(navigator.topPage(), nullptr);
    // Two pages were pushed before the restart, so a depth of one means that the stack was
    // replaced and not added to.
    EXPECT_EQ(navigator.depth(), 1);
    // Widgets released with deleteLater() are not destroyed by plain processEvents() calls outside
    // a running event loop. The deferred deletions are therefore delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(earlier.isNull());
}

TEST_F(HttpGetConfigTest, AFailureWithRestartLeavesTheDialogWhoseCloseIconRestarts) {
    addDocuments({"KL-420"});
    service.setFault(Endpoint::Document, UpdateFault::serverError(), "KL-420");
    EXPECT_FALSE(test::await(downLoadConfig(nullptr, true)));
    settle();
    ASSERT_EQ(navigator.dialogCount(), 1);
    // After a failed document the restart is held back until the user closes the dialog, so the
    // message about the failure can still be read.
    EXPECT_FALSE(restarted());
    auto* dialog = qobject_cast<WidgetDialog*>(navigator.topDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->closeIcon()->click();
    settle();
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_TRUE(restarted());
}

TEST_F(HttpGetConfigTest, AFailedListIsAFailureWithoutRestartOrReload) {
    // The counterpart of the test before: here the list fails and not a document. Nothing can have
    // changed on disk, so closing the dialog neither restarts nor reloads.
    service.setFault(Endpoint::List, UpdateFault::serverError());
    EXPECT_FALSE(test::await(downLoadConfig(nullptr, true)));
    settle();
    EXPECT_TRUE(toasts.contains(listNotGiven()));
    ASSERT_EQ(navigator.dialogCount(), 1);
    auto* dialog = qobject_cast<WidgetDialog*>(navigator.topDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->closeIcon()->click();
    settle();
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_FALSE(restarted());
    EXPECT_FALSE(system_config::systemConfig().has_value());
    EXPECT_FALSE(toasts.contains(molv::tr(QStringLiteral("RestartWait"))));
}

TEST_F(HttpGetConfigTest, ComparisonAndLookUpIgnoreLetterCase) {
    addDocuments({"KL-420", "KP-80", "KL-610"});
    // A second entry that differs from KP-80 only in letter case and has another address. It makes
    // the name ambiguous for the look-ups below.
    service.addListEntry("kp-80", "http://127.0.0.1:9/other.dll");
    QDir().mkpath(dir.file(QStringLiteral("configAll")));
    // The file's name says nothing about its model, so the comparison has to use the ModelName
    // inside the document.
    test::writeFile(configFile(QStringLiteral("local.dll")),
                    QByteArray::fromStdString(Json{{"ModelList", Json::array({model("kl-420")})}}.dump()).toBase64());
    system_config::initSystemConfig();
    // KL-420 is missing because the local kl-420 counts as the same model. Both KP-80 entries
    // remain, in list order and in capitals, since duplicates are not merged.
    EXPECT_EQ(test::await(compareWithConfig()), QStringLiteral("[KP-80, KL-610, KP-80]"));

    EXPECT_EQ(test::await(getConfigHrefByMachineType(QStringLiteral("kl-610"))),
              QString::fromStdString(service.documentUrl("KL-610")));
    EXPECT_TRUE(log().contains(QStringLiteral("there is only one kl-610 at http Server")));
    // Two entries match, and the address of the first one in the list is returned. The ambiguity
    // is only logged.
    EXPECT_EQ(test::await(getConfigHrefByMachineType(QStringLiteral("KP-80"))),
              QString::fromStdString(service.documentUrl("KP-80")));
    EXPECT_TRUE(log().contains(QStringLiteral("there is more then one KP-80 at http Server")));
    EXPECT_FALSE(test::await(checkServerContainsSpecifiedMachine(QStringLiteral("ZZ-1"))));
    EXPECT_TRUE(log().contains(QStringLiteral("check ZZ-1 at server")));
    EXPECT_TRUE(log().contains(QStringLiteral("there is no ZZ-1 at http Server")));
    EXPECT_TRUE(test::await(checkServerContainsSpecifiedMachine(QStringLiteral("kp-80"))));

    // Forgets the local models and lets the list fail. The comparison then gives an empty text and
    // not an empty pair of brackets, so a caller can tell it from a list.
    system_config::resetForTests();
    DataConverter::instance().resetForTests();
    service.setFault(Endpoint::List, UpdateFault::serverError());
    EXPECT_EQ(test::await(compareWithConfig()), QString());
}

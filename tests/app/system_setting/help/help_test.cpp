// The help page against the update-service stand-in and a real app.db: the version rule, the update
// check and its request, the language switch, and the installer download, check and start with
// fake signature, launch and window services.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/report_log.h"
#include "tests/support/wait.h"

#include "app/system_setting/help/app_version.h"
#include "app/system_setting/help/help_logs.h"
#include "app/system_setting/help/help_logs_state.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/ui/screen_scale.h"
#include "platform/update_service/update_service.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace molv {
namespace {

using sim::Endpoint;
using sim::UpdateFault;

// Serves both as the publisher set in Settings and as the signer in the fake's default verdict, so
// a test that changes neither gets an installer that passes.
const QString kPublisher = QStringLiteral("Orvel Ltd");
// The exact bytes count: they are compared with what the signature check read, and one test sets
// the size limit to this length minus one.
const QByteArray kInstaller = QByteArrayLiteral("MZ installer bytes of the stand-in, long enough to come in parts");

// Verifies nothing itself. It records the path, reads the file as it stands when the check is
// asked for, and answers with whatever verdict the test has set.
class FakeSignatureCheck : public SignatureCheckService {
public:
    QCoro::Task<SignatureCheck> check(QString path) override {
        checked << path;
        QFile file(path);
        // A file that cannot be opened leaves this empty, so a later comparison with the
        // installer's bytes fails.
        seen = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A copy: the value given to co_return may be moved from.
        SignatureCheck answer = verdict;
        co_return answer;
    }
    // Accepting by default. Tests for a refusal replace it before they call updateVersion().
    SignatureCheck verdict{true, kPublisher, {}};
    QStringList checked;
    QByteArray seen;
};

// Starts no process. An empty answer counts as a successful start; a text counts as a refusal,
// which the state turns into a notice instead of quitting.
class FakeLauncher : public InstallerLaunchService {
public:
    QString launch(QString path) override {
        started << path;
        // Runs inside the launch call, before the state gets its answer, so a test can look at
        // what is on disk at the very moment of the start.
        if (onLaunch) onLaunch();
        return answer;
    }
    QStringList started;
    QString answer;
    std::function<void()> onLaunch;
};

// Quitting the app is seen here as a call of close(), which is only counted, so the test process
// lives on.
class FakeWindow : public WindowManagerService {
public:
    void setCloseHandler(CloseHandler) override {}
    void setTitle(QString) override {}
    void focus() override {}
    void close() override { ++closes; }
    int closes = 0;
};

TEST(AppVersion, PartsCompareAsNumbers) {
    struct Case {
        const char* current;
        const char* latest;
        bool newer;
    };
    // 1.10.0 is newer than 1.9.0 because 10 > 9 as numbers, though not as text. A missing part
    // counts as 0 (1.0 against 1.0.0), and what follows a plus sign plays no part (+1 against +9).
    // A latest version with an empty, non-numeric or overflowing part is never offered.
    const Case cases[] = {
        {"1.0.9", "V1.1.0", true},      {"1.0.9", "V1.0.9", false},
        {"1.0.9", "v1.1.0", true},      {"1.9.0", "1.10.0", true},
        {"1.10.0", "1.9.0", false},     {"1.0", "1.0.0", false},
        {"1.0", "1.0.1", true},         {"1.0.0+1", "1.0.0", false},
        {"1.0.0+1", "V1.0.1", true},    {"1.0.0+1", "1.0.0+9", false},
        {"1.0.9", "1.1.x", false},      {"1.0.9", "v", false},
        {"", "1.0.0", false},           {"1.0.9", "1..2", false},
        {"1.0.9", "2.0.0-beta", false}, {"1.0.9", "99999999999999999999999.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_version::isNewer(QLatin1String(c.current), QLatin1String(c.latest)), c.newer)
            << c.current << " -> " << c.latest;
    // Each v goes, in either case and at any position, not just a leading one.
    EXPECT_EQ(app_version::withoutV(QStringLiteral("Vv1.V2")), QStringLiteral("1.2"));
}

// A download server on a raw socket that answers one request with a head and no size, then sends
// bytes until the client goes away or the budget is spent.
class EndlessPeer {
public:
    // The socket already listens and the port is known before the thread starts, so url() can be
    // used as soon as the object exists.
    explicit EndlessPeer(qint64 budget) : budget_(budget) {
        const test::LoopbackListener listener = test::listenOnLoopback(4);
        listen_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown gets serve() out of its wait when no client ever came. The socket is closed
    // only after the join, because the thread may still be using the descriptor until then.
    ~EndlessPeer() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/QLV_install.exe").arg(port_); }
    // Read by the test while serve() may still be adding to it, hence the atomic.
    qint64 sent() const { return sent_; }

private:
    // Takes a single connection and gives up after ten seconds without progress at any wait, so a
    // client that never comes or stops reading cannot hang the test run.
    void serve() {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        std::string request;
        char buffer[4096];
        // The request head may arrive in several pieces, so it is gathered until the blank line
        // that ends it.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd r{fd, POLLIN, 0};
            if (::poll(&r, 1, 10000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // With neither Content-Length nor chunked coding, the body lasts until the connection
        // closes, so the client cannot learn a size from this head.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string block(64 * 1024, 'M');
        // The budget is tested before each block, so the total can pass it by less than one block
        // of 64 KiB.
        while (sent_ < budget_) {
            pollfd w{fd, POLLOUT, 0};
            if (::poll(&w, 1, 10000) <= 0) break;
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return. Without
            // it SIGPIPE would end the whole test process.
            const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            // Counts what the socket took, which includes bytes still in buffers that the client
            // never read.
            sent_ += n;
        }
        ::close(fd);
    }

    qint64 budget_;
    int listen_ = -1;
    quint16 port_ = 0;
    std::atomic<qint64> sent_{0};
    std::thread thread_;
};

// Each test gets a fresh program folder, a running update service with one newer release, and
// fakes for the three platform services. Toasts and errors are collected in lists, so tests can
// also assert that none came.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::setUpAppTest();
        test::startConsole(dir);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.9"));
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        // The double blank is deliberate: one test expects it to come out as an empty line.
        sim.setRelease("V1.1.0", "faster  printing on labels");
        sim.setInstaller(kInstaller.toStdString());
        ASSERT_TRUE(sim.start());
        auto& s = Settings::instance();
        // The base address is asked for only after start() has succeeded.
        s.setUpdateServiceBase(QString::fromStdString(sim.baseUrl()));
        s.setUpdatePublisher(kPublisher);
        // A short delay before the quit, so tests can wait for the close, or for its absence, in a
        // few dozen milliseconds.
        s.setTimeoutMs(QLatin1String(HelpLogsState::kQuitAfterStart), 10);
        CurrentUser::set(QStringLiteral("alice"));
        ServiceRegistry::set<SignatureCheckService>(checker);
        ServiceRegistry::set<InstallerLaunchService>(launcher);
        ServiceRegistry::set<WindowManagerService>(window);
        // Whether a quit is scheduled is static and shared by all states, so one left by an
        // earlier test would suppress the quit here. TearDown resets it too.
        HelpLogsState::resetQuitForTests();
    }
    void TearDown() override {
        // Lets queued work finish while the service, the fakes and the handlers it may use are
        // still in place.
        QCoreApplication::processEvents();
        sim.stop();
        ServiceRegistry::set<SignatureCheckService>(nullptr);
        ServiceRegistry::set<InstallerLaunchService>(nullptr);
        ServiceRegistry::set<WindowManagerService>(nullptr);
        HelpLogsState::resetQuitForTests();
        // Both handlers capture this fixture, so they must be gone before it is destroyed.
        setToastHandler({});
        setErrorHandler({});
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        test::stopConsole();
        // Some tests leave another language behind, and the translator is shared by the whole
        // process.
        Translator::instance().setLocale("en_US");
        QCoreApplication::setApplicationVersion(QString());
        LogUtils::resetForTests();
    }

    // A state whose opening check and comparison have come back.
    std::unique_ptr<HelpLogsState> openedState() {
        auto state = std::make_unique<HelpLogsState>();
        // Keeps installers inside the test's own folder rather than the user's downloads.
        state->setDownloadsFolder([this] { return downloads(); });
        HelpLogsState* shown = state.get();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sim.requests(UpdateService::listPath).empty(); }));
        // The version is empty until a reply has been taken in, so the release set beforehand must
        // carry one. A timeout marks the test as failed but still returns the state.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->latestVersion().isEmpty(); }));
        return state;
    }
    QString downloads() const { return dir.file(QStringLiteral("Downloads")); }
    QString target() const { return downloads() + QStringLiteral("/QLV_install.exe"); }
    // The ordered JSON type keeps the keys as they were sent, so dump() can be compared for order
    // as well as content. Without any request the result is a null value.
    nlohmann::ordered_json lastCheck() const {
        const auto sent = sim.requests(UpdateService::appDownloadPath);
        return sent.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(sent.back().body);
    }
    // The operation log as it is on disk now.
    QStringList logRows() const {
        QStringList out;
        sqlite3* db = nullptr;
        const QByteArray path = dir.file(QStringLiteral("molvLinkDatabases/app.db")).toUtf8();
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT content FROM tb_logs ORDER BY id", -1, &stmt, nullptr) == SQLITE_OK)
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        // SQLite wants the handle closed even when opening failed; closing a null handle does
        // nothing.
        sqlite3_close(db);
        return out;
    }
    // The operation log once the writes started so far are in.
    QStringList settledLogRows() {
        const auto db = test::await(GlobalDB::instance().database());
        // An empty job queued behind the writes: once it has run on the database worker, the jobs
        // queued before it are done.
        test::await(db->worker().run<void>([](SqliteConnection&) {}));
        QCoreApplication::processEvents();
        return logRows();
    }

    using UpdateService = sim::UpdateService;
    // Declared first and so destroyed last: the folder outlives the simulator and the fakes.
    test::ProgramDir dir;
    sim::UpdateService sim;
    // The fixture keeps its own pointers to the fakes, so tests can change answers and read
    // records after the registry has been given them.
    std::shared_ptr<FakeSignatureCheck> checker = std::make_shared<FakeSignatureCheck>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    QStringList toasts, errors;
};

TEST_F(HelpTest, TheCheckNamesTheAppInKeyOrderAndOffersANewerVersion) {
    const auto state = openedState();
    EXPECT_EQ(lastCheck().dump(),
              R"({"language":"en_US","app_type":"1","app_package_name":"MolvLink_Windows","version":"1.0.9"})");
    EXPECT_EQ(state->appVersion(), QStringLiteral("1.0.9"));
    EXPECT_TRUE(state->updateAvailable());
    EXPECT_EQ(state->latestVersion(), QStringLiteral("1.1.0"));
    // Two blanks in a row give an empty line between the words.
    EXPECT_EQ(state->describeLines(), (QStringList{"faster", "", "printing", "on", "labels"}));
    EXPECT_EQ(state->fileUrl(), QString::fromStdString(sim.installerUrl()));

    // The same version as the running one, with a small v: the offer is withdrawn, and version and
    // words are replaced together.
    sim.setRelease("v1.0.9", "same");
    test::await(state->getPackageInfo());
    EXPECT_FALSE(state->updateAvailable());
    EXPECT_EQ(state->latestVersion(), QStringLiteral("1.0.9"));
    EXPECT_EQ(state->describeLines(), QStringList{"same"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(HelpTest, ARepliesLackingAPartLeaveThePanelAsItWas) {
    const auto state = openedState();
    // An endless reply ends at the check's size limit; one that trickles, at the check's time limit.
    Settings::instance().setTimeoutMs(QLatin1String(HelpLogsState::kPackageInfoTimeout), 2000);
    for (const UpdateFault& fault :
         {UpdateFault::noData(), UpdateFault::noVersion(), UpdateFault::noFileUrl(), UpdateFault::serverError(),
          UpdateFault::badJson(), UpdateFault::endless(), UpdateFault::endless(50)}) {
        SCOPED_TRACE(int(fault.kind));
        // The release changes before every fault, so a part taken over from a bad reply would
        // show: 3.0.0 instead of 1.1.0, or two lines of description instead of five.
        sim.setRelease("V3.0.0", "other words");
        ASSERT_TRUE(sim.setFault(Endpoint::AppDownload, fault));
        // A check awaited directly passes its error to the caller. Only the check a state starts
        // by itself goes to the error hook, as tested below.
        EXPECT_ANY_THROW(test::await(state->getPackageInfo()));
        EXPECT_EQ(state->latestVersion(), QStringLiteral("1.1.0"));
        EXPECT_EQ(state->describeLines().size(), 5);
        EXPECT_EQ(state->fileUrl(), QString::fromStdString(sim.installerUrl()));
    }
    // The page's own check hands the error to the global hook.
    sim.setFault(Endpoint::AppDownload, UpdateFault::noData());
    HelpLogsState another;
    MOLV_WAIT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no data"))) << errors[0].toStdString();
}

// A check that gets no usable reply says that it failed, on the page and in a toast, and never
// that this is the latest version; the offer of an earlier check stays, and the next good check
// takes the failure back.
TEST_F(HelpTest, AFailedCheckSaysSoAndNeverClaimsTheLatestVersion) {
    auto& settings = Settings::instance();
    // Well under the 3000 ms delay of the case with no reply in time, and also what ends the
    // trickling reply.
    settings.setTimeoutMs(QLatin1String(HelpLogsState::kPackageInfoTimeout), 500);
    // The empty fault of the last entry marks the case where the service cannot be reached. That
    // case must stay last, because it changes the service address and nothing in the loop sets it
    // back.
    const struct {
        const char* name;
        UpdateFault fault;
    } cases[] = {
        {"not JSON", UpdateFault::badJson()},
        {"endless", UpdateFault::endless()},
        {"trickling", UpdateFault::endless(50)},
        {"server error", UpdateFault::serverError()},
        {"no reply in time", UpdateFault::delay(3000)},
        {"no data", UpdateFault::noData()},
        {"no answer", {}},
    };
    // Asks for both halves at once: the failure text is there and the claim to be up to date is
    // not.
    const auto failedShown = [](HelpLogs& page) {
        const QStringList texts = page.shownTexts();
        return texts.contains(tr("updateCheckFailed")) && !texts.contains(tr("latest"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool noAnswer = c.fault.kind == sim::UpdateFaultKind::None;
        sim.clearFaults();
        // A loopback port on which no service is expected to listen, so the opening check itself
        // fails.
        if (noAnswer) settings.setUpdateServiceBase(QStringLiteral("http://127.0.0.1:9"));
        // The opening check of a page whose last release is this version's.
        sim.setRelease("V1.0.9", "same");
        // The previous round's second page has left a toast of its own, and the lists below are
        // compared whole.
        toasts.clear();
        {
            HelpLogs page;
            if (noAnswer) {
                MOLV_WAIT_UNTIL(failedShown(page));
                EXPECT_EQ(toasts, QStringList{tr("updateCheckFailed")});
            } else {
                // The opening check has answered.
                MOLV_WAIT_UNTIL(!page.state()->latestVersion().isEmpty());
                // Release and running version are equal, so the page first claims to be up to
                // date. The failed check then has to take that claim away.
                MOLV_WAIT_UNTIL(page.shownTexts().contains(tr("latest")));
                toasts.clear();
                ASSERT_TRUE(sim.setFault(Endpoint::AppDownload, c.fault));
                EXPECT_ANY_THROW(test::await(page.state()->getPackageInfo()));
                MOLV_WAIT_UNTIL(failedShown(page));
                EXPECT_EQ(toasts, QStringList{tr("updateCheckFailed")});
                // The next good check decides again.
                sim.clearFaults();
                test::await(page.state()->getPackageInfo());
                MOLV_WAIT_UNTIL(page.shownTexts().contains(tr("latest")));
                EXPECT_FALSE(page.shownTexts().contains(tr("updateCheckFailed")));
            }
        }
        // With the address out of reach there can be no earlier offer to keep.
        if (noAnswer) continue;
        // A newer release found earlier stays offered after a failed check.
        sim.setRelease("V1.1.0", "faster printing");
        // The faults were cleared above, so this page's opening check succeeds and finds 1.1.0.
        // The fault and the 3.0.0 release come only afterwards.
        HelpLogs page;
        MOLV_WAIT_UNTIL(page.updateButton() != nullptr);
        ASSERT_TRUE(sim.setFault(Endpoint::AppDownload, c.fault));
        sim.setRelease("V3.0.0", "other words");
        EXPECT_ANY_THROW(test::await(page.state()->getPackageInfo()));
        MOLV_WAIT_UNTIL(page.shownTexts().contains(tr("updateCheckFailed")));
        const QStringList texts = page.shownTexts();
        EXPECT_FALSE(texts.contains(tr("latest")));
        EXPECT_TRUE(texts.contains(QStringLiteral("1.1.0")));
        EXPECT_TRUE(texts.contains(QStringLiteral("faster")));
        EXPECT_NE(page.updateButton(), nullptr);
        EXPECT_EQ(page.state()->fileUrl(), QString::fromStdString(sim.installerUrl()));
    }
    // Every failed check reached the error hook, which logs it.
    EXPECT_FALSE(errors.isEmpty());
}

TEST_F(HelpTest, ALanguageIsOnlyChosenUntilSettingIsPressed) {
    const auto state = openedState();
    // The opening check is already in the count, so later counts are compared with this number.
    const size_t checks = sim.requests(UpdateService::appDownloadPath).size();
    state->chooseLanguage(QStringLiteral("ja_JP"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Translator::instance().locale(), QStringLiteral("en_US"));
    EXPECT_EQ(sim.requests(UpdateService::appDownloadPath).size(), checks);
    EXPECT_TRUE(settledLogRows().isEmpty());

    // Applying the choice does three things: it switches the translator, repeats the update check
    // in the new language and writes a log entry.
    test::await(state->setLanguage());
    EXPECT_EQ(Translator::instance().locale(), QStringLiteral("ja_JP"));
    EXPECT_EQ(state->language(), QStringLiteral("ja_JP"));
    EXPECT_EQ(sim.requests(UpdateService::appDownloadPath).size(), checks + 1);
    EXPECT_EQ(lastCheck()["language"], "ja_JP");
    // It begins with a blank, so that the logs page shows one between the user's name and the text.
    EXPECT_EQ(settledLogRows(),
              QStringList{QLatin1Char(' ') + tr("switch") + QStringLiteral(" ja_JP ") + tr("Language")});
    // The literal text proves that the entry is composed after the switch, with the words of the
    // new language.
    EXPECT_EQ(settledLogRows()[0], QStringLiteral(" 切り替え ja_JP 言語"));

    // A switch made elsewhere is read back as the page's language.
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    EXPECT_EQ(state->language(), QStringLiteral("ru_RU"));
}

TEST_F(HelpTest, AWholeSignedInstallerStartsOnceAfterTheLogEntryAndTheAppQuitsOnce) {
    const auto state = openedState();
    test::ReportLog notices(state->reports());
    QStringList logAtStart;
    // Reads the log from disk while the launcher is being called, which shows the order of storing
    // and starting.
    launcher->onLaunch = [&] { logAtStart = logRows(); };
    test::await(state->updateVersion());
    EXPECT_EQ(sim.requests(UpdateService::installerPath).back().header("accept-encoding"), "*");
    EXPECT_EQ(checker->checked, QStringList{target()});
    EXPECT_EQ(checker->seen, kInstaller);
    EXPECT_EQ(launcher->started, QStringList{target()});
    // The entry was stored before the start.
    EXPECT_EQ(logAtStart, QStringList{HelpLogsState::kUpdateLogText});
    EXPECT_EQ(state->progress(), 1.0);
    EXPECT_FALSE(state->downloading());
    // The close comes from a timer after the start, not from updateVersion() itself, so it has to
    // be waited for.
    MOLV_WAIT_EQ(window->closes, 1);

    // A second start does not quit twice.
    test::await(state->installUpdate(target()));
    EXPECT_EQ(launcher->started.size(), 2);
    // Five times the 10 ms quit delay, long enough for a second close to show up.
    QTest::qWait(50);
    EXPECT_EQ(window->closes, 1);
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.notices.join(u'|').toStdString();
}

TEST_F(HelpTest, AFailedLogWriteDoesNotHoldTheStartUp) {
    const auto state = openedState();
    // Taking away the current user is meant to make the log write fail; the installer must start
    // all the same.
    CurrentUser::clearForTests();
    test::await(state->updateVersion());
    EXPECT_EQ(launcher->started.size(), 1);
}

TEST_F(HelpTest, AnInstallerThatIsNotWholeOrNotTrustedStartsNothing) {
    struct Case {
        const char* name;
        UpdateFault fault;
        SignatureCheck verdict;
        QString publisher;
        // Whether the transfer completes, so that the file reaches the signature check.
        bool checked;
    };
    const SignatureCheck good{true, kPublisher, {}};
    // The first four cases end in the transfer: no check, no file, no notice. The other five
    // deliver a file that is checked and refused with one notice. A valid signature is not enough:
    // it must name the publisher set, and with none set even a good one is refused.
    const Case cases[] = {
        {"no size", UpdateFault::noSize(), good, kPublisher, false},
        {"compressed", UpdateFault::gzip(), good, kPublisher, false},
        {"truncated", UpdateFault::truncated(), good, kPublisher, false},
        {"server error", UpdateFault::serverError(), good, kPublisher, false},
        {"unsigned", {}, {false, {}, "no signature"}, kPublisher, true},
        {"tampered", UpdateFault::corrupt(), {false, {}, "digest mismatch"}, kPublisher, true},
        {"unknown authority", {}, {false, {}, "untrusted root"}, kPublisher, true},
        {"other publisher", {}, {true, QStringLiteral("Someone Else"), {}}, kPublisher, true},
        {"no publisher set", {}, good, QString(), true},
    };
    const auto state = openedState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused installer stays on disk, so without this the next case could find the file of
        // the one before.
        QFile::remove(target());
        test::ReportLog notices(state->reports());
        checker->checked.clear();
        checker->verdict = c.verdict;
        Settings::instance().setUpdatePublisher(c.publisher);
        sim.clearFaults();
        if (c.fault.kind != sim::UpdateFaultKind::None) {
            ASSERT_TRUE(sim.setFault(Endpoint::Installer, c.fault));
        }
        test::await(state->updateVersion());
        EXPECT_TRUE(launcher->started.isEmpty());
        EXPECT_EQ(checker->checked.size(), c.checked ? 1 : 0);
        // A failed transfer leaves nothing under the installer's name.
        EXPECT_EQ(QFile::exists(target()), c.checked);
        EXPECT_EQ(notices.notices, c.checked ? QStringList{tr("installerRefused")} : QStringList{});
        EXPECT_FALSE(state->downloading());
    }
    // Nothing was started in any case, so there is neither a quit under way nor an entry about an
    // update in the log.
    EXPECT_FALSE(HelpLogsState::quitScheduled());
    EXPECT_TRUE(settledLogRows().isEmpty());
}

TEST_F(HelpTest, AnInstallerWithoutASizeOrPastTheLimitIsRefusedAtItsHead) {
    const qint64 budget = qint64{64} * 1024 * 1024;
    {
        // Declared before the state, so the state is destroyed first. Its connection is then gone
        // before the peer's destructor waits for the serving thread.
        EndlessPeer peer(budget);
        sim.setReleaseFileUrl(peer.url().toStdString());
        const auto state = openedState();
        test::await(state->updateVersion());
        EXPECT_FALSE(state->downloading());
        EXPECT_FALSE(QFile::exists(target()));
        EXPECT_TRUE(checker->checked.isEmpty());
        // What the loopback's buffers held when the client went away, not the whole budget.
        EXPECT_LT(peer.sent(), budget / 2);
    }
    // An empty address puts the simulator's own installer back into the release.
    sim.setReleaseFileUrl({});
    // One byte less than the installer's length, so the size declared in the reply's head is
    // already over the limit.
    Settings::instance().setSizeLimit(QLatin1String(HelpLogsState::kInstallerMaxBytes), kInstaller.size() - 1);
    const auto state = openedState();
    test::await(state->updateVersion());
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(checker->checked.isEmpty());
    EXPECT_TRUE(launcher->started.isEmpty());
}

TEST_F(HelpTest, OnlyAWebAddressIsFetchedAndASecondPressWaits) {
    // The check accepts this address as part of the release; it is updateVersion() that declines
    // to fetch it.
    sim.setReleaseFileUrl("file:///etc/hosts");
    const auto state = openedState();
    test::await(state->updateVersion());
    EXPECT_TRUE(sim.requests(UpdateService::installerPath).empty());
    EXPECT_TRUE(checker->checked.isEmpty());

    sim.setReleaseFileUrl({});
    // The state keeps the address of its last good check, so a new check is needed to pick up the
    // web address.
    test::await(state->getPackageInfo());
    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::delay(300)));
    bool firstDone = false;
    // A QCoro task starts at once and runs to its first suspension, so the download is under way
    // when this call returns. The pointers are parameters, not captures, because parameters are
    // copied into the coroutine frame while captures would vanish with the temporary lambda.
    [](HelpLogsState* s, bool* done) -> QCoro::Task<void> {
        co_await s->updateVersion();
        *done = true;
    }(state.get(), &firstDone);
    EXPECT_TRUE(state->downloading());
    test::await(state->updateVersion()); // ignored: returns at once
    // The second call has come back while the first is still waiting for the delayed reply, so it
    // neither joined nor restarted the download.
    EXPECT_FALSE(firstDone);
    MOLV_WAIT_UNTIL(firstDone);
    EXPECT_EQ(sim.requests(UpdateService::installerPath).size(), size_t(1));
    EXPECT_EQ(launcher->started.size(), 1);
}

TEST_F(HelpTest, AStalledDownloadEndsAndNoDownloadsFolderIsSaid) {
    // The stall limit of 100 ms ends a download whose reply is held back for a minute.
    Settings::instance().setTimeoutMs(QLatin1String(HelpLogsState::kDownloadStall), 100);
    const auto state = openedState();
    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::delay(60000)));
    test::await(state->updateVersion());
    EXPECT_FALSE(state->downloading());
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(checker->checked.isEmpty());

    test::ReportLog notices(state->reports());
    // An empty path stands for a system without a downloads folder.
    state->setDownloadsFolder([] { return QString(); });
    test::await(state->updateVersion());
    EXPECT_EQ(notices.notices, QStringList{tr("noDownloadsFolder")});
}

TEST_F(HelpTest, LinuxSaysItDoesNotInstall) {
    launcher->answer = QStringLiteral("not supported");
    const auto state = openedState();
    test::ReportLog notices(state->reports());
    test::await(state->updateVersion());
    EXPECT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(notices.notices, QStringList{tr("installerNotSupported")});
    // Waits past the 10 ms quit delay, so a close scheduled despite the refusal would be counted.
    QTest::qWait(50);
    EXPECT_EQ(window->closes, 0);
}

TEST_F(HelpTest, ThePageShowsTheOfferAsPlainTextAndTheComparison) {
    sim.setRelease("V1.1.0", "<b>bold</b> fix");
    // A document known only to the update service, which the comparison reports as a new model.
    sim.addDocument("NEW-1", UpdateService::toDocument({{"ModelList", nlohmann::ordered_json::array()}}));
    HelpLogs page;
    MOLV_WAIT_UNTIL(page.updateButton() != nullptr);
    MOLV_WAIT_UNTIL(page.shownTexts().contains(QStringLiteral("新增机型：[NEW-1]")));
    const QStringList texts = page.shownTexts();
    // The description is split at blanks, so the tagged word is one text of its own and its tags
    // stay visible.
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>bold</b>")));
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text().startsWith(u'<') || label->text().contains(QStringLiteral("NEW-1"))) {
            // A QLabel detects rich text by itself unless told otherwise, so text from the service
            // needs the plain format set explicitly.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_EQ(texts.count(QStringLiteral("1.0.9")), 2); // under "version" and "server"
    EXPECT_TRUE(texts.contains(tr("latestVersion")));
    EXPECT_EQ(page.progressBar(), nullptr);
}

TEST_F(HelpTest, WithoutAnUpdateAddressThePageSaysSoAndNothingReachesTheErrorHook) {
    // A missing address is a setting, not a failure: no request is sent, the page has its own text
    // for it, and the error hook stays silent.
    Settings::instance().setUpdateServiceBase(QString());
    HelpLogs page;
    MOLV_WAIT_UNTIL(page.shownTexts().contains(tr("noUpdateAddress")));
    EXPECT_FALSE(page.shownTexts().contains(tr("latest")));
    EXPECT_EQ(page.updateButton(), nullptr);
    EXPECT_TRUE(sim.requests(UpdateService::appDownloadPath).empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A progress report moves the one bar: no widget of the page is made or dropped by it.
TEST_F(HelpTest, ProgressReportsMoveTheBarInPlace) {
    sim.addDocument("NEW-1", UpdateService::toDocument({{"ModelList", nlohmann::ordered_json::array()}}));
    HelpLogs page;
    // Both opening jobs have drawn their results.
    MOLV_WAIT_UNTIL(page.updateButton() != nullptr);
    // Both results must be in before the widgets are listed, or a late redraw would be taken for
    // an effect of the progress reports.
    MOLV_WAIT_UNTIL(page.shownTexts().contains(QStringLiteral("新增机型：[NEW-1]")));
    page.state()->onDownloadProgress(1, 200);
    QProgressBar* bar = page.progressBar();
    ASSERT_NE(bar, nullptr);
    // Taken after the first report, so the bar is already in the list.
    const QList<QWidget*> before = page.findChildren<QWidget*>();
    for (int received = 2; received <= 101; ++received) {
        page.state()->onDownloadProgress(received, 200);
        QCoreApplication::processEvents();
        ASSERT_EQ(page.progressBar(), bar) << received;
        // The bar counts in thousandths: 101 of 200 bytes gives 505. One step of difference is
        // allowed for rounding.
        EXPECT_NEAR(bar->value(), received * 1000 / 200, 1) << received;
    }
    EXPECT_EQ(page.findChildren<QWidget*>(), before);
    // A report without a size is left out; the whole file hides the bar.
    page.state()->onDownloadProgress(150, 0);
    EXPECT_NEAR(bar->value(), 101 * 1000 / 200, 1);
    page.state()->onDownloadProgress(200, 200);
    // The accessor gives null for a hidden bar, yet the widget itself remains, as the unchanged
    // list shows.
    EXPECT_EQ(page.progressBar(), nullptr);
    EXPECT_EQ(page.findChildren<QWidget*>(), before);
}

// However wide the page, the Set button stands beside the language drop-down, one spacing apart.
TEST_F(HelpTest, TheSetButtonStaysBesideTheLanguageDropDownOnAWidePage) {
    HelpLogs page;
    page.resize(1700, 900);
    page.show();
    MOLV_WAIT_UNTIL(page.updateButton() != nullptr);
    QCoreApplication::processEvents();
    SelectWidget* select = page.languageSelect();
    InsButton* button = page.settingButton();
    ASSERT_TRUE(select && button);
    // Both need the same parent, so that the gap is one of a single layout.
    ASSERT_EQ(select->parentWidget(), button->parentWidget());
    const QRect box(select->box()->mapTo(&page, QPoint()), select->box()->size());
    // QRect::right() is the last column inside the box, hence the + 1: a box at 100 that is 200
    // wide has right() 299, and the gap starts at 300.
    EXPECT_EQ(button->mapTo(&page, QPoint()).x() - (box.right() + 1), int(sw(20)));
}

// The page shows what its state reports.
TEST_F(HelpTest, ThePageShowsTheStatesNoticesAsToasts) {
    HelpLogs page;
    MOLV_WAIT_UNTIL(page.updateButton() != nullptr);
    // The missing folder is a simple way to get a notice without any download.
    page.state()->setDownloadsFolder([] { return QString(); });
    test::await(page.state()->updateVersion());
    EXPECT_EQ(toasts, QStringList{tr("noDownloadsFolder")});
}

TEST_F(HelpTest, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    sim.setRelease("V1.1.0", "Faster label printing. New models.");
    // Half of the installer arrives before the connection drops: the bar stays at its last report.
    ASSERT_TRUE(sim.setFault(Endpoint::Installer, UpdateFault::truncated()));
    Navigator nav;
    nav.resize(1000, 720);
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // Set before the page is made, so its texts and its opening check use this language.
        Translator::instance().setLocale(locale);
        auto* page = new HelpLogs;
        page->state()->setDownloadsFolder([this] { return downloads(); });
        nav.replaceStack({});
        nav.push(page, false);
        nav.show();
        MOLV_WAIT_UNTIL(page->updateButton() != nullptr);
        // A broken transfer does not throw here; the call simply returns, and the bar keeps its
        // last value for the picture.
        test::await(page->state()->updateVersion());
        MOLV_WAIT_UNTIL(page->progressBar() != nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/help_%2.png").arg(out, locale)));
    }
    nav.replaceStack({});
}

} // namespace
} // namespace molv

// The runner as a program: start-up with the real app and with a probe module, exit codes, the
// arguments and services the app gets, the window's geometry per DPI, and where app.so comes from.
#include "platform/engine/app_loader.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace molv;

namespace {
const QString kBin = QStringLiteral(MOLV_TEST_BIN_DIR);

struct ConsoleRun {
    int exitCode;
    QString out;
    QString err;
};

ConsoleRun runConsole(const QString& program, const QString& settingsFile,
                      const QStringList& arguments = {"--some-argument"}, const QString& workingDir = {},
                      const QProcessEnvironment& extra = {}) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MOLV_SETTINGS_FILE", settingsFile);
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.start(program, arguments);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, "did not finish"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Puts the file at `to`: a hard link where the file system allows it (the copies of the runner take
// no room then, and several tests make them at once), a copy otherwise. Empty, or why it failed.
QString placeFile(const QString& from, const QString& to) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return {};
    const int linkError = errno;
    QFile source(from);
    if (source.copy(to)) return {};
    return QStringLiteral("%1 -> %2: link: %3; copy: %4")
        .arg(from, to, QString::fromLocal8Bit(std::strerror(linkError)), source.errorString());
}

// A folder in the build tree (on the file system of what it links to) for one test's copy of the runner.
QString copiesTemplate() {
    const QString folder = QStringLiteral(MOLV_TEST_BIN_DIR "/../runner-copies");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/XXXXXX");
}

// A copy of the runner and its shared libraries, optionally with the probe module as data/app.so.
class RunnerCopy {
public:
    explicit RunnerCopy(bool withProbe) {
        EXPECT_TRUE(dir_.isValid()) << dir_.errorString().toStdString();
        for (const char* f : {"molv_console", "libmolv_engine.so", "libmolv_core.so", "libmolv_ui.so"}) {
            const QString failed = placeFile(kBin + "/" + f, dir_.filePath(f));
            EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        if (withProbe) {
            QDir(dir_.path()).mkpath("data");
            const QString failed =
                placeFile(QStringLiteral(MOLV_TEST_MODULE_DIR "/probe_app.so"), dir_.filePath("data/app.so"));
            EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        test::writeFile(settings(), QStringLiteral("[program]\ndir=%1\n[timeouts]\nrunner_close_after=300\n"
                                                   "runner_close_linger=50\n")
                                        .arg(dir_.path())
                                        .toUtf8());
    }
    QString program() const { return dir_.filePath("molv_console"); }
    QString settings() const { return dir_.filePath("settings.ini"); }
    QString probeFile() const { return dir_.filePath("probe.txt"); }
    QStringList probeLines() const { return test::readFile(probeFile()).split('\n', Qt::SkipEmptyParts); }
    // The first probe line that starts with the key, without the key.
    QString probe(const QString& key) const {
        for (const QString& line : probeLines())
            if (line.startsWith(key + ' ')) return line.mid(key.size() + 1);
        return "(none)";
    }
    ConsoleRun run(const QStringList& arguments, QProcessEnvironment extra = {}) const {
        extra.insert("MOLV_PROBE_OUT", probeFile());
        return runConsole(program(), settings(), arguments, {}, extra);
    }

private:
    QTemporaryDir dir_{copiesTemplate()};
};
} // namespace

TEST(Runner, ShowsTheWindowAndExitsZeroWhenClosed) {
    QTemporaryDir data;
    const QString settings = data.filePath("settings.ini");
    test::writeFile(settings, QStringLiteral("[program]\ndir=%1\n[preferences]\nfile=%1/prefs.ini\n"
                                             "[timeouts]\nrunner_close_after=300\n")
                                  .arg(data.path())
                                  .toUtf8());
    const ConsoleRun r = runConsole(kBin + "/molv_console", settings);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("molv_console: window shown")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("===== printer_initialize =======\n\n")) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath("logs"))); // the app started and prepared its log
}

TEST(Runner, ExitsOneWhenTheAppIsNotBesideItEvenWhenTheWorkingFolderHasOne) {
    RunnerCopy runner(false);
    // A data/app.so in the working folder must never be taken.
    QTemporaryDir working(copiesTemplate());
    QDir(working.path()).mkpath("data");
    const QString failed =
        placeFile(QStringLiteral(MOLV_TEST_MODULE_DIR "/probe_app.so"), working.filePath("data/app.so"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    QProcessEnvironment env;
    env.insert("MOLV_PROBE_OUT", runner.probeFile());
    const ConsoleRun r = runConsole(runner.program(), runner.settings(), {}, working.path(), env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("molv_console:")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(runner.probeFile()));
}

TEST(Runner, HandsTheArgumentsToTheAppUnchanged) {
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const QList<Case> cases = {
        // Qt takes -platform for itself; the app still gets it.
        {{"a", "-platform", "offscreen", "two words", "\u6253\u5370", "--x=1"},
         R"(["a","-platform","offscreen","two words","打印","--x=1"])"},
        {{}, "[]"},
    };
    for (const Case& c : cases) {
        RunnerCopy runner(true);
        const ConsoleRun r = runner.run(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(runner.probe("arguments"), c.expected);
    }
}

TEST(Runner, ServesTheAppItsServicesChannelAndCloseNotification) {
    RunnerCopy runner(true);
    const ConsoleRun r = runner.run({});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(runner.probe("services"),
              "desktop_window,file_selector,serial_ports,screen_info,url_launcher,window_manager");
    EXPECT_EQ(runner.probe("channel startService:"), "success integer 1");
    EXPECT_EQ(runner.probe("channel IsServiceRunning:"), "not implemented");
    EXPECT_EQ(runner.probe("window"), "10 10 1280 720 1 molv_console");
    EXPECT_TRUE(runner.probeLines().contains("close asked")) << runner.probeLines().join('|').toStdString();
    // Each method name is printed as it arrives.
    EXPECT_TRUE(r.out.contains("\nstartService\nPCSUnitFlag : \n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nIsServiceRunning\n")) << r.out.toStdString();
}

TEST(Runner, WindowGeometryScalesWithTheMonitorOnce) {
    // 96, 120 and 144 DPI: the window's device pixels are the logical 10, 10, 1280 x 720 scaled once.
    struct Case {
        const char* scale;
        QRect devicePixels;
    };
    const QList<Case> cases = {
        {"1", {10, 10, 1280, 720}},
        {"1.25", {12, 12, 1600, 900}},
        {"1.5", {15, 15, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        RunnerCopy runner(true);
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", c.scale);
        const ConsoleRun r = runner.run({}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList parts = runner.probe("window").split(' ');
        ASSERT_GE(parts.size(), 5) << runner.probe("window").toStdString();
        const double ratio = parts[4].toDouble();
        const QRect physical(int(parts[0].toInt() * ratio), int(parts[1].toInt() * ratio),
                             int(parts[2].toInt() * ratio), int(parts[3].toInt() * ratio));
        EXPECT_EQ(physical, c.devicePixels);
    }
}

TEST(Runner, LoadsTheAppModuleLikeTheRunner) {
    test::ProgramDir dir;
    const AppLoadResult loaded = loadApp(appModulePath(kBin), {"x"});
    ASSERT_NE(loaded.root, nullptr) << loaded.error.toStdString();
    EXPECT_EQ(loaded.root->objectName(), "appRoot");
    delete loaded.root;

    const AppLoadResult missing = loadApp(dir.file("data/app.so"), {});
    EXPECT_EQ(missing.root, nullptr);
    EXPECT_FALSE(missing.error.isEmpty());
}

#include "platform/engine/app_loader.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace molv;

namespace {
const QString kBin = QStringLiteral(MOLV_TEST_BIN_DIR);

struct ConsoleRun {
    int exitCode;
    QString out;
    QString err;
};

ConsoleRun runConsole(const QString& program, const QString& settingsFile) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MOLV_SETTINGS_FILE", settingsFile);
    p.setProcessEnvironment(env);
    p.start(program, {"--some-argument"});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, "did not finish"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(Runner, ShowsTheWindowAndExitsZeroWhenClosed) {
    QTemporaryDir data;
    const QString settings = data.filePath("settings.ini");
    test::writeFile(settings, QStringLiteral("[program]\ndir=%1\n[preferences]\nfile=%1/prefs.ini\n"
                                             "[timeouts]\nrunner_close_after=300\n").arg(data.path()).toUtf8());
    const ConsoleRun r = runConsole(kBin + "/molv_console", settings);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("molv_console: window shown")) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath("logs")));  // the app started and prepared its log
}

TEST(Runner, ExitsOneWhenTheAppCannotBeLoaded) {
    QTemporaryDir copy;
    for (const char* f : {"molv_console", "libmolv_engine.so", "libmolv_ui.so"})
        ASSERT_TRUE(QFile::copy(kBin + "/" + f, copy.filePath(f))) << f;
    QFile::setPermissions(copy.filePath("molv_console"), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const ConsoleRun r = runConsole(copy.filePath("molv_console"), copy.filePath("none.ini"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("molv_console:")) << r.err.toStdString();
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

// Start-up cost of the console: time from process start to the login page on screen (offscreen: its
// first frame painted), against a bare Qt program that shows one window (bench_bare_window, linked to
// Qt alone) up to its first frame, found the same way, as a ratio measured in one run; and the
// resident memory after a login on the SQLite store. The console is this program, started again as
// a child; it logs in once its frame is shown.
#include "app/login/login_page.h"
#include "app/main.h"
#include "app/widgets/controls/input_widget.h"
#include "bench/first_frame.h"
#include "platform/engine/application.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace molv;

namespace {

const char* kConsole = "--console";

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The console's own start-up on a private program folder that borrows the build's data and engine.
int runConsole(int argc, char** argv) {
    Application app(argc, argv);
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QFile::link(bin + QStringLiteral("/data"), dir.filePath(QStringLiteral("data")));
    QFile::link(bin + QStringLiteral("/query-engine-windows.exe"),
                dir.filePath(QStringLiteral("query-engine-windows.exe")));
    auto& settings = Settings::instance();
    settings.setProgramDir(dir.path());
    settings.setPreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    settings.setInitialAdminPassword(QStringLiteral("bench-admin-pw"));
    settings.setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
    QWidget* root = main::main({});
    root->resize(1280, 720);
    root->show();
    bench::FirstFrame::onShown(root, [root] {
        auto* nav = root->findChild<Navigator*>();
        auto* page = nav ? qobject_cast<LoginPage*>(nav->topPage()) : nullptr;
        if (!page || !page->isVisible()) {
            say("no login page");
            QCoreApplication::exit(1);
            return;
        }
        say("shown");
        QObject::connect(page->bloc(), &LoginBloc::submissionFinished, qApp, [](bool ok) {
            std::printf("login %s rss_kib %ld\n", ok ? "ok" : "failed", residentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        page->form()->passwordInput()->field()->setText(QStringLiteral("bench-admin-pw"));
        emit page->form()->passwordInput()->field()->textEdited(QStringLiteral("bench-admin-pw"));
        page->form()->submit();
    });
    const int code = app.exec();
    delete root;
    return code;
}

struct ChildRun {
    double shownMs = 0;
    long rssKiB = -1;
};

// Starts a program and times it until it says "shown".
ChildRun runChild(const QString& program, const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    ChildRun run;
    QByteArray output;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
        if (run.shownMs == 0 && output.contains("shown\n")) run.shownMs = clock.nsecsElapsed() / 1e6;
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0) break;
    }
    output += child.readAllStandardOutput();
    const int at = output.indexOf("rss_kib ");
    if (at >= 0 && output.contains("login ok")) run.rssKiB = output.mid(at + 8).trimmed().split('\n').first().toLong();
    return run;
}

void BM_StartToLoginPageVersusBareWindow(benchmark::State& state) {
    double console = 0, bare = 0;
    long rss = -1;
    int runs = 0;
    for (auto _ : state) {
        const ChildRun b = runChild(QStringLiteral(MOLV_BARE_WINDOW), {});
        const ChildRun c = runChild(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kConsole)});
        if (b.shownMs <= 0 || c.shownMs <= 0) {
            state.SkipWithError("a child did not show its window");
            return;
        }
        bare += b.shownMs;
        console += c.shownMs;
        rss = c.rssKiB;
        ++runs;
        state.SetIterationTime((b.shownMs + c.shownMs) / 1000.0);
    }
    if (runs == 0) return;
    state.counters["bare_ms"] = bare / runs;
    state.counters["console_ms"] = console / runs;
    state.counters["ratio"] = console / bare;
    state.counters["rss_after_login_MiB"] = rss / 1024.0;
}
BENCHMARK(BM_StartToLoginPageVersusBareWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kConsole) == 0) return runConsole(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

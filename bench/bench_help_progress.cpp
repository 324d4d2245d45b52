// Widgets the help page makes per progress report of an installer download (the target is none:
// the bar moves in place), against the widgets of one whole redraw of the page in the same run. A
// report that does not move the bar to its share fails the benchmark.
#include "app/system_setting/help/help_logs.h"
#include "app/system_setting/help/help_logs_state.h"
#include "app/tool/log_utils.h"
#include "app/widgets/toast.h"
#include "platform/engine/settings.h"

#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace molv;

namespace {

constexpr int kReports = 100;

// Counts the widgets given a parent anywhere in the application: a new child widget is added to
// its parent when it is made or placed.
class WidgetCounter : public QObject {
public:
    WidgetCounter() { qApp->installEventFilter(this); }
    ~WidgetCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            const QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType()) ++added;
        }
        return false;
    }
    long long added = 0;
};

// Runs the loop until the page has drawn what its opening jobs brought.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void BM_HelpProgressReport(benchmark::State& state) {
    HelpLogs page;
    page.resize(1000, 720);
    page.show();
    settle();
    double perReport = 0;
    double perRedraw = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        WidgetCounter reports;
        // Every report moves one bar, the same throughout, to its share: a page that showed
        // nothing would make no widgets either.
        const QProgressBar* bar = nullptr;
        int unmoved = 0;
        for (int i = 1; i <= kReports; ++i) {
            page.state()->onDownloadProgress(i, 2 * kReports);
            QCoreApplication::processEvents();
            const QProgressBar* shown = page.progressBar();
            if (i == 1) bar = shown;
            const int wanted = int(double(i) / (2 * kReports) * (shown ? shown->maximum() : 0));
            if (!shown || shown != bar || shown->value() != wanted) ++unmoved;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        perReport = double(reports.added) / kReports;

        // The reference: one redraw of the whole page, as a change of what it shows gives.
        WidgetCounter redraw;
        emit page.state()->changed();
        QCoreApplication::processEvents();
        perRedraw = double(redraw.added);
        if (unmoved > 0) {
            state.SkipWithError("a progress report did not move the bar to its share");
            return;
        }
    }
    state.counters["widgets_per_report"] = perReport;
    state.counters["widgets_per_redraw"] = perRedraw;
    state.counters["ratio"] = perRedraw > 0 ? perReport / perRedraw : 0;
}
BENCHMARK(BM_HelpProgressReport)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance().setProgramDir(dir.path());
    Settings::instance().setPreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    // No update service: the page's opening check and comparison end at once, without a network.
    Settings::instance().setUpdateServiceBase(QString());
    LogUtils::init();
    setToastHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Put into the runner (molv_console) with LD_PRELOAD by bench_login: says on standard output when the
// window's first frame is on screen and whether it shows the login page, painted, then when the page
// is complete (the start-up's workers done and the page drawn again with what they brought), says
// the process's peak resident memory and ends the program. The moment is
// the one bench/first_frame.h finds in the bare reference program: the first expose of a window
// paints its widgets and flushes them in that one delivery, and the report runs on the next pass of
// the event loop.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// VmHWM of /proc/self/status, in KiB, or -1.
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

class Probe : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("loginPage")) {
            painted_ = true;
            if (workersDone_ && !completed_) {
                completed_ = true;
                QTimer::singleShot(0, this, &Probe::complete);
            }
        }
        if (event->type() == QEvent::Expose && !exposed_) {
            const auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                exposed_ = true;
                QTimer::singleShot(0, this, &Probe::report);
            }
        }
        return false;
    }

private:
    void report() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<QWidget*>(QStringLiteral("loginPage"))) page_ = found;
        const bool shown = page_ && painted_ && page_->isVisible() && !page_->visibleRegion().isEmpty();
        std::printf(shown ? "probe: login page shown\n" : "probe: no login page\n");
        std::fflush(stdout);
        if (!shown) {
            QCoreApplication::exit(3);
            return;
        }
        // The page is complete once what start-up left on workers (the model documents, the fonts,
        // the background picture) is done and the page has drawn what they brought.
        auto* poll = new QTimer(this);
        poll->setInterval(1);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
                idleTurns_ = 0;
                return;
            }
            // One more turn: what the last worker posted to the page is delivered by then.
            if (++idleTurns_ < 2) return;
            poll->stop();
            workersDone_ = true;
            if (page_) page_->update();
        });
        poll->start();
    }

    void complete() {
        std::printf("probe: login page complete\n");
        std::fflush(stdout);
        QThreadPool::globalInstance()->waitForDone(30000);
        std::printf("probe: peak_rss_kib %ld\n", peakResidentKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QPointer<QWidget> page_;
    bool exposed_ = false;
    bool painted_ = false;
    bool workersDone_ = false;
    bool completed_ = false;
    int idleTurns_ = 0;
};

void installProbe() {
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

// What the benchmarks of screens share: the longest stall of the UI thread, the event loop run for
// a while, and a program folder of their own.
#pragma once
#include "app/tool/log_utils.h"
#include "app/widgets/toast.h"
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace molv::bench {

// The widest gap between the ticks of a 1 ms timer on the UI thread while it lives.
class StallMeter {
public:
    StallMeter() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            widest_ = std::max(widest_, sinceTick_.nsecsElapsed());
            sinceTick_.restart();
        });
        sinceTick_.start();
        ticker_.start();
    }
    double widestMs() {
        widest_ = std::max(widest_, sinceTick_.nsecsElapsed());
        return widest_ / 1e6;
    }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 widest_ = 0;
};

inline void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The settings and the log in `folder`; toasts go nowhere.
inline void useProgramDir(const QTemporaryDir& folder) {
    Settings::instance().setProgramDir(folder.path());
    Settings::instance().setPreferencesFile(folder.filePath(QStringLiteral("preferences.ini")));
    LogUtils::init();
    setToastHandler([](const QString&) {});
}

} // namespace molv::bench

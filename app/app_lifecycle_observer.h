// Watches the application's life-cycle state; the start-up registers it last.
#pragma once
#include <QObject>

namespace molv {

class AppLifecycleObserver : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycleObserver(QObject* parent = nullptr);
    void onStateChanged(Qt::ApplicationState state);
};

} // namespace molv

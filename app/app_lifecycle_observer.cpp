/*
 * Prints a line to the console when Qt reports the application as suspended; other states pass
 * silently, and without a QGuiApplication nothing is connected.
 */
#include "app/app_lifecycle_observer.h"

#include "app/tool/console.h"

#include <QGuiApplication>

namespace molv {

AppLifecycleObserver::AppLifecycleObserver(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycleObserver::onStateChanged);
}

void AppLifecycleObserver::onStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationSuspended) console::print(QStringLiteral("App is closing or closed"));
}

} // namespace molv

#include "app/orm/off_thread.h"

#include <QCoreApplication>
#include <QPointer>

namespace molv::off_thread {

QThreadPool& pool() {
    // Owned by the application object, whose end waits for a job still running.
    static QPointer<QThreadPool> workers;
    if (!workers) {
        workers = new QThreadPool(QCoreApplication::instance());
        workers->setMaxThreadCount(1);
        workers->setObjectName(QStringLiteral("storeDecode"));
    }
    return *workers;
}

} // namespace molv::off_thread

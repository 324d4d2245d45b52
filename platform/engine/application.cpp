/*
 * Hands an exception thrown while Qt delivers an event to reportError from inside the catch block;
 * the event then counts as not handled.
 */
#include "platform/engine/application.h"

#include "platform/engine/error_hook.h"

namespace molv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QStringLiteral(MOLV_VERSION_TEXT));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception(), ErrorSource::event);
        return false;
    }
}

} // namespace molv

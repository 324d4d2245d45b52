// A stand-in app module for the runner's tests: it records what the runner hands it (arguments,
// services, service channel answers, window geometry, the close notification) as lines in the file
// named by MOLV_PROBE_OUT.
#include "platform/engine/app_loader.h"
#include "platform/engine/detach.h"
#include "platform/engine/method_channel.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Opens, appends and closes the file on each call, so a line is already written out when the
// process ends soon after. If the file can't be opened, the line is dropped without an error.
void record(const QString& line) {
    QFile out(qEnvironmentVariable("MOLV_PROBE_OUT"));
    if (out.open(QIODevice::Append)) out.write(line.toUtf8() + '\n');
}

// The value is printed as an integer whatever its type: integer 1 gives "success integer 1", a
// text gives "success other 0".
QString describe(const molv::MethodResult& r) {
    switch (r.kind) {
    case molv::MethodResult::Kind::Success:
        return QStringLiteral("success %1 %2").arg(r.value.isInteger() ? "integer" : "other").arg(r.value.toInteger());
    case molv::MethodResult::Kind::Error: return QStringLiteral("error");
    case molv::MethodResult::Kind::NotImplemented: return QStringLiteral("not implemented");
    }
    return {};
}

QCoro::Task<void> askServiceChannel() {
    // Each call is awaited before the next one starts, so the two channel lines keep this order.
    for (const char* method : {"startService", "IsServiceRunning"}) {
        const auto r = co_await molv::MethodChannels::invoke(QStringLiteral("kwd.channel"), molv::ChannelSide::App,
                                                             QString::fromLatin1(method));
        record(QStringLiteral("channel %1: %2").arg(method, describe(r)));
    }
}

QCoro::Task<bool> onClose() {
    record(QStringLiteral("close asked"));
    co_return true;
}

template <typename Interface>
void recordService(QStringList& names) {
    // An unregistered service leaves no name, so a gap in the "services" line shows which one is
    // missing.
    if (molv::ServiceRegistry::get<Interface>()) names << QString::fromLatin1(Interface::serviceName);
}

} // namespace

// The C linkage keeps the symbol's name unmangled so that it can be looked up by name. The
// arguments pointer is dereferenced unchecked and must not be null.
extern "C" Q_DECL_EXPORT QWidget* molv_app_entry(const QStringList* arguments) {
    // JSON keeps the argument boundaries visible: "two words" stays one quoted element, and no
    // arguments give [].
    record(QStringLiteral("arguments ") +
           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*arguments)).toJson(QJsonDocument::Compact)));
    QStringList services;
    recordService<molv::WindowSizingService>(services);
    recordService<molv::FileDialogService>(services);
    recordService<molv::SerialPortService>(services);
    recordService<molv::ScreenInfoService>(services);
    recordService<molv::UrlLauncherService>(services);
    recordService<molv::WindowManagerService>(services);
    record(QStringLiteral("services ") + services.join(QLatin1Char(',')));
    if (auto manager = molv::ServiceRegistry::get<molv::WindowManagerService>()) manager->setCloseHandler(&onClose);

    auto* root = new QWidget;
    // Runs from the event loop, after this function has returned and the caller could put the
    // widget into its window. With root as context, the call is dropped if root is destroyed
    // first.
    QTimer::singleShot(0, root, [root] {
        const QWidget* window = root->window();
        const QRect g = window->frameGeometry();
        // The title comes last because it may hold spaces; the five numbers before it can then be
        // split off by position.
        record(QStringLiteral("window %1 %2 %3 %4 %5 %6")
                   .arg(g.x())
                   .arg(g.y())
                   .arg(g.width())
                   .arg(g.height())
                   .arg(window->devicePixelRatioF())
                   .arg(window->windowTitle()));
        molv::detach(askServiceChannel());
    });
    return root;
}

#include "runner/runner_main.h"

#include "platform/engine/application.h"
#include "platform/engine/settings.h"
#include "platform/os/com_apartment.h"
#include "platform/os/command_line.h"
#include "platform/os/console_attach.h"
#include "platform/os/library_search.h"
#include "platform/scale_driver/scale_sim_module.h"
#include "runner/engine_window.h"
#include "runner/service_channel.h"

#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace molv {

namespace {

// The real scale driver is not part of this system. The simulated one is a stand-in, not shipped:
// a module beside the program, loaded only when asked for.
std::unique_ptr<QObject> startSimulatedScale(const QString& programDir, const QStringList& arguments) {
    const bool asked = std::any_of(arguments.begin(), arguments.end(),
                                   [](const QString& a) { return a.startsWith(QLatin1String("--sim-scale")); });
    if (!asked) return nullptr;
    // Never unloaded, like the app module: the scale's code runs until the process ends.
    auto* library = new QLibrary(QDir(programDir).absoluteFilePath(QLatin1String(scale::kSimModuleName)));
    const auto start = library->load()
                           ? reinterpret_cast<scale::SimModuleEntry>(library->resolve(scale::kSimModuleEntrySymbol))
                           : nullptr;
    if (!start) {
        std::fprintf(stderr, "molv_console: no simulated scale: %s\n", qPrintable(library->errorString()));
        return nullptr;
    }
    return std::unique_ptr<QObject>(start(&arguments));
}

} // namespace

int runConsole(int argc, char** argv) {
    os::restrictLibrarySearch();
    // The device service should be up by the time the app opens printers.
    startServiceBounded(os::makeSystemServiceControl);
    os::attachToConsole();
    os::ComApartment com;

    // Qt removes its own options (such as -platform) from argv: take the arguments before it exists.
    QStringList arguments;
    for (const std::string& a : os::CommandLineArgumentsUtf8(argc, argv)) arguments << QString::fromStdString(a);

    Application application(argc, argv);
    // Beside the program, never the working folder.
    auto& settings = Settings::instance();
    const QString programDir = settings.shippedDir();
    settings.load(qEnvironmentVariableIsSet("MOLV_SETTINGS_FILE") ? qEnvironmentVariable("MOLV_SETTINGS_FILE")
                                                                  : programDir + QStringLiteral("/settings.ini"));

    const std::unique_ptr<QObject> simulatedScale = startSimulatedScale(programDir, arguments);

    EngineWindow window(Project{QDir(programDir).absoluteFilePath(QStringLiteral("data")), arguments});
    if (!window.CreateVisibleWindow(QStringLiteral("molv_console"), QPoint(10, 10), QSize(1280, 720))) return 1;
    std::puts("molv_console: window shown");
    std::fflush(stdout);

    // A test seam: close the window after a while, through the normal close path.
    if (const int closeAfter = settings.timeoutMs(QStringLiteral("runner_close_after"), 0); closeAfter > 0)
        QTimer::singleShot(closeAfter, &window, &QWidget::close);

    return application.exec();
}

} // namespace molv

#include "runner/runner_main.h"

#include "platform/engine/application.h"
#include "platform/engine/settings.h"
#include "platform/os/com_apartment.h"
#include "platform/os/command_line.h"
#include "platform/os/console_attach.h"
#include "platform/os/library_search.h"
#include "platform/scale_driver/simulated_scale.h"
#include "runner/engine_window.h"
#include "runner/service_channel.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace molv {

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
    const QString programDir = QCoreApplication::applicationDirPath();
    auto& settings = Settings::instance();
    settings.load(qEnvironmentVariableIsSet("MOLV_SETTINGS_FILE") ? qEnvironmentVariable("MOLV_SETTINGS_FILE")
                                                                   : programDir + QStringLiteral("/settings.ini"));

    // The real scale driver is not part of this system; a simulated one only when asked for.
    std::unique_ptr<scale::SimulatedScale> simulatedScale;
    if (const auto feed = scale::SimulatedScale::feedFromArguments(arguments)) {
        simulatedScale = std::make_unique<scale::SimulatedScale>();
        simulatedScale->start(*feed);
    }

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

// molv_console: creates the application object and the main window, loads data/app.so beside the
// executable, hosts its root widget and runs the loop.
#include "platform/engine/app_loader.h"
#include "platform/engine/application.h"
#include "platform/engine/settings.h"
#include "runner/main_window.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    // Qt removes its own options from argv: keep the program's arguments as they came.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    molv::Application application(argc, argv);
    auto& settings = molv::Settings::instance();
    // The app module always comes from beside the executable, whatever folder the data goes to.
    const QString executableDir = settings.programDir();
    const QString settingsFile = qEnvironmentVariableIsSet("MOLV_SETTINGS_FILE")
                                     ? qEnvironmentVariable("MOLV_SETTINGS_FILE")
                                     : executableDir + QStringLiteral("/settings.ini");
    settings.load(settingsFile);

    molv::MainWindow window;
    const auto loaded = molv::loadApp(molv::appModulePath(executableDir), arguments);
    if (!loaded.root) {
        std::fprintf(stderr, "molv_console: %s\n", loaded.error.toLocal8Bit().constData());
        return 1;
    }
    window.host(loaded.root);
    window.show();
    std::puts("molv_console: window shown");
    std::fflush(stdout);

    // A test seam: close the window after a while, through the normal close path.
    if (const int closeAfter = settings.timeoutMs(QStringLiteral("runner_close_after"), 0); closeAfter > 0)
        QTimer::singleShot(closeAfter, &window, &QWidget::close);

    const int code = application.exec();
    // The root belongs to app.so, which stays loaded: destroy it while its code is still there.
    delete window.takeCentralWidget();
    return code;
}

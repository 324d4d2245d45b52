// The reference of the start-up bench: a Qt Widgets program of its own, linked to Qt alone, that
// shows one window and says so.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

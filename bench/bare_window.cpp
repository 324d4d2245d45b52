// The reference of the start-up bench: a Qt Widgets program of its own, linked to Qt alone, that
// shows one window and says so once its first frame is painted.
#include "bench/first_frame.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    molv::bench::FirstFrame::onShown(&window, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

/*
 * Builds a window with a fixed title and geometry; host gives it content.
 */
#include "runner/main_window.h"

namespace molv {

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("molv_console"));
    setGeometry(10, 10, 1280, 720);
}

void MainWindow::host(QWidget* root) {
    setCentralWidget(root);
}

} // namespace molv

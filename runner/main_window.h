// The runner's main window: logical 1280 x 720 at 10, 10, hosting the app's root widget.
#pragma once
#include <QMainWindow>

namespace molv {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    void host(QWidget* root);
};

} // namespace molv

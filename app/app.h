// The application root widget. It grows into the navigator with the named routes.
#pragma once
#include <QWidget>

namespace molv {

class App : public QWidget {
    Q_OBJECT
public:
    explicit App(QWidget* parent = nullptr);
    QString currentRoute() const { return route_; }

private:
    QString route_;
};

} // namespace molv

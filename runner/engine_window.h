// The runner's one top-level window: it hosts the app module's root widget, fills itself with it,
// offers the notification before it closes and keeps the close exchange bounded.
#pragma once
#include "platform/engine/platform_services.h"

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QStringList>

namespace molv {

// What the window starts the app from: the folder "data" beside the program (absolute) and the
// arguments for the app's entry.
struct Project {
    QString dataFolder;
    QStringList arguments;
};

class EngineWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EngineWindow(Project project, QWidget* parent = nullptr);
    ~EngineWindow() override;

    // Registers the platform services and the service channel, loads the app and shows the window
    // with its view. False when the app could not be started (the reason went to stderr).
    bool CreateVisibleWindow(const QString& title, QPoint origin, QSize size);
    // Makes the widget the window's content, filling it.
    void AttachChildView(QWidget* view);

    void setCloseHandler(WindowManagerService::CloseHandler handler);
    const QStringList& arguments() const { return project_.arguments; }
    // Sets the outer size (frame included) in logical pixels.
    void setOuterSize(QSize size);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runCloseExchange();

    Project project_;
    WindowManagerService::CloseHandler closeHandler_;
    bool closing_ = false;
    bool closeConfirmed_ = false;
};

} // namespace molv

// The application root: scaling, the authentication repository and component for everything below,
// and the frame with the one navigator, its routes and the authentication listener.
#pragma once
#include "app/authentication/authentication_bloc.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace molv {

class Navigator;
class AppView;

class App : public QWidget {
    Q_OBJECT
public:
    // someParameter: the language code of the language file, "language_COUNTRY" or "-100".
    explicit App(QString someParameter, QWidget* parent = nullptr);
    ~App() override;

    AuthenticationRepository* repository() const { return repository_; }
    AuthenticationBloc* authenticationBloc() const { return bloc_; }
    AppView* view() const { return view_; }

private:
    AuthenticationRepository* repository_ = nullptr;
    AuthenticationBloc* bloc_ = nullptr;
    AppView* view_ = nullptr;
};

class AppView : public QWidget {
    Q_OBJECT
public:
    AppView(QString someParameter, AuthenticationBloc* bloc, QWidget* parent = nullptr);

    Navigator* navigator() const { return navigator_; }
    bool languageApplied() const { return languageGuard_ == 100; }

    // Before the main window closes: every printer the service holds open is sent a close, without
    // waiting for the replies; the window may always close.
    static QCoro::Task<bool> windowCloseHandler();
    // "width: 1280.0 height: 720.0s"
    static QString sizeLine(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initState();
    void applyLanguage();
    void onAuthenticationState();

    QString someParameter_;
    QPointer<AuthenticationBloc> bloc_;
    Navigator* navigator_ = nullptr;
    int languageGuard_ = 0;
    bool firstState_ = true;
};

} // namespace molv

// The page of the route "login": the login form over a full-page picture. What the form knows lives
// in the page's LoginBloc, which the page provides to the widgets below it together with its ModeBloc.
#pragma once
#include "app/login/login_bloc.h"
#include "app/login/login_form.h"
#include "app/login/mode_bloc.h"

#include <QPixmap>
#include <QWidget>

namespace molv {

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);

    LoginBloc* bloc() const { return bloc_; }
    ModeBloc* modeBloc() const { return modeBloc_; }
    LoginForm* form() const { return form_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoginBloc* bloc_ = nullptr;
    ModeBloc* modeBloc_ = nullptr;
    LoginForm* form_ = nullptr;
    QPixmap background_;
};

} // namespace molv

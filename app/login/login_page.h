// The page of the route "login": the login form over a full-page picture. What the form knows lives
// in the page's LoginBloc, which the page provides to the widgets below it together with its ModeBloc.
#pragma once
#include "app/login/login_bloc.h"
#include "app/login/login_form.h"
#include "app/login/mode_bloc.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace molv {

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    // Starts decoding the picture before the first page is built (the start-up does).
    static void preloadBackground();

    LoginBloc* bloc() const { return bloc_; }
    ModeBloc* modeBloc() const { return modeBloc_; }
    LoginForm* form() const { return form_; }
    // What the start-up could not use (settings refused, model configurations not loaded), under
    // the form; hidden when there is nothing to say.
    QLabel* startupNotice() const { return notice_; }
    // The picture is decoded off the UI thread once per process; until it is there the page shows
    // its fill colour.
    bool hasBackground() const { return !background_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoginBloc* bloc_ = nullptr;
    ModeBloc* modeBloc_ = nullptr;
    LoginForm* form_ = nullptr;
    QLabel* notice_ = nullptr;
    void setBackground(const QImage& image);
    void showStartupNotice();

    QImage background_;
    QPixmap scaled_; // background_ at the size it was last painted
};

} // namespace molv

// The form of the login page: the user name and password fields, the choice of the store's data
// source, the login button and the remember box. Everything it knows lives in its LoginBloc; the
// widgets turn the operator's actions into that component's events.
#pragma once
#include "app/login/login_bloc.h"
#include "app/widgets/controls/drop_down.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/jobs.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace molv {

class InputWidget;

// The two entries of the data-source selector, by their internal values.
inline const QString kLocalDatabase = QStringLiteral("本地数据库");
inline const QString kSqlDatabase = QStringLiteral("SQL数据库");

class LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit LoginForm(LoginBloc* bloc, QWidget* parent = nullptr);

    InputWidget* usernameInput() const { return username_; }
    InputWidget* passwordInput() const { return password_; }
    QToolButton* eyeButton() const { return eye_; }
    DropDown* databaseSelector() const { return database_; }
    QPushButton* settingsButton() const { return settings_; }
    QPushButton* submitButton() const { return submit_; }
    QProgressBar* progressIndicator() const { return progress_; }
    QCheckBox* rememberBox() const { return remember_; }
    // True while the password field holds a remembered password that was not edited yet.
    bool holdsRememberedPassword() const { return rememberedPassword_; }
    // The open database settings dialog, if any.
    WidgetDialog* settingsDialog() const { return dialog_.data(); }

    // Opens the database settings dialog, as the settings button does.
    void openDatabaseSettings();
    // Presses the login button (as Return or Enter anywhere in the form does).
    void submit();

    // The pause before the first-run check: setting "firstRunCheck", 1000 ms.
    static int firstRunDelayMs();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prefill();
    void firstRunCheck();
    void render();
    void retranslate();
    QString passwordEdit(const QString& previous, const QString& next);

    QPointer<LoginBloc> bloc_;
    InputWidget* username_ = nullptr;
    InputWidget* password_ = nullptr;
    QToolButton* eye_ = nullptr;
    DropDown* database_ = nullptr;
    QPushButton* settings_ = nullptr;
    QStackedWidget* submitSlot_ = nullptr;
    QPushButton* submit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QLabel* rememberText_ = nullptr;
    QLabel* title_ = nullptr;
    QPointer<WidgetDialog> dialog_;
    bool rememberedPassword_ = false;
    std::optional<LoginState> shown_;
    // The first run's configuration download runs to its end.
    Jobs configDownloads_{Jobs::Policy::EveryResult};
};

} // namespace molv

/*
 * Builds the login form and keeps its widgets in step with the state held by a LoginBloc. Widget
 * callbacks add events to that component; its stateChanged signal leads to render, which compares
 * the new state with shown_, the one drawn last, and writes the result into the widgets. The
 * constructor creates the widgets, connects the signals and draws once before it fills in the
 * saved user name and password. A remembered password appears in its field as a mask, tracked by
 * rememberedPassword_, which render and passwordEdit share. The database dialog edits a copy that
 * reaches the state on confirmation.
 */
#include "app/login/login_form.h"

#include "app/request/http_get_config.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "app/tool/readlanguage_config.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/drop_down.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace molv {

namespace {

constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 50;
// A height of 50 needs a radius of 25 for the ends to be half circles; changing one without the
// other stops the build.
static_assert(app_style::kLoginFieldRadius * 2 == kFieldHeight, "the fields are pills");
// What the password field shows in place of a remembered password.
constexpr QChar kRememberedMaskChar(0x2022);

// A picture that cannot be loaded gives a null pixmap, not an error, so the widget using it simply
// shows none.
QPixmap image(const QString& name) {
    return QPixmap(assetPath(QStringLiteral("assets/images/") + name));
}

// The picture is fitted into 22 by 22 with its proportions kept, so 44 by 22 becomes 22 by 11; the
// label stays 24 square whatever the picture's shape.
QLabel* iconLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(image(name).scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setFixedSize(24, 24);
    return label;
}

// A tinted copy of a picture: every opaque pixel takes the colour, the alpha is kept.
QPixmap tinted(const QPixmap& source, const QColor& colour) {
    QPixmap out(source.size());
    // A pixmap made from a size alone has undefined content, so it is cleared before anything is
    // drawn over it.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    // SourceIn multiplies the colour by the alpha already in the pixmap, which is why the picture
    // is drawn first: a half-transparent pixel ends up as the colour at half opacity, an empty one
    // stays empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    return out;
}

// The look of the two text fields: white fill, white pill-shaped border (the application sheet's,
// by their names), grey hint.
void pillField(InputWidget* input) {
    // The widget's palette can only be read in place, so a copy is changed and set back; the roles
    // not named here keep their values.
    QPalette palette = input->field()->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::hintColor());
    palette.setColor(QPalette::Text, Qt::black);
    input->field()->setPalette(palette);
}

// Holds no pointer to the form, so it does not depend on the form being alive when the login
// succeeds. Without a current navigator it does nothing.
void onLoginSuccess() {
    // The whole stack goes: no page of an earlier session stays alive below the settings shell.
    if (Navigator* nav = Constant::globalNavKey().currentState()) nav->replaceStack({QStringLiteral("system_setting")});
}

// The content of the database settings dialog: its own copies of the three MySQL parts.
class DatabaseSettings : public QWidget {
public:
    // The copy in parts_ starts from the current configuration, so confirming without an edit
    // hands back the same values.
    DatabaseSettings(const DatabaseConfig& current, std::function<void(DatabaseConfig)> onConfirm,
                     QWidget* parent = nullptr)
        : QWidget(parent), parts_(current) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 10, 20, 20);
        // Builds one labelled input and ties it to one member of DatabaseConfig through a member
        // pointer, so the three calls below share a single change handler.
        auto field = [this, column](const QString& key, const QString& value, bool obscure,
                                    QString DatabaseConfig::*part, const char* name) {
            InputWidgetOptions o;
            o.label = molv::tr(key);
            o.value = value;
            o.obscure = obscure;
            o.width = 260;
            // The member pointer is captured by value because the handler outlives this call;
            // typing in the address field, for example, writes parts_.dataBaseUrl and nothing
            // else.
            o.onChanged = [this, part](const QString& text) { parts_.*part = text; };
            auto* input = new InputWidget(std::move(o), this);
            input->setObjectName(QString::fromLatin1(name));
            column->addWidget(input);
        };
        field(QStringLiteral("dbUrl"), current.dataBaseUrl, false, &DatabaseConfig::dataBaseUrl, "dbUrlInput");
        field(QStringLiteral("username"), current.userName, false, &DatabaseConfig::userName, "dbUserInput");
        field(QStringLiteral("pwd"), current.password, true, &DatabaseConfig::password, "dbPasswordInput");
        column->addSpacing(20);
        InsButtonOptions b;
        b.label = molv::tr(QStringLiteral("confirm"));
        b.textColor = Qt::white;
        b.groundColor = AppColors::theme();
        b.round = true;
        b.fontSize = 12;
        // parts_ is read when the button is pressed, not when the handler is made, so the callback
        // gets the latest edits.
        b.onPressed = [this, onConfirm = std::move(onConfirm)] { onConfirm(parts_); };
        auto* confirm = new InsButton(std::move(b), this);
        confirm->setObjectName(QStringLiteral("dbConfirm"));
        Navigator::pressOnReturn(confirm);
        column->addWidget(confirm, 0, Qt::AlignHCenter);
    }

private:
    // Also carries isSqlite from the configuration it was copied from; no field here edits that.
    DatabaseConfig parts_;
};

} // namespace

int LoginForm::firstRunDelayMs() {
    return Settings::instance().timeoutMs(QStringLiteral("firstRunCheck"), 1000);
}

// The bloc must exist here, since its reports and its signal are used without a check. The later
// handlers do check, because bloc_ is a QPointer that turns null once the component is destroyed.
LoginForm::LoginForm(LoginBloc* bloc, QWidget* parent) : QWidget(parent), bloc_(bloc) {
    setObjectName(QStringLiteral("loginForm"));
    // The 300 of a field plus the margins of 5 on each side.
    setFixedWidth(310);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 0, 5, 0);
    column->setSpacing(0);

    title_ = new QLabel(QStringLiteral("Molv Link"), this);
    title_->setObjectName(QStringLiteral("loginTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSize(42);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addSpacing(50);

    InputWidgetOptions user;
    user.width = kFieldWidth;
    user.height = kFieldHeight;
    user.prefix = iconLabel(QStringLiteral("login_user_icon.png"), nullptr);
    user.onChanged = [this](const QString& text) {
        if (bloc_) bloc_->add(LoginUsernameChangeEvent{text});
    };
    username_ = new InputWidget(std::move(user), this);
    username_->setObjectName(QStringLiteral("loginUsername"));
    pillField(username_);
    column->addWidget(username_);

    // Created without a parent: it is handed to the password input as its suffix below.
    eye_ = new QToolButton;
    eye_->setObjectName(QStringLiteral("loginEye"));
    eye_->setAutoRaise(true);
    // A click shows the typed password; Tab goes from the password straight on to the data source.
    eye_->setFocusPolicy(Qt::NoFocus);
    eye_->setCursor(Qt::PointingHandCursor);
    eye_->setIconSize(QSize(22, 22));
    // The new value is the opposite of the state's, not of anything the button stores: with the
    // password hidden (true) the event carries false, and the next render changes the field and
    // the icon.
    connect(eye_, &QToolButton::clicked, this, [this] {
        if (bloc_) bloc_->add(LoginObscurePasswordChangeEvent{!bloc_->state().obscurePassword});
    });
    InputWidgetOptions pass;
    pass.width = kFieldWidth;
    pass.height = kFieldHeight;
    pass.obscure = true;
    pass.prefix = iconLabel(QStringLiteral("login_pwd_open_icon.png"), nullptr);
    pass.suffix = eye_;
    // The filter sees an edit before the field takes it, which lets passwordEdit replace the mask
    // with what was really typed.
    pass.filters = {[this](const QString& previous, const QString& next) { return passwordEdit(previous, next); }};
    pass.onChanged = [this](const QString& text) {
        if (bloc_) bloc_->add(LoginPasswordChangeEvent{text});
    };
    password_ = new InputWidget(std::move(pass), this);
    password_->setObjectName(QStringLiteral("loginPassword"));
    pillField(password_);
    column->addWidget(password_);

    DropDownOptions source;
    source.entries = {SelItem{QStringLiteral("db_local"), kLocalDatabase},
                      SelItem{QStringLiteral("db_sql"), kSqlDatabase}};
    source.value = kLocalDatabase;
    source.icon =
        tinted(image(QStringLiteral("SQL_icon.png")).scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation),
               AppColors::theme());
    source.width = kFieldWidth;
    source.height = kFieldHeight;
    // Gives only the isSqlite part, so choosing another source leaves the user name, password and
    // address already entered out of the event.
    source.onChanged = [this](const QString& value) {
        if (bloc_) bloc_->add(SqliteChangeEvent{std::nullopt, std::nullopt, std::nullopt, value == kLocalDatabase});
    };
    database_ = new DropDown(std::move(source), this);
    database_->setObjectName(QStringLiteral("loginDatabase"));
    column->addWidget(database_);

    column->addSpacing(10);
    settings_ = new QPushButton(this);
    settings_->setObjectName(QStringLiteral("loginDbConnectSet"));
    settings_->setFlat(true);
    settings_->setCursor(Qt::PointingHandCursor);
    connect(settings_, &QPushButton::clicked, this, &LoginForm::openDatabaseSettings);
    column->addWidget(settings_, 0, Qt::AlignRight);

    column->addSpacing(20);
    // Button and progress bar share one fixed slot, so the layout below does not move while a
    // login runs. render picks the page by index, 0 for the button and 1 for the bar, so the order
    // of the two addWidget calls matters.
    submitSlot_ = new QStackedWidget(this);
    submitSlot_->setFixedSize(300, 50);
    submit_ = new QPushButton(submitSlot_);
    submit_->setObjectName(QStringLiteral("loginSubmit"));
    submit_->setCursor(Qt::PointingHandCursor);
    submit_->setStyleSheet(app_style::loginButtonSheet());
    auto* shadow = new QGraphicsDropShadowEffect(submit_);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(app_style::buttonShadow());
    submit_->setGraphicsEffect(shadow);
    connect(submit_, &QPushButton::clicked, this, &LoginForm::submit);
    progress_ = new QProgressBar(submitSlot_);
    progress_->setObjectName(QStringLiteral("loginProgress"));
    // Equal minimum and maximum make the bar a busy indicator, as the login has no measurable
    // progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    auto* progressBox = new QWidget(submitSlot_);
    auto* progressLayout = new QVBoxLayout(progressBox);
    progressLayout->addStretch(1);
    progressLayout->addWidget(progress_);
    progressLayout->addStretch(1);
    submitSlot_->addWidget(submit_);
    submitSlot_->addWidget(progressBox);
    column->addWidget(submitSlot_, 0, Qt::AlignHCenter);

    column->addSpacing(20);
    auto* rememberRow = new QHBoxLayout;
    remember_ = new QCheckBox(this);
    remember_->setObjectName(QStringLiteral("loginRemember"));
    // The click has already flipped the box on screen. The event takes its value from the state,
    // and the render that follows sets the box to the state again even if no stateChanged signal
    // came.
    connect(remember_, &QCheckBox::clicked, this, [this] {
        if (bloc_) bloc_->add(LoginRememberPasswordChangeEvent{!bloc_->state().rememberPassword});
        render();
    });
    rememberText_ = new QLabel(this);
    rememberText_->setObjectName(QStringLiteral("loginRememberText"));
    rememberRow->addWidget(remember_);
    rememberRow->addWidget(rememberText_);
    rememberRow->addStretch(1);
    column->addLayout(rememberRow);

    // Each call places its second widget right after its first, so the five form one chain: user
    // name, password, data source, settings, login, remember box. A new control has to be linked
    // in at its place.
    setTabOrder(username_->field(), password_->field());
    setTabOrder(password_->field(), database_->select()->box());
    setTabOrder(database_->select()->box(), settings_);
    setTabOrder(settings_, submit_);
    setTabOrder(submit_, remember_);

    bindReports(bloc_->reports(), this);
    // Connected before prefill, so that the changes its events make are drawn.
    connect(bloc_, &BlocBase::stateChanged, this, &LoginForm::render);
    connect(&Translator::instance(), &Translator::localeChanged, this, &LoginForm::retranslate);
    retranslate();
    render();
    prefill();
    // The form is passed along with the delayed call, whose lambda uses this.
    afterAtLeast(firstRunDelayMs(), this, [this] { firstRunCheck(); });
}

// Sets every text that depends on the language, at construction and again on each locale change.
// The title is not among them.
void LoginForm::retranslate() {
    username_->field()->setPlaceholderText(molv::tr(QStringLiteral("loginAccountHint")));
    password_->field()->setPlaceholderText(molv::tr(QStringLiteral("loginPasswordHint")));
    database_->retranslate();
    settings_->setText(molv::tr(QStringLiteral("dbConnectSet")));
    submit_->setText(molv::tr(QStringLiteral("login")));
    QFont buttonFont = submit_->font();
    // The scaled size never falls below 12 pixels: a scaled value of 9.6 rounds to 10 and becomes
    // 12, while 20.4 gives 20.
    buttonFont.setPixelSize(std::max(12, qRound(ssp(28))));
    submit_->setFont(buttonFont);
    rememberText_->setText(molv::tr(QStringLiteral("rememberPassword")));
}

// With nothing saved, the name is "admin" and remembering is on. If remembering was switched off,
// no event is sent and the form keeps the state it had.
void LoginForm::prefill() {
    QSettings& prefs = AppPreferences::prefs();
    const QString userName = prefs.value(AppPreferences::kUserName, QStringLiteral("admin")).toString();
    const bool remember = prefs.value(AppPreferences::kRememberPassword, true).toBool();
    // Only a password this operator chose to remember comes back; the seeded administrator's initial
    // password is never put into the field, where anyone at the console could use it.
    const QString password = AppPreferences::protectedPassword().value_or(QString());
    LogUtils::d(QStringLiteral("user ") + userName);
    LogUtils::d(QStringLiteral("rememberPassword ") + (remember ? QStringLiteral("true") : QStringLiteral("false")));
    if (!remember || !bloc_) return;
    bloc_->add(LoginUsernameChangeEvent{userName});
    // Set before the password event: a render caused by that event must already choose the mask,
    // or it would write the password itself into the field. An empty password leaves the flag
    // false, so no mask suggests that one is stored.
    rememberedPassword_ = !password.isEmpty();
    bloc_->add(LoginPasswordChangeEvent{password});
    bloc_->add(LoginRememberPasswordChangeEvent{true});
    // rememberedPassword_ is not part of the state, so a change of it alone raises no signal and
    // has to be drawn here.
    render();
}

// Returns the text the field is to take. With the mask of eight characters in place, typing "a"
// after it yields "a", and deleting one mask character yields an empty text, not the seven that
// are left.
QString LoginForm::passwordEdit(const QString&, const QString& next) {
    if (!rememberedPassword_) return next;
    // The field never held the remembered password, only the mask: the first edit starts a new
    // password from whatever was typed into it.
    rememberedPassword_ = false;
    QString typed = next;
    typed.remove(kRememberedMaskChar);
    // Deferred to the event loop because the field has not yet taken the text returned here; the
    // render then brings back the eye button and the state's obscure setting.
    QTimer::singleShot(0, this, &LoginForm::render);
    return typed;
}

void LoginForm::firstRunCheck() {
    if (readlanguage_config::checkFirstRun()) {
        LogUtils::d(QStringLiteral("检测111 第一次安装"));
        configDownloads_.start(http_getConfig::downLoadConfig(this, false));
    } else {
        LogUtils::d(QStringLiteral("检测111 不是第一次安装"));
    }
}

// May run at any time and more than once for the same state. The fields are compared before they
// are written; the other widgets are simply set again.
void LoginForm::render() {
    if (!bloc_) return;
    const LoginState& s = bloc_->state();
    // Nothing has been drawn yet, so shown_ is empty; testing this first in the conditions below
    // keeps it from being read.
    const bool first = !shown_.has_value();
    if (first || !(s.username == shown_->username)) username_->setValue(s.username.value());
    // The mask is always eight characters, so it does not give away the length of the password.
    // Otherwise the field is rewritten when the state's password changed or when the field's text
    // differs from the one last drawn, as it can after the mask is dropped.
    if (rememberedPassword_)
        password_->setValue(QString(8, kRememberedMaskChar));
    else if (first || !(s.password == shown_->password) || shown_->password.value() != password_->text())
        password_->setValue(s.password.value());
    // While the mask stands there is no typed text to reveal, so the field stays obscured and the
    // eye is hidden, whatever the state's flag says.
    password_->setObscure(s.obscurePassword || rememberedPassword_);
    eye_->setVisible(!rememberedPassword_);
    eye_->setIcon(QIcon(
        image(s.obscurePassword ? QStringLiteral("login_eye_icon.png") : QStringLiteral("home_input_clear.png"))));
    const bool sqlite = s.sqlite.value().isSqlite;
    database_->setValue(sqlite ? kLocalDatabase : kSqlDatabase);
    settings_->setVisible(!sqlite);
    const bool submitting = s.status == FormStatus::submissionInProgress;
    submitSlot_->setCurrentIndex(submitting ? 1 : 0);
    // The button needs valid inputs and no login under way; submit relies on this as its own
    // guard.
    submit_->setEnabled(isValidated(s.status) && !submitting);
    remember_->setChecked(s.rememberPassword);
    // Last, since the comparisons above need the previous state.
    shown_ = s;
}

// Does nothing while a dialog is open. dialog_ is a QPointer, so it becomes null when the dialog
// is destroyed and the next call can open a new one.
void LoginForm::openDatabaseSettings() {
    Navigator* nav = Navigator::of(this);
    if (!nav || !bloc_ || dialog_) return;
    auto* content = new DatabaseSettings(bloc_->state().sqlite.value(), [this](DatabaseConfig parts) {
        // The source choice is left out, so confirming the server's details does not switch
        // between local file and server.
        if (bloc_) bloc_->add(SqliteChangeEvent{parts.userName, parts.password, parts.dataBaseUrl, std::nullopt});
        // Navigator and dialog are looked up afresh, as either may be gone by the time the
        // operator confirms.
        if (Navigator* n = Navigator::of(this); n && dialog_) n->closeDialog(dialog_);
    });
    WidgetDialogOptions o;
    o.child = content;
    o.width = 0.4;
    dialog_ = new WidgetDialog(std::move(o));
    dialog_->setObjectName(QStringLiteral("dbSettingsDialog"));
    nav->showDialog(dialog_, true);
}

// The keypad flag is ignored because Enter on the number pad carries it. Shift+Return still has a
// modifier left and goes to the base class, like other keys.
void LoginForm::keyPressEvent(QKeyEvent* event) {
    // The fields, the button and the box leave Return and Enter to the form: either logs in.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        submit();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Return and Enter arrive here without passing through the button, so its enabled state is checked
// again; this stops a second login while one is running.
void LoginForm::submit() {
    if (!bloc_ || !submit_->isEnabled()) return;
    // The component reports the outcome; a failure leaves the form as it is.
    bloc_->add(LoginSubmitEvent{&onLoginSuccess, {}});
}

} // namespace molv

/*
 * Builds the root widget tree and lets the authentication state choose the route on show. App
 * creates the repository and the component, provides both to what lies below, and lays out one
 * AppView without margins. AppView installs the close handler, applies the language, opens the
 * login route in its navigator and then listens to the component. From there a status travels from
 * the repository through the component to onAuthenticationState(), which replaces the whole route
 * stack, reaching the navigator through the global key.
 */
#include "app/app.h"

#include "app/request/printer_list.h"
#include "app/router/unit_router.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/app_style.h"
#include "platform/core/translator.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/ui/navigator.h"
#include "platform/ui/provider.h"
#include "platform/ui/screen_scale.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace molv {

App::App(QString someParameter, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appRoot"));
    app_style::ensureApplied();
    LogUtils::d(QStringLiteral("App Widget build"));
    repository_ = new AuthenticationRepository(this);
    bloc_ = new AuthenticationBloc(repository_, this);
    // Both are provided before AppView exists, because its constructor already pushes the login
    // route, and pages built then can look them up.
    provider::provide(this, repository_);
    provider::provide(this, bloc_);
    ScreenScale::instance().attach(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new AppView(std::move(someParameter), bloc_, this);
    layout->addWidget(view_);
}

App::~App() {
    // QWidget deletes the children only after this body, so the component and the repository it
    // disposes still exist here.
    bloc_->close();
}

AppView::AppView(QString someParameter, AuthenticationBloc* bloc, QWidget* parent)
    : QWidget(parent), someParameter_(std::move(someParameter)), bloc_(bloc) {
    setObjectName(QStringLiteral("appView"));
    initState();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(this);
    navigator_->setObjectName(QStringLiteral("appNavigator"));
    layout->addWidget(navigator_);
    Constant::globalNavKey().attach(navigator_);
    navigator_->setRouteGenerator(&UnitRouter::generateRoute);
    navigator_->pushNamed(QStringLiteral("login"));
    // Connecting last loses no state: the repository hands over its first status by a queued call,
    // not while it is being subscribed to.
    if (bloc_) connect(bloc_, &BlocBase::stateChanged, this, &AppView::onAuthenticationState);
}

void AppView::initState() {
    if (auto windows = ServiceRegistry::get<WindowManagerService>())
        windows->setCloseHandler(&AppView::windowCloseHandler);
    LogUtils::d(someParameter_);
    applyLanguage();
}

void AppView::applyLanguage() {
    if (someParameter_.isEmpty()) return;
    if (someParameter_ == QLatin1String("-100") || languageGuard_ != 0) return;
    // The guard is set before the code is parsed, so a code such as "en" uses up the single
    // attempt too. "-100" returns earlier and leaves it at 0.
    languageGuard_ = 100;
    const QStringList parts = someParameter_.split(QLatin1Char('_'));
    // A code without a country names no supported locale; the translator refuses it and nothing changes.
    if (parts.size() < 2) return;
    // Parts after the second are dropped: "en_US_x" sets "en_US".
    Translator::instance().setLocale(parts.at(0) + QLatin1Char('_') + parts.at(1));
}

QCoro::Task<bool> AppView::windowCloseHandler() {
    LogUtils::d(QStringLiteral("监听Application is closing (Window close event)"));
    // The close is held up until this call ends; its result is not looked at.
    co_await printer_list::getConnectPrinterList();
    co_return true;
}

QString AppView::sizeLine(QSize size) {
    return QStringLiteral("width: %1 height: %2s")
        .arg(QString::number(double(size.width()), 'f', 1), QString::number(double(size.height()), 'f', 1));
}

void AppView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    console::print(sizeLine(event->size()));
}

void AppView::onAuthenticationState() {
    // App owns both the component and this view, and the component may be destroyed first; the
    // QPointer then reads null.
    if (!bloc_) return;
    const AuthenticationState state = bloc_->state();
    LogUtils::d(QStringLiteral("sate: ") + toString(state.status));
    Navigator* nav = Constant::globalNavKey().currentState();
    if (state.status == AuthenticationStatus::unauthenticated) {
        // The constructor has already pushed login, so the first unauthenticated state must not
        // rebuild the stack. Only this branch clears the flag; an authenticated state leaves it as
        // it is.
        if (firstState_) {
            firstState_ = false;
            return;
        }
        if (nav) nav->replaceStack({QStringLiteral("login")});
        return;
    }
    if (nav) nav->replaceStack({QStringLiteral("system_setting")});
}

} // namespace molv

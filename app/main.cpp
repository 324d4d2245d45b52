#include "app/main.h"

#include "app/app.h"
#include "app/app_lifecycle_observer.h"
#include "app/login/login_page.h"
#include "app/tool/app_preferences.h"
#include "app/tool/cache_utils.h"
#include "app/tool/console.h"
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/openssl.h"
#include "app/tool/device/system_config.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"
#include "app/tool/readlanguage_config.h"
#include "app/tool/redact.h"
#include "app/widgets/config_download/config_download_dialog.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/os/stack_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

namespace molv::main {

namespace {

QString stackHere() {
    return QString::fromStdString(os::stackTrace());
}

// The toolkit reads the system's font configuration when the first text is laid out, and the login
// page's picture takes a while to decode: both start on workers while the services below come up.
void startFirstFrameWork() {
    (void)QtConcurrent::run([] { (void)QFontDatabase::families(); });
    LoginPage::preloadBackground();
}

void initLocalisation() {
    auto& translator = Translator::instance();
    translator.setLanguageDir(Settings::instance().shippedDir() + QStringLiteral("/data/assets/lang"));
    const QString saved = preferences().value(AppPreferences::kLocale).toString();
    const QString locale = initialLocale(saved, QLocale::system());
    // Starting is not a choice of the operator: only a later switch is kept in the preferences. A
    // saved locale that starts stays as it is; one that cannot is replaced by the one that starts.
    if (saved.isEmpty() || saved == locale)
        translator.switchLocale(locale);
    else
        translator.setLocale(locale);
}

QCoro::Task<void> lastSteps() {
    openssl::archiveOpenssl();
    // A cache folder that cannot be made ends the start-up here and reaches the error hook.
    CacheUtils::init();
    QCoreApplication* app = QCoreApplication::instance();
    new AppLifecycleObserver(app);
    co_return;
}

// How long a shown root may take to paint before the steps after it run all the same.
constexpr int kFirstFrameWaitMs = 2000;

// Runs `steps` once, after the first frame of `root` is painted (what is posted while the root
// paints runs once the frame is flushed). The entry's callers show the root before they return to
// the event loop: a root that is not on screen when the event loop starts runs them at once.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWidget* root, std::function<void()> steps) : QObject(root), steps_(std::move(steps)) {
        root->installEventFilter(this);
    }

    // From the event loop.
    void start() {
        if (!static_cast<QWidget*>(parent())->isVisible()) {
            finish();
            return;
        }
        QTimer::singleShot(kFirstFrameWaitMs, this, &AfterFirstFrame::finish);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, &AfterFirstFrame::finish);
        return false;
    }

private:
    void finish() {
        if (done_) return;
        done_ = true;
        parent()->removeEventFilter(this);
        deleteLater();
        steps_();
    }

    std::function<void()> steps_;
    bool done_ = false;
};

} // namespace

void readAvatar() {
    const std::optional<QString> avatar = AppPreferences::getHeadPortrait();
    if (!avatar || avatar->isEmpty()) return;
    if (!QFile::exists(*avatar)) AppPreferences::setHeadPortrait(QString());
}

QString initialLocale(const QString& saved, const QLocale& system) {
    const QLocale wanted = saved.isEmpty() ? system : QLocale(saved);
    const QString language = QLocale::languageToCode(wanted.language());
    const QString country = QLocale::territoryToCode(wanted.territory());
    const QStringList& supported = Translator::supportedLocales();
    for (const QString& locale : supported)
        if (locale == language + QLatin1Char('_') + country) return locale;
    for (const QString& locale : supported)
        if (locale.section(QLatin1Char('_'), 0, 0) == language) return locale;
    return QStringLiteral("en_US");
}

QString eventErrorText(const QString& error, const QString& stackTrace) {
    return QStringLiteral("globe -> ") + redact::errorText(error) + QLatin1Char('\n') + stackTrace;
}

QString taskErrorText(const QString& error, const QString& stackTrace) {
    return QStringLiteral("globe ->  ") + redact::errorText(error) + QLatin1Char('\n') + stackTrace;
}

void installErrorHooks() {
    // Both run inside the catch block that caught the error, so the stack is the catch site's.
    setEventErrorHandler([](const QString& error) { LogUtils::d(eventErrorText(error, stackHere())); });
    setErrorHandler([](const QString& error) { LogUtils::d(taskErrorText(error, stackHere())); });
}

void afterRootBuilt() {
    detach(lastSteps());
}

QWidget* main(const QStringList&) {
    // Before anything that may report to the operator.
    bindReports(&operator_notices::reports(), QCoreApplication::instance());
    startFirstFrameWork();
    AppPreferences::init();
    readAvatar();
    LogUtils::init();
    // What the settings file held that could not be used; the login page shows it too.
    for (const QString& problem : Settings::instance().problems()) {
        console::print(problem);
        LogUtils::d(problem);
    }
    LogUtils::d(QStringLiteral("init log txt end"));
    LogUtils::d(QStringLiteral("init binding end"));
    try {
        initLocalisation();
    } catch (const std::exception& e) {
        LogUtils::d(QStringLiteral("Initialization failed: \nError: ") +
                    redact::errorText(QString::fromUtf8(e.what())) + QStringLiteral("\nStack Trace: ") + stackHere() +
                    QStringLiteral("\n"));
    }
    LogUtils::d(QStringLiteral("init localization end"));
    const QString language = readlanguage_config::readCurrentLan();
    LogUtils::d(QStringLiteral("init readCurrentLan end"));
    system_config::initSystemConfigInBackground();
    ConfiguredModelLookup::install();
    LogUtils::d(QStringLiteral("init initSystemConfig end"));
    console::print(QStringLiteral("当前文档") + QLocale().name());
    installErrorHooks();
    ConfigDownloadDialog::install();
    getDirByProvider::moveFolderIfNeeded();
    auto* root = new App(language);
    // The login page's first frame comes before the steps it does not need.
    auto* after = new AfterFirstFrame(root, &afterRootBuilt);
    QTimer::singleShot(0, after, &AfterFirstFrame::start);
    return root;
}

} // namespace molv::main

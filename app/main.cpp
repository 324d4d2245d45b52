#include "app/main.h"

#include "app/app.h"
#include "app/tool/app_lifecycle_observer.h"
#include "app/tool/app_preferences.h"
#include "app/tool/cache_utils.h"
#include "app/tool/console.h"
#include "app/tool/device/configured_model_lookup.h"
#include "app/tool/device/openssl.h"
#include "app/tool/device/system_config.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "app/tool/readlanguage_config.h"
#include "app/tool/redact.h"
#include "app/widgets/config_download/config_download_dialog.h"
#include "platform/engine/detach.h"
#include "platform/engine/error_hook.h"
#include "platform/engine/settings.h"
#include "platform/os/stack_trace.h"
#include "platform/ui/translator.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

namespace molv::main {

namespace {

QString stackHere() {
    return QString::fromStdString(os::stackTrace());
}

void initLocalisation() {
    auto& translator = Translator::instance();
    translator.setLanguageDir(Settings::instance().programDir() + QStringLiteral("/data/assets/lang"));
    const QString saved = preferences().value(AppPreferences::kLocale).toString();
    translator.setLocale(initialLocale(saved, QLocale::system()));
    // Starting is not a choice of the operator: only a later switch is kept in the preferences.
    if (saved.isEmpty()) {
        preferences().remove(AppPreferences::kLocale);
        preferences().sync();
    }
}

QCoro::Task<void> lastSteps() {
    openssl::archiveOpenssl();
    // A cache folder that cannot be made ends the start-up here and reaches the error hook.
    CacheUtils::init();
    QCoreApplication* app = QCoreApplication::instance();
    new AppLifecycleObserver(app);
    co_return;
}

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
    AppPreferences::init();
    readAvatar();
    LogUtils::init();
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
    system_config::initSystemConfig();
    ConfiguredModelLookup::install();
    LogUtils::d(QStringLiteral("init initSystemConfig end"));
    console::print(QStringLiteral("当前文档") + QLocale().name());
    installErrorHooks();
    ConfigDownloadDialog::install();
    getDirByProvider::moveFolderIfNeeded();
    auto* root = new App(language);
    QTimer::singleShot(0, root, &afterRootBuilt);
    return root;
}

} // namespace molv::main

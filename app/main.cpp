#include "app/main.h"

#include "app/app.h"
#include "app/tool/app_lifecycle_observer.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log_utils.h"
#include "app/tool/readlanguage_config.h"
#include "platform/engine/settings.h"
#include "platform/ui/translator.h"

#include <QCoreApplication>

namespace molv {

QWidget* appMain(const QStringList&) {
    AppPreferences::init();
    LogUtils::init();
    auto& translator = Translator::instance();
    translator.setLanguageDir(Settings::instance().programDir() + QStringLiteral("/data/assets/lang"));
    translator.setLocale(Translator::savedLocale());
    const QString requested = readlanguage_config::readCurrentLan();
    if (requested != QLatin1String("-100")) translator.setLocale(requested);
    new AppLifecycleObserver(QCoreApplication::instance());
    return new App;
}

} // namespace molv

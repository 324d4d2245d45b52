// Loads the app module data/app.so by absolute path beside the executable and asks it for its root
// widget. The module is never unloaded: widgets and statics of app code live until the process ends.
#pragma once
#include "platform/engine/export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace molv {

// The entry that the app module exports; the arguments are the runner's, after the program name.
using AppEntry = QWidget* (*)(const QStringList* arguments);
inline constexpr const char* kAppEntrySymbol = "molv_app_entry";

struct AppLoadResult {
    QWidget* root = nullptr;
    QString error; // why there is no root
};

MOLV_ENGINE_EXPORT QString appModulePath(const QString& programDir);
MOLV_ENGINE_EXPORT AppLoadResult loadApp(const QString& modulePath, const QStringList& arguments);

} // namespace molv

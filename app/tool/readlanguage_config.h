// The language file that asks for one start in a given language, and the first-run marker.
#pragma once
#include <QString>

namespace molv::readlanguage_config {

// The locale that languageConfig.txt asks for, or "-100"; a request is reset to "-100" once read.
QString readCurrentLan();
// True when config/firstRunFile.config existed and has been deleted.
bool checkFirstRun();
bool deleteSpecifiedFile(const QString& path);

} // namespace molv::readlanguage_config

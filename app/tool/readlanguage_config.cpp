#include "app/tool/readlanguage_config.h"

#include "app/tool/console.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "app/tool/small_file.h"
#include "platform/engine/settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace molv::readlanguage_config {

namespace {
const QString kNoRequest = QStringLiteral("-100");
}

QString readCurrentLan() {
    LogUtils::d(QStringLiteral("Start read languageConfig address->"));
    const QString path = Settings::instance().programDir() + QStringLiteral("/languageConfig.txt");
    LogUtils::d(QStringLiteral("languageConfig address->") + path);
    QString result = kNoRequest;
    // A file that is not a plain small file is no request: it stays as it is.
    if (const auto bytes = small_file::read(path)) {
        console::print(QStringLiteral("存在文档"));
        // A byte-order mark before the request is not part of it.
        const QByteArray text = bytes->startsWith("\xEF\xBB\xBF") ? bytes->mid(3) : *bytes;
        const QJsonValue type = QJsonDocument::fromJson(text).object().value(QStringLiteral("languageType"));
        // A file without a text languageType asks for nothing.
        if (type.isString()) result = type.toString();
        LogUtils::d(QStringLiteral("languageType->") + result);
        LogUtils::d(QStringLiteral("read languageConfig languageID->") + result);
        if (result != kNoRequest) {
            LogUtils::d(QStringLiteral("Start change languageConfig as -100"));
            QSaveFile out(path);
            if (out.open(QIODevice::WriteOnly) && out.write(R"({"languageType":"-100"})") > 0 && out.commit())
                LogUtils::d(QStringLiteral("end change languageConfig as -100"));
            else
                LogUtils::d(QStringLiteral("change languageConfig err:") + out.errorString());
        }
    }
    LogUtils::d(QStringLiteral("End read languageConfig"));
    return result;
}

bool checkFirstRun() {
    const QString path =
        getDirByProvider::getSpecifiedFilePath(QStringLiteral("config"), QStringLiteral("firstRunFile.config"));
    if (path.isEmpty()) return false;
    return deleteSpecifiedFile(path);
}

bool deleteSpecifiedFile(const QString& path) {
    if (QFile::exists(path) && QFile::remove(path)) {
        console::print(QStringLiteral("文件已删除: ") + path);
        return true;
    }
    console::print(QStringLiteral("文件不存在: ") + path);
    return false;
}

} // namespace molv::readlanguage_config

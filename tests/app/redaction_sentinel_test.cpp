// A secret handed to every logging path must never reach a log file or the console.
#include "app/tool/app_preferences.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/tool/shared_prefernces.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace molv;
using json = nlohmann::ordered_json;

namespace {
const char* kSecret = "Sentinel-7f3a9c";

QStringList filesHolding(const QString& root, const QString& needle) {
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith("preferences.ini")) continue;  // holds the protected form only (checked below)
        if (test::readFile(path).contains(needle)) hits << path;
    }
    return hits;
}
} // namespace

TEST(RedactionSentinel, NoSecretInAnyLogOrOnTheConsole) {
    test::ProgramDir dir;
    LogUtils::resetForTests();
    LogUtils::init();
    Settings::instance().setInitialAdminPassword(kSecret);
    testing::internal::CaptureStdout();

    AppPreferences::init();
    shared_prefernces::getString("password");
    AppPreferences::setProtectedPassword(kSecret);
    shared_prefernces::getString("password");
    shared_prefernces::getBool();

    const json request = {{"taskid", "123"}, {"printerid", "7"}, {"funcname", "WriteData"},
                          {"params", {{"data", kSecret}, {"num", 8}}}, {"custom", {{"password", kSecret}}}};
    LogUtils::d(QString::fromStdString(redact::json(request).dump()));
    log::debugLog(QString::fromStdString(redact::json(request).dump()));
    LogUtils::d(redact::hidden(kSecret));
    log::flush();

    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(kSecret), std::string::npos);
    EXPECT_EQ(filesHolding(dir.path(), kSecret), QStringList());
    EXPECT_EQ(test::readFile(dir.file("preferences.ini")).indexOf(kSecret), -1);
    // The redacted request keeps its shape for the reader of the log.
    EXPECT_NE(test::readFile(LogUtils::logFilePath()).indexOf("\"funcname\":\"WriteData\""), -1);
    LogUtils::resetForTests();
}

TEST(RedactionSentinel, RedactMasksSecretKeysAtAnyDepth) {
    const json in = {{"code", 0}, {"data", "1B 1C"}, {"list", {{{"Password", "p"}}, {{"pem", "x"}}}},
                     {"custom", {{"value", "v"}}}};
    const json out = redact::json(in, {"value"});
    EXPECT_EQ(out.dump(), R"({"code":0,"data":"<hidden>","list":[{"Password":"<hidden>"},{"pem":"<hidden>"}],"custom":{"value":"<hidden>"}})");
}

// Secrets handed to the real paths (logins on both stores, a MySQL address, a certificate write, a
// parameter write) must never reach a file of the program folder, the console or standard error.
#include "app/authentication/current_user.h"
#include "app/login/login_bloc.h"
#include "app/orm/creat_prisma.h"
#include "app/request/certificate_write.h"
#include "app/request/dynamic_form.h"
#include "app/request/http_client.h"
#include "app/request/promise.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/app_preferences.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/device/certificate.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "app/tool/shared_prefernces.h"
#include "platform/device_service/device_simulator.h"
#include "platform/device_service/printer_fixture.h"
#include "platform/engine/settings.h"
#include "tests/app/orm/store_test_env.h"
#include "tests/support/test_env.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>

using namespace molv;
using json = nlohmann::ordered_json;

namespace {
// Letters, digits and hyphens only: percent-encoding leaves them as they are.
const QString kAdminSecret = QStringLiteral("Sentinel-Admin-7f3a9c");
const QString kWrongSecret = QStringLiteral("Sentinel-Wrong-2b81de");
const QString kDbSecret = QStringLiteral("Sentinel-Db-5c0e4a");
const QString kPemSecret = QStringLiteral("Sentinel-Pem-9d17b3");
const QString kValueSecret = QStringLiteral("Sentinel-Value-44ae01");
const QStringList kSecrets{kAdminSecret, kWrongSecret, kDbSecret, kPemSecret, kValueSecret};

// Each secret as typed and as the device link's hex text, with and without its blanks.
QStringList forms() {
    QStringList out;
    for (const QString& secret : kSecrets) {
        const QString hex = hex_transfer::strToHexString(secret);
        out << secret << hex.trimmed() << QString(hex).remove(u' ');
    }
    return out;
}

QStringList leaksIn(const QString& text, const QString& where) {
    QStringList hits;
    for (const QString& form : forms())
        if (text.contains(form, Qt::CaseInsensitive)) hits << where + QStringLiteral(" holds ") + form;
    return hits;
}

QStringList leaksInFiles(const QString& root) {
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        hits << leaksIn(QString::fromLatin1(file.readAll()), path);
    }
    return hits;
}

// One submission of the real login component; true when it succeeded.
bool login(const QString& user, const QString& password, const DatabaseConfig& source) {
    LoginBloc bloc;
    bloc.add(LoginUsernameChangeEvent{user});
    bloc.add(LoginPasswordChangeEvent{password});
    bloc.add(SqliteChangeEvent{source.userName, source.password, source.dataBaseUrl, source.isSqlite});
    bloc.add(LoginRememberPasswordChangeEvent{true});
    QSignalSpy finished(&bloc, &LoginBloc::submissionFinished);
    bloc.add(LoginSubmitEvent{{}, {}});
    if (finished.isEmpty() && !finished.wait(90000)) ADD_FAILURE() << "the login did not end";
    return !finished.isEmpty() && finished.first().first().toBool();
}

std::vector<sim::Printer> oneUsbPrinter() {
    return sim::parsePrinters(
        json::parse(R"({"printers": [{"id": "u1", "kind": "usb", "name": "Label U1", "sn": "SN-U1",
                                                              "model": "KL-420"}]})"));
}

FormItemConfig textValue(const char* valID) {
    FormItemConfig c;
    c.functionType = 2;
    c.valID = QString::fromUtf8(valID);
    return c;
}

void printerWrites(sim::DeviceSimulator& simulator) {
    const json opened = test::await(promise::printerOpen(json{{"interface", 0}, {"sn", "SN-U1"}}));
    const QString handle = QString::fromStdString(opened.value("printerid", std::string()));
    ASSERT_FALSE(handle.isEmpty());
    const QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq") + kPemSecret +
                        QStringLiteral("\n-----END PRIVATE KEY-----\n");
    const json written =
        test::await(certificate::writeCertificateFileData(handle, QStringLiteral("wifi_client_key"), pem));
    EXPECT_EQ(written.value("code", -1), 0);
    const Result set = test::await(dynamic_form::sendData(handle, QStringLiteral("label_name"), textValue("label_name"),
                                                          0, Type::write, kValueSecret));
    EXPECT_TRUE(set.succeeded) << set.message.toStdString();
    EXPECT_EQ(simulator.printer("u1").values.at("label_name"), kValueSecret.toStdString());
}
} // namespace

TEST(RedactionSentinel, NoSecretInAnyLogOrOnTheConsole) {
    test::ProgramDir dir;
    test::NoRetryWait noWait;
    test::installEngine(dir.path());
    LogUtils::resetForTests();
    LogUtils::init();
    auto& settings = Settings::instance();
    settings.setInitialAdminPassword(kAdminSecret);
    for (const char* name : {HttpClient::kConnectTimeout, HttpClient::kSendTimeout, HttpClient::kReceiveTimeout})
        settings.setTimeoutMs(QLatin1String(name), 3000);
    sim::DeviceSimulator simulator{oneUsbPrinter()};
    settings.setDeviceService(QStringLiteral("127.0.0.1"), simulator.start());
    test::MysqlDatabase mariaDb;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    AppPreferences::init();
    shared_prefernces::getString("password");
    AppPreferences::setProtectedPassword(kAdminSecret);
    shared_prefernces::getString("password");
    shared_prefernces::getBool();
    const json request = {{"taskid", "123"},
                          {"printerid", "7"},
                          {"funcname", "WriteData"},
                          {"params", {{"data", kValueSecret.toStdString()}, {"num", 8}}},
                          {"custom", {{"password", kDbSecret.toStdString()}}}};
    LogUtils::d(QString::fromStdString(redact::json(request).dump()));

    // The local store: a wrong password, the right one (remembered), and an unknown name.
    const DatabaseConfig local{QString(), QString(), QString(), true};
    EXPECT_FALSE(login(QStringLiteral("admin"), kWrongSecret, local));
    EXPECT_TRUE(login(QStringLiteral("admin"), kAdminSecret, local));
    EXPECT_FALSE(login(QStringLiteral("nobody"), kAdminSecret, local));
    // A MySQL address whose password is a secret, on a server that is not there.
    EXPECT_FALSE(login(QStringLiteral("admin"), kAdminSecret,
                       DatabaseConfig{QStringLiteral("fleet"), kDbSecret, QStringLiteral("127.0.0.1:1/fleet"), false}));
    if (!mariaDb.url().isEmpty()) {
        const QUrl url(mariaDb.url());
        const QString address = url.host() + u':' + QString::number(url.port(3306)) + url.path();
        // The server refuses the secret password, then takes the right one.
        EXPECT_FALSE(
            login(QStringLiteral("admin"), kAdminSecret, DatabaseConfig{url.userName(), kDbSecret, address, false}));
        const DatabaseConfig server{url.userName(), url.password(), address, false};
        EXPECT_FALSE(login(QStringLiteral("admin"), kWrongSecret, server));
        EXPECT_TRUE(login(QStringLiteral("admin"), kAdminSecret, server));
        EXPECT_FALSE(login(QStringLiteral("nobody"), kAdminSecret, server));
    }
    printerWrites(simulator);
    log::flush();
    test::await(DataBaseInfo::prisma()->disconnect());
    DataBaseInfo::setPrisma(nullptr);

    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    simulator.stop();
    // The runs above did leave their traces, without the secrets.
    EXPECT_TRUE(out.contains(QStringLiteral("Connected to the database")));
    EXPECT_TRUE(test::readFile(LogUtils::logFilePath()).contains(QStringLiteral("用户名:nobody")));
    EXPECT_NE(test::readFile(LogUtils::logFilePath()).indexOf("\"funcname\":\"WriteData\""), -1);
    EXPECT_EQ(leaksIn(out, QStringLiteral("stdout")), QStringList());
    EXPECT_EQ(leaksIn(err, QStringLiteral("stderr")), QStringList());
    EXPECT_EQ(leaksInFiles(dir.path()), QStringList());
    CurrentUser::clearForTests();
    LogUtils::resetForTests();
    if (mariaDb.url().isEmpty()) std::cout << "MOLV_TEST_MYSQL_URL is not set: the MariaDB logins were left out\n";
}

TEST(RedactionSentinel, RedactMasksSecretKeysAtAnyDepth) {
    const json in = {
        {"code", 0}, {"data", "1B 1C"}, {"list", {{{"Password", "p"}}, {{"pem", "x"}}}}, {"custom", {{"value", "v"}}}};
    const json out = redact::json(in, {"value"});
    EXPECT_EQ(
        out.dump(),
        R"({"code":0,"data":"<hidden>","list":[{"Password":"<hidden>"},{"pem":"<hidden>"}],"custom":{"value":"<hidden>"}})");
}

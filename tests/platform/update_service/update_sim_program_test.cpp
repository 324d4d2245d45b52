/*
 * Runs the update-sim program as a child process and tests it from outside, through its arguments,
 * output, HTTP replies and exit code. Each serving test starts it on a free port, learns that port
 * from the first output line and then connects. The fixture supplies a temporary folder with one
 * document and an installer, and kills a program that a failed test left running.
 */
#include "platform/update_service/update_service.h"

#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using molv::sim::UpdateService;
using Json = nlohmann::ordered_json;

namespace {

// The macro has to expand to a string literal, because it is joined with the file name at compile
// time.
const QString program = QStringLiteral(MOLV_TEST_BIN_DIR "/update-sim");

// Starts the program and reads its first line; the port it names, or 0.
int startProgram(QProcess& process, const QStringList& arguments, QString* firstLine = nullptr) {
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return 0;
    while (!process.canReadLine() && process.state() == QProcess::Running) process.waitForReadyRead(1000);
    // The loop above ends on a full line or when the program exits, so a program that dies early
    // leaves an empty or partial line here and the result is 0.
    const QString line = QString::fromUtf8(process.readLine());
    if (firstLine) *firstLine = line;
    const auto match = QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n$")).match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

class UpdateSimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir.filePath("TP-80.dll").toStdString())
            << UpdateService::toDocument({{"ModelList", Json::array()}});
        std::ofstream(dir.filePath("QLV_install.exe").toStdString()) << "installer";
    }
    void TearDown() override {
        // A test that passes has usually ended the program itself. After a failed assertion it may
        // still be running, and kill() does not depend on its cooperation.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
    // known only from the announced line.
    QStringList arguments() const {
        return {"--host",    "127.0.0.1", "--port",      "0",
                "--configs", dir.path(),  "--installer", dir.filePath("QLV_install.exe")};
    }

    QTemporaryDir dir;
    QProcess process;
};

TEST_F(UpdateSimProgram, AnnouncesItsPortServesTheFolderAndEndsWhenInputCloses) {
    QString line;
    const int port = startProgram(process, arguments(), &line);
    ASSERT_GT(port, 0) << line.toStdString();

    httplib::Client client("127.0.0.1", port);
    const auto list = client.Post(UpdateService::listPath, R"({"qj_name":""})", "application/json");
    ASSERT_TRUE(list);
    const Json entries = Json::parse(list->body)["data"]["list"];
    // The installer lies in the same folder but does not end in .dll, so the list has one entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["qj_name"], "TP-80");
    EXPECT_EQ(entries[0]["dll_url"], "http://127.0.0.1:" + std::to_string(port) + "/configs/TP-80.dll");
    EXPECT_EQ(client.Get(UpdateService::installerPath)->body, "installer");

    // Faults reach the program through its control endpoint.
    ASSERT_EQ(client
                  .Post(UpdateService::faultPath, R"({"endpoint":"list","kind":"server_error","times":1})",
                        "application/json")
                  ->status,
              200);
    EXPECT_EQ(client.Post(UpdateService::listPath, R"({"qj_name":""})", "application/json")->status, 500);
    EXPECT_EQ(client.Post(UpdateService::listPath, R"({"qj_name":""})", "application/json")->status, 200);

    // Closing the child's standard input is the signal to end. The program must then leave by
    // itself with code 0, without being killed.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(UpdateSimProgram, OffersModelsNamedOnTheCommandLine) {
    QStringList args = arguments();
    args << "--offer-model"
         << "KL-880";
    const int port = startProgram(process, args);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const auto list = client.Post(UpdateService::listPath, R"({"qj_name":""})", "application/json");
    ASSERT_TRUE(list);
    const Json entries = Json::parse(list->body)["data"]["list"];
    ASSERT_EQ(entries.size(), 2u);
    // A model from the command line follows the folder's documents, hence index 1. Its document is
    // generated, with a single model of that name.
    EXPECT_EQ(entries[1]["qj_name"], "KL-880");
    const auto document = client.Get("/configs/KL-880.dll");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->body, UpdateService::toDocument({{"ModelList", Json::array({Json{{"ModelName", "KL-880"}}})}}));
}

TEST_F(UpdateSimProgram, EndsOnSigterm) {
    ASSERT_GT(startProgram(process, arguments()), 0);
    // On Unix this sends SIGTERM. A process without a handler would be ended by the signal and
    // reported as a crash, so a normal exit with code 0 shows that the program handles it.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(UpdateSimProgram, RefusesWhatItCannotServeSafely) {
    // Each row is the whole command line; the fixture's arguments are not added. 70000 exceeds the
    // highest port, 65535, and a model name that climbs out of the folder is refused here.
    const QStringList refused[] = {
        {"--host", "0.0.0.0"},
        {"--host", "192.168.1.20", "--port", "0"},
        {"--configs", dir.filePath("missing")},
        {"--installer", dir.filePath("missing.exe")},
        {"--port", "70000"},
        {"--unknown", "x"},
        {"--offer-model", "../etc"},
    };
    for (const auto& args : refused) {
        QProcess refusing;
        refusing.start(program, args);
        // A program that wrongly accepted its arguments would keep serving, and this wait would
        // then time out and fail.
        ASSERT_TRUE(refusing.waitForFinished(30000)) << args.join(' ').toStdString();
        EXPECT_EQ(refusing.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(refusing.readAllStandardOutput().contains("listening on")) << args.join(' ').toStdString();
    }
}

} // namespace

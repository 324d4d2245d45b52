// The engine program as the store client starts it: it answers on a SQLite file without mapping Qt,
// the TLS libraries or the MySQL client library, none of which such a run needs.
#include "engine_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

namespace molv::query_engine {
namespace {

using namespace test;

// Launches the built engine as a child process, queries it over HTTP and then looks at which
// libraries the kernel has mapped into it. start() hands the schema, the database address and the
// token over in the environment and learns the port from the child's first output line. The
// mappings are read after the queries, so that a library loaded only on first use would show as
// well, and while the child still runs, since they vanish with it.
const QString kProgram = QStringLiteral(MOLV_TEST_BIN_DIR "/query-engine-windows.exe");
constexpr const char* kProgramToken = "program-token";

const char* const kProgramSchema = R"(datasource db {
  provider = "sqlite"
  url      = env("DATABASE_URL")
}

model User {
  id       Int    @id @default(autoincrement())
  userName String @unique
  version  Int    @default(0)
}
)";

class EngineProgram : public testing::Test {
protected:
    // The port from the start-up line, or 0.
    int start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRISMA_DML"), QString::fromLatin1(QByteArray(kProgramSchema).toBase64()));
        env.insert(QStringLiteral("DATABASE_URL"), QStringLiteral("file:") + dir_.filePath(QStringLiteral("orm.db")));
        env.insert(QStringLiteral("ENGINE_TOKEN"), QString::fromLatin1(kProgramToken));
        process_.setProcessEnvironment(env);
        // Port 0 lets the system pick a free port, which is why the real one has to be read back
        // from the child's output.
        process_.start(kProgram,
                       {QStringLiteral("--enable-raw-queries"), QStringLiteral("--port"), QStringLiteral("0")});
        if (!process_.waitForStarted(30000)) return 0;
        while (!process_.canReadLine() && process_.state() == QProcess::Running) process_.waitForReadyRead(1000);
        // The wait also ends when the child exits, and the line may then be empty. With exceptions
        // turned off, parsing that gives a discarded value, which is not an object, so start()
        // answers 0.
        const json line = json::parse(process_.readLine().toStdString(), nullptr, false);
        if (!line.is_object() || !line["fields"].contains("port")) return 0;
        return std::stoi(line["fields"]["port"].get<std::string>());
    }
    void TearDown() override {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel(); // the engine ends when its input closes
        if (!process_.waitForFinished(30000)) process_.kill();
    }
    std::string maps() const {
        // With no running child the process id is 0, the file does not open and the result is an
        // empty text.
        std::ifstream file("/proc/" + std::to_string(process_.processId()) + "/maps");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Declared before process_ and so destroyed after it: the directory with the database goes
    // only once the child is gone.
    QTemporaryDir dir_;
    QProcess process_;
};

TEST_F(EngineProgram, ASqliteRunMapsNoLibraryThatItDoesNotUse) {
    const int port = start();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20);
    const httplib::Headers auth{{"Authorization", std::string("Bearer ") + kProgramToken}};
    for (const std::string& query :
         {"mutation {executeRaw(query: " + json(createTable(Provider::Sqlite)).dump() + ", parameters: \"[]\")}",
          std::string(R"(mutation {createOneUser(data: {userName: "u"}) {id}})"),
          std::string(R"(query {findManyUser {userName}})")}) {
        auto res =
            client.Post("/", auth, json{{"query", query}, {"variables", json::object()}}.dump(), "application/json");
        ASSERT_TRUE(res) << query;
        EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("data")) << query << " " << res->body;
    }
    const std::string mapped = maps();
    // An empty text would pass all the checks for absent libraries that follow, so one library
    // that must be there is looked for first.
    ASSERT_NE(mapped.find("libsqlite3"), std::string::npos) << "the maps were not read";
    for (const char* library : {"libmariadb", "libQt6", "libssl", "libcrypto"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
}

} // namespace
} // namespace molv::query_engine

// The small files that the installer leaves for the console, the language request and the
// test-mode marker, when something other than a plain small file stands under their names.
#include "app/request/http_get_config.h"
#include "app/tool/log_utils.h"
#include "app/tool/readlanguage_config.h"
#include "app/tool/small_file.h"
#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace molv;

namespace {

// What stands under the file's name, made by `make` at the given path.
struct Kind {
    const char* name;
    std::function<bool(const QString& path, const QByteArray& content)> make;
    bool read; // taken as the file
    const char* logged; // what the log says of it after its path; none for a plain small file
};

bool plain(const QString& path, const QByteArray& content) {
    test::writeFile(path, content);
    return true;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"a plain file", plain, true, nullptr},
        {"a link to a plain file",
         [](const QString& path, const QByteArray& content) {
             return plain(path + ".target", content) && QFile::link(path + ".target", path);
         },
         true, nullptr},
        // Opening it would wait for a writer that never comes.
        {"a pipe",
         [](const QString& path, const QByteArray&) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         false, " is taken as absent: it is not a plain file"},
        // Reading it would never end.
        {"a link to a device",
         [](const QString& path, const QByteArray&) { return QFile::link(QStringLiteral("/dev/zero"), path); }, false,
         " is taken as absent: it is not a plain file"},
        {"a folder", [](const QString& path, const QByteArray&) { return QDir().mkpath(path); }, false,
         " is taken as absent: it is not a plain file"},
        // What comes after its first few KiB is never read: here, all that would make it a request.
        {"a file over the size",
         [](const QString& path, const QByteArray& content) {
             return plain(path, QByteArray(small_file::kMaxBytes, ' ') + content);
         },
         false, " is read only as far as its first 8192 bytes"},
    };
    return all;
}

struct SmallFileTest : ::testing::Test {
    test::ProgramDir dir;
    SmallFileTest() {
        LogUtils::init();
        // The program one folder down, so that the marker one folder up stays inside this test's.
        QDir().mkpath(dir.file(QStringLiteral("bin")));
        Settings::instance().setProgramDir(dir.file(QStringLiteral("bin")));
        Settings::instance().setTestModeMarker(QStringLiteral("QA-MODE-2468"));
    }
    ~SmallFileTest() override { LogUtils::resetForTests(); }
    QString log() const { return test::readFile(LogUtils::logFilePath()); }
};

} // namespace

TEST_F(SmallFileTest, TheLanguageRequestIsReadOnlyFromAPlainSmallFile) {
    const QString path = dir.file(QStringLiteral("bin/languageConfig.txt"));
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.make(path, R"({"languageType":"ko_KR"})"));
        EXPECT_EQ(readlanguage_config::readCurrentLan(), kind.read ? "ko_KR" : "-100");
        if (kind.logged) {
            EXPECT_TRUE(log().contains(path + kind.logged)) << log().toStdString();
            // Left as it stands: no request was read, none is reset.
            EXPECT_FALSE(QFileInfo(path).isFile() && QFileInfo(path).size() < small_file::kMaxBytes);
        }
        QFile::remove(path);
        QFile::remove(path + ".target");
        QDir(path).removeRecursively();
    }
    // A request with blanks around it and a byte-order mark before it is still one.
    test::writeFile(path, "\xEF\xBB\xBF  \r\n{ \"languageType\" : \"ja_JP\" }\r\n\t  \n");
    EXPECT_EQ(readlanguage_config::readCurrentLan(), "ja_JP");
    EXPECT_EQ(readlanguage_config::readCurrentLan(), "-100");
}

TEST_F(SmallFileTest, TheTestModeMarkerIsReadOnlyFromAPlainSmallFile) {
    const QString path = dir.file(QStringLiteral("test.ini"));
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.make(path, "QA-MODE-2468"));
        EXPECT_EQ(test::await(http_getConfig::checkIsTest()), kind.read);
        if (kind.logged) {
            EXPECT_TRUE(log().contains(path + kind.logged)) << log().toStdString();
        }
        QFile::remove(path);
        QFile::remove(path + ".target");
        QDir(path).removeRecursively();
    }
}

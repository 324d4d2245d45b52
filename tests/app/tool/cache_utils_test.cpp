/*
 * Exercises the cache folder helpers on real files in a program folder owned by the fixture. The
 * clock is frozen at 2024-03-05 14:07:09, so copies named by the time can be compared with fixed
 * strings. Each source is written to src.d, apart from the cache folder that receives the copies.
 */
#include "app/tool/cache_utils.h"
#include "app/tool/clock.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace molv;

namespace {
struct CacheTest : ::testing::Test {
    test::ProgramDir dir;
    CacheTest() {
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
        clock::setForTests([t] { return clock::TimePoint(std::chrono::milliseconds(t.toMSecsSinceEpoch())); });
        CacheUtils::init();
        QDir().mkpath(dir.file("src.d"));
    }
    // The override is set through a free function and isn't tied to the fixture, so it has to be
    // cleared here.
    ~CacheTest() override { clock::setForTests({}); }
    QString source(const QString& name, const QByteArray& bytes) {
        test::writeFile(dir.file("src.d/" + name), bytes);
        return dir.file("src.d/" + name);
    }
};
} // namespace

TEST_F(CacheTest, InitMakesTheFolder) {
    EXPECT_EQ(CacheUtils::cachePath(), dir.file("cache"));
    EXPECT_TRUE(QFileInfo(dir.file("cache")).isDir());
}

TEST_F(CacheTest, CopiesAreNamedByTheTimeAndKeepTheExtension) {
    const QString first = CacheUtils::newCacheFile(source("font.TTF", "one"));
    EXPECT_EQ(first, dir.file("cache/20240305140709.TTF"));
    EXPECT_EQ(test::readFile(first), "one");
    // Within the same second the later copy replaces the earlier one.
    EXPECT_EQ(CacheUtils::newCacheFile(source("other.TTF", "two")), first);
    EXPECT_EQ(test::readFile(first), "two");
    EXPECT_EQ(CacheUtils::newCacheFile(source("noext", "x")), dir.file("cache/20240305140709"));
    EXPECT_EQ(CacheUtils::newCacheFile(dir.file("missing.bin")), QString());
}

TEST_F(CacheTest, DownloadCopiesKeepTheirNameAndSurviveBeingTheirOwnSource) {
    const QString copy = CacheUtils::newDownloadCacheFile(source("logo.bmp", "v1"));
    EXPECT_EQ(copy, dir.file("cache/logo.bmp"));
    // The source path is the same but its bytes are new, so an existing copy must be overwritten,
    // not reused.
    EXPECT_EQ(CacheUtils::newDownloadCacheFile(source("logo.bmp", "v2")), copy);
    EXPECT_EQ(test::readFile(copy), "v2");
    // Source and target are now one file; deleting the target before copying would lose the
    // content, hence the read that follows.
    EXPECT_EQ(CacheUtils::newDownloadCacheFile(copy), copy);
    EXPECT_EQ(test::readFile(copy), "v2");
    EXPECT_EQ(CacheUtils::newDownloadCacheFile(dir.file("missing.bmp")), QString());
}

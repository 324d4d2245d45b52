/*
 * Checks how folder and file paths below the program's directory are resolved. The tests build a
 * test::ProgramDir first, and its path is the root that the answers are compared with. Asking for
 * a path is also what creates its folders, while an empty QString reports that a name was refused
 * or a folder could not be made.
 */
#include "app/tool/get_dir_by_provider.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace molv;

TEST(GetDirByProvider, FindsOrCreatesFoldersBesideTheProgram) {
    test::ProgramDir dir;
    EXPECT_EQ(getDirByProvider::getSpecifiedPath(""), QDir::cleanPath(dir.path()));

    const QString nested = getDirByProvider::getSpecifiedPath("a/b/c");
    EXPECT_EQ(nested, dir.path() + "/a/b/c");
    EXPECT_TRUE(QFileInfo(nested).isDir());

    // An existing folder is answered as it is, content untouched.
    test::writeFile(nested + "/keep.txt", "x");
    EXPECT_EQ(getDirByProvider::getSpecifiedPath("a/b/c"), nested);
    EXPECT_TRUE(QFileInfo::exists(nested + "/keep.txt"));
    EXPECT_TRUE(getDirByProvider::checkDirectoryExists(nested));
    EXPECT_FALSE(getDirByProvider::checkDirectoryExists(dir.path() + "/nope"));
}

TEST(GetDirByProvider, FilePathCreatesTheFolderButNotTheFile) {
    test::ProgramDir dir;
    const QString path = getDirByProvider::getSpecifiedFilePath("config", "firstRunFile.config");
    EXPECT_EQ(path, dir.path() + "/config/firstRunFile.config");
    EXPECT_TRUE(QFileInfo(dir.path() + "/config").isDir());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(GetDirByProvider, RefusesNamesThatLeaveTheFolder) {
    test::ProgramDir dir;
    // The backslash and the drive form count as leaving the folder on whichever platform the test
    // runs.
    for (const char* bad : {"../evil", "..", ".", "a/b", "a\\b", "C:evil"})
        EXPECT_EQ(getDirByProvider::getSpecifiedFilePath("config", bad), QString()) << bad;
    // Two dots inside a longer name are allowed, so the check can't be a plain search for "..".
    EXPECT_FALSE(getDirByProvider::getSpecifiedFilePath("config", "a..b.txt").isEmpty());
}

TEST(GetDirByProvider, AFolderThatCannotBeMadeGivesAnEmptyText) {
    test::ProgramDir dir;
    test::writeFile(dir.path() + "/blocked", "a file where a folder should go");
    // A regular file holds the name "blocked", so it can serve neither as the parent of "sub" nor
    // as the folder of "x.txt".
    EXPECT_EQ(getDirByProvider::getSpecifiedPath("blocked/sub"), QString());
    EXPECT_EQ(getDirByProvider::getSpecifiedFilePath("blocked", "x.txt"), QString());
    EXPECT_EQ(getDirByProvider::getSpecifiedDualPath(), dir.path() + "/molvLinkDatabases/logs");
}

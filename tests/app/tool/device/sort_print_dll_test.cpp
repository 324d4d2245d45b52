/*
 * Checks the look-up that finds the group a printer model belongs to. The map is a JSON object
 * whose members are lists of models, read from data/assets in the program folder. Tests rewrite
 * the file between calls and expect the next call to follow it.
 */
#include "app/tool/device/sort_print_dll.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace molv;

namespace {

void writeMap(const test::ProgramDir& dir, const QByteArray& text) {
    QDir().mkpath(dir.path() + "/data/assets");
    test::writeFile(dir.path() + "/data/assets/commonConfig.ini", text);
}

TEST(SortPrintDll, FirstMemberInDocumentOrderThatListsTheModelWins) {
    test::ProgramDir dir;
    // Member names that sort the other way round: an unordered parse would pick "A-GENERIC".
    writeMap(dir, R"({"Z-GENERIC": ["M1", "M2"], "A-GENERIC": ["M2", "M3"], "BROKEN": "M4", "MIXED": [4, "M4"]})");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M2"), "Z-GENERIC");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M3"), "A-GENERIC");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M4"), "MIXED");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("m1"), "") << "exact text match";
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M9"), "");
}

TEST(SortPrintDll, AnUnreadableMapGivesTheEmptyText) {
    test::ProgramDir dir;
    // No file exists yet. The later steps try a root that is an array, then text cut off early.
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M1"), "");
    writeMap(dir, "[\"M1\"]");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M1"), "");
    writeMap(dir, "{\"G\": [\"M1\"");
    EXPECT_EQ(sortPrintDll::getCommonConfigName("M1"), "");
}

TEST(SortPrintDll, TheShippedMapIsAnObjectOfModelLists) {
    test::ProgramDir dir;
    const QString shipped = test::readFile(MOLV_TEST_DATA_DIR "/assets/commonConfig.ini");
    ASSERT_FALSE(shipped.isEmpty());
    writeMap(dir, shipped.toUtf8());
    EXPECT_EQ(sortPrintDll::getCommonConfigName("ML-410"), "ML-GENERIC");
}

} // namespace

/*
 * Checks two signals that are left as files in the program directory and used up by being read,
 * and then the texts made from times. A language request is answered once and its file reset to
 * "-100"; the first-run marker is reported once and then gone. Reading changes the state, so the
 * order of the calls matters in these tests.
 */
#include "app/tool/clock.h"
#include "app/tool/readlanguage_config.h"
#include "app/tool/time_data.h"
#include "tests/support/test_env.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace molv;

TEST(LanguageFile, MissingFileAsksForNothingAndStaysMissing) {
    test::ProgramDir dir;
    EXPECT_EQ(readlanguage_config::readCurrentLan(), "-100");
    EXPECT_FALSE(QFileInfo::exists(dir.file("languageConfig.txt")));
}

TEST(LanguageFile, ARequestIsAnsweredOnceAndReset) {
    struct Case {
        QByteArray content;
        QString answer;
        QByteArray after;
    };
    // A request is a text under languageType other than "-100". Anything else is answered with
    // "-100" and leaves the file byte for byte as it was.
    const Case cases[] = {
        {R"({"languageType":"ko_KR"})", "ko_KR", R"({"languageType":"-100"})"},
        {R"({"languageType": "-100"})", "-100", R"({"languageType": "-100"})"}, // not rewritten
        {"not json", "-100", "not json"},
        {R"({"languageType":5})", "-100", R"({"languageType":5})"},
        {R"({"other":"zh_CN"})", "-100", R"({"other":"zh_CN"})"},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps one case's file from reaching the next.
        test::ProgramDir dir;
        test::writeFile(dir.file("languageConfig.txt"), c.content);
        EXPECT_EQ(readlanguage_config::readCurrentLan(), c.answer) << c.content.constData();
        EXPECT_EQ(test::readFile(dir.file("languageConfig.txt")).toUtf8(), c.after) << c.content.constData();
    }
    test::ProgramDir dir;
    test::writeFile(dir.file("languageConfig.txt"), R"({"languageType":"ja_JP"})");
    EXPECT_EQ(readlanguage_config::readCurrentLan(), "ja_JP");
    EXPECT_EQ(readlanguage_config::readCurrentLan(), "-100");
}

TEST(FirstRun, TheMarkerIsConsumedOnce) {
    test::ProgramDir dir;
    // Even a call that finds no marker leaves the config folder behind.
    EXPECT_FALSE(readlanguage_config::checkFirstRun());
    EXPECT_TRUE(QFileInfo(dir.file("config")).isDir());
    test::writeFile(dir.file("config/firstRunFile.config"), "");
    EXPECT_TRUE(readlanguage_config::checkFirstRun());
    EXPECT_FALSE(readlanguage_config::checkFirstRun());
    EXPECT_TRUE(QFileInfo(dir.file("config")).isDir());
}

TEST(TimeData, TimestampAndDisplayText) {
    // With 999 ms here and 999 µs added below, rounding up would show as a timestamp one
    // millisecond too high.
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 31, 999));
    clock::setForTests([&] {
        return clock::TimePoint(std::chrono::milliseconds(local.toMSecsSinceEpoch()) + std::chrono::microseconds(999));
    });
    EXPECT_EQ(time_data::getTimestamp(), local.toMSecsSinceEpoch());
    // The hook holds a reference to local, so it has to be removed before the test returns.
    clock::setForTests({});
    // The month is written without a leading zero, while day, hour and minute are padded. The 31
    // seconds are dropped, not rounded.
    EXPECT_EQ(time_data::getFormatDate(local.toMSecsSinceEpoch()), "2024-3-05 14:07");
    EXPECT_EQ(time_data::getFormatDate(QDateTime(QDate(2024, 11, 25), QTime(9, 5)).toMSecsSinceEpoch()),
              "2024-11-25 09:05");
}

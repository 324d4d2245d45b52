/*
 * Checks what the application log and the debug log put on the console and on disk, under a clock
 * that the tests set. LogUtils stays with the file of the day on which init ran, while
 * log::debugLog goes to the file of the current day. Lines of the debug log are read back only
 * after log::flush. Both logs and the clock hook outlive a single test, so the fixture resets them
 * around each one and gives it a program directory of its own.
 */
#include "app/request/http_transformer.h"
#include "app/tool/clock.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace molv;
using namespace std::chrono;

namespace {

// Reads the parts as local time, which the log stamps are expected to show. QTime goes no finer
// than milliseconds, so microseconds are added afterwards: ms 5 and us 903 make 5.903 ms past the
// second.
clock::TimePoint localTime(int y, int mo, int d, int h, int mi, int s, int ms, int us = 0) {
    const QDateTime t(QDate(y, mo, d), QTime(h, mi, s, ms));
    return clock::TimePoint(milliseconds(t.toMSecsSinceEpoch()) + microseconds(us));
}

// The destructor's body runs before the members are destroyed, so the last flush still finds the
// program directory in place.
struct LogsTest : ::testing::Test {
    test::ProgramDir dir;
    // The clock hook reads this member on each call, so a test moves time simply by assigning to
    // it.
    clock::TimePoint now = localTime(2024, 3, 5, 14, 7, 9, 274);
    LogsTest() {
        LogUtils::resetForTests();
        clock::setForTests([this] { return now; });
    }
    ~LogsTest() override {
        // Flushing comes first, so that a debug line still pending is written under this test's
        // clock and directory. The hook must then go because it captures this, which is about to
        // end.
        log::flush();
        clock::setForTests({});
        LogUtils::resetForTests();
    }
};

} // namespace

TEST_F(LogsTest, ApplicationLogBeforeInitOnlyPrints) {
    testing::internal::CaptureStdout();
    LogUtils::d("early line");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "early line\n");
    // Without init there is no file to write to, and logging must not create the folder on its
    // own.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/logs"));
}

TEST_F(LogsTest, ApplicationLogKeepsTheStartDayFile) {
    LogUtils::init();
    EXPECT_EQ(LogUtils::logFilePath(), dir.path() + "/logs/2024-03-05.txt");
    LogUtils::d("first");
    // Only the stamp moves to the new day; the line still joins the file of March 5. Microseconds
    // are printed when there are some, so this time ends in .005903 while the one before it ends
    // in .274.
    now = localTime(2024, 3, 6, 0, 0, 1, 5, 903); // after midnight, with microseconds
    LogUtils::d("second");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/logs/2024-03-06.txt"));
    EXPECT_EQ(test::readFile(dir.path() + "/logs/2024-03-05.txt"), "[2024-03-05 14:07:09.274]:  first\r\n"
                                                                   "[2024-03-06 00:00:01.005903]:  second\r\n");
}

TEST_F(LogsTest, ALinesListIsLoggedLineByLineInOrder) {
    LogUtils::init();
    testing::internal::CaptureStdout();
    LogUtils::d(QStringList{"a", "b"});
    // An empty list logs nothing, not even a blank line: the console goes straight from b to c.
    LogUtils::d(QStringList{});
    LogUtils::d("c");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\nc\n");
    EXPECT_EQ(test::readFile(LogUtils::logFilePath()), "[2024-03-05 14:07:09.274]:  a\r\n"
                                                       "[2024-03-05 14:07:09.274]:  b\r\n"
                                                       "[2024-03-05 14:07:09.274]:  c\r\n");
}

TEST_F(LogsTest, ApplicationLogFailureStillPrints) {
    LogUtils::init();
    // A folder where the file should be makes every append fail.
    QDir().mkpath(LogUtils::logFilePath());
    testing::internal::CaptureStdout();
    LogUtils::d("kept on the console");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("kept on the console\n"), std::string::npos);
    EXPECT_NE(out.find("Error saving log: "), std::string::npos);
}

TEST_F(LogsTest, DebugLogKeepsOrderFollowsTheDateAndRecreatesItsFile) {
    const QString folder = dir.path() + "/molvLinkDatabases/logs";
    log::debugLog("one");
    log::debugLog(std::runtime_error("two"));
    log::flush();
    // The debug log has its own format: no brackets, a colon before the milliseconds and a bare
    // newline instead of "\r\n". An exception is logged as its what() text.
    EXPECT_EQ(test::readFile(folder + "/2024-03-05"), "2024-03-05 14:07:09:274 one\n2024-03-05 14:07:09:274 two\n");

    // The flush above has left nothing pending, so the file made anew holds the third line alone.
    QFile::remove(folder + "/2024-03-05");
    log::debugLog("three");
    log::flush();
    EXPECT_EQ(test::readFile(folder + "/2024-03-05"), "2024-03-05 14:07:09:274 three\n");

    now = localTime(2024, 3, 6, 9, 0, 0, 7);
    log::debugLog("next day");
    log::flush();
    EXPECT_EQ(test::readFile(folder + "/2024-03-06"), "2024-03-06 09:00:00:007 next day\n");
    EXPECT_EQ(test::readFile(folder + "/2024-03-05"), "2024-03-05 14:07:09:274 three\n");
}

TEST_F(LogsTest, LinesFromOtherThreadsReachTheConsoleOnly) {
    LogUtils::init();
    std::thread worker([] { LogUtils::d("from the worker"); });
    // Joining before the next line is logged makes sure that the worker's call is over, so its
    // absence from the file can't be a matter of timing.
    worker.join();
    LogUtils::d("from the ui");
    EXPECT_EQ(test::readFile(LogUtils::logFilePath()), "[2024-03-05 14:07:09.274]:  from the ui\r\n");
}

// The file stays open between lines; a line still lands in it at once, in the file that stands
// under the log's name now: a deleted file is made again (owner-only), and a new day's start moves
// the lines to that day's file.
TEST_F(LogsTest, ApplicationLogFollowsItsFileWhenItIsDeletedOrTheRunsFileChanges) {
    LogUtils::init();
    const QString first = LogUtils::logFilePath();
    LogUtils::d("one");
    EXPECT_EQ(test::readFile(first), "[2024-03-05 14:07:09.274]:  one\r\n");

    QFile::remove(first);
    LogUtils::d("two");
    EXPECT_EQ(test::readFile(first), "[2024-03-05 14:07:09.274]:  two\r\n");
    EXPECT_EQ(QFileInfo(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    now = localTime(2024, 3, 6, 8, 0, 0, 1);
    // A second init is what moves the log to the new day's file; a change of the clock alone would
    // leave the lines in the first one.
    LogUtils::init();
    LogUtils::d("three");
    EXPECT_EQ(test::readFile(dir.path() + "/logs/2024-03-06.txt"), "[2024-03-06 08:00:00.001]:  three\r\n");
    EXPECT_EQ(test::readFile(first), "[2024-03-05 14:07:09.274]:  two\r\n");
}

// A device reply is logged as one line: a list of 50,000 printers with long names stays whole, and
// a reply near its size limit is cut, saying how much was left out, in the application log, on the
// console and in the debug log.
TEST_F(LogsTest, AReplyLineOverTheLengthLimitIsCutAndSaysHowMuchWasLeftOut) {
    LogUtils::init();
    nlohmann::ordered_json printers = nlohmann::ordered_json::array();
    for (int i = 0; i < 50000; ++i) {
        // Five padded digits keep the names and serial numbers at one length. The address parts
        // below stay in range as well: the last entry, 49,999, gets 192.168.199.249.
        const std::string n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
        printers.push_back({{"name", "Label printer KL-420 (network, floor 2) #" + n},
                            {"sn", "LN23020" + n},
                            {"ip", "192.168." + std::to_string(i / 250) + "." + std::to_string(i % 250)},
                            {"port", 9100},
                            {"fw", "V1.2.3.4-20230101"}});
    }
    const nlohmann::ordered_json list{
        {"code", 0}, {"data", ""}, {"msg", "success"}, {"printerid", ""}, {"custom", {{"printerlist", printers}}}};
    const QByteArray listBody = QByteArray::fromStdString(list.dump());
    HttpTransformer::instance().parse(listBody);
    const QString logged = test::readFile(LogUtils::logFilePath());
    // An entry takes about 137 characters, so 50,000 of them pass 6.8 million. The bound proves
    // that the list is really this long and still below the limit.
    EXPECT_GT(logged.size(), 6'800'000);
    EXPECT_TRUE(logged.contains(QString::fromStdString(list["custom"].dump()) + QStringLiteral("}\r\n")));
    EXPECT_FALSE(logged.contains(QStringLiteral("left out")));

    // With the first reply's file gone, the whole new file can be compared with the one cut line.
    QFile::remove(LogUtils::logFilePath());
    const std::string message(std::size_t(LogUtils::kMaxLineChars + 1000), 'm');
    const QByteArray hugeBody = QByteArray::fromStdString(nlohmann::ordered_json{{"code", 0}, {"msg", message}}.dump());
    testing::internal::CaptureStdout();
    HttpTransformer::instance().parse(hugeBody);
    const std::string console = testing::internal::GetCapturedStdout();
    // The limit applies to the line with its prefix. The prefix has 22 characters and the JSON
    // around the message 19, so with the 1000 extra ones the cut reports 1041 left out.
    const QString line = QStringLiteral("HttpResponse.success: ") + QString::fromUtf8(hugeBody);
    const QString cut = line.left(LogUtils::kMaxLineChars) +
                        QStringLiteral(" … (%1 more characters left out)").arg(line.size() - LogUtils::kMaxLineChars);
    // The time stamp comes on top of the limit: it is added to the line after the cut.
    EXPECT_EQ(test::readFile(LogUtils::logFilePath()), QStringLiteral("[2024-03-05 14:07:09.274]:  ") + cut + "\r\n");
    EXPECT_EQ(QString::fromStdString(console), cut + "\n");

    // The uncut line is passed on purpose, to show that the debug log applies the same limit
    // itself.
    log::debugLog(line);
    log::flush();
    EXPECT_EQ(test::readFile(dir.path() + "/molvLinkDatabases/logs/2024-03-05"),
              QStringLiteral("2024-03-05 14:07:09:274 ") + cut + "\n");
    // A character of two units is kept whole or left out whole.
    const QString pairs = QString(LogUtils::kMaxLineChars - 1, QLatin1Char('x')) + QString::fromUtf8("😀😀");
    // Each emoji takes two UTF-16 units and only one unit of room is left after the x's. The cut
    // therefore falls before the first emoji, and the count is in units: two emojis make 4.
    EXPECT_EQ(LogUtils::withinLineLimit(pairs), QString(LogUtils::kMaxLineChars - 1, QLatin1Char('x')) +
                                                    QStringLiteral(" … (4 more characters left out)"));
}

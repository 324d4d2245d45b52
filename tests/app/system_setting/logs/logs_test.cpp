// The logs page on a real app.db: its lines (time, gap, user and content), their order, an empty
// log, a database that cannot be opened, and its screenshots.
#include "app/system_setting/logs/logs.h"

#include "app/databases/logs_code.h"
#include "app/databases/logs_dao.h"
#include "app/system_setting/logs/logs_list_model.h"
#include "app/system_setting/logs/logs_row_delegate.h"
#include "app/tool/time_data.h"
#include "app/widgets/toast.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/databases/app_db_fixture.h"
#include "tests/support/wait.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace molv {
namespace {

using test::await;

// QDateTime built from a bare date and time takes them as local time, so the expected clock texts
// do not depend on the zone of the machine that runs the test.
std::int64_t localTime(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Leaving createdAt as std::nullopt makes an entry without a time, the case in which the line
// consists of user and content alone.
LogsEntity entry(const QString& user, const QString& content, std::optional<std::int64_t> createdAt) {
    LogsEntity e;
    e.user = user;
    e.content = content;
    e.createdAt = createdAt;
    return e;
}

TEST(LogsLine, TimeAsYearMonthPaddedDayAndMinutesAndNothingWithoutOne) {
    // Only the day and the clock are padded: month 2 stays "2" while day 3 becomes "03", giving
    // "2026-2-03 09:05". The December and midnight rows cover a two-digit month and an hour of 00.
    const struct {
        std::optional<std::int64_t> at;
        const char* time;
    } cases[] = {
        {localTime(2026, 2, 3, 9, 5), "2026-2-03 09:05"},
        {localTime(2026, 12, 31, 23, 59), "2026-12-31 23:59"},
        {localTime(2027, 1, 1, 0, 0), "2027-1-01 00:00"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logs_page::timeText(entry(QStringLiteral("ann"), QStringLiteral("x"), c.at)),
                  QString::fromLatin1(c.time));
    // The {} is an empty time. User and content are joined with nothing between them, so the blank
    // in "ann create/edit" comes from the content itself, and "ann" with "switch" gives
    // "annswitch".
    EXPECT_EQ(logs_page::entryText(entry(QStringLiteral("ann"), QStringLiteral(" create/edit"), {})),
              QStringLiteral("ann create/edit"));
    EXPECT_EQ(logs_page::entryText(entry(QStringLiteral("ann"), QStringLiteral("switch"), {})),
              QStringLiteral("annswitch"));
}

// Gives each test an app.db, a fixed window size and helpers that write entries and read the
// page's lines back through its model.
class LogsPage : public test::AppDbTest {
protected:
    void SetUp() override {
        AppDbTest::SetUp();
        test::useBuiltTranslations();
        ScreenScale::instance().setWindowSize({1280, 720});
    }
    void TearDown() override {
        // The translator is one shared instance and some tests switch its locale, so it is put
        // back before the next test compares texts.
        Translator::instance().setLocale(QStringLiteral("en_US"));
        AppDbTest::TearDown();
    }
    // Stores the entries in this order, through the log's own access object.
    void store(const QList<LogsEntity>& entries) {
        const auto db = await(GlobalDB::instance().database());
        // Each insert is awaited before the next one starts, which is what makes the stored order
        // the order of the list.
        for (const LogsEntity& e : entries) await(db->logsDao().insertItem(e));
    }
    // A page whose load has ended.
    std::unique_ptr<Logs> open() {
        auto page = std::make_unique<Logs>();
        page->resize(1000, 600);
        // Building a page already starts a load, but nothing tells when it ends. Awaiting
        // getLogsList here means the rows are in the model before a test reads them.
        await(page->state()->getLogsList());
        return page;
    }
    // Reads the default display role row by row, which is the whole line: time, user and content
    // in one text.
    static QStringList lines(const Logs& page) {
        QStringList out;
        const QAbstractItemModel* model = page.list()->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
        return out;
    }
};

TEST_F(LogsPage, LinesOldestFirstWithTheUserAndTheContentRunTogether) {
    CurrentUser::set(QStringLiteral("alice"));
    // As the dialogs write it: a leading blank before the text.
    const QString saved = LogsCode::dataBaseLogText(2, QStringLiteral("bob"));
    // The expected texts below rely on this blank as the gap between "alice" and the message;
    // without it they would describe another format.
    ASSERT_TRUE(saved.startsWith(u' '));
    // The second content holds markup that must come back character for character. The third entry
    // has no time and is expected last.
    store({entry(QStringLiteral("alice"), saved, localTime(2026, 2, 3, 9, 5)),
           entry(QStringLiteral("bob"), QStringLiteral("<b>switch</b>"), localTime(2026, 11, 20, 14, 30)),
           entry(QStringLiteral("carl"), QStringLiteral("no time"), std::nullopt)});
    const auto page = open();
    // A line with a time gets one blank after it. Without a time there is no leading blank either,
    // so "carl" and "no time" give "carlno time".
    EXPECT_EQ(lines(*page),
              (QStringList{QStringLiteral("2026-2-03 09:05 alice") + saved,
                           QStringLiteral("2026-11-20 14:30 bob<b>switch</b>"), QStringLiteral("carlno time")}));
    const QAbstractItemModel* model = page->list()->model();
    EXPECT_EQ(model->index(0, 0).data(LogsListModel::TimeRole).toString(), QStringLiteral("2026-2-03 09:05"));
    // mid(1) drops the leading blank of the saved text and "alice " supplies it again, so this
    // equals "alice" followed by the saved text.
    EXPECT_EQ(model->index(0, 0).data(LogsListModel::EntryRole).toString(), QStringLiteral("alice ") + saved.mid(1));
    EXPECT_EQ(model->index(2, 0).data(LogsListModel::TimeRole).toString(), QString());

    // The text starts 10 after the time; without a time it takes the whole line.
    const QFont font = model->index(0, 0).data(Qt::FontRole).value<QFont>();
    // The line starts at x = 0, so the expected left edge of the text is just the width of the
    // time plus the gap.
    const QRect line(0, 0, 800, 30);
    const QString time = QStringLiteral("2026-2-03 09:05");
    EXPECT_EQ(LogsRowDelegate::entryRect(line, time, font).left(),
              QFontMetrics(font).horizontalAdvance(time) + LogsRowDelegate::kGap);
    EXPECT_EQ(LogsRowDelegate::entryRect(line, QString(), font), line);
    EXPECT_EQ(page->title()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogsPage, AnEmptyLogShowsTheTitleAlone) {
    const auto page = open();
    EXPECT_EQ(page->title()->text(), molv::tr("recentNews"));
    EXPECT_EQ(page->list()->model()->rowCount(), 0);
    // The locale changes while the page is open, so the title has to be translated again in place.
    Translator::instance().setLocale(QStringLiteral("zh_CN"));
    EXPECT_EQ(page->title()->text(), molv::tr("recentNews"));
    // The comparison above would also hold if both sides gave the bare key; this check rules that
    // out.
    EXPECT_NE(page->title()->text(), QStringLiteral("recentNews"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogsPage, ADatabaseThatCannotBeOpenedIsToldAndTheListStaysEmpty) {
    // No seed assets: the opening of the new app.db fails.
    QTemporaryDir empty;
    // The root has to point to the empty folder before the page is built, because building it
    // starts the load.
    assets::setRootForTests(empty.path());
    QStringList toasts;
    setToastHandler([&](const QString& t) { toasts << t; });
    Logs page;
    // The whole list is compared, so the wait ends on exactly one toast with this text.
    MOLV_WAIT_EQ(toasts, QStringList{molv::tr("logsReadFailed")});
    // The handler holds a reference to the local list, so it is taken out before that list goes
    // out of scope.
    setToastHandler({});
    EXPECT_EQ(page.list()->model()->rowCount(), 0);
    EXPECT_EQ(page.title()->text(), molv::tr("recentNews"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogsPage, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QList<LogsEntity> entries;
    const std::int64_t start = localTime(2026, 2, 3, 9, 5);
    // Users repeat every three rows and message kinds every two, so both kinds appear with both
    // names. Rows are 37 minutes apart: row 39 is 1443 minutes after the first, at 09:08 on the
    // next day, so the list crosses midnight.
    for (int i = 0; i < 40; ++i) {
        const QString who = i % 3 == 0 ? QStringLiteral("admin") : QStringLiteral("Mei Ling");
        const QString what = i % 2 == 0 ? LogsCode::dataBaseLogText(3, QStringLiteral("ML-420T #%1").arg(i))
                                        : QStringLiteral("下载失败 firmware V2.1.%1").arg(i);
        entries << entry(who, what, start + std::int64_t(i) * 37 * 60 * 1000);
    }
    store(entries);
    // The entries are stored once, before this loop, so the pictures differ by locale and not by
    // log content. Each locale gets a newly built page.
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        ASSERT_TRUE(Translator::instance().setLocale(locale));
        const auto page = open();
        page->resize(1040, 720);
        page->show();
        // Lets the pending show and layout events run, so that the grab takes the page in its
        // final size.
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(out + QStringLiteral("/logs_%1.png").arg(locale)));
    }
}

} // namespace
} // namespace molv

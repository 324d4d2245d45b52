/*
 * Drives a complete HomePage through taps on its keys and readings from a fake scale driver, then
 * checks the texts, key fills and driver commands that follow. The fixture shows the page at
 * 1280x720 and lets it settle before a test body runs, so keys can be found by title at once.
 * Typed characters end up in the shared product repository, which outlives a page, while results
 * are read back from the displays, the page's bloc or the driver's command list. The clock and
 * weight formatting functions are tested without a page, and the shutdown test hosts the page in a
 * Navigator.
 */
#include "app/home/board_grid_view.h"
#include "app/home/home_bottom_dashboard.h"
#include "app/home/home_page.h"
#include "app/home/home_right_dashboard.h"
#include "app/home/home_ticker_bloc.h"
#include "app/home/home_title_component_view.h"
#include "app/home/time_view.h"
#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"
#include "tests/app/home/home_fixture.h"

#include <QLabel>

using namespace molv;

namespace {

struct HomePageTest : test::HomeFixture {
    // The base fixture is constructed before this member and destroyed after it, so the page lives
    // entirely inside the fixture's environment even when a test replaces it.
    std::unique_ptr<HomePage> page = std::make_unique<HomePage>();
    HomePageTest() {
        page->resize(1280, 720);
        page->show();
        settle();
    }
    // Looks the face up afresh on each call, so it follows a replaced page or a rebuilt grid. A
    // pointer kept across either may be stale.
    KeyFace* key(const QString& title) const { return page->rightDashboard()->grid()->faceOf(title); }
    // Searches the letter keyboard, not the right-hand grid. The title ← exists in both, where it
    // types a character here but clears the keyword there.
    LetterKey* letter(const QString& title) const { return page->bottomDashboard()->keyboard()->key(title); }
    // With an empty keyword this returns the prompt text rather than an empty string, so tests
    // compare against the prompt.
    QString display() const { return page->rightDashboard()->keywordDisplay()->text(); }
    void type(const QStringList& titles) {
        for (const QString& t : titles) tap(key(t));
    }
};

} // namespace

TEST_F(HomePageTest, KeywordShowsWhatTheKeysTyped) {
    EXPECT_EQ(display(), QStringLiteral("请输入PLU"));
    // Three taps give four characters because the 00 key adds two at once. Leading zeros stay,
    // since the keyword is text and not a number.
    type({"0", "0", "00"});
    EXPECT_EQ(display(), QStringLiteral("0000"));

    tap(key(QStringLiteral("←"))); // the right-hand arrow clears
    EXPECT_EQ(display(), QStringLiteral("请输入PLU"));

    type({"1", "2"});
    tap(key(QStringLiteral("退格")));
    EXPECT_EQ(display(), QStringLiteral("1"));
    tap(key(QStringLiteral("退格")));
    tap(key(QStringLiteral("退格"))); // nothing left to take
    EXPECT_EQ(display(), QStringLiteral("请输入PLU"));

    // On the letter keyboard the arrows are characters like the letters.
    for (const char* t : {"q", "l", "↓", "←"}) tap(letter(QString::fromUtf8(t)));
    EXPECT_EQ(display(), QStringLiteral("ql↓←"));
}

TEST_F(HomePageTest, ANewPageStartsEmptyWhileTheKeywordLivesOn) {
    type({"1", "2"});
    EXPECT_EQ(display(), QStringLiteral("12"));
    // Deletes the old page first. A plain assignment would construct the new page while the old
    // one still existed.
    page.reset();
    page = std::make_unique<HomePage>();
    page->resize(1280, 720);
    page->show();
    settle();
    // The new page shows the prompt although the keyword is still 12. The next key appends to the
    // kept text, so typing 3 makes the display jump from the prompt to 123.
    EXPECT_EQ(display(), QStringLiteral("请输入PLU"));
    type({"3"});
    EXPECT_EQ(display(), QStringLiteral("123"));
}

TEST_F(HomePageTest, PeelLeavesTareModeOnlyAfterATareReading) {
    const struct {
        const char* mode; // of the latest reading; null: none yet
        const char* command;
    } cases[] = {{nullptr, "tare"}, {"Tare", "exitTare"}, {"tare", "tare"}, {"Normal", "tare"}};
    for (const auto& c : cases) {
        // A fresh page per case keeps the previous case's reading from deciding the command. The
        // match is exact: Tare gives exitTare, while tare in lower case counts as not being in
        // tare mode.
        page = std::make_unique<HomePage>();
        page->resize(1280, 720);
        page->show();
        settle();
        if (c.mode) send(reading(QString::fromLatin1(c.mode)));
        // Cleared right before the tap, so the comparison covers the commands of this tap alone.
        driver->clearCommands();
        tap(key(QStringLiteral("去皮")));
        EXPECT_EQ(driver->commands(), QStringList{QString::fromLatin1(c.command)}) << (c.mode ? c.mode : "no reading");
    }
    driver->clearCommands();
    tap(key(QStringLiteral("归零")));
    EXPECT_EQ(driver->commands(), QStringList{"zero"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(HomePageTest, FailingScaleCommandsReachTheErrorHook) {
    // One command gets an error reply and the other an answer of the wrong type; either way a tap
    // adds one entry to errors, which makes two.
    driver->answer(QStringLiteral("tare"), scale::FakeScaleDriver::Answer::Error);
    driver->answer(QStringLiteral("zero"), scale::FakeScaleDriver::Answer::NotAnInteger);
    tap(key(QStringLiteral("去皮")));
    tap(key(QStringLiteral("归零")));
    EXPECT_EQ(errors.size(), 2);

    driver.reset(); // no driver at all
    // Emptied so that the count of two below belongs to the taps made without a driver.
    errors.clear();
    tap(key(QStringLiteral("去皮")));
    tap(key(QStringLiteral("归零")));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(page->tareReadout()->weightText(), QStringLiteral("0.000"));
}

TEST_F(HomePageTest, ReadoutsShowEachReadingWithThreeDecimals) {
    EXPECT_EQ(page->weightReadout()->weightText(), QStringLiteral("0.000"));
    EXPECT_EQ(page->weightReadout()->unit(), QString());
    send(reading(QStringLiteral("Tare"), QStringLiteral("1.5"), QStringLiteral("0.25")));
    EXPECT_EQ(page->weightReadout()->weightText(), QStringLiteral("1.500"));
    EXPECT_EQ(page->weightReadout()->unit(), QStringLiteral("kg"));
    EXPECT_EQ(page->tareReadout()->weightText(), QStringLiteral("0.250"));

    // Rebuild counts are taken before an identical reading is sent. The weight readout still
    // rebuilds once, because a reading makes a new state even when its numbers are unchanged.
    const int before = page->weightReadout()->rebuilds();
    const int keywordBefore = page->rightDashboard()->keywordDisplay()->rebuilds();
    send(reading(QStringLiteral("Tare"), QStringLiteral("1.5"), QStringLiteral("0.25")));
    EXPECT_EQ(page->weightReadout()->rebuilds(), before + 1);
    // Other parts keep what they show.
    EXPECT_EQ(page->rightDashboard()->keywordDisplay()->rebuilds(), keywordBefore);
    EXPECT_EQ(key(QStringLiteral("当前"))->rebuilds(), 1);

    // Neither text is a finite number, so both readouts fall back to 0.000 instead of keeping
    // 1.500 and 0.250.
    send(scale::FakeScaleDriver::reading(QStringLiteral("Normal"), QStringLiteral("kg"), QStringLiteral("nan"),
                                         QStringLiteral("heavy")));
    EXPECT_EQ(page->weightReadout()->weightText(), QStringLiteral("0.000"));
    EXPECT_EQ(page->tareReadout()->weightText(), QStringLiteral("0.000"));
}

TEST_F(HomePageTest, FilterHighlightFollowsTheSearchModeAndTradeKeysStayPlain) {
    using F = KeyFace::Fill;
    KeyFace* plu = key(QStringLiteral("单品\nPLU"));
    KeyFace* price = key(QStringLiteral("密码"));
    EXPECT_EQ(plu->fill(), F::Selected);
    EXPECT_EQ(price->fill(), F::Gradient);

    QList<ProductSearchOptionsPtr> published;
    QObject::connect(&ProductRepository::instance(), &ProductRepository::optionsChanged, page.get(),
                     [&](ProductSearchOptionsPtr o) { published << o; });
    // Choosing the mode that is already selected changes no options and publishes nothing; the tap
    // on price is a real change and publishes once.
    tap(plu);
    EXPECT_TRUE(published.isEmpty());
    tap(price);
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(price->fill(), F::Selected);
    EXPECT_EQ(plu->fill(), F::Gradient);

    // Snapshot for the keys below: trade, print and shutdown keys must leave the state equal to
    // it.
    const HomeState before = page->bloc()->state();
    for (const char* t : {"多品\n一码", "临时\n变价", "单价\n折扣", "永久\n变价", "总价\n折扣"}) {
        tap(key(QString::fromUtf8(t)));
        EXPECT_EQ(key(QString::fromUtf8(t))->fill(), F::Gradient) << t;
    }
    for (const char* t : {"关机", "确定\n打印", "复印", "对纸"}) tap(key(QString::fromUtf8(t)));
    EXPECT_EQ(page->bloc()->state(), before);
    EXPECT_TRUE(page->isVisible());
}

TEST_F(HomePageTest, ToggleKeysLightUpAndGoOutButKeepTheirSubtitles) {
    using F = KeyFace::Fill;
    for (const auto& [title, subtitle] : {std::pair{"当前", "自动打印"}, std::pair{"单品", "未锁定"}}) {
        KeyFace* face = key(QString::fromUtf8(title));
        tap(face);
        EXPECT_EQ(face->fill(), F::Selected) << title;
        tap(face);
        EXPECT_EQ(face->fill(), F::Gradient) << title;
        // Gathered after the key went on and off again, to show that the subtitle is fixed text
        // that does not follow the toggle.
        QStringList texts;
        for (auto* l : face->findChildren<QLabel*>()) texts << l->text();
        EXPECT_EQ(texts, (QStringList{QString::fromUtf8(title), QString::fromUtf8(subtitle)}));
    }
    EXPECT_FALSE(page->bloc()->state().autoPrint);
    EXPECT_FALSE(page->bloc()->state().productLocked);
}

TEST_F(HomePageTest, OneClockPerPageAcrossRebuildsStoppedWithThePage) {
    HomeTickerBloc* clock = page->ticker();
    tap(key(QStringLiteral("5")));
    send(reading(QStringLiteral("Tare"), QStringLiteral("2")));
    // The last size is the starting one again, but the parts have been rebuilt on the way, so
    // displays and keys are looked up anew afterwards while the clock pointer must still match.
    for (const QSize size : {QSize(1600, 900), QSize(1024, 700), QSize(1280, 720)}) {
        ScreenScale::instance().setWindowSize(size);
        settle();
    }
    EXPECT_EQ(page->findChildren<HomeTickerBloc*>().size(), 1);
    EXPECT_EQ(page->ticker(), clock);
    EXPECT_TRUE(clock->isRunning());
    // The rebuilt parts show the same state.
    EXPECT_EQ(display(), QStringLiteral("5"));
    EXPECT_EQ(page->weightReadout()->weightText(), QStringLiteral("2.000"));
    EXPECT_EQ(key(QStringLiteral("单品\nPLU"))->fill(), KeyFace::Fill::Selected);
    EXPECT_EQ(page->timeView()->text(), clockText(clock->state().time));

    // A QPointer turns null when its object is destroyed, which shows that the clock goes with the
    // page.
    QPointer<HomeTickerBloc> gone(clock);
    page.reset();
    EXPECT_TRUE(gone.isNull());
}

TEST(ClockTextTest, TwentyFourHourHoursAndMinutes) {
    const QDate day(2026, 3, 4);
    const struct {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(9, 5, 59), "09:05"}, {QTime(21, 5), "21:05"}, {QTime(0, 0), "00:00"}, {QTime(23, 59, 59), "23:59"}};
    // Seconds are cut off and not rounded: 09:05:59 gives 09:05, and 23:59:59 stays on 23:59
    // instead of turning into 00:00.
    for (const auto& c : cases) EXPECT_EQ(clockText(QDateTime(day, c.time)), QString::fromLatin1(c.text)) << c.text;
}

TEST(WeightTextTest, ThreeDecimalsAndNoNonNumbers) {
    EXPECT_EQ(formatWeightText(1.5), QStringLiteral("1.500"));
    EXPECT_EQ(formatWeightText(1.25), QStringLiteral("1.250"));
    EXPECT_EQ(formatWeightText(-0.5), QStringLiteral("-0.500"));
    // NaN and infinity have no useful decimal text, so they are shown as zero, unlike a negative
    // weight, which keeps its sign.
    EXPECT_EQ(formatWeightText(std::nan("")), QStringLiteral("0.000"));
    EXPECT_EQ(formatWeightText(HUGE_VAL), QStringLiteral("0.000"));
}

TEST_F(HomePageTest, ShutdownPopsThePageOffTheRouteAbove) {
    // Drops the fixture's own page, so the one made by the route generator is the only HomePage in
    // the test.
    page.reset();
    Settings::instance().setTimeoutMs(QStringLiteral("navigatorTransition"), 0);
    Navigator nav;
    nav.resize(1280, 720);
    nav.setRouteGenerator([](const QString& name) -> Route {
        if (name == HomePage::routeName) return {new HomePage, true};
        if (name == QLatin1String("login")) return {new QLabel(name), true};
        return {};
    });
    nav.show();
    // The login route lies below the home page, so the pop takes the depth from 2 to 1 and leaves
    // a page to return to.
    nav.pushNamed(QStringLiteral("login"));
    nav.pushNamed(HomePage::routeName);
    settle();
    auto* till = qobject_cast<HomePage*>(nav.topPage());
    ASSERT_NE(till, nullptr);
    QPointer<HomePage> watch(till);
    tap(till->shutdownButton());
    EXPECT_EQ(nav.depth(), 1);
    // Removing the page closes its till component with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
}

/*
 * Checks the state logic behind the home screen without showing a page: the shared product
 * repository, the home, product area and ticker blocs, and the text form of the enumerations.
 * Input comes as readings from the fixture's fake scale, events added to a bloc or calls on the
 * repository. Results are read from a bloc's state or counted with a spy on stateChanged. The
 * repository notifies its listeners through the event loop, so a test that changes the options has
 * to settle before it looks at what followed.
 */
#include "app/home/home_product_list_view_bloc.h"
#include "app/home/home_ticker_bloc.h"
#include "platform/engine/settings.h"
#include "tests/app/home/home_fixture.h"

#include <QSignalSpy>

using namespace molv;

namespace {
using HomeStateTest = test::HomeFixture;
ProductRepository& repo() {
    return ProductRepository::instance();
}
} // namespace

TEST(WeightInfoTest, OnlyTareWithACapitalIsTareMode) {
    // The comparison is exact, so case and a trailing space both matter. The extra parentheses in
    // the check keep the preprocessor from splitting the braced initializer at its commas.
    for (const auto& [mode, tare] : std::initializer_list<std::pair<const char*, bool>>{
             {"Tare", true}, {"tare", false}, {"TARE", false}, {"Tare ", false}, {"", false}, {"Normal", false}})
        EXPECT_EQ((WeightInfo{QString::fromLatin1(mode), {}, 0, 0}.isTareMode()), tare) << mode;
}

TEST(HomeEnumsTest, TextFormNamesTheEnumerationAndTheValue) {
    EXPECT_EQ(toString(HomePluSettingType::makeZero), QStringLiteral("HomePluSettingType.makeZero"));
    EXPECT_EQ(toString(HomeProductFilterMode::price), QStringLiteral("HomeProductFilterMode.price"));
    EXPECT_EQ(toString(HomeInteractMode::tradeDiscount), QStringLiteral("HomeInteractMode.tradeDiscount"));
    EXPECT_EQ(toString(HomeLetterMenuType::letterL), QStringLiteral("HomeLetterMenuType.letterL"));
    EXPECT_EQ(toString(HomeLetterMenuType::hideKeyboard), QStringLiteral("HomeLetterMenuType.hideKeyboard"));
}

TEST_F(HomeStateTest, RepositoryPublishesOnlyRealChanges) {
    QList<ProductSearchOptionsPtr> published;
    QObject listener; // ends the connection with the test
    QObject::connect(&repo(), &ProductRepository::optionsChanged, &listener,
                     [&](ProductSearchOptionsPtr o) { published << o; });
    const struct {
        const char* step;
        std::function<void()> act;
        const char* keyword;
        bool publishes;
    } steps[] = {
        {"backspace on empty", [] { repo().searchKeyBackspace(); }, "", false},
        {"clear on empty", [] { repo().clearSearchKey(); }, "", false},
        {"same mode", [] { repo().setSearchFilterMode(HomeProductFilterMode::plu); }, "", false},
        {"add 1", [] { repo().addSearchKeyString(QStringLiteral("1")); }, "1", true},
        {"backspace on 1", [] { repo().searchKeyBackspace(); }, "", true},
        {"add 12", [] { repo().addSearchKeyString(QStringLiteral("12")); }, "12", true},
        {"other mode", [] { repo().setSearchFilterMode(HomeProductFilterMode::price); }, "12", true},
        {"clear 12", [] { repo().clearSearchKey(); }, "", true},
    };
    // The steps run on one repository and build on each other, so their order matters: the
    // backspace that empties the keyword needs the 1 added just before it.
    for (const auto& s : steps) {
        const qsizetype before = published.size();
        s.act();
        // Checked before the event loop runs, so a repository that notified from inside the call
        // would fail here.
        EXPECT_TRUE(published.size() == before) << s.step << ": listeners hear of it from the event loop";
        test::HomeFixture::settle();
        EXPECT_EQ(published.size(), before + (s.publishes ? 1 : 0)) << s.step;
        EXPECT_EQ(repo().options()->keyword, QString::fromUtf8(s.keyword)) << s.step;
        if (s.publishes) {
            // Listeners get the very options the repository now holds, not merely ones with the
            // same keyword.
            EXPECT_EQ(published.last(), repo().options()) << s.step;
        }
    }
    // Clearing the keyword came after the mode change and must not have reset the mode.
    EXPECT_EQ(repo().options()->mode, HomeProductFilterMode::price);
}

TEST_F(HomeStateTest, EveryReadingIsANewStateEvenWithTheSameNumbers) {
    HomeBloc bloc;
    QSignalSpy states(&bloc, &BlocBase::stateChanged);
    send(reading(QStringLiteral("Normal"), QStringLiteral("1.5")));
    const WeightInfoPtr first = bloc.state().weightInfo;
    send(reading(QStringLiteral("Normal"), QStringLiteral("1.5")));
    EXPECT_EQ(states.count(), 2);
    // Equal states are not emitted, so two signals for the same numbers mean that the weight
    // object itself, compared by pointer, makes the states differ.
    EXPECT_NE(bloc.state().weightInfo, first);
    EXPECT_DOUBLE_EQ(bloc.state().weightInfo->netWeight, 1.5);
    EXPECT_EQ(bloc.state().weightInfo->unit, QStringLiteral("kg"));
}

TEST_F(HomeStateTest, MalformedReadingsAreDroppedAndUnreadableWeightsReadAsZero) {
    HomeBloc bloc;
    QSignalSpy states(&bloc, &BlocBase::stateChanged);
    for (const auto& m : scale::FakeScaleDriver::malformedReadings()) send(m.arguments);
    // A malformed reading is dropped as a whole: no state is emitted and the unit stays empty as
    // at the start.
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(bloc.state().weightInfo->unit, QString());

    for (const auto& m : scale::FakeScaleDriver::unreadableWeights()) {
        send(reading(QStringLiteral("Normal"), QStringLiteral("9"), QStringLiteral("9"))); // something to replace
        send(m.arguments);
        // Zero here proves that the reading was accepted. Had it been dropped, the 9 from the line
        // before would still stand.
        EXPECT_EQ(bloc.state().weightInfo->netWeight, 0) << m.name;
        EXPECT_EQ(bloc.state().weightInfo->tareWeight, 0) << m.name;
    }
}

TEST_F(HomeStateTest, KeysChangeOnlyTheirFieldsAndTradeModesChangeNothing) {
    HomeBloc bloc;
    QSignalSpy states(&bloc, &BlocBase::stateChanged);
    const HomeState initial = bloc.state();
    bloc.add(HomeInteractModeChangeEvent{HomeInteractMode::priceEdit});
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(bloc.state(), initial);

    bloc.add(HomeAutoPrintEvent{true});
    bloc.add(HomeProductLockStatusEvent{true});
    bloc.add(HomeProductLockStatusEvent{true}); // equal state: not emitted
    // Three events give two signals, because the second lock event produces a state equal to the
    // current one.
    EXPECT_EQ(states.count(), 2);
    EXPECT_TRUE(bloc.state().autoPrint);
    EXPECT_TRUE(bloc.state().productLocked);
    EXPECT_EQ(bloc.state().filterMode, HomeProductFilterMode::plu);
    EXPECT_EQ(bloc.state().interactMode, HomeInteractMode::normal);

    // The filter mode of the state stays plu; the search options carry the chosen one.
    repo().setSearchFilterMode(HomeProductFilterMode::price);
    settle();
    EXPECT_EQ(bloc.state().searchOptions->mode, HomeProductFilterMode::price);
    EXPECT_EQ(bloc.state().filterMode, HomeProductFilterMode::plu);
}

TEST_F(HomeStateTest, AClosedBlocNoLongerFollowsTheScaleOrTheOptions) {
    HomeBloc bloc;
    // Closed before the spy is attached, so whatever closing itself emits is not counted.
    bloc.close();
    QSignalSpy states(&bloc, &BlocBase::stateChanged);
    send(reading(QStringLiteral("Tare")));
    repo().addSearchKeyString(QStringLiteral("5"));
    // Option changes arrive through the event loop; without settling, a bloc that still listened
    // would go unnoticed.
    settle();
    EXPECT_EQ(states.count(), 0);
}

TEST_F(HomeStateTest, ProductAreaFollowsTheOptionsFromPageZero) {
    HomeProductListViewBloc bloc;
    EXPECT_EQ(bloc.state().columns, 2);
    EXPECT_EQ(bloc.state().rows, 4);
    repo().addSearchKeyString(QStringLiteral("7"));
    settle();
    // The state takes over the repository's current options object and stays on the first page.
    EXPECT_EQ(bloc.state().searchOptions, repo().options());
    EXPECT_EQ(bloc.state().pageIndex, 0);
}

TEST_F(HomeStateTest, TickerRenewsTheTimeUntilClosed) {
    // Set before the ticker is constructed, so that it can start with 5 ms rather than its usual
    // interval. The wait below returns at the first tick.
    Settings::instance().setTimeoutMs(QStringLiteral("home_ticker_interval"), 5);
    HomeTickerBloc ticker;
    QSignalSpy ticks(&ticker, &BlocBase::stateChanged);
    EXPECT_TRUE(ticks.wait(5000));
    EXPECT_TRUE(ticker.isRunning());
    ticker.close();
    EXPECT_FALSE(ticker.isRunning());
}

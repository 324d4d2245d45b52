/*
 * Checks the small pieces that screens are built from: state holders that signal changes, values
 * found through parent widgets, form validation, scaling to the design size, and toast and loading
 * overlays. ScreenScale and OverlayHost keep their state across tests, so the tests using them
 * detach their window before it is destroyed, and the scale tests also restore 1280 x 720.
 */
#include "platform/core/bloc.h"
#include "platform/ui/form_input.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/provider.h"
#include "platform/ui/screen_scale.h"
#include "tests/support/wait.h"

#include "platform/engine/settings.h"
#include "tests/support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace molv;

namespace {

struct Counter {
    int value = 0;
    // Equality is what tells a repeated state from a change.
    bool operator==(const Counter&) const = default;
};
struct Set {
    int to;
};
// CounterBloc registers no handler for this event, so adding it must have no effect.
struct Unhandled {};

class CounterBloc : public Bloc<Counter> {
public:
    CounterBloc() : Bloc(Counter{}) {
        on<Set>([this](const Set& e) { emitState(Counter{e.to}); });
    }
};

} // namespace

TEST(BlocTest, FirstEmissionAlwaysGoesOutThenOnlyChanges) {
    CounterBloc bloc;
    QSignalSpy spy(&bloc, &BlocBase::stateChanged);
    // Five events give two signals: the first 0 and the first 2. The repeats are dropped, and the
    // unhandled event emits nothing.
    bloc.add(Set{0}); // equal to the initial state, but the first emission
    bloc.add(Set{0});
    bloc.add(Set{2});
    bloc.add(Set{2});
    bloc.add(Unhandled{});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(bloc.state().value, 2);
}

TEST(ProviderTest, NearestProvidedValueWins) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    QObject outer, inner;
    outer.setObjectName(QStringLiteral("outer"));
    inner.setObjectName(QStringLiteral("inner"));
    provider::provide(&root, &outer);
    EXPECT_EQ(provider::of<QObject>(leaf), &outer);
    provider::provide(middle, &inner);
    EXPECT_EQ(provider::of<QObject>(leaf), &inner);
    // The search starts at the widget itself, so the root finds its own value; it never looks down
    // to the nearer one of the middle widget.
    EXPECT_EQ(provider::of<QObject>(&root), &outer);
    // The lookup goes by type as well: only plain QObjects were provided, so asking for a timer
    // gives null.
    EXPECT_EQ(provider::of<QTimer>(leaf), nullptr);
}

namespace {
// The struct passes itself to its base so that the base can reach this validator. nullopt means
// valid, and a value is the error.
struct NotEmpty : FormInput<NotEmpty, QString, int> {
    static std::optional<int> validator(const QString& v) { return v.isEmpty() ? std::optional<int>(1) : std::nullopt; }
};
} // namespace

TEST(FormInputTest, StatusFollowsPureAndValidity) {
    const auto pure = NotEmpty::pure();
    const auto dirtyEmpty = NotEmpty::dirty(QString());
    const auto dirtyFull = NotEmpty::dirty(QStringLiteral("a"));
    // The form is pure only while all its inputs are. Once one is dirty, the validity of every
    // input counts, also that of the untouched ones.
    EXPECT_EQ(validateForm(pure, NotEmpty::pure()), FormStatus::pure);
    EXPECT_EQ(validateForm(pure, dirtyEmpty), FormStatus::invalid);
    EXPECT_EQ(validateForm(dirtyFull, NotEmpty::pure(QStringLiteral("b"))), FormStatus::valid);
    EXPECT_EQ(validateForm(dirtyFull, pure), FormStatus::invalid); // a pure empty input is not valid
    // Both hold an empty text, so it is the pure flag that makes them differ.
    EXPECT_FALSE(pure == dirtyEmpty);
    EXPECT_TRUE(dirtyFull == NotEmpty::dirty(QStringLiteral("a")));
    EXPECT_FALSE(isValidated(FormStatus::pure));
    EXPECT_FALSE(isValidated(FormStatus::invalid));
    // Being validated describes the inputs, not the outcome of sending them, so a failed
    // submission still counts.
    EXPECT_TRUE(isValidated(FormStatus::submissionFailure));
}

TEST(ScreenScaleTest, ScalesAgainstTheDesignAndSignalsResizes) {
    auto& s = ScreenScale::instance();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    s.attach(&window);
    // The design is 1920 x 1080, so a window of 1280 x 720 scales by 2/3: 1920 becomes 1280 and a
    // text of 30 becomes 20.
    EXPECT_DOUBLE_EQ(s.width(1920), 1280);
    EXPECT_DOUBLE_EQ(s.height(1080), 720);
    EXPECT_DOUBLE_EQ(s.text(30), 20);
    QSignalSpy spy(&s, &ScreenScale::resized);
    window.resize(960, 500);
    EXPECT_EQ(spy.count(), 1);
    // 960 / 1920 is one half, so 100 becomes 50.
    EXPECT_DOUBLE_EQ(s.width(100), 50);
    EXPECT_DOUBLE_EQ(s.height(1080), 700); // never below the 700 floor
    s.attach(nullptr);
    s.setWindowSize({1280, 720});
}

// What a platform reports as the window's size, and the frame the design is scaled to.
TEST(ScreenScaleTest, FrameStaysUsableWhateverSizeThePlatformReports) {
    const struct {
        QSize reported;
        QSizeF frame;
    } cases[] = {
        {{1280, 720}, {1280, 720}}, // the runner's window
        {{1920, 1080}, {1920, 1080}}, // the design itself
        {{960, 500}, {960, 700}}, // a small window keeps the height floor
        {{640, 480}, {960, 700}}, // Qt's placeholder of an unshown window
        {{1, 1}, {960, 700}}, // a frame buffer of one pixel
        {{100, 30}, {960, 700}}, // a child widget's placeholder
        {{0, 0}, {1280, 720}}, // nothing reported
        {{-1, -1}, {1280, 720}}, // an invalid size
        {{0, 1080}, {1280, 720}},
        {{1920, 0}, {1280, 720}},
        {{100000, 100000}, {7680, 4320}}, // an unbounded virtual screen
        {{7680, 4320}, {7680, 4320}},
    };
    for (const auto& c : cases) {
        // Each side is limited on its own, the width to 960..7680 and the height to 700..4320, so
        // the proportions may change. If either side is zero or negative, the whole size is
        // replaced by 1280 x 720.
        const QSizeF frame = ScreenScale::frameFor(c.reported);
        EXPECT_EQ(frame, c.frame) << c.reported.width() << "x" << c.reported.height();
        // A text of the design's 25 units never shrinks below 12 logical pixels nor grows without bound.
        const double text = 25 * frame.width() / ScreenScale::designWidth;
        // The bounds follow from the width limits: 25 * 960 / 1920 = 12.5 and 25 * 7680 / 1920 =
        // 100.
        EXPECT_GE(text, 12.5);
        EXPECT_LE(text, 100);
    }
}

TEST(ScreenScaleTest, AnUnshownWindowKeepsTheCurrentSizeUntilItsFirstRealOne) {
    auto& s = ScreenScale::instance();
    // Gives the shared instance a known size, against which an ignored placeholder can be told
    // from an accepted one.
    s.setWindowSize({1280, 720});
    QWidget window; // Qt gives it a placeholder of 640 x 480 until it is shown or resized
    s.attach(&window);
    EXPECT_EQ(s.windowSize(), QSize(1280, 720));
    EXPECT_DOUBLE_EQ(s.text(30), 20);
    window.resize(1600, 900);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.windowSize(), QSize(1600, 900));
    s.setWindowSize({0, 0});
    EXPECT_EQ(s.windowSize(), QSize(1600, 900)) << "an empty size is no size";
    s.attach(nullptr);
    s.setWindowSize({1280, 720});

    QWidget resized;
    resized.resize(1920, 1080); // resized before it is shown: that size is its own
    s.attach(&resized);
    EXPECT_EQ(s.windowSize(), QSize(1920, 1080));
    s.attach(nullptr);
    s.setWindowSize({1280, 720});
}

TEST(OverlayHostTest, OneToastAtATimeForAFixedTime) {
    test::ProgramDir dir;
    // Shortens the display time to 50 ms, so that the wait below ends soon.
    Settings::instance().setTimeoutMs(QStringLiteral("toast"), 50);
    QWidget window;
    window.resize(640, 480);
    window.show();
    OverlayHost::setHost(&window);
    OverlayHost::showToast(QStringLiteral("first"));
    // Comes while the first toast is still up and replaces it; the two are not queued.
    OverlayHost::showToast(QStringLiteral("second"));
    EXPECT_EQ(OverlayHost::toastText(), QStringLiteral("second"));
    MOLV_WAIT_UNTIL(!OverlayHost::isToastShown());
    // The window is a local object, so the host must let go of it before it is destroyed.
    OverlayHost::setHost(nullptr);
}

TEST(OverlayHostTest, LoadingIsSingleAndDismissIsIdempotent) {
    QWidget window;
    window.resize(640, 480);
    window.show();
    OverlayHost::setHost(&window);
    OverlayHost::showLoading(QStringLiteral("a"));
    OverlayHost::showLoading(QStringLiteral("b"));
    EXPECT_EQ(OverlayHost::loadingText(), QStringLiteral("b"));
    int layers = 0;
    // The window has no children of its own, so each visible child widget is an overlay layer. A
    // second showLoading must change the text and not add a layer.
    for (QObject* child : window.children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible()) ++layers;
    EXPECT_EQ(layers, 1);
    OverlayHost::dismissLoading();
    // The second call finds nothing to dismiss and must do no harm, so callers needn't check
    // first.
    OverlayHost::dismissLoading();
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    OverlayHost::setHost(nullptr);
}

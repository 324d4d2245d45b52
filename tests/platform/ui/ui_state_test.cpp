#include "platform/ui/bloc.h"
#include "platform/ui/form_input.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/provider.h"
#include "platform/ui/screen_scale.h"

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
    bool operator==(const Counter&) const = default;
};
struct Set { int to; };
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
    bloc.add(Set{0});  // equal to the initial state, but the first emission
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
    EXPECT_EQ(provider::of<QObject>(&root), &outer);
    EXPECT_EQ(provider::of<QTimer>(leaf), nullptr);
}

namespace {
struct NotEmpty : FormInput<NotEmpty, QString, int> {
    static std::optional<int> validator(const QString& v) { return v.isEmpty() ? std::optional<int>(1) : std::nullopt; }
};
} // namespace

TEST(FormInputTest, StatusFollowsPureAndValidity) {
    const auto pure = NotEmpty::pure();
    const auto dirtyEmpty = NotEmpty::dirty(QString());
    const auto dirtyFull = NotEmpty::dirty(QStringLiteral("a"));
    EXPECT_EQ(validateForm(pure, NotEmpty::pure()), FormStatus::pure);
    EXPECT_EQ(validateForm(pure, dirtyEmpty), FormStatus::invalid);
    EXPECT_EQ(validateForm(dirtyFull, NotEmpty::pure(QStringLiteral("b"))), FormStatus::valid);
    EXPECT_EQ(validateForm(dirtyFull, pure), FormStatus::invalid);  // a pure empty input is not valid
    EXPECT_FALSE(pure == dirtyEmpty);
    EXPECT_TRUE(dirtyFull == NotEmpty::dirty(QStringLiteral("a")));
    EXPECT_FALSE(isValidated(FormStatus::pure));
    EXPECT_FALSE(isValidated(FormStatus::invalid));
    EXPECT_TRUE(isValidated(FormStatus::submissionFailure));
}

TEST(ScreenScaleTest, ScalesAgainstTheDesignAndSignalsResizes) {
    auto& s = ScreenScale::instance();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    s.attach(&window);
    EXPECT_DOUBLE_EQ(s.width(1920), 1280);
    EXPECT_DOUBLE_EQ(s.height(1080), 720);
    EXPECT_DOUBLE_EQ(s.text(30), 20);
    QSignalSpy spy(&s, &ScreenScale::resized);
    window.resize(960, 500);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(s.width(100), 50);
    EXPECT_DOUBLE_EQ(s.height(1080), 700);  // never below the 700 floor
    s.attach(nullptr);
    s.setWindowSize({1280, 720});
}

TEST(OverlayHostTest, OneToastAtATimeForAFixedTime) {
    test::ProgramDir dir;
    Settings::instance().setTimeoutMs(QStringLiteral("toast"), 50);
    QWidget window;
    window.resize(640, 480);
    window.show();
    OverlayHost::setHost(&window);
    OverlayHost::showToast(QStringLiteral("first"));
    OverlayHost::showToast(QStringLiteral("second"));
    EXPECT_EQ(OverlayHost::toastText(), QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(!OverlayHost::isToastShown(), 5000);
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
    for (QObject* child : window.children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible()) ++layers;
    EXPECT_EQ(layers, 1);
    OverlayHost::dismissLoading();
    OverlayHost::dismissLoading();
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    OverlayHost::setHost(nullptr);
}

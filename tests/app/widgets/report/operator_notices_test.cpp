#include "app/tool/operator_notices.h"
#include "app/widgets/report/report_binder.h"
#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// The app tests run with the device link's reports bound to the screens, as the application's
// start-up binds them: a test of a page sees the device link's notices as toasts.
class ScreensNotices : public ::testing::Environment {
public:
    void SetUp() override { bindReports(&operator_notices::reports(), QCoreApplication::instance()); }
};
[[maybe_unused]] auto* const kScreensNotices = ::testing::AddGlobalTestEnvironment(new ScreensNotices);

} // namespace

TEST(OperatorNoticesTest, ANoticeIsAToastAndABusyPhaseTheOverlayUntilIdle) {
    QWidget window;
    window.resize(400, 300);
    OverlayHost::setHost(&window);
    QStringList toasts;
    setToastHandler([&](const QString& text) { toasts << text; });

    operator_notices::notice(QStringLiteral("printer gone"));
    operator_notices::busy(QStringLiteral("connecting"));
    EXPECT_TRUE(OverlayHost::isLoadingShown());
    operator_notices::idle();
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("printer gone")});
    setToastHandler({});
    OverlayHost::setHost(nullptr);
}

// A toast keeps the kind of the notice it shows, so that a failure cannot pass for a success.
TEST(OperatorNoticesTest, AToastTellsTheKindOfItsNotice) {
    QObject view;
    Reports page;
    bindReports(&page, &view);
    QList<std::pair<ToastKind, QString>> toasts;
    setKindToastHandler([&](ToastKind kind, const QString& text) { toasts.append({kind, text}); });

    page.notice(QStringLiteral("A: written"), Reports::Kind::success);
    page.notice(QStringLiteral("B: refused"), Reports::Kind::failure);
    page.notice(QStringLiteral("choose a printer"));
    operator_notices::notice(QStringLiteral("printer gone"));
    const QList<std::pair<ToastKind, QString>> expected{{ToastKind::success, QStringLiteral("A: written")},
                                                        {ToastKind::failure, QStringLiteral("B: refused")},
                                                        {ToastKind::info, QStringLiteral("choose a printer")},
                                                        {ToastKind::info, QStringLiteral("printer gone")}};
    EXPECT_EQ(toasts, expected);
    setToastHandler({});
}

// Reports put in place take every notice while they are there; the bound ones come back after.
TEST(OperatorNoticesTest, ReplacedReportsTakeTheNoticesUntilTheBoundOnesComeBack) {
    QStringList toasts, replaced;
    setToastHandler([&](const QString& text) { toasts << text; });
    Reports own;
    QObject::connect(&own, &Reports::noticed, &own, [&](Reports::Kind, const QString& text) { replaced << text; });
    Reports* previous = operator_notices::replaceReports(&own);
    operator_notices::notice(QStringLiteral("one"));
    operator_notices::replaceReports(previous);
    operator_notices::notice(QStringLiteral("two"));
    EXPECT_EQ(replaced, QStringList{QStringLiteral("one")});
    EXPECT_EQ(toasts, QStringList{QStringLiteral("two")});
    setToastHandler({});
}

// A slow store call's wait lies over a page's busy phase: its end shows the phase again while it
// runs, and a phase that ended meanwhile leaves nothing behind the wait.
TEST(OperatorNoticesTest, AWaitOverABusyPhaseGivesThePhaseBackWhenItEnds) {
    QWidget window;
    window.resize(400, 300);
    OverlayHost::setHost(&window);
    Reports page;
    bindReports(&page, &window);

    page.busy(QStringLiteral("writing"));
    operator_notices::reports().waiting(QStringLiteral("waiting for the store"));
    EXPECT_EQ(OverlayHost::loadingText(), QStringLiteral("waiting for the store"));
    operator_notices::reports().waited();
    EXPECT_TRUE(OverlayHost::isLoadingShown());
    EXPECT_EQ(OverlayHost::loadingText(), QStringLiteral("writing"));

    operator_notices::reports().waiting(QStringLiteral("waiting for the store"));
    page.idle();
    EXPECT_EQ(OverlayHost::loadingText(), QStringLiteral("waiting for the store")) << "the store still waits";
    operator_notices::reports().waited();
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    OverlayHost::setHost(nullptr);
}

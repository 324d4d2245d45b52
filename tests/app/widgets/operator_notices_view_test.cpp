#include "app/widgets/operator_notices_view.h"

#include "app/widgets/toast.h"
#include "platform/ui/overlay_host.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// The app tests run with the screens' view of the notices registered, as the application's
// start-up registers it: a test of a page sees the device link's notices as toasts.
class ScreensNotices : public ::testing::Environment {
public:
    void SetUp() override { OperatorNoticesView::install(); }
};
[[maybe_unused]] auto* const kScreensNotices = ::testing::AddGlobalTestEnvironment(new ScreensNotices);

} // namespace

TEST(OperatorNoticesViewTest, ANoticeIsAToastAndABusyPhaseTheOverlayUntilIdle) {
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

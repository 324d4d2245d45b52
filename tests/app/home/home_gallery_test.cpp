// The till as the operator sees it at 1280 x 720, fed by the simulated scale, saved under
// build/gallery for a reviewer to look at.
#include "app/home/board_grid_view.h"
#include "app/home/home_page.h"
#include "app/home/home_right_dashboard.h"
#include "app/home/home_title_component_view.h"
#include "platform/scale_driver/simulated_scale.h"
#include "tests/app/home/home_fixture.h"
#include "tests/app/widgets/layout_check.h"

#include <QDir>

using namespace molv;

namespace {
using HomeGalleryTest = test::HomeFixture;
const QString kDir = QStringLiteral(MOLV_TEST_BIN_DIR "/../gallery");
} // namespace

TEST_F(HomeGalleryTest, TillWithASimulatedReading) {
    driver.reset();
    scale::SimulatedScale scale;
    HomePage page;
    page.resize(1280, 720);
    page.show();
    settle();
    BoardGridView* grid = page.rightDashboard()->grid();

    // A 0.25 kg box on the platter, tared from the till, then 1.5 kg of goods in it.
    scale.feedLine(R"({"load": "0.25", "unit": "kg"})");
    settle();
    tap(grid->faceOf(QStringLiteral("去皮")));
    scale.feedLine(R"({"load": "1.75"})");
    settle();
    for (const char* t : {"1", "2", "3"}) tap(grid->faceOf(QString::fromLatin1(t)));
    tap(grid->faceOf(QStringLiteral("当前")));

    EXPECT_TRUE(page.bloc()->state().weightInfo->isTareMode());
    EXPECT_EQ(page.weightReadout()->weightText(), QStringLiteral("1.500"));
    EXPECT_EQ(page.tareReadout()->weightText(), QStringLiteral("0.250"));
    EXPECT_EQ(page.rightDashboard()->keywordDisplay()->text(), QStringLiteral("123"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    EXPECT_THAT(test::layoutProblems(&page), testing::IsEmpty());
    QDir().mkpath(kDir);
    const QString path = kDir + QStringLiteral("/home_till.png");
    ASSERT_TRUE(page.grab().save(path)) << path.toStdString();
}

#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/widgets/dialog/widget_dialog.h"

#include <gtest/gtest.h>

namespace molv {

// Where no window can show the dialog, the run's notices still reach the operator (the console).
TEST(DownloadProgressDialogTest, TheRunsNoticesAreShownAlsoWithoutAWindowForTheDialog) {
    ProgressFile file;
    file.name = QStringLiteral("Printer A");
    QPointer<DownloadProgressRun> run = DownloadProgressRun::start({file}, {});
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->reports()->isHeard());
    EXPECT_EQ(showDownloadProgressDialog(run, nullptr), nullptr);
    EXPECT_TRUE(run->reports()->isHeard());
    delete run.data();
}

} // namespace molv

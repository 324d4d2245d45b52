// Pictures of the settings shell for review: the device list with groups, a connected printer and
// the full menu, and the connect result dialog, in English, Chinese and Russian.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/app/widgets/layout_check.h"
#include "tests/support/wait.h"

#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/widgets/dialog/alert_dialog.h"

#include <QPushButton>
#include <QTest>

namespace molv {
namespace {

class ShellScreenshots : public test::ConsoleTest {};

TEST_P(ShellScreenshots, DeviceListAndConnectResult) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    auto* shell = openShell();
    ASSERT_NE(shell, nullptr);
    MOLV_WAIT_EQ(ConsoleSession::current().deviceList().shownIds().size(), 4);
    ConsoleSession::current().deviceList().tick(rows["A"], true);
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        test::await(ConsoleSession::current().deviceList().connectDevice());
        ASSERT_EQ(nav.dialogCount(), 1) << locale.toStdString();
        // The shot shows what the operator sees once the resolution read has offered the printer pages.
        MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains("printerInfo"));
        QCoreApplication::processEvents();
        EXPECT_THAT(test::layoutProblems(&nav), testing::IsEmpty()) << locale.toStdString();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/connect_result_%2.png").arg(out, locale)));
        qobject_cast<AlertToast*>(nav.topDialog())->closeButton()->click();
        QCoreApplication::processEvents();
        EXPECT_THAT(test::layoutProblems(&nav), testing::IsEmpty()) << locale.toStdString();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/shell_device_list_%2.png").arg(out, locale)));
        test::await(ConsoleSession::current().deviceList().closeDevice());
        qobject_cast<AlertToast*>(nav.topDialog())->closeButton()->click();
        MOLV_WAIT_EQ(shell->state()->lastCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, ShellScreenshots, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv

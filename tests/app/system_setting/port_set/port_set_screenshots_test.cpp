// Pictures of the port settings page for review: the Wi-Fi section with the certificate panel
// after an enterprise type was chosen, and the panel itself, in English, Chinese and Russian.
#include "tests/app/system_setting/port_set/port_set_fixture.h"
#include "tests/app/widgets/layout_check.h"
#include "tests/support/wait.h"

#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/system_setting/port_set/certificate_download.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/controls/panel.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace molv {
namespace {

// The same fixture under a suite name of its own, so the pictures can be filtered and instantiated
// apart from the behaviour tests.
class PortSetScreenshots : public test::PortSetTest {};

TEST_P(PortSetScreenshots, WifiSectionAndCertificatePanel) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    // Saving an image does not create missing folders, so this comes before the first grab.
    QDir().mkpath(out);
    auto* shell = openShell();
    ASSERT_NE(shell, nullptr);
    connectPrinters({"A"});
    MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains("portSet"));
    // Connecting brings up a dialog once the page is listed; it is closed here because the grabs
    // are taken of the navigator that holds it.
    MOLV_WAIT_UNTIL(dialog() != nullptr);
    dialog()->closeButton()->click();
    QCoreApplication::processEvents();
    shell->state()->onTap(4);
    QCoreApplication::processEvents();
    auto* view = qobject_cast<PortSet*>(shell->pageArea()->pageWidget(4));
    ASSERT_NE(view, nullptr);
    DynamicFormScreenState& wifi = *view->state()->module("wifi").form;
    wifi.choose("w-enc", "2");
    MOLV_WAIT_UNTIL(view->certificatePanel() && view->certificatePanel()->isVisible());
    // Each choosePem takes one answer from the front of this queue, so the order is key, then
    // certificate. An exhausted queue would answer like a cancelled dialog.
    files->answers = {dir.file("openssl_v1/clientKey.pem"), dir.file("openssl_v1/clientCert.pem")};
    CertificateDownloadState& panel = *view->state()->certificateState();
    test::await(panel.choosePem(CertificateDownloadState::clientKeyPath));
    test::await(panel.choosePem(CertificateDownloadState::clientCertPath));

    // A language switch draws the sections again, so the section and the panel are looked up
    // inside the loop instead of being kept across locales.
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        Translator::instance().setLocale(locale);
        QCoreApplication::processEvents();
        auto* scroll = view->findChild<QScrollArea*>("portSetScroll");
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(view->section("wifi"), nullptr);
        QCoreApplication::processEvents();
        // Scrolling to the section's own y puts its top at the top of the view, as far as the
        // scroll range allows. The events before it let the redrawn layout settle, since y would
        // be stale otherwise.
        scroll->verticalScrollBar()->setValue(view->section("wifi")->y());
        QCoreApplication::processEvents();
        EXPECT_THAT(test::layoutProblems(&nav), testing::IsEmpty()) << locale.toStdString();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/port_settings_%2.png").arg(out, locale)));
        scroll->ensureWidgetVisible(view->certificatePanel(), 0, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/certificate_%2.png").arg(out, locale)));
    }
}

// A parameterised test runs only for the values given here; with one store each picture is written
// once.
INSTANTIATE_TEST_SUITE_P(Store, PortSetScreenshots, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv

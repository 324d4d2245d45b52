// The automatic network setup page in the settings shell: offered without a connected printer, its
// buttons open a new dialog each, and pictures of the page and both dialogs for review.
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/auto_set/auto_set.h"
#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/system_setting/auto_set/self_check_page.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/system_setting/auto_set/auto_set_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace molv {
namespace {

// The shell comes from ConsoleTest. This class adds printers that answer a broadcast and a way to
// reach the page through the menu, as a user would.
class AutoSetPage : public test::ConsoleTest {
protected:
    // Appends to the base list instead of replacing it, so rows the base class provides, such as
    // "A" in the screenshot test, stay available. The two added printers are the ones a search
    // finds.
    std::vector<sim::Printer> fleet() const override {
        auto printers = ConsoleTest::fleet();
        printers.push_back(test::netPrinter("N", "LN2303000015", "192.168.10.21", false));
        printers.push_back(test::netPrinter("W", "RN2304000003", "192.168.10.31", true));
        return printers;
    }
    // Opens a fresh shell, finds the entry by its key and taps it. The result is null if the shell
    // did not open or the page has another type, so callers assert on it before use.
    AutoSet* showPage() {
        shell = openShell();
        EXPECT_NE(shell, nullptr);
        // EXPECT_NE records the failure but goes on, so the null shell has to be caught here
        // before it is used.
        if (!shell) return nullptr;
        EXPECT_TRUE(shell->state()->shownKeys().contains("AutoSet"));
        // Stays -1 when the entry is missing, which the check against 8 then reports. Moving the
        // entry in the menu changes this number too.
        int index = -1;
        for (const MenuMap& entry : shell->state()->shownEntries())
            if (entry.key == QLatin1String("AutoSet")) index = entry.index;
        EXPECT_EQ(index, 8);
        shell->state()->onTap(index);
        QCoreApplication::processEvents();
        return qobject_cast<AutoSet*>(shell->pageArea()->pageWidget(index));
    }

    SystemParameterNavigation* shell = nullptr;
};

// Nothing is connected in this test, so both dialogs must open without a printer. Each is closed
// and waited for before the next press, which keeps the count of 1 meaningful.
TEST_P(AutoSetPage, OfferedWithoutPrintersAndEachPressOpensANewDialog) {
    AutoSet* page = showPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("page_AutoSet"));
    EXPECT_EQ(page->autoSetIpButton()->text(), molv::tr(QStringLiteral("AutoSetIP")));
    EXPECT_EQ(page->autoSetIpButton()->options().fontSize, ssp(20));

    page->autoSetIpButton()->click();
    ASSERT_EQ(nav.dialogCount(), 1);
    auto* broadcast = qobject_cast<BroadcastSet*>(nav.topDialog());
    ASSERT_NE(broadcast, nullptr);
    EXPECT_TRUE(broadcast->frame()->titleLabel()->text().isEmpty());
    // Awaits the search through the state instead of pressing the button, so the list is known to
    // be filled when it is counted. The two rows are the printers added by fleet().
    test::await(broadcast->state()->search());
    EXPECT_EQ(broadcast->deviceList()->count(), 2);
    broadcast->frame()->closeIcon()->click();
    MOLV_WAIT_EQ(nav.dialogCount(), 0);

    page->selfTestButton()->click();
    ASSERT_EQ(nav.dialogCount(), 1);
    auto* selfTest = qobject_cast<SelfCheckPage*>(nav.topDialog());
    ASSERT_NE(selfTest, nullptr);
    // Cleared first, so the comparison below sees only what the read button reports. With no
    // printer selected, that is the request to connect one.
    toasts.clear();
    selfTest->page()->readButton()->click();
    MOLV_WAIT_EQ(toasts, QStringList{molv::tr(QStringLiteral("ConnectPrint"))});
    selfTest->page()->frame()->closeIcon()->click();
    MOLV_WAIT_EQ(nav.dialogCount(), 0);
}

// Saves three pictures per language: the page, the broadcast dialog after a search and the
// self-test dialog with its text. Only the saving is checked, not what the pictures show.
TEST_P(AutoSetPage, Screenshots) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // The self-test page reads the first selected printer.
    const auto reply = test::await(promise::printerOpen(reconnect::deviceRecordJson(*storedRow("A"))));
    device_state::select(rows["A"], true);
    device_state::opened(rows["A"], QString::fromStdString(reply.value("printerid", std::string())), QString());
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        SCOPED_TRACE(locale.toStdString());
        Translator::instance().setLocale(locale);
        // Empties the stack so that showPage() builds a new shell after the language was switched,
        // instead of adding one above the shell of the previous language.
        nav.replaceStack({});
        QCoreApplication::processEvents();
        AutoSet* page = showPage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/auto_setup_%2.png").arg(out, locale)));

        page->autoSetIpButton()->click();
        auto* broadcast = qobject_cast<BroadcastSet*>(nav.topDialog());
        ASSERT_NE(broadcast, nullptr);
        test::await(broadcast->state()->search());
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/broadcast_dialog_%2.png").arg(out, locale)));
        broadcast->frame()->closeIcon()->click();
        MOLV_WAIT_EQ(nav.dialogCount(), 0);

        page->selfTestButton()->click();
        auto* selfTest = qobject_cast<SelfCheckPage*>(nav.topDialog());
        ASSERT_NE(selfTest, nullptr);
        test::await(selfTest->bloc()->readTestPage());
        // The picture must hold the printed text, so the grab waits until the label has it, not
        // merely until the read has returned.
        MOLV_WAIT_UNTIL(!selfTest->page()->pageText()->text().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(QStringLiteral("%1/self_test_%2.png").arg(out, locale)));
        selfTest->page()->frame()->closeIcon()->click();
        MOLV_WAIT_EQ(nav.dialogCount(), 0);
    }
}

// With a single provider in the list, each test of the suite runs once.
INSTANTIATE_TEST_SUITE_P(Store, AutoSetPage, testing::Values(PrismaProvider::sqlite), test::providerName);

} // namespace
} // namespace molv

// The console's walk in-process, where the device state and the simulator are in reach: the login
// with the first-run password, a connect from the table of ./run's fleet, every offered menu entry,
// and a log-out that closes the printers at the device service. tests/walk walks the console as
// ./run starts it.
#include "tests/app/system_setting/first_run_console.h"

#include "app/login/login_bloc.h"
#include "app/login/login_page.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/alert_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace molv {
namespace {

// Drives the real login page, device table, menu and log-out button through widget clicks. The
// base fixture holds the simulator, the navigator and the expected password, so each result can be
// checked both in the console's state and at the device service.
class ConsoleWalk : public test::FirstRunConsole {
protected:
    // Returns the flag carried by the bloc's first submissionFinished, or false when the login
    // page is not on top or no signal comes within 90 seconds.
    bool logIn() {
        nav.replaceStack({"login"});
        nav.show();
        QCoreApplication::processEvents();
        auto* page = qobject_cast<LoginPage*>(nav.topPage());
        if (!page) return false;
        InputWidget* password = page->form()->passwordInput();
        // Selecting first makes the typed text replace anything already in the field instead of
        // being added to it.
        password->field()->selectAll();
        QTest::keyClicks(password->field(), this->password);
        // The spy must exist before the click, as a submission may finish inside it.
        // QSignalSpy::wait only sees later emissions, hence the isEmpty test before waiting.
        QSignalSpy finished(page->bloc(), &LoginBloc::submissionFinished);
        page->form()->submitButton()->click();
        if (finished.isEmpty() && !finished.wait(90000)) return false;
        return finished.first().first().toBool();
    }
};

TEST_F(ConsoleWalk, LogInConnectOneModelVisitEveryEntryLogOut) {
    ASSERT_EQ(password.size(), 12);
    ASSERT_TRUE(logIn());
    auto* shell = qobject_cast<SystemParameterNavigation*>(nav.topPage());
    ASSERT_NE(shell, nullptr);
    storePrinter("label-com", 1);
    storePrinter("label-net-2", 2);
    storePrinter("receipt-net", 3);
    // The group dialog's road to a refresh: here the refresh button.
    auto* page = qobject_cast<DeviceList*>(shell->pageArea()->pageWidget(0));
    ASSERT_NE(page, nullptr);
    page->onTool(3);
    // The refresh runs asynchronously: all three stored printers must be listed and the loading
    // overlay gone before rows are ticked.
    MOLV_WAIT_EQ(ConsoleSession::current().deviceList().shownIds().size(), 3);
    MOLV_WAIT_UNTIL(!OverlayHost::isLoadingShown());

    DeviceTableModel* model = page->table()->tableModel();
    // Ticks go through the model's check role, as a click in the view would. Of the three rows
    // only the two label printers match, which gives the two connected ids expected below.
    for (int row = 0; row < model->rowCount(); ++row)
        if (const Item* item = model->itemAt(row); item && item->deviceRecord.model == "ML-420T")
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    page->connectButton()->click();
    MOLV_WAIT_EQ(nav.dialogCount(), 1);
    EXPECT_EQ(HttpApi::connectIdsList().size(), 2);
    qobject_cast<AlertToast*>(nav.topDialog())->closeButton()->click();
    // The menu gains its entries after the connect, so the list of entries is read only once
    // basicSet is there.
    MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains("basicSet"));

    const QList<MenuMap> offered = shell->state()->shownEntries();
    // One index ties the menu row, the page shown and the marked entry together, so each click is
    // checked against all three.
    for (const MenuMap& entry : offered) {
        QWidget* row = shell->menuList()->navBar()->row(entry.index);
        ASSERT_NE(row, nullptr) << entry.key.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(shell->pageArea()->page(), entry.index) << entry.key.toStdString();
        EXPECT_TRUE(shell->menuList()->navBar()->isMarked(entry.index)) << entry.key.toStdString();
    }

    shell->menuList()->exitButton()->click();
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<LoginPage*>(nav.topPage()), nullptr);
    EXPECT_EQ(toasts.last(), "退出成功");
    EXPECT_TRUE(HttpApi::connectIdsList().isEmpty());
    // The console's own id list is empty right after the click, but the simulator's handles are
    // waited for, since the close requests reach it later.
    MOLV_WAIT_UNTIL(sim.handleOf("label-com").empty() && sim.handleOf("label-net-2").empty());
}

} // namespace
} // namespace molv

// The console from the keyboard alone, as an operator who never takes the mouse: the login page of
// a first run, the log-in, a printer of the list connected, every page of the menu with one
// operation on each, the log-out; in English and Russian at the program's own size. Every key goes
// to the widget that has the focus, as the window system delivers it; nothing is clicked and no
// handler is called. While a dialog is open, Tab never leaves it and a key sent to the page behind
// acts nowhere.
#include "tests/app/system_setting/first_run_console.h"
#include "tests/app/widgets/focus_check.h"

#include "app/login/login_form.h"
#include "app/login/login_page.h"
#include "app/system_setting/auto_set/auto_set.h"
#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/device_list/group_item.h"
#include "app/system_setting/logs/logs.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/system_setting/user/user.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/engine/platform_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

namespace molv {
namespace {

class KeyboardWalk : public test::FirstRunConsole, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ServiceRegistry::set<FileDialogService>(files);
        Translator::instance().setLocale(QLatin1String(GetParam()));
        nav.resize(1280, 720);
    }
    void TearDown() override {
        ServiceRegistry::set<FileDialogService>(nullptr);
        Translator::instance().setLocale(QStringLiteral("en_US"));
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static QString describe(const QWidget* w) {
        return w ? QLatin1String(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing");
    }

    // A key to the widget that has the focus (to the window when none has it), as the window system
    // delivers it. While a dialog is open the focus must be in it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = focus() ? focus() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr) << "no window is active";
        QTest::keyClick(target, key, modifiers);
        settle();
        expectFocusInTopDialog();
    }
    void type(const QString& text) {
        ASSERT_NE(focus(), nullptr) << "no widget has the focus";
        QTest::keyClicks(focus(), text);
        settle();
    }
    void expectFocusInTopDialog() {
        QWidget* dialog = nav.topDialog();
        if (!dialog || !focus() || focus()->window() != nav.window()) return;
        EXPECT_TRUE(dialog == focus() || dialog->isAncestorOf(focus()))
            << "the focus left the dialog for " << describe(focus()).toStdString();
    }

    // Tab (or Shift+Tab) until the focus is where `reached` says; a fatal failure when once round the
    // window (or the dialog) did not get there.
    void tabUntil(const std::function<bool(QWidget*)>& reached, const char* what, bool back = false) {
        for (int i = 0; i < 200 && !(focus() && reached(focus())); ++i) {
            press(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(focus() && reached(focus())) << "Tab does not reach " << what;
    }
    void tabTo(const QWidget* target, const char* what) {
        ASSERT_NE(target, nullptr) << what;
        tabUntil([target](QWidget* w) { return w == target; }, what);
    }
    // Tab to a button and press it with Space.
    void pressButton(const QWidget* button, const char* what) {
        tabTo(button, what);
        if (HasFatalFailure()) return;
        press(Qt::Key_Space);
    }

    // With a dialog on top: Tab stays in it and a key sent to the log-out control behind it acts
    // nowhere.
    void expectDialogKeepsTheKeys(const char* which) {
        ASSERT_NE(shell(), nullptr);
        const QStringList problems = test::keysBehindDialog(&nav, shell()->menuList()->exitButton());
        ASSERT_TRUE(problems.isEmpty()) << which << ": " << problems.join(QStringLiteral("; ")).toStdString();
    }

    SystemParameterNavigation* shell() const { return qobject_cast<SystemParameterNavigation*>(nav.topPage()); }
    int requests() const { return int(sim.requests().size()); }

    // The page of a menu entry, chosen with the keyboard: Tab to the menu's stop, the arrows to the
    // entry's row, Return.
    void openPage(const QString& key) {
        SCOPED_TRACE(key.toStdString());
        RightNavBar* bar = shell()->menuList()->navBar();
        tabUntil([](QWidget* w) { return w->objectName().startsWith(QStringLiteral("menuRow_")); }, "the menu");
        if (HasFatalFailure()) return;
        QList<QString> order;
        for (const MenuMap& entry : shell()->state()->shownEntries()) order << entry.key;
        const QString target = QStringLiteral("menuRow_") + key;
        ASSERT_TRUE(order.contains(key)) << "the menu does not offer it";
        const auto at = [&] { return order.indexOf(focus()->objectName().mid(int(qstrlen("menuRow_")))); };
        for (int i = 0; i < order.size() && focus()->objectName() != target; ++i) {
            press(at() < order.indexOf(key) ? Qt::Key_Down : Qt::Key_Up);
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(focus()->objectName(), target);
        press(Qt::Key_Return);
        int index = -1;
        for (const MenuMap& entry : shell()->state()->shownEntries())
            if (entry.key == key) index = entry.index;
        MOLV_WAIT_UNTIL(shell()->pageArea()->page() == index && !OverlayHost::isLoadingShown());
        EXPECT_TRUE(bar->isMarked(index));
        settle();
    }
    QWidget* page() const { return shell()->pageArea()->currentWidget(); }

    void logIn() {
        nav.replaceStack({"login"});
        nav.show();
        QApplication::setActiveWindow(&nav);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
        settle();
        auto* login = qobject_cast<LoginPage*>(nav.topPage());
        ASSERT_NE(login, nullptr);
        if (!focus()) press(Qt::Key_Tab);
        tabTo(login->form()->passwordInput()->field(), "the password");
        if (HasFatalFailure()) return;
        press(Qt::Key_A, Qt::ControlModifier);
        type(password);
        press(Qt::Key_Return);
        MOLV_WAIT_UNTIL(shell() && !OverlayHost::isLoadingShown());
        settle();
    }

    // The device list: Tab to the table, Down to the label printer's line, Space ticks it; Tab to
    // Connect, Space; the result closes with Return, and the printer's pages join the menu.
    void connectLabelPrinter() {
        auto* list = qobject_cast<DeviceList*>(page());
        ASSERT_NE(list, nullptr);
        GroupAbleDataTable* table = list->table();
        // Select-all, a stop of its own in the header, comes first.
        tabTo(table, "the device table");
        if (HasFatalFailure()) return;
        DeviceTableModel* model = table->tableModel();
        int line = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            if (const Item* item = model->itemAt(row); item && item->deviceRecord.model == "ML-420T") line = row;
        ASSERT_GE(line, 0);
        for (int i = 0; i < model->rowCount() && table->currentIndex().row() != line; ++i)
            press(table->currentIndex().row() < line ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(table->currentIndex().row(), line) << "the arrows do not reach the printer's line";
        press(Qt::Key_Space);
        ASSERT_EQ(model->index(line, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "Space ticks the line";
        pressButton(list->connectButton(), "connect");
        if (HasFatalFailure()) return;
        MOLV_WAIT_UNTIL(nav.dialogCount() == 1 && !OverlayHost::isLoadingShown());
        settle();
        expectDialogKeepsTheKeys("the connect result");
        press(Qt::Key_Return);
        EXPECT_EQ(nav.dialogCount(), 0);
        MOLV_WAIT_UNTIL(shell()->state()->shownKeys().contains(QStringLiteral("basicSet")));
        settle();
    }

    // Basic settings: Read; the printer's name retyped; Set. Each reaches the printer and leaves the
    // focus on its button.
    void readAndSet() {
        auto* basic = qobject_cast<BasicSet*>(page());
        ASSERT_NE(basic, nullptr);
        for (const char* key : {"read", "setting"}) {
            SCOPED_TRACE(key);
            if (QLatin1String(key) == QLatin1String("setting")) {
                auto* name = qobject_cast<InsInput*>(basic->form()->editor(QStringLiteral("b-name")));
                ASSERT_NE(name, nullptr);
                tabTo(name->lineEdit(), "the printer's name");
                if (HasFatalFailure()) return;
                press(Qt::Key_A, Qt::ControlModifier);
                type(QStringLiteral("Walk 1"));
            }
            const int before = requests();
            pressButton(basic->button(QLatin1String(key)), key);
            if (HasFatalFailure()) return;
            MOLV_WAIT_UNTIL(requests() > before && !OverlayHost::isLoadingShown());
            settle();
            // A result dialog, if one comes, closes with Return.
            if (nav.dialogCount() > 0) {
                expectDialogKeepsTheKeys(key);
                press(Qt::Key_Return);
                EXPECT_EQ(nav.dialogCount(), 0);
            }
            EXPECT_EQ(focus(), basic->button(QLatin1String(key))) << describe(focus()).toStdString();
        }
    }

    // Tab to a table, the arrows to its line, Space ticks it.
    void tickLine(QAbstractItemView* table, int line, const char* what) {
        ASSERT_GE(line, 0) << what;
        tabTo(table, what);
        if (HasFatalFailure()) return;
        for (int i = 0; i <= table->model()->rowCount() && table->currentIndex().row() != line; ++i)
            press(table->currentIndex().row() < line ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(table->currentIndex().row(), line) << "the arrows do not reach the line of " << what;
        press(Qt::Key_Space);
    }

    // The device list's groups dialog: a group added through its editor (name typed, a kind ticked,
    // Return), ticked in the table and deleted; Escape closes the dialog.
    void addAndDeleteGroup() {
        auto* list = qobject_cast<DeviceList*>(page());
        ASSERT_NE(list, nullptr);
        pressButton(list->groupButton(), "groups");
        if (HasFatalFailure()) return;
        ASSERT_EQ(nav.dialogCount(), 1);
        auto* groups = qobject_cast<AddGroup*>(nav.topDialog());
        if (!groups) groups = nav.topDialog()->findChild<AddGroup*>();
        ASSERT_NE(groups, nullptr);
        MOLV_WAIT_UNTIL(!groups->state()->groups().empty());
        expectDialogKeepsTheKeys("the groups dialog");
        const size_t before = groups->state()->groups().size();
        pressButton(groups->toolBar()->entryWidget(AddGroupState::kAddId), "add group");
        if (HasFatalFailure()) return;
        ASSERT_EQ(nav.dialogCount(), 2);
        auto* editor = qobject_cast<GroupItem*>(nav.topDialog());
        ASSERT_NE(editor, nullptr);
        expectDialogKeepsTheKeys("the group editor");
        tabTo(editor->nameInput()->field(), "the group's name");
        if (HasFatalFailure()) return;
        type(QStringLiteral("Walk"));
        tabTo(editor->kindBoxes().value(2), "a connection kind");
        if (HasFatalFailure()) return;
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        MOLV_WAIT_UNTIL(nav.dialogCount() == 1 && groups->state()->groups().size() == before + 1);
        int line = -1;
        for (size_t i = 0; i < groups->state()->groups().size(); ++i)
            if (groups->state()->groups()[i]->name == QLatin1String("Walk")) line = int(i);
        tickLine(groups->table(), line, "the groups table");
        if (HasFatalFailure()) return;
        pressButton(groups->toolBar()->entryWidget(AddGroupState::kDeleteId), "delete group");
        if (HasFatalFailure()) return;
        MOLV_WAIT_UNTIL(groups->state()->groups().size() == before);
        press(Qt::Key_Escape);
        EXPECT_EQ(nav.dialogCount(), 0);
    }

    // The users page: a user added through the user dialog (name and password typed, Return),
    // ticked in the table and deleted.
    void addAndDeleteUser() {
        auto* users = qobject_cast<user_page::User*>(page());
        ASSERT_NE(users, nullptr);
        MOLV_WAIT_UNTIL(!users->state()->users().empty());
        const size_t before = users->state()->users().size();
        pressButton(users->toolBar()->entryWidget(user_page::UserState::kAddId), "add user");
        if (HasFatalFailure()) return;
        ASSERT_EQ(nav.dialogCount(), 1);
        auto* dialog = qobject_cast<AddUser*>(nav.topDialog());
        ASSERT_NE(dialog, nullptr);
        expectDialogKeepsTheKeys("the user dialog");
        tabTo(dialog->userInput()->field(), "the user's name");
        if (HasFatalFailure()) return;
        type(QStringLiteral("walker"));
        tabTo(dialog->passwordInput()->field(), "the user's password");
        if (HasFatalFailure()) return;
        type(QStringLiteral("walk123456"));
        press(Qt::Key_Return);
        MOLV_WAIT_UNTIL(nav.dialogCount() == 0 && users->state()->users().size() == before + 1);
        int line = -1;
        for (size_t i = 0; i < users->state()->users().size(); ++i)
            if (users->state()->users()[i]->userName == QLatin1String("walker")) line = int(i);
        tickLine(users->table(), line, "the users table");
        if (HasFatalFailure()) return;
        pressButton(users->toolBar()->entryWidget(user_page::UserState::kDeleteId), "delete user");
        if (HasFatalFailure()) return;
        MOLV_WAIT_UNTIL(users->state()->users().size() == before);
    }

    // The logs page: the log of this walk's operations, read down to its last line.
    void readTheLog() {
        auto* logs = qobject_cast<Logs*>(page());
        ASSERT_NE(logs, nullptr);
        MOLV_WAIT_UNTIL(logs->list()->model()->rowCount() > 0);
        tabTo(logs->list(), "the log");
        if (HasFatalFailure()) return;
        press(Qt::Key_End);
        EXPECT_EQ(logs->list()->currentIndex().row(), logs->list()->model()->rowCount() - 1);
    }

    // Advanced settings: the first file choice, cancelled in the file dialog: nothing is sent.
    void chooseNoFile() {
        QList<InsButton*> buttons;
        for (InsButton* b : page()->findChildren<InsButton*>())
            if (b->isVisible() && b->isEnabled()) buttons << b;
        ASSERT_FALSE(buttons.isEmpty());
        std::sort(buttons.begin(), buttons.end(), [](const InsButton* a, const InsButton* b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        const int asked = files->asked;
        const int before = requests();
        pressButton(buttons.first(), "the file choice");
        if (HasFatalFailure()) return;
        MOLV_WAIT_EQ(files->asked, asked + 1);
        settle();
        EXPECT_EQ(requests(), before);
        EXPECT_EQ(nav.dialogCount(), 0);
    }

    // Automatic setup: the broadcast dialog, a search that reaches the device service, Escape.
    void searchByBroadcast() {
        auto* autoSet = qobject_cast<AutoSet*>(page());
        ASSERT_NE(autoSet, nullptr);
        pressButton(autoSet->autoSetIpButton(), "the broadcast settings");
        if (HasFatalFailure()) return;
        ASSERT_EQ(nav.dialogCount(), 1);
        auto* broadcast = nav.topDialog()->findChild<BroadcastSet*>();
        if (!broadcast) broadcast = qobject_cast<BroadcastSet*>(nav.topDialog());
        ASSERT_NE(broadcast, nullptr);
        expectDialogKeepsTheKeys("broadcast");
        const size_t sent = sim.requests("BroadcastSend").size();
        pressButton(broadcast->searchButton(), "search");
        if (HasFatalFailure()) return;
        MOLV_WAIT_UNTIL(sim.requests("BroadcastSend").size() > sent && !OverlayHost::isLoadingShown());
        settle();
        while (nav.dialogCount() > 1) press(Qt::Key_Return);
        press(Qt::Key_Escape);
        EXPECT_EQ(nav.dialogCount(), 0);
    }

    void logOut() {
        pressButton(shell()->menuList()->exitButton(), "log out");
        if (HasFatalFailure()) return;
        MOLV_WAIT_UNTIL(qobject_cast<LoginPage*>(nav.topPage()) != nullptr);
    }

    // Every page the menu offers, each with its operation where it has one here.
    void visitEveryPage(const std::map<QString, std::function<void()>>& operations) {
        QStringList visited;
        for (const MenuMap& entry : shell()->state()->shownEntries()) {
            openPage(entry.key);
            if (HasFatalFailure()) return;
            if (const auto op = operations.find(entry.key); op != operations.end()) {
                SCOPED_TRACE(entry.key.toStdString());
                op->second();
                if (HasFatalFailure()) return;
            }
            visited << entry.key;
        }
        for (const auto& [key, op] : operations) EXPECT_TRUE(visited.contains(key)) << key.toStdString();
    }

    // Logged in, two printers stored and the device list showing them.
    void logInWithTwoPrinters() {
        ASSERT_EQ(password.size(), 12);
        logIn();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(shell(), nullptr);
        storePrinter("label-com", 1);
        storePrinter("receipt-net", 3);
        // A page made anew reads the list again: the stored printers show.
        openPage(QStringLiteral("help"));
        openPage(QStringLiteral("deviceList"));
        ASSERT_FALSE(HasFatalFailure());
        MOLV_WAIT_EQ(ConsoleSession::current().deviceList().shownIds().size(), 2);
    }

    // A file dialog that is always cancelled, counting its questions.
    struct CancelledFiles : FileDialogService {
        int asked = 0;
        QCoro::Task<QStringList> openFiles(QStringList, bool) override {
            ++asked;
            co_return QStringList();
        }
        QCoro::Task<QString> saveFile(QString, QStringList) override {
            ++asked;
            co_return QString();
        }
    };
    std::shared_ptr<CancelledFiles> files = std::make_shared<CancelledFiles>();
};

// Without a printer connected: the pages that the menu offers then, the broadcast search, log-out.
TEST_P(KeyboardWalk, LogInOpenEveryPageSearchByBroadcastLogOut) {
    logInWithTwoPrinters();
    ASSERT_FALSE(HasFatalFailure());
    visitEveryPage({{QStringLiteral("AutoSet"), [this] { searchByBroadcast(); }}});
    ASSERT_FALSE(HasFatalFailure());
    logOut();
}

// The whole walk: a printer of the list ticked and connected from the keyboard, then every page
// with its operation.
TEST_P(KeyboardWalk, LogInConnectOpenEveryPageRunOneOperationOnEachLogOut) {
    logInWithTwoPrinters();
    ASSERT_FALSE(HasFatalFailure());
    connectLabelPrinter();
    ASSERT_FALSE(HasFatalFailure());
    visitEveryPage({
        {QStringLiteral("user"), [this] { addAndDeleteUser(); }},
        {QStringLiteral("deviceList"), [this] { addAndDeleteGroup(); }},
        {QStringLiteral("basicSet"), [this] { readAndSet(); }},
        {QStringLiteral("advancedSet"), [this] { chooseNoFile(); }},
        {QStringLiteral("AutoSet"), [this] { searchByBroadcast(); }},
        {QStringLiteral("logs"), [this] { readTheLog(); }},
    });
    ASSERT_FALSE(HasFatalFailure());
    logOut();
}

INSTANTIATE_TEST_SUITE_P(Locale, KeyboardWalk, testing::Values("en_US", "ru_RU"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace molv

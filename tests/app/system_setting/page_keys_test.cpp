// The pages' tool bars, tables and lists from the keyboard, in the program's window: each is a stop
// of the Tab chain in the order it shows, its focus is marked by a ring that stands out, the
// arrows walk the rows, and Space on a row does what a click on its box does.
#include "tests/app/system_setting/shell_window_fixture.h"
#include "tests/support/contrast.h"

#include "app/databases/logs_dao.h"
#include "app/request/http_api.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/add_group_state.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/device_list/group_item.h"
#include "app/system_setting/logs/logs.h"
#include "app/system_setting/user/user.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/temp_list.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <functional>
#include <vector>

namespace molv {
namespace {

// Accepts null, because the focus widget is null when nothing has the keyboard, and the failure
// messages are built in that case too.
std::string describe(const QWidget* w) {
    return w ? std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "'" : "nothing";
}

// The largest contrast between a pixel of one picture and the same pixel of the other; 1 when
// the two are alike.
double strongestChange(const QImage& plain, const QImage& marked) {
    // 1 is the lowest contrast there is. Pictures of different sizes also give 1, so a change of
    // layout fails a check for 3.0 instead of passing it.
    double best = 1;
    if (plain.size() != marked.size()) return best;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y))
                best = std::max(best, test::contrast(plain.pixelColor(x, y), marked.pixelColor(x, y)));
    return best;
}

// Drives pages in the real shell window by key presses and compares pictures of it with and
// without focus. Its helpers use ASSERT, which leaves only the helper itself; the calling test
// goes on after such a failure.
class PageKeys : public test::ShellWindow {
protected:
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Puts the keyboard on a stop as a Tab onto it would, in the window as the active one.
    void focusOn(QWidget* w) {
        // Key focus counts only in the active window, so the window is activated and waited for
        // before the focus is set.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The reason is passed to the widget's focus event, where focus from the keyboard can be
        // treated differently from focus by a click.
        w->setFocus(Qt::TabFocusReason);
        settle();
    }
    // From the first stop, Tab reaches each next one and Shift+Tab each one before.
    void expectTabOrder(const QList<QWidget*>& stops) {
        // Only the first stop is focused directly; each later one is reached from where the
        // previous key press led. One wrong stop therefore also shifts the checks after it.
        focusOn(stops.first());
        ASSERT_EQ(focus(), stops.first()) << describe(stops.first()) << " takes no focus";
        for (qsizetype i = 1; i < stops.size(); ++i) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focus(), stops[i]) << "Tab " << i << " reached " << describe(focus()) << ", not "
                                         << describe(stops[i]);
        }
        // The keyboard stands on the last stop now, so the way back starts at the one before it.
        // With three stops the checks run 1, 2 and then 1, 0.
        for (qsizetype i = stops.size() - 2; i >= 0; --i) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(focus(), stops[i]) << "Shift+Tab reached " << describe(focus()) << ", not " << describe(stops[i]);
        }
    }
    // Down or Up until the focused view's current row is `row`.
    void walkTo(QAbstractItemView* view, int row) {
        ASSERT_EQ(focus(), view) << describe(focus());
        // The limit of 100 presses ends the loop if the current row does not move. With no current
        // row yet the row is -1, so the first press is Down.
        for (int i = 0; i < 100 && view->currentIndex().row() != row; ++i)
            press(view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(view->currentIndex().row(), row);
    }
    // What the window shows around a widget (with what is laid over it), or over a part of it.
    QImage shown(QWidget* w, QRect part = {}, int margin = 6) const {
        // A null part means the whole widget. The window is grabbed rather than the widget, so a
        // ring drawn by something laid over it is in the picture, and the margin takes in a ring
        // drawn outside the widget's edge.
        if (part.isNull()) part = w->rect();
        settle();
        return window
            ->grab(
                QRect(w->mapTo(window.get(), part.topLeft()), part.size()).adjusted(-margin, -margin, margin, margin))
            .toImage();
    }
    // How much the focus changes the picture around a widget: the picture with the keyboard on it
    // against the one without.
    double focusContrast(QWidget* w, QRect part = {}) {
        // Both pictures are taken at the same place, so what differs is the effect of the focus.
        // The focus is put back at the end, which lets the caller go on with key presses.
        focusOn(w);
        const QImage focused = shown(w, part);
        w->clearFocus();
        const QImage plain = shown(w, part);
        focusOn(w);
        return strongestChange(plain, focused);
    }
    // The centre of a row's check box in the view's viewport, where a click ticks it.
    static QPoint boxCentre(QTableView* view, int row) {
        // The style computes the place of the box from the same facts a delegate gives it: the
        // cell's rectangle, its text and the check indicator flag. Without that flag the style
        // would reserve no room for a box.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(view->model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = view->model()->index(row, 0).data().toString();
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
    }
    // Covers the full width of the row, not just its first cell, in the coordinates of the view.
    // Mapping from the viewport adds the offset of a header, which shown() needs because it starts
    // from the view itself.
    static QRect rowOf(QAbstractItemView* view, int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        return QRect(view->viewport()->mapTo(view, QPoint(0, cell.top())),
                     QSize(view->viewport()->width(), cell.height()));
    }
};

TEST_F(PageKeys, TheDeviceListIsWalkedByTabInTheOrderItShows) {
    auto* devices = page<DeviceList>("deviceList");
    ASSERT_NE(devices, nullptr);
    IconModel* bar = devices->toolBar();
    // The ids are those of the tool bar entries: 1 adds a printer, 2 deletes the ticked ones and 3
    // refreshes. After them come the buttons, the select-all box in the header and last the table.
    expectTabOrder({bar->entryWidget(1), bar->entryWidget(2), bar->entryWidget(3), devices->groupButton(),
                    devices->connectButton(), devices->disconnectButton(), devices->table()->selectAllHeader()->box(),
                    devices->table()});
    // A tick changes the tool bar's delete entry in place: the order stays.
    list().tick(rows["B"], true);
    settle();
    expectTabOrder({bar->entryWidget(2), bar->entryWidget(3), devices->groupButton()});
}

TEST_F(PageKeys, TheDeviceListsToolBarEntriesPressOnSpaceAndReturn) {
    auto* devices = page<DeviceList>("deviceList");
    ASSERT_NE(devices, nullptr);
    const auto addPrinterOpen = [this] { return qobject_cast<AddPrinter*>(navigator()->topDialog()) != nullptr; };
    // The cases share one page and run in this order. The refresh expects five devices, so it has
    // to come before the delete, which takes B away.
    const struct {
        int id;
        Qt::Key key;
        std::function<void()> before;
        std::function<bool()> done;
        bool dialog; // the press opens a dialog, which Escape closes again
    } cases[] = {
        {1, Qt::Key_Space, {}, addPrinterOpen, true},
        {1, Qt::Key_Return, {}, addPrinterOpen, true},
        // A printer stored meanwhile is shown after the refresh.
        {3, Qt::Key_Space, [this] { addDevice("C", 1); }, [this] { return list().shownIds().size() == 5; }, false},
        {2, Qt::Key_Return,
         [this] {
             // Clears all ticks first, so that the delete takes B and nothing else.
             list().tickAll(false);
             list().tick(rows["B"], true);
         },
         [this] { return !storedRow("B").has_value(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.id << " " << QKeySequence(c.key).toString().toStdString());
        // The preparation comes before the focus, because ticking or storing a device may change
        // what the tool bar shows.
        if (c.before) c.before();
        settle();
        QWidget* entry = devices->toolBar()->entryWidget(c.id);
        focusOn(entry);
        press(c.key);
        // A refresh and a delete end some time after the key press, so the result is waited for.
        MOLV_WAIT_UNTIL(c.done());
        // Only the dialog cases go on, to check that Escape closes the dialog and gives the
        // keyboard back to the entry that opened it.
        if (!c.dialog) continue;
        press(Qt::Key_Escape);
        EXPECT_EQ(navigator()->dialogCount(), 0);
        EXPECT_EQ(focus(), entry) << "the keyboard comes back to the entry, not " << describe(focus());
    }
}

TEST_F(PageKeys, SpaceTicksTheCurrentRowAndSelectAllAsAClickOnTheBoxDoes) {
    auto* devices = page<DeviceList>("deviceList");
    ASSERT_NE(devices, nullptr);
    GroupAbleDataTable* table = devices->table();
    QCheckBox* all = table->selectAllHeader()->box();
    // Row 0 is the title of a group, so a device row is always above 0.
    const int b = table->tableModel()->rowOf(rows["B"]);
    ASSERT_GT(b, 0);
    QList<int> notices;
    // Declared after the list its callback writes to, and therefore destroyed before it.
    QObject listening;
    device_state::onCount(&listening, [&](int n) { notices << n; });
    // What a tick leaves behind: the state's ticks and select-all, the box, the count notices and
    // the count the shell shows.
    // Vectors, not lists: Qt compares two empty lists by a memcmp that may be handed a null pointer.
    struct Seen {
        std::vector<qint64> ticked;
        bool selectAll;
        bool boxTicked;
        std::vector<int> notices;
        int shellCount;
        // Compares all five members, so keys and mouse have to agree on the notices and the
        // shell's count as well as on the ticks.
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [&] {
        settle();
        const QList<qint64> ticked = list().selectedIds();
        // Takes the notices received so far and empties the list, so each snapshot holds only
        // those sent by the latest press or click.
        const QList<int> told = std::exchange(notices, {});
        return Seen{{ticked.begin(), ticked.end()},
                    list().selectAll(),
                    all->isChecked(),
                    {told.begin(), told.end()},
                    shell()->state()->lastCount()};
    };
    const auto vectorOf = [](const QList<qint64>& l) { return std::vector<qint64>(l.begin(), l.end()); };
    // first and second are the ticks expected after one and after two uses. Row B goes from A
    // alone to A and B and back to A; select-all goes to all four devices and then to none, which
    // also clears the tick on A.
    const struct {
        const char* what;
        std::function<void()> byKeys;
        std::function<void()> byMouse;
        QList<qint64> first, second;
    } cases[] = {
        {"row B",
         [&] {
             // Starts at the stop before the header: the first Tab reaches the select-all box and
             // the second one the table.
             focusOn(devices->disconnectButton());
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             walkTo(table, b);
             press(Qt::Key_Space);
         },
         [&] { click(table->viewport(), boxCentre(table, b)); }, ids({"A", "B"}), ids({"A"})},
        {"select-all",
         [&] {
             focusOn(devices->disconnectButton());
             press(Qt::Key_Tab);
             ASSERT_EQ(focus(), all) << describe(focus());
             press(Qt::Key_Space);
         },
         [&] { click(all); },
         ids({"A", "B", "C", "D"}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Seen> keys, mouse;
        // The keys run first and the mouse second from what they left. That works because two uses
        // bring the row back to its start, and select-all gives the same ticks from A alone as
        // from none.
        for (const bool byKeys : {true, false}) {
            // Drops notices left over from before, so that the first snapshot does not count them.
            notices.clear();
            for (int i = 0; i < 2; ++i) {
                (byKeys ? c.byKeys : c.byMouse)();
                (byKeys ? keys : mouse).append(seen());
            }
        }
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0].ticked, vectorOf(c.first));
        EXPECT_EQ(keys[1].ticked, vectorOf(c.second));
        EXPECT_FALSE(keys[0].notices.empty()) << "a tick sends the count notice";
        EXPECT_EQ(keys, mouse) << "Space and a click on the box tick alike";
    }
    // The select-all case ended with nothing ticked, so the box has to be clear, and the next
    // check starts without ticks.
    EXPECT_FALSE(all->isChecked());
    // A group's title row has no box: Space there changes nothing.
    focusOn(table);
    walkTo(table, 0);
    ASSERT_TRUE(table->tableModel()->isGroupRow(0));
    press(Qt::Key_Space);
    EXPECT_TRUE(list().selectedIds().isEmpty());
}

TEST_F(PageKeys, TheFocusedStopAndTheCurrentRowShowARingThatStandsOut) {
    auto* devices = page<DeviceList>("deviceList");
    ASSERT_NE(devices, nullptr);
    GroupAbleDataTable* table = devices->table();
    // The cast gives the check box the same pointer type as the other two, which the braced list
    // needs for its element type to be deduced.
    for (QWidget* stop : {devices->toolBar()->entryWidget(1), devices->toolBar()->entryWidget(3),
                          static_cast<QWidget*>(table->selectAllHeader()->box())})
        EXPECT_GE(focusContrast(stop), 3.0) << describe(stop);

    // The ring stands on the current row and on no other.
    const int b = table->tableModel()->rowOf(rows["B"]);
    const int c = table->tableModel()->rowOf(rows["C"]);
    focusOn(table);
    walkTo(table, b);
    EXPECT_GE(focusContrast(table, rowOf(table, b)), 3.0);
    // Inside the row's ring the focus changes nothing: no ring or tint of the current cell.
    const QRect inside = rowOf(table, b).adjusted(5, 5, -5, -5);
    // Cut 5 pixels inside the row and grabbed without a margin, so the ring at the row's edge is
    // not in the picture. The two pictures must then be equal pixel for pixel.
    const QImage insideFocused = shown(table, inside, 0);
    table->clearFocus();
    EXPECT_EQ(shown(table, inside, 0), insideFocused) << "the current cell has a mark of its own";
    focusOn(table);
    // Row C is compared in the same way, but with its full rectangle, since no ring belongs there
    // while B is the current row.
    const QImage otherFocused = shown(table, rowOf(table, c), 0);
    table->clearFocus();
    EXPECT_EQ(shown(table, rowOf(table, c), 0), otherFocused) << "row C is not marked";
    focusOn(table);
    press(Qt::Key_Down);
    // C stands directly below B, so one Down is enough to move the ring to it.
    ASSERT_EQ(table->currentIndex().row(), c);
    EXPECT_GE(focusContrast(table, rowOf(table, c)), 3.0) << "the ring follows the current row";
}

TEST_F(PageKeys, TheGroupDialogsToolBarAndTableWorkFromTheKeyboard) {
    auto* devices = page<DeviceList>("deviceList");
    ASSERT_NE(devices, nullptr);
    focusOn(devices->groupButton());
    press(Qt::Key_Space);
    auto* groups = qobject_cast<AddGroup*>(navigator()->topDialog());
    ASSERT_NE(groups, nullptr);
    // The groups are loaded after the dialog opens; the rows have to be there before the table can
    // be walked.
    MOLV_WAIT_UNTIL(groups->state()->groups().size() >= 5);
    settle();
    IconModel* bar = groups->toolBar();
    add_group::GroupAbleDataTable* table = groups->table();
    QList<QWidget*> stops;
    // The expected order comes from the state's own list of entries, so the check is that the
    // widgets follow it, with the table as the last stop.
    for (const IconText& entry : groups->state()->toolBar()) stops << bar->entryWidget(entry.id);
    stops << table;
    expectTabOrder(stops);
    // For the table the ring is looked for on row 0, the current row when the keyboard enters, and
    // not around the whole view.
    for (QWidget* stop : stops) EXPECT_GE(focusContrast(stop, stop == table ? rowOf(table, 0) : QRect()), 3.0);

    // Space on a row ticks it as a click on the row does.
    const auto rowNamed = [&](const QString& name) {
        // Looks a group up by its name in the list as it is now, so it stays right after a reload.
        // It gives -1 for a name that is gone, which the wait after the delete uses.
        for (int r = 0; r < int(groups->state()->groups().size()); ++r)
            if (groups->state()->groups()[std::size_t(r)]->name == name) return r;
        return -1;
    };
    const int serial = rowNamed(QStringLiteral("Serial printers"));
    ASSERT_GE(serial, 0);
    focusOn(table);
    walkTo(table, serial);
    press(Qt::Key_Space);
    ASSERT_EQ(groups->state()->selection().size(), 1);
    // Remembers what the key ticked, so that the click below can be compared with it.
    const add_group::GroupRef byKeys = groups->state()->selection().front();
    press(Qt::Key_Space);
    EXPECT_TRUE(groups->state()->selection().isEmpty());
    // Clicks in column 1, away from the box, because in this table a click anywhere on the row
    // ticks it.
    click(table->viewport(), table->visualRect(table->model()->index(serial, 1)).center());
    ASSERT_EQ(groups->state()->selection().size(), 1);
    EXPECT_EQ(groups->state()->selection().front(), byKeys);

    // Edit opens the editor on the ticked group; Escape closes it and the keyboard is back on Edit.
    focusOn(bar->entryWidget(AddGroupState::kEditId));
    press(Qt::Key_Return);
    auto* editor = qobject_cast<GroupItem*>(navigator()->topDialog());
    ASSERT_NE(editor, nullptr);
    // The editor opens on the group ticked by the click above, so that tick must still be there.
    EXPECT_EQ(editor->nameInput()->field()->text(), QStringLiteral("Serial printers"));
    press(Qt::Key_Escape);
    // The dialogs are stacked: one Escape closes the editor only, and the group dialog is on top
    // again.
    ASSERT_EQ(navigator()->topDialog(), groups);
    EXPECT_EQ(focus(), bar->entryWidget(AddGroupState::kEditId)) << describe(focus());

    // Delete takes the ticked group away.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    // The step back and this step forward return to Edit, which shows that the restored focus
    // stands in the Tab chain. The next Tab reaches Delete.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), bar->entryWidget(AddGroupState::kDeleteId)) << describe(focus());
    press(Qt::Key_Space);
    MOLV_WAIT_EQ(rowNamed(QStringLiteral("Serial printers")), -1);
    // The list on the page could drop the group without deleting it, so the stored groups are
    // checked too.
    for (const TbGroup& g : test::await(store.client().tbGroup().findMany()))
        EXPECT_NE(g.name, QStringLiteral("Serial printers"));

    // A reload of the groups keeps the keyboard's row.
    focusOn(table);
    walkTo(table, 2);
    // The reload replaces the rows while the table has the keyboard. Both the focus and row 2 have
    // to survive that.
    test::await(groups->state()->getGroupList());
    settle();
    EXPECT_EQ(focus(), table);
    EXPECT_EQ(table->currentIndex().row(), 2);

    // Add opens an empty editor.
    focusOn(bar->entryWidget(AddGroupState::kAddId));
    press(Qt::Key_Space);
    editor = qobject_cast<GroupItem*>(navigator()->topDialog());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->nameInput()->field()->text().isEmpty());
    // The first Escape closes the editor and the second one the group dialog.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator()->dialogCount(), 0);
}

TEST_F(PageKeys, TheUsersPageIsReachedAndWorkedFromTheKeyboard) {
    for (const char* name : {"bo", "cy"})
        test::await(store.client().user().create(
            UserCreateInput{QString::fromLatin1(name), QStringLiteral("hash"), QString(), 2, 0, 0, QString()}));
    auto* users = page<user_page::User>("user");
    ASSERT_NE(users, nullptr);
    // The two users created here and the one already stored make three.
    MOLV_WAIT_EQ(users->state()->users().size(), std::size_t(3));
    settle();
    IconModel* bar = users->toolBar();
    QTableView* table = users->table();
    QList<QWidget*> stops;
    for (const IconText& entry : users->state()->toolBar()) stops << bar->entryWidget(entry.id);
    stops << table;
    expectTabOrder(stops);
    for (QWidget* stop : stops) EXPECT_GE(focusContrast(stop, stop == table ? rowOf(table, 0) : QRect()), 3.0);

    // Space ticks the current row as a click on its box does.
    focusOn(table);
    // Row 1 holds "bo", the first user created above, as the check of the name confirms.
    walkTo(table, 1);
    press(Qt::Key_Space);
    ASSERT_EQ(users->state()->selection().size(), 1);
    const user_page::UserRef byKeys = users->state()->selection().front();
    EXPECT_EQ(byKeys->userName, QStringLiteral("bo"));
    press(Qt::Key_Space);
    EXPECT_TRUE(users->state()->selection().isEmpty());
    // Clicks on the box itself and leaves "bo" ticked, which the Edit and Delete steps below
    // depend on.
    click(table->viewport(), boxCentre(table, 1));
    ASSERT_EQ(users->state()->selection().size(), 1);
    EXPECT_EQ(users->state()->selection().front(), byKeys);

    // Edit opens the user dialog on the ticked user, Add an empty one; Escape closes each.
    for (const auto& [id, editing] :
         {std::pair{user_page::UserState::kEditId, true}, std::pair{user_page::UserState::kAddId, false}}) {
        QWidget* entry = bar->entryWidget(id);
        focusOn(entry);
        press(Qt::Key_Return);
        auto* dialog = qobject_cast<AddUser*>(navigator()->topDialog());
        ASSERT_NE(dialog, nullptr) << id;
        // "bo" is still ticked when Add is pressed, and the dialog must open empty all the same.
        EXPECT_EQ(dialog->isEditing(), editing);
        press(Qt::Key_Escape);
        EXPECT_EQ(navigator()->dialogCount(), 0);
        EXPECT_EQ(focus(), entry) << describe(focus());
    }

    // Delete takes the ticked user away.
    focusOn(bar->entryWidget(user_page::UserState::kDeleteId));
    // Deletes the tick that outlived both dialogs. The page is waited for first, then the store is
    // checked for the name.
    press(Qt::Key_Space);
    MOLV_WAIT_EQ(users->state()->users().size(), std::size_t(2));
    for (const User& u : store.users()) EXPECT_NE(u.userName, QStringLiteral("bo"));
}

TEST_F(PageKeys, TheLogLinesAreWalkedWithTheArrowsAndThePageKeys) {
    const auto db = test::await(GlobalDB::instance().database());
    for (int i = 0; i < 80; ++i) {
        LogsEntity e;
        e.user = QStringLiteral("ann");
        e.content = QStringLiteral(" line %1").arg(i);
        e.createdAt = QDateTime::currentMSecsSinceEpoch();
        test::await(db->logsDao().insertItem(e));
    }
    auto* logs = page<Logs>("logs");
    ASSERT_NE(logs, nullptr);
    QListView* lines = logs->list();
    // At least 80, not exactly 80, so other entries in the log do not break the test; the last row
    // is taken from the model for the same reason.
    MOLV_WAIT_UNTIL(lines->model()->rowCount() >= 80);
    const int last = lines->model()->rowCount() - 1;
    // Strong focus takes the keyboard both by Tab and by click.
    EXPECT_EQ(lines->focusPolicy(), Qt::StrongFocus);
    focusOn(lines);
    EXPECT_EQ(lines->currentIndex().row(), 0) << "the keyboard enters at the first line";
    const auto inView = [&](int row) {
        // The whole row has to lie inside the viewport; a row cut off at the edge does not count
        // as in view.
        return lines->viewport()->rect().contains(lines->visualRect(lines->model()->index(row, 0)));
    };
    // Each key starts from the row the previous one reached, so the order matters: Down goes from
    // 0 to 1, End to the last row, Up to the one before it and Home back to 0. Page Down depends
    // on the height of the list, so it only has to pass row 5.
    const struct {
        Qt::Key key;
        std::function<bool(int)> reached;
    } keys[] = {
        {Qt::Key_Down, [](int row) { return row == 1; }},    {Qt::Key_PageDown, [](int row) { return row > 5; }},
        {Qt::Key_End, [&](int row) { return row == last; }}, {Qt::Key_Up, [&](int row) { return row == last - 1; }},
        {Qt::Key_Home, [](int row) { return row == 0; }},
    };
    for (const auto& k : keys) {
        press(k.key);
        const int row = lines->currentIndex().row();
        EXPECT_TRUE(k.reached(row)) << QKeySequence(k.key).toString().toStdString() << " reached " << row;
        EXPECT_TRUE(inView(row)) << "row " << row << " is scrolled into view";
    }
    // The ring is checked on the last row, where the list is scrolled to its end.
    press(Qt::Key_End);
    EXPECT_GE(focusContrast(lines, rowOf(lines, last)), 3.0);
    // Tab leaves the list.
    press(Qt::Key_Tab);
    // Tab moves on to the next stop instead of walking the lines.
    EXPECT_NE(focus(), lines);
}

TEST_F(PageKeys, ScreenshotsWithTheFocusShown) {
    const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // Adds a second user, so the users table has a row to move down to for its picture.
    test::await(store.client().user().create(
        UserCreateInput{QStringLiteral("operator-2"), QStringLiteral("hash"), QString(), 2, 0, 0, QString()}));
    const auto save = [&](const QString& name, const QString& locale) {
        // Settles first, so the picture shows the state after the last key press.
        settle();
        EXPECT_TRUE(window->grab().save(QStringLiteral("%1/keys_%2_%3.png").arg(out, name, locale)));
    };
    for (const QString& locale : {QStringLiteral("ru_RU"), QStringLiteral("ja_JP")}) {
        ASSERT_TRUE(Translator::instance().setLocale(locale));
        // The page is fetched again for each locale, and no widget pointer is carried over from
        // the one before.
        auto* devices = page<DeviceList>("deviceList");
        ASSERT_NE(devices, nullptr);
        focusOn(devices->toolBar()->entryWidget(3));
        save(QStringLiteral("device_list_refresh"), locale);
        focusOn(devices->table()->selectAllHeader()->box());
        save(QStringLiteral("device_list_select_all"), locale);
        focusOn(devices->table());
        walkTo(devices->table(), devices->table()->tableModel()->rowOf(rows["B"]));
        press(Qt::Key_Space);
        save(QStringLiteral("device_list_row"), locale);
        // Takes the tick away again. Otherwise Space would clear it in the second locale, and the
        // two pictures would show different states.
        list().tick(rows["B"], false);
        auto* users = page<user_page::User>("user");
        ASSERT_NE(users, nullptr);
        MOLV_WAIT_EQ(users->state()->users().size(), std::size_t(2));
        focusOn(users->toolBar()->entryWidget(user_page::UserState::kAddId));
        save(QStringLiteral("users_add"), locale);
        focusOn(users->table());
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        save(QStringLiteral("users_row"), locale);
    }
}

// Works on a bare window without the shell, so it activates the window itself and sends the keys
// straight to the list.
TEST(StoredFileList, TheArrowsWalkTheNamesAndSpaceMarksOneAsATapDoes) {
    QWidget window;
    QList<int> chosen;
    auto* list = new TempList(
        QStringLiteral("x"), {QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp")}, {}, -1,
        [&](int i) { chosen << i; }, &window);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QListWidget* names = list->list();
    names->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(names->hasFocus());
    QTest::keyClick(names, Qt::Key_Down);
    QTest::keyClick(names, Qt::Key_Space);
    // The keyboard starts at the first name, so one Down leads to row 1, "b.bmp", and Space
    // reports that row once.
    EXPECT_EQ(chosen, QList<int>{1});
    EXPECT_EQ(list->markedRow(), 1);
    QTest::keyClick(names, Qt::Key_Down);
    EXPECT_EQ(list->markedRow(), 1) << "walking marks nothing";
    QTest::keyClick(names, Qt::Key_Space);
    // The walk to row 2 added nothing; only the second Space did.
    EXPECT_EQ(chosen, (QList<int>{1, 2}));
    // The ring shows on the marked name's own dark ground too.
    const QRect cell = names->visualRect(names->model()->index(2, 0));
    // Grabs the cell out of the window, so anything drawn over the list is included.
    const auto picture = [&] {
        return window.grab(QRect(names->viewport()->mapTo(&window, cell.topLeft()), cell.size())).toImage();
    };
    // Taken while the list still has the keyboard. Row 2 is both marked and current here, so the
    // two pictures differ only by the ring.
    const QImage focused = picture();
    names->clearFocus();
    EXPECT_GE(strongestChange(picture(), focused), 3.0);
}

} // namespace
} // namespace molv

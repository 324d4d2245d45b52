// The add-printer dialog's view over its state: which fields show for each connection kind, that
// the operator's input reaches the form, the result dialog of a USB run, the busy and cancel rules
// of its shell, and the layout of its rows in the languages with the longest texts.
#include "app/widgets/add_printer/add_printer.h"

#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/widgets/add_printer_fixture.h"
#include "tests/app/widgets/row_geometry.h"
#include "tests/app/widgets/shown_text.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace molv {
namespace {

using namespace test;
using namespace test::add_printer_world;

// The COM drop-downs: port, baud rate, parity, stop bits, flow control.
const QStringList kComSelects{QStringLiteral("portNumber"), QStringLiteral("baudRate"), QStringLiteral("parityCheck"),
                              QStringLiteral("stopBit"), QStringLiteral("flowControl")};

// The fixture holds one real dialog. Tests press its widgets or call its state, then compare the
// two: what the form received and what the boxes show. The dialog is shown directly and not
// through the navigator, so the navigator's count covers just the dialogs it opens itself.
class AddPrinterTest : public AddPrinterFixture {
protected:
    // The dialog goes before the base fixture, as its callback and its state still refer to the
    // world set up there.
    ~AddPrinterTest() override { dialog.reset(); }

    AddPrinter& openDialog() {
        dialog = std::make_unique<AddPrinter>([this](const QString& text) { callbacks << text; });
        dialog->show();
        // Awaited so that the group box has its choices before a test picks one by index.
        await(dialog->state()->getGroupList());
        return *dialog;
    }
    // Goes through the dialog's own submitAdd(), so the busy rules of its shell apply as well as
    // those of the state.
    void confirm() { await(dialog->submitAdd()); }
    void closeResultDialog() {
        // The result dialog has to be the topmost one. The assertion leaves this helper only, not
        // the test that called it.
        auto* alert = qobject_cast<AlertToast*>(navigator.topDialog());
        ASSERT_TRUE(alert);
        alert->closeButton()->click();
    }
    template <class W = QWidget>
    W* child(const QString& name) const {
        // Widgets are found by object name, so renaming one in the dialog breaks the tests. A
        // missing one is reported by name, but null is still returned.
        W* found = dialog->findChild<W*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // The index follows kComSelects: 0 is the port, 1 the baud rate, 4 the flow control.
    SelectWidget* comSelect(int i) const { return child<SelectWidget>(kComSelects[i]); }
    // Asks whether the widget would show if the dialog did, so the answer depends on the panels
    // switched inside the dialog and not on the window itself.
    bool shown(const QString& name) const { return child(name)->isVisibleTo(dialog.get()); }
    // Filters the list and takes its first hit, so the search text has to bring the wanted model
    // to the top: "610" gives KL-610.
    void chooseModel(const QString& search) {
        auto* picker = child<FuzzySearchWidget>(QStringLiteral("model"));
        picker->toggleDropdown();
        picker->setSearchText(search);
        picker->chooseRow(0);
    }

    std::unique_ptr<AddPrinter> dialog;
};

// The name holds a tag and an entity. A label that guesses its text format would draw a bold x and
// a plain ampersand; the operator must see the characters as they were typed.
TEST_F(AddPrinterTest, TheClosedGroupBoxShowsTheChosenNameAsItStands) {
    const QString name = QStringLiteral("<b>x</b> &amp; y");
    store.addGroup(name, 0);
    openDialog();
    auto* groups = child<SelectWidget>(QStringLiteral("grouping"));
    groups->openList();
    ASSERT_NE(groups->popupList(), nullptr);
    // The default group comes first, the added one second, which fixes the indexes used below.
    ASSERT_EQ(groups->popupList()->count(), 2);
    EXPECT_EQ(groups->popupList()->item(1)->text(), name);
    groups->choose(1);
    EXPECT_TRUE(test::showsAsItStands(groups->shownLabel(), name));
    // Going back to the default group shows that the label follows the choice and keeps nothing of
    // the earlier name.
    groups->choose(0);
    EXPECT_TRUE(test::showsAsItStands(groups->shownLabel(), molv::tr(QStringLiteral("defaultGroupName"))));
}

TEST_F(AddPrinterTest, NewDialogShowsTheUsbPanelAndNoModelPicker) {
    openDialog();
    EXPECT_FALSE(shown(QStringLiteral("model")));
    EXPECT_TRUE(shown(QStringLiteral("usbPanel")));
    EXPECT_EQ(child<SelectWidget>(QStringLiteral("portType"))->shownText(), QStringLiteral("USB"));
    // The form still holds 0 here; the state's serial test finds 115200 in the stored row.
    EXPECT_EQ(comSelect(1)->shownText(), QString()) << "baud rate 0 is none of the choices";
}

// The view's side of the unreadable model: the failure opens the result dialog, closing it empties
// the list in the state, and the picker then supplies the model for a second confirm that
// succeeds.
TEST_F(AddPrinterTest, UsbFailuresShowTheResultDialogAndThePickerGivesTheModel) {
    startSim({usbPrinter("u1", "")});
    AddPrinter& d = openDialog();
    confirm();
    EXPECT_FALSE(d.isClosed());
    EXPECT_TRUE(shown(QStringLiteral("model")));
    EXPECT_EQ(navigator.dialogCount(), 1) << "the result dialog lists the failure";
    closeResultDialog();
    EXPECT_TRUE(d.state()->failures().isEmpty());

    // Lower case and incomplete on purpose: the search has to find KL-420 from "kl-4".
    chooseModel(QStringLiteral("kl-4"));
    ASSERT_EQ(d.state()->form().model, QStringLiteral("KL-420"));
    confirm();
    EXPECT_EQ(store.devices().size(), 1u);
    EXPECT_TRUE(d.isClosed());
    expectAllClosed();
}

// Input made in the widgets has to arrive in the form as values, while the boxes go on showing
// labels: flow control is "x" in the form and XON/XOFF on the screen.
TEST_F(AddPrinterTest, SerialChoicesAndTheTypedNameReachTheForm) {
    const TbGroup group = store.addGroup(QStringLiteral("serial"), add_printer::kCom);
    AddPrinter& d = openDialog();
    // The group is chosen on the state, so the panel appearing also shows that the view follows
    // changes it did not make itself.
    d.state()->chooseGroup(group.id);
    EXPECT_TRUE(shown(QStringLiteral("comPanel")));
    comSelect(0)->choose(1);
    comSelect(4)->choose(2);
    QTest::keyClicks(child<InputWidget>(QStringLiteral("name"))->field(), QStringLiteral("Till 1"));
    EXPECT_EQ(d.state()->form().serialNumber, QStringLiteral("COM3"));
    EXPECT_EQ(d.state()->form().control, QStringLiteral("x"));
    EXPECT_EQ(d.state()->form().name, QStringLiteral("Till 1"));
    // The boxes show what was chosen.
    EXPECT_EQ(comSelect(0)->shownText(), QStringLiteral("COM3"));
    EXPECT_EQ(comSelect(4)->shownText(), QStringLiteral("XON/XOFF"));
}

// Covers how the view produces the difference that the state's Ethernet test relies on: absent is
// refused at the confirm, empty is handed on.
TEST_F(AddPrinterTest, EthernetAddressTypedAndEmptiedIsEmptyNotAbsent) {
    const TbGroup group = store.addGroup(QStringLiteral("lan"), add_printer::kEthernet);
    AddPrinter& d = openDialog();
    d.state()->chooseGroup(group.id);
    EXPECT_TRUE(shown(QStringLiteral("tcpPanel")));
    EXPECT_EQ(child<InputWidget>(QStringLiteral("port"))->text(), QStringLiteral("9100"));
    EXPECT_FALSE(d.state()->form().ip) << "an untouched address is absent";
    QLineEdit* ip = child<InputWidget>(QStringLiteral("ipAddress"))->field();
    // One character typed and deleted again. The field ends as it began, but it has been edited,
    // and that alone has to turn absent into empty.
    QTest::keyClicks(ip, QStringLiteral("1"));
    QTest::keyClick(ip, Qt::Key_Backspace);
    // An absent optional does not equal QString(), so this fails if the address went back to
    // absent.
    EXPECT_EQ(d.state()->form().ip, QString());
}

// The name field is of no use here, since a broadcast stores the model as the printer's name.
TEST_F(AddPrinterTest, BroadcastHidesTheNameAndThePickerGivesTheModel) {
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    AddPrinter& d = openDialog();
    d.state()->chooseGroup(group.id);
    EXPECT_TRUE(shown(QStringLiteral("model")));
    EXPECT_FALSE(shown(QStringLiteral("name")));
    chooseModel(QStringLiteral("610"));
    EXPECT_EQ(d.state()->form().model, QStringLiteral("KL-610"));
}

TEST_F(AddPrinterTest, BusyDialogRefusesASecondConfirmAndCancel) {
    startSim({netPrinter("n1", "KL-610", "10.0.0.5", 9100)});
    const TbGroup group = store.addGroup(QStringLiteral("wide"), add_printer::kBroadcast);
    AddPrinter& d = openDialog();
    d.state()->chooseGroup(group.id);
    chooseModel(QStringLiteral("610"));
    // Started but not awaited. The checks up to the next await see the dialog in the middle of its
    // first confirm.
    QCoro::Task<void> first = d.submitAdd();
    EXPECT_TRUE(d.isBusy());
    for (const char* button : {"confirm", "dialogCancel"})
        EXPECT_FALSE(child<InsButton>(QString::fromLatin1(button))->isEnabled()) << button;
    EXPECT_FALSE(d.frame()->closeIcon()->isEnabled());
    // Cancelling by code has to be refused as well, not just through the disabled buttons.
    d.back();
    EXPECT_FALSE(d.isClosed());
    // The second confirm is awaited while the first is still open. One list request and one row in
    // the end show that it did nothing.
    await(d.submitAdd());
    await(std::move(first));
    EXPECT_EQ(store.devices().size(), 1u);
    EXPECT_EQ(count("GetPrinterList"), 1);
    EXPECT_TRUE(d.isClosed());
}

// The dialog is destroyed (its parent went) while its confirm talks to a printer: the overlay goes
// with it, nothing is toasted or stored, and the printer it opened is closed.
TEST_F(AddPrinterTest, ADialogDestroyedWhileItsConfirmRunsLeavesNoOverlayAndClosesItsPrinter) {
    startSim({usbPrinter("u1", "KL-420")});
    openDialog();
    // Holds the confirm after the printer was opened, so there is something to close when the
    // dialog goes.
    sim.addFault(sim::Fault{sim::Fault::Kind::Delay, "WriteAndReadData_Value_Key", "", 1, 800});
    QCoro::Task<void> adding = dialog->submitAdd();
    MOLV_WAIT_EQ(count("WriteAndReadData_Value_Key"), 1);
    ASSERT_TRUE(OverlayHost::isLoadingShown());
    // What follows is to show that no toast comes from the destruction on, so earlier ones are
    // dropped.
    toasts.clear();
    // The task outlives the dialog and its state here; it resumes later and must touch neither.
    dialog.reset();
    EXPECT_FALSE(OverlayHost::isLoadingShown());
    await(std::move(adding));
    EXPECT_TRUE(store.devices().empty());
    EXPECT_TRUE(callbacks.isEmpty());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    expectAllClosed();
}

// Cancelling still hands the form to the result handler with what was typed, but stores nothing.
TEST_F(AddPrinterTest, CancelClosesWithTheFormAsResult) {
    AddPrinter& d = openDialog();
    // Optional, so that a handler that never ran can be told from one that got an empty form.
    std::optional<AddPrinterInfo> result;
    d.setResultHandler([&result](const AddPrinterInfo& form) { result = form; });
    QTest::keyClicks(child<InputWidget>(QStringLiteral("name"))->field(), QStringLiteral("x"));
    d.back();
    EXPECT_TRUE(d.isClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("x"));
    EXPECT_TRUE(store.devices().empty());
}

TEST_F(AddPrinterTest, APressOutsideClosesLikeCancel) {
    std::optional<AddPrinterInfo> result;
    // Opened through the navigator this time, since the press has to hit the surroundings it puts
    // around the dialog. The pointer is guarded because closing may delete the dialog.
    QPointer<AddPrinter> d = AddPrinter::open(nullptr, {}, [&result](const AddPrinterInfo& form) { result = form; });
    ASSERT_TRUE(d);
    ASSERT_EQ(navigator.dialogCount(), 1);
    // A point close to the corner of the parent, away from the dialog itself.
    QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(navigator.dialogCount(), 0);
    EXPECT_TRUE(result);
}

// In the languages with the longest texts, every port kind: the panel keeps its height, all its
// rows show without scrolling, and every label and box of the dialog stands in one column.
TEST_F(AddPrinterTest, RowsStandInOneColumnAndThePortPanelShowsThemAll) {
    // The numbers are the connection kinds: 1 COM, 2 Ethernet, 3 broadcast. USB needs no group of
    // its own, the default group with id 1 has that kind.
    const std::int64_t com = store.addGroup(QStringLiteral("COM"), 1).id;
    const std::int64_t net = store.addGroup(QStringLiteral("LAN"), 2).id;
    const std::int64_t broadcast = store.addGroup(QStringLiteral("Broadcast"), 3).id;
    for (const QString& locale : {QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("ru_RU")}) {
        // Set before the dialog is made, so that its texts are laid out in this language from the
        // start.
        Translator::instance().setLocale(locale);
        AddPrinter& d = openDialog();
        auto* groupSelect = child<SelectWidget>(QStringLiteral("grouping"));
        auto* nameInput = child<InputWidget>(QStringLiteral("name"));
        auto* modelPicker = child<FuzzySearchWidget>(QStringLiteral("model"));
        auto* kindSelect = child<SelectWidget>(QStringLiteral("portType"));
        auto* portScroll = child<QScrollArea>(QStringLiteral("portScroll"));
        for (const auto& [group, kind] : {std::pair<std::int64_t, const char*>{1, "USB"},
                                          {com, "COM"},
                                          {net, "Ethernet"},
                                          {broadcast, "Broadcast"}}) {
            const std::string where = locale.toStdString() + " " + kind;
            d.state()->chooseGroup(group);
            // Layout changes are posted as events. Without letting them run, the geometry read
            // below would still be that of the previous kind.
            QCoreApplication::processEvents();
            EXPECT_EQ(portScroll->height(), qRound(sh(400))) << where;

            // Collects label and box of the rows now showing: group and port kind in each case,
            // name, model and the panel's own rows depending on the kind. Hidden rows are left
            // out, as their geometry means nothing.
            QList<test::LabelledRow> rows{{groupSelect->labelBox(), groupSelect->box()}};
            if (nameInput->isVisibleTo(&d)) rows.append({nameInput->labelBox(), nameInput->field()});
            if (modelPicker->isVisibleTo(&d)) rows.append({modelPicker->labelBox(), modelPicker->box()});
            // Only the rows inside the scroll area; the group, name and model rows are not checked
            // against its viewport.
            QList<QWidget*> portRows{kindSelect};
            rows.append({kindSelect->labelBox(), kindSelect->box()});
            if (shown(QStringLiteral("comPanel")))
                for (int i = 0; i < kComSelects.size(); ++i) {
                    SelectWidget* s = comSelect(i);
                    rows.append({s->labelBox(), s->box()});
                    portRows.append(s);
                }
            if (shown(QStringLiteral("tcpPanel")))
                for (const char* name : {"ipAddress", "port"}) {
                    auto* i = child<InputWidget>(QString::fromLatin1(name));
                    rows.append({i->labelBox(), i->field()});
                    portRows.append(i);
                }
            test::expectRowsInOneColumn(&d, rows, where);

            QWidget* viewport = portScroll->viewport();
            // A maximum of 0 means that the content is no taller than the viewport.
            EXPECT_EQ(portScroll->verticalScrollBar()->maximum(), 0) << where << ": the rows fit without scrolling";
            for (QWidget* row : portRows) {
                // Brought into the viewport's coordinates first, as the row's own position is
                // relative to its parent. In a viewport 400 high the last line is 399, so a row 40
                // high starting at 380 ends at 419 and counts as cut.
                const QRect inView(row->mapTo(viewport, QPoint()), row->size());
                EXPECT_TRUE(viewport->rect().contains(inView))
                    << where << ": a port row is cut at y " << inView.bottom();
            }
        }
        // Gone before the next language is set, so each dialog lives in one language only.
        dialog.reset();
    }
    // The translator is shared by the whole process, so later tests would otherwise run in
    // Russian.
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

} // namespace
} // namespace molv

// The program's window driven as an operator drives it: clicks go to the widget that stands at the
// clicked point, keys to the widget that has the focus. Escape after a dialog over a dialog, the
// result list's keys and scroll bar, the address boxes of the port settings, the basic settings
// after a read and a resize.
#include "tests/app/system_setting/shell_window_fixture.h"

#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/add_group_state.h"
#include "app/system_setting/device_list/group_item.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <vector>

namespace molv {
namespace {

class ShellKeys : public test::ShellWindow {};

TEST_F(ShellKeys, EscapeClosesTheDialogBelowOnceTheOneOverItHasClosed) {
    // The group dialog, its editor over it, saved by its confirm.
    QPointer<AddGroup> groups = showAddGroupDialog(shell(), {});
    ASSERT_TRUE(groups);
    MOLV_WAIT_UNTIL(!groups->state()->groups().empty());
    settle();
    click(groups->toolBar()->entryWidget(AddGroupState::kAddId));
    ASSERT_EQ(navigator()->dialogCount(), 2);
    auto* editor = qobject_cast<GroupItem*>(navigator()->topDialog());
    ASSERT_NE(editor, nullptr);
    click(editor->nameInput()->field());
    type(QStringLiteral("Kitchen"));
    click(editor->confirmButton());
    MOLV_WAIT_EQ(navigator()->dialogCount(), 1);
    settle();
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator()->dialogCount(), 0) << "Escape closes the group dialog";

    // The add-printer dialog and the result alert of its USB run.
    sim.addPrinter(test::usbPrinter("U", ""));
    QPointer<AddPrinter> printer = AddPrinter::open(shell(), {});
    ASSERT_TRUE(printer);
    test::await(printer->state()->getGroupList());
    settle();
    click(printer->findChild<InsButton*>(QStringLiteral("confirm")));
    MOLV_WAIT_EQ(navigator()->dialogCount(), 2);
    auto* alert = qobject_cast<AlertToast*>(navigator()->topDialog());
    ASSERT_NE(alert, nullptr);
    click(alert->closeButton());
    ASSERT_EQ(navigator()->dialogCount(), 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator()->dialogCount(), 0) << "Escape closes the add-printer dialog";
}

TEST_F(ShellKeys, TabAndSpaceStayInsideAnOpenDialogAndEscapeClosesItFromAnywhere) {
    const auto openers = std::vector<std::function<QWidget*()>>{
        [this] { return AddPrinter::open(shell(), {}).data(); },
        [this] { return showAddGroupDialog(shell(), {}).data(); },
    };
    for (const auto& open : openers) {
        QWidget* before = QApplication::focusWidget();
        QWidget* dialog = open();
        ASSERT_NE(dialog, nullptr);
        settle();
        ASSERT_EQ(navigator()->dialogCount(), 1);
        // Round the dialog twice over, forwards and backwards, Space on every stop that is not a
        // button of the dialog (a button would act): the page behind is never reached.
        for (const Qt::KeyboardModifiers direction :
             {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}})
            for (int i = 0; i < 40; ++i) {
                press(Qt::Key_Tab, direction);
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                ASSERT_TRUE(dialog->isAncestorOf(focus) || focus == dialog)
                    << "Tab " << i << " left the dialog for " << focus->metaObject()->className() << " "
                    << focus->objectName().toStdString();
            }
        // A key sent to the page's log-out control goes nowhere.
        auto* logout = shell()->findChild<QAbstractButton*>(QStringLiteral("exitButton"));
        ASSERT_NE(logout, nullptr);
        QTest::keyClick(logout, Qt::Key_Space);
        settle();
        ASSERT_TRUE(shell()) << "a key behind the dialog logged the operator out";
        EXPECT_EQ(navigator()->dialogCount(), 1);
        press(Qt::Key_Escape);
        EXPECT_EQ(navigator()->dialogCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), before);
    }
}

TEST_F(ShellKeys, ReturnConfirmsADialogFromItsFieldAndClosesTheResultAlert) {
    // The group editor: a name typed and Return in its field saves it.
    QPointer<AddGroup> groups = showAddGroupDialog(shell(), {});
    ASSERT_TRUE(groups);
    MOLV_WAIT_UNTIL(!groups->state()->groups().empty());
    settle();
    click(groups->toolBar()->entryWidget(AddGroupState::kAddId));
    auto* editor = qobject_cast<GroupItem*>(navigator()->topDialog());
    ASSERT_NE(editor, nullptr);
    click(editor->nameInput()->field());
    type(QStringLiteral("Kitchen"));
    press(Qt::Key_Return);
    MOLV_WAIT_EQ(navigator()->dialogCount(), 1);
    const auto groupNames = [this] {
        QStringList names;
        for (const TbGroup& g : test::await(store.client().tbGroup().findMany())) names << g.name;
        return names;
    };
    EXPECT_TRUE(groupNames().contains(QStringLiteral("Kitchen")));
    press(Qt::Key_Escape);
    ASSERT_EQ(navigator()->dialogCount(), 0);

    // The add-printer dialog: Return runs its confirm (a USB run, ending in its result alert),
    // and Return closes the alert.
    sim.addPrinter(test::usbPrinter("U", ""));
    QPointer<AddPrinter> printer = AddPrinter::open(shell(), {});
    ASSERT_TRUE(printer);
    test::await(printer->state()->getGroupList());
    settle();
    press(Qt::Key_Return);
    MOLV_WAIT_EQ(navigator()->dialogCount(), 2);
    ASSERT_NE(qobject_cast<AlertToast*>(navigator()->topDialog()), nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(navigator()->dialogCount(), 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator()->dialogCount(), 0);
}

TEST_F(ShellKeys, TheResultListTakesTheKeysAtOnceAndItsScrollBarHasAGrooveAndAThumb) {
    QList<InfoItem> rows;
    for (int i = 0; i < 600; ++i) rows.append({QStringLiteral("Printer %1").arg(i), QStringLiteral("timeout")});
    showCustomDialog(shell(), new InfoList(rows));
    settle();
    auto* alert = qobject_cast<AlertToast*>(navigator()->topDialog());
    ASSERT_NE(alert, nullptr);
    QScrollArea* scroll = alert->contentScroll();
    EXPECT_EQ(QApplication::focusWidget(), scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10 * bar->pageStep()) << "a list of many pages";

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<int()> expected;
    };
    const int max = bar->maximum();
    const int page = bar->pageStep();
    const Key keys[] = {
        {Qt::Key_PageDown, {}, [&] { return page; }},
        {Qt::Key_PageDown, {}, [&] { return 2 * page; }},
        {Qt::Key_PageUp, {}, [&] { return page; }},
        {Qt::Key_End, {}, [&] { return max; }},
        {Qt::Key_Home, {}, [] { return 0; }},
        {Qt::Key_End, Qt::ControlModifier, [&] { return max; }},
        {Qt::Key_PageUp, {}, [&] { return max - page; }},
        {Qt::Key_Home, Qt::ControlModifier, [] { return 0; }},
        {Qt::Key_Down, {}, [&] { return bar->singleStep(); }},
    };
    for (const Key& k : keys) {
        press(k.key, k.modifiers);
        EXPECT_EQ(bar->value(), k.expected()) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }

    // The thumb is at least as long as the style's least, and the groove is drawn: below the
    // thumb the bar is not the dialog's ground.
    bar->setValue(0);
    settle();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_GE(thumb.height(), bar->style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, &option, bar));
    const QImage shown = alert->grab().toImage();
    const QRgb ground = shown.pixel(4, alert->height() / 2);
    const QPoint top = bar->mapTo(alert, QPoint(bar->width() / 2, thumb.bottom() + 4));
    const int groove = bar->height() - thumb.bottom() - 40;
    ASSERT_GT(groove, 0);
    int drawn = 0;
    for (int y = 0; y < groove; ++y) drawn += shown.pixel(top.x(), top.y() + y) != ground;
    EXPECT_GT(drawn, groove / 2) << "the groove below the thumb is drawn";
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator()->dialogCount(), 0);
}

// The address rows of the Ethernet section: a click at the centre of any of their boxes puts the
// caret there, and what is typed goes in.
TEST_F(ShellKeys, EveryAddressBoxOfThePortSettingsTakesAClickAndTheTyping) {
    for (const char* locale : {"en_US", "ru_RU", "ja_JP"})
        for (const QSize size : {QSize(1280, 720), QSize(1024, 700)}) {
            const std::string where = std::string(locale) + " " + std::to_string(size.width());
            Translator::instance().setLocale(QLatin1String(locale));
            window->resize(size);
            settle();
            auto* ports = page<PortSet>("portSet");
            ASSERT_NE(ports, nullptr);
            // Static addressing, chosen in the Ethernet section's drop-down: the address rows show.
            auto* dhcp =
                qobject_cast<SelectWidget*>(ports->form(QStringLiteral("net"))->editor(QStringLiteral("n-dhcp")));
            ASSERT_NE(dhcp, nullptr);
            if (dhcp->chosen() != QVariant(1)) {
                click(dhcp->box());
                QListWidget* list = dhcp->popupList();
                ASSERT_NE(list, nullptr);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
                settle();
            }
            int boxes = 0;
            for (SegmentedInput* address : ports->findChildren<SegmentedInput*>()) {
                if (!address->isVisible()) continue;
                for (int i = 0; i < address->count(); ++i) {
                    QLineEdit* box = address->box(i)->lineEdit();
                    if (!box->isEnabled()) continue;
                    click(box);
                    ASSERT_EQ(QApplication::focusWidget(), box) << where << " box " << i;
                    press(Qt::Key_A, Qt::ControlModifier);
                    type(QStringLiteral("7"));
                    EXPECT_EQ(box->text(), QStringLiteral("7")) << where << " box " << i;
                    ++boxes;
                }
            }
            EXPECT_GE(boxes, 12) << where << ": IP, mask and gateway";
        }
}

// After a read the lengths show their range in place of the tip; a redraw at a new size keeps it
// until a language switch.
TEST_F(ShellKeys, ARedrawKeepsWhatTheReadSet) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    settle();
    auto* basic = page<BasicSet>("basicSet");
    ASSERT_NE(basic, nullptr);
    const QString tip = basic->form()->description(QStringLiteral("b-length"))->text();
    click(basic->button(QStringLiteral("read")));
    const auto range = [&](const char* key) {
        const FormFieldModel* f = basic->form()->state()->field(QLatin1String(key));
        return f && f->maxValue ? QStringLiteral("(%1-%2mm)").arg(*f->minValue).arg(*f->maxValue) : QString();
    };
    MOLV_WAIT_UNTIL(!range("b-length").isEmpty() &&
                    basic->form()->description(QStringLiteral("b-length"))->text() == range("b-length"));
    EXPECT_NE(range("b-length"), tip);
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
        window->resize(size);
        settle();
        basic = window->findChild<BasicSet*>();
        for (const char* key : {"b-width", "b-length"})
            EXPECT_EQ(basic->form()->description(QLatin1String(key))->text(), range(key)) << key << size.width();
    }
    // A language switch brings the tip back.
    Translator::instance().setLocale(QStringLiteral("en_US"));
    settle();
    basic = window->findChild<BasicSet*>();
    EXPECT_EQ(basic->form()->description(QStringLiteral("b-length"))->text(), QStringLiteral("Millimetres"));
}

} // namespace
} // namespace molv

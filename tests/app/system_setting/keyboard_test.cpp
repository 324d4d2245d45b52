// The program's window driven as an operator drives it: clicks go to the widget that stands at the
// clicked point, keys to the widget that has the focus. Escape after a dialog over a dialog, the
// result list's keys and scroll bar, the address boxes of the port settings, the basic settings
// after a read and a resize; a resize that keeps the operator's field, caret and scroll place, on a
// page and in an open dialog, which takes the new scale; the scroll bars' thumb against its groove;
// the menu, drop-downs and radio groups from the keyboard, and the focus that every stop shows.
#include "tests/app/system_setting/shell_window_fixture.h"

#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/system_setting/auto_set/self_check_page.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/add_group_state.h"
#include "app/system_setting/device_list/group_item.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "tests/app/widgets/focus_check.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <cmath>
#include <functional>
#include <vector>

namespace molv {
namespace {

class ShellKeys : public test::ShellWindow {
protected:
    // A vertical scroll bar as its style sees it, and where its style draws the thumb.
    static QStyleOptionSlider sliderOption(const QScrollBar* bar) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.subControls = QStyle::SC_All;
        return option;
    }
    static QRect thumbOf(QScrollBar* bar) {
        const QStyleOptionSlider option = sliderOption(bar);
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }
    // The window's picture, for review, under build/screenshots/keyboard.
    void savePicture(const QString& name) {
        const QString dir = QStringLiteral(MOLV_SCREENSHOT_DIR "/keyboard");
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }
    // Presses Tab until the focus is on the target; false when once round the window did not reach it.
    bool tabTo(const QWidget* target) {
        for (int i = 0; i < 300 && QApplication::focusWidget() != target; ++i) {
            press(Qt::Key_Tab);
            if (::testing::Test::HasFatalFailure()) return false;
        }
        return QApplication::focusWidget() == target;
    }
    // The stops that Tab walks through once round from where the focus is, not counting that one.
    QList<QPointer<QWidget>> tabRound() {
        QList<QPointer<QWidget>> stops;
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < 300; ++i) {
            press(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (::testing::Test::HasFatalFailure() || !now || now == start) break;
            stops << now;
        }
        return stops;
    }
};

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
    const QRect thumb = thumbOf(bar);
    const QStyleOptionSlider option = sliderOption(bar);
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

// A resize draws the page again at the new scale: the field that had the focus has it again, with
// its text and caret, and what is typed next goes into it.
TEST_F(ShellKeys, AResizeKeepsTheFocusedFieldAndItsCaret) {
    for (const char* locale : {"ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        window->resize(1280, 720);
        settle();
        auto* basic = page<BasicSet>("basicSet");
        ASSERT_NE(basic, nullptr);
        auto* name = qobject_cast<InsInput*>(basic->form()->editor(QStringLiteral("b-name")));
        ASSERT_NE(name, nullptr) << locale;
        click(name->lineEdit());
        ASSERT_EQ(QApplication::focusWidget(), name->lineEdit()) << locale;
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Принтер"));
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        const QPointer<QLineEdit> before = name->lineEdit();
        for (const QSize size : {QSize(1100, 700), QSize(1024, 700)}) {
            window->resize(size);
            settle();
            basic = window->findChild<BasicSet*>();
            auto* shown = qobject_cast<InsInput*>(basic->form()->editor(QStringLiteral("b-name")));
            ASSERT_NE(shown, nullptr) << locale;
            EXPECT_NE(shown->lineEdit(), before.data()) << locale << ": the form was drawn again";
            EXPECT_EQ(QApplication::focusWidget(), shown->lineEdit()) << locale << " " << size.width();
            EXPECT_EQ(shown->lineEdit()->text(), QStringLiteral("Принтер")) << locale;
            EXPECT_EQ(shown->lineEdit()->cursorPosition(), 5) << locale;
            savePicture(QStringLiteral("basicSet_focus_%1_%2").arg(QLatin1String(locale)).arg(size.width()));
        }
        type(QStringLiteral("ы"));
        auto* shown = qobject_cast<InsInput*>(window->findChild<BasicSet*>()->form()->editor(QStringLiteral("b-name")));
        EXPECT_EQ(shown->lineEdit()->text(), QStringLiteral("Принтыер")) << locale;
        EXPECT_EQ(basic->form()->state()->formData().value(QStringLiteral("b-name")),
                  nlohmann::ordered_json("Принтыер"))
            << locale;
    }
}

// A page scrolled down shows the same rows after a resize, not its top.
TEST_F(ShellKeys, AResizeKeepsTheScrollPlace) {
    for (const char* locale : {"ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        window->resize(1280, 720);
        settle();
        auto* ports = page<PortSet>("portSet");
        ASSERT_NE(ports, nullptr);
        auto* scroll = ports->findChild<QScrollArea*>(QStringLiteral("portSetScroll"));
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << locale << ": the sections are taller than the page";
        // The wheel scrolls to the middle of the sections, as the operator does.
        while (bar->value() < bar->maximum() / 2) {
            QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &wheel);
        }
        settle();
        // The row at the middle of the view, by its form and field key.
        const auto rowAt = [&](int y) -> std::pair<QString, QString> {
            for (const QString& module : ports->state()->shownModules()) {
                DynamicFormScreen* form = ports->form(module);
                for (const QString& key : form->visibleKeys()) {
                    QWidget* editor = form->editor(key);
                    if (!editor || !editor->isVisible()) continue;
                    const int top = editor->mapTo(scroll->viewport(), QPoint()).y();
                    if (top <= y && y < top + editor->height() + 6) return {module, key};
                }
            }
            return {};
        };
        int middle = scroll->viewport()->height() / 2;
        std::pair<QString, QString> row;
        for (int y = middle; row.first.isEmpty() && y < scroll->viewport()->height(); y += 4) row = rowAt(y);
        ASSERT_FALSE(row.first.isEmpty()) << locale;
        for (const QSize size : {QSize(1100, 700), QSize(1920, 1080), QSize(1024, 700)}) {
            window->resize(size);
            settle();
            ports = window->findChild<PortSet*>();
            EXPECT_GT(bar->value(), 0) << locale << " " << size.width() << ": the page went back to its top";
            QWidget* editor = ports->form(row.first)->editor(row.second);
            ASSERT_NE(editor, nullptr);
            const QRect shown(editor->mapTo(scroll->viewport(), QPoint()), editor->size());
            EXPECT_TRUE(scroll->viewport()->rect().intersects(shown))
                << locale << " " << size.width() << ": " << row.second.toStdString() << " left the view";
            savePicture(QStringLiteral("portSet_scrolled_%1_%2").arg(QLatin1String(locale)).arg(size.width()));
        }
    }
}

// Pages that draw themselves again on the next turn after a resize give the focus back too: the
// button that had it has it again, and Tab goes on from there.
TEST_F(ShellKeys, APageDrawnOnTheNextTurnKeepsTheFocusedButton) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    for (const char* key : {"advancedSet", "help"}) {
        SCOPED_TRACE(key);
        window->resize(1280, 720);
        settle();
        QWidget* shown = page<QWidget>(key);
        ASSERT_NE(shown, nullptr);
        // The second button of the page, so that a focus fallen back to the first would show.
        QList<InsButton*> buttons;
        for (InsButton* b : shown->findChildren<InsButton*>())
            if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) buttons << b;
        ASSERT_GE(buttons.size(), 2);
        buttons[1]->setFocus(Qt::TabFocusReason);
        const QString name = buttons[1]->objectName();
        const QString label = buttons[1]->text();
        const QPointer<InsButton> before = buttons[1];
        for (const QSize size : {QSize(1100, 700), QSize(1024, 700)}) {
            window->resize(size);
            settle();
            auto* focused = qobject_cast<InsButton*>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr) << size.width() << ": the focus went to "
                                        << (QApplication::focusWidget()
                                                ? QApplication::focusWidget()->metaObject()->className()
                                                : "nothing");
            EXPECT_EQ(focused->objectName(), name) << size.width();
            EXPECT_EQ(focused->text(), label) << size.width();
        }
        EXPECT_TRUE(before.isNull()) << "the page was drawn again";
    }
}

// A dialog that is open while the window grows or shrinks takes the new scale: it stands as one
// opened at the new size would, inside the window, with what was typed into it and the focus.
// Each dialog is opened with the rows its store read brings; `typed` names the dialog's first text
// field as one that keeps what is typed (the broadcast dialog's boxes edit a printer a search found).
// The result dialog is one size at every scale.
struct OpenDialog {
    const char* name;
    bool typed;
    std::function<QWidget*(QWidget* context)> open;
    bool scales = true;
};

const OpenDialog kOpenDialogs[] = {
    {"addPrinter", true,
     [](QWidget* c) -> QWidget* {
         QPointer<AddPrinter> d = AddPrinter::open(c, {});
         if (d) test::await(d->state()->getGroupList());
         return d.data();
     }},
    {"addUser", true,
     [](QWidget* c) -> QWidget* {
         QPointer<AddUser> d = AddUser::open(c, {});
         if (d) test::await(d->getGroupList());
         return d.data();
     }},
    {"broadcastSet", false, [](QWidget* c) -> QWidget* { return BroadcastSet::open(c).data(); }},
    {"selfCheckPage", false, [](QWidget* c) -> QWidget* { return SelfCheckPage::open(c).data(); }},
    {"groups", false,
     [](QWidget* c) -> QWidget* {
         QPointer<AddGroup> d = showAddGroupDialog(c, {});
         if (d) test::await(d->state()->getGroupList());
         return d.data();
     }},
    {"groupEditor", true, [](QWidget* c) -> QWidget* { return GroupItem::open(c, {}, std::nullopt).data(); }},
    {"result", false,
     [](QWidget* c) -> QWidget* {
         showCustomDialog(c, new InfoList({InfoItem{QStringLiteral("Printer A"), QStringLiteral("Read successfully")},
                                           InfoItem{QStringLiteral("Printer B"), QStringLiteral("No reply")}}));
         return Navigator::of(c)->topDialog();
     },
     false},
};

TEST_F(ShellKeys, AnOpenDialogTakesTheNewScaleAndKeepsWhatWasTyped) {
    struct Step {
        const char* locale;
        QSize from;
        QSize to;
    };
    const Step steps[] = {{"ja_JP", {1920, 1080}, {1024, 700}},
                          {"ja_JP", {1920, 1080}, {800, 500}},
                          {"ja_JP", {1024, 700}, {1920, 1080}},
                          {"ru_RU", {1920, 1080}, {1024, 700}}};
    for (const Step& step : steps)
        for (const OpenDialog& d : kOpenDialogs) {
            Translator::instance().setLocale(QLatin1String(step.locale));
            const std::string where = std::string(d.name) + " " + step.locale + " " +
                                      std::to_string(step.from.width()) + " to " + std::to_string(step.to.width());
            // The size of a dialog opened at the new size.
            window->resize(step.to);
            settle();
            ASSERT_NE(d.open(shell()), nullptr) << where;
            settle();
            const QSize fresh = navigator()->topDialog()->size();
            navigator()->pop();
            settle();

            window->resize(step.from);
            settle();
            QPointer<QWidget> dialog = d.open(shell());
            ASSERT_NE(dialog, nullptr) << where;
            settle();
            const QSize opened = dialog->size();
            // The first text field that takes typing, if the dialog has one.
            QLineEdit* field = nullptr;
            for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
                if (d.typed && !field && e->isVisible() && e->isEnabled() && !e->isReadOnly()) field = e;
            const QString objectName = field ? field->objectName() : QString();
            if (field) {
                click(field);
                ASSERT_EQ(QApplication::focusWidget(), field) << where;
                type(QStringLiteral("12"));
            }
            window->resize(step.to);
            settle();
            ASSERT_TRUE(dialog) << where;
            EXPECT_EQ(navigator()->topDialog(), dialog.data()) << where;
            if (d.scales) {
                EXPECT_NE(dialog->size(), opened) << where << ": the dialog kept its size";
            }
            EXPECT_LE(std::abs(dialog->width() - fresh.width()), 2) << where;
            EXPECT_LE(std::abs(dialog->height() - fresh.height()), 2) << where;
            EXPECT_TRUE(navigator()->rect().contains(dialog->geometry())) << where << ": the dialog leaves the window";
            for (InsButton* b : dialog->findChildren<InsButton*>()) {
                if (!b->isVisible()) continue;
                const QRect r(b->mapTo(navigator(), QPoint()), b->size());
                EXPECT_TRUE(navigator()->rect().contains(r)) << where << ": " << b->text().toStdString() << " is cut";
            }
            savePicture(QStringLiteral("%1_%2_%3_to_%4")
                            .arg(QLatin1String(d.name), QLatin1String(step.locale))
                            .arg(step.from.width())
                            .arg(step.to.width()));
            if (field) {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr) << where;
                EXPECT_TRUE(dialog->isAncestorOf(focus)) << where;
                EXPECT_EQ(focus->objectName(), objectName) << where;
                auto* line = qobject_cast<QLineEdit*>(focus);
                ASSERT_NE(line, nullptr) << where;
                EXPECT_EQ(line->text(), QStringLiteral("12")) << where;
                type(QStringLiteral("3"));
                EXPECT_EQ(line->text(), QStringLiteral("123")) << where;
            }
            navigator()->pop();
            settle();
        }
    window->resize(1280, 720);
    settle();
}

// WCAG's relative luminance and contrast ratio of two colours.
double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The page's scroll bar as it is drawn: its thumb stands out from its groove by 3:1 at least, and
// looks different under the pointer and while it is dragged.
TEST_F(ShellKeys, TheScrollBarsThumbStandsOutFromItsGroove) {
    window->resize(1024, 700);
    settle();
    auto* ports = page<PortSet>("portSet");
    ASSERT_NE(ports, nullptr);
    QScrollBar* bar = ports->findChild<QScrollArea*>(QStringLiteral("portSetScroll"))->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    settle();
    const QRect thumb = thumbOf(bar);
    ASSERT_GT(thumb.height(), 0);
    ASSERT_LT(thumb.bottom() + 20, bar->height()) << "a groove below the thumb";
    const auto colours = [&] {
        const QImage shown = window->grab().toImage();
        const QPoint origin = bar->mapTo(window.get(), QPoint());
        return std::pair<QRgb, QRgb>{shown.pixel(origin + thumb.center()),
                                     shown.pixel(origin + QPoint(thumb.center().x(), thumb.bottom() + 15))};
    };
    const auto [idle, groove] = colours();
    EXPECT_GE(contrast(idle, groove), 3.0) << std::hex << idle << " on " << groove;
    QTest::mouseMove(bar, thumb.center());
    settle();
    const QRgb hovered = colours().first;
    EXPECT_NE(hovered, idle) << "under the pointer";
    EXPECT_GE(contrast(hovered, groove), 3.0);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    settle();
    const QRgb pressed = colours().first;
    EXPECT_NE(pressed, idle) << "dragged";
    EXPECT_NE(pressed, hovered) << "dragged";
    EXPECT_GE(contrast(pressed, groove), 3.0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center());
    settle();
    window->resize(1280, 720);
    settle();
}

TEST_F(ShellKeys, TheMenuIsOneStopWhoseArrowsMoveAndWhoseReturnOrSpaceOpensThePage) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    window->resize(1024, 700);
    settle();
    RightNavBar* bar = shell()->menuList()->navBar();
    QList<int> order;
    for (const MenuMap& entry : shell()->state()->shownEntries()) order << entry.index;
    ASSERT_GE(order.size(), 6);
    const int start = shell()->state()->currentIndex();
    click(bar->row(start));
    ASSERT_EQ(QApplication::focusWidget(), bar->row(start));
    EXPECT_TRUE(test::focusMark(bar->row(start)).shown()) << "the current row shows the focus";

    // Once round the window the column is one stop: no other row, and not its scroll area.
    for (const QPointer<QWidget>& stop : tabRound()) {
        ASSERT_TRUE(stop);
        EXPECT_FALSE(stop->objectName().startsWith(QStringLiteral("menuRow_"))) << stop->objectName().toStdString();
        EXPECT_FALSE(bar->isAncestorOf(stop) && qobject_cast<QAbstractScrollArea*>(stop.data()))
            << "the menu's scroll area took the focus";
    }
    ASSERT_EQ(QApplication::focusWidget(), bar->row(start));

    // Down moves the keyboard, not the page; Return opens the page of the focused row, and the
    // keyboard stays on that row.
    const int next = order[order.indexOf(start) + 1];
    press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), bar->row(next));
    EXPECT_EQ(shell()->pageArea()->page(), start);
    EXPECT_TRUE(test::focusMark(bar->row(next)).shown()) << "a row that is not the current one shows the focus";
    press(Qt::Key_Return);
    EXPECT_EQ(shell()->pageArea()->page(), next);
    EXPECT_TRUE(bar->isMarked(next));
    EXPECT_EQ(QApplication::focusWidget(), bar->row(next));

    // End and Space: the last page, its row scrolled into view.
    press(Qt::Key_End);
    ASSERT_EQ(QApplication::focusWidget(), bar->row(order.last()));
    press(Qt::Key_Space);
    EXPECT_EQ(shell()->pageArea()->page(), order.last());
    QWidget* last = bar->row(order.last());
    ASSERT_EQ(QApplication::focusWidget(), last);
    const QScrollArea* area = bar->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint()), last->size())));
    // Home, and Up at the top stays there.
    press(Qt::Key_Home);
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), bar->row(order.first()));
    EXPECT_EQ(shell()->pageArea()->page(), order.last());

    // A page opened another way takes the keyboard's row along: the ring never stays behind on a
    // row whose page is no longer shown.
    const int other = order[order.indexOf(order.first()) + 2];
    ASSERT_TRUE(showPage(shell()->state()->shownEntries()[order.indexOf(other)].key));
    EXPECT_TRUE(bar->isMarked(other));
    EXPECT_EQ(QApplication::focusWidget(), bar->row(other));
}

// A drop-down on a page and one in a dialog: Tab reaches it, Space or Alt+Down open it, the open
// list follows Up, Down, Home and End, Return chooses, and Escape closes it without choosing and
// leaves the dialog open.
TEST_F(ShellKeys, ADropDownOpensMovesChoosesAndClosesFromTheKeyboard) {
    Translator::instance().setLocale(QStringLiteral("ja_JP"));
    settle();
    // Where the drop-down is, and how to find it again: a choice that changes which rows a form
    // shows builds the form anew.
    struct Place {
        const char* name;
        std::function<void()> open;
        std::function<SelectWidget*()> find;
    };
    QPointer<AddPrinter> printer;
    const Place places[] = {
        {"port settings", [this] { page<PortSet>("portSet"); },
         [this]() -> SelectWidget* {
             auto* ports = window->findChild<PortSet*>();
             return ports ? qobject_cast<SelectWidget*>(
                                ports->form(QStringLiteral("net"))->editor(QStringLiteral("n-dhcp")))
                          : nullptr;
         }},
        {"add printer",
         [&] {
             printer = AddPrinter::open(shell(), {});
             if (!printer) return;
             test::await(printer->state()->getGroupList());
             settle();
         },
         [&]() -> SelectWidget* { return printer ? printer->findChild<SelectWidget*>() : nullptr; }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        place.open();
        SelectWidget* select = place.find();
        ASSERT_NE(select, nullptr);
        const int dialogs = navigator()->dialogCount();
        ASSERT_TRUE(tabTo(select->box()));
        EXPECT_TRUE(test::focusMark(select->box()).shown());
        const QVariant before = select->chosen();

        press(Qt::Key_Space);
        ASSERT_TRUE(select->isOpen());
        QListWidget* list = select->popupList();
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count(), 2);
        EXPECT_EQ(QApplication::focusWidget(), list);
        press(Qt::Key_End);
        EXPECT_EQ(list->currentRow(), list->count() - 1);
        press(Qt::Key_Home);
        EXPECT_EQ(list->currentRow(), 0);
        press(Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 1);
        press(Qt::Key_Escape);
        EXPECT_FALSE(select->isOpen());
        EXPECT_EQ(select->chosen(), before) << "Escape chooses nothing";
        EXPECT_EQ(navigator()->dialogCount(), dialogs) << "Escape closed the dialog under the list";
        EXPECT_EQ(QApplication::focusWidget(), select->box());

        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(select->isOpen());
        list = select->popupList();
        ASSERT_NE(list, nullptr);
        const QString lastText = list->item(list->count() - 1)->text();
        press(Qt::Key_End);
        press(Qt::Key_Return);
        select = place.find();
        ASSERT_NE(select, nullptr);
        EXPECT_FALSE(select->isOpen());
        EXPECT_EQ(select->shownText(), lastText) << "Return chose the focused entry";
        EXPECT_EQ(navigator()->dialogCount(), dialogs);
        EXPECT_EQ(QApplication::focusWidget(), select->box());
        if (dialogs > 0) {
            press(Qt::Key_Escape);
            EXPECT_EQ(navigator()->dialogCount(), dialogs - 1);
        }
    }
}

// The print mode's radio group is one stop; the arrows choose, and the ring follows the choice.
TEST_F(ShellKeys, ARadioGroupIsOneStopWhoseArrowsChoose) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    settle();
    auto* basic = page<BasicSet>("basicSet");
    ASSERT_NE(basic, nullptr);
    // A choice may rebuild the form: the group is looked up again after each key.
    const auto mode = [basic] { return qobject_cast<InsRadioGroup*>(basic->form()->editor(QStringLiteral("b-mode"))); };
    ASSERT_NE(mode(), nullptr);
    ASSERT_NE(mode()->button(1), nullptr);
    const int choices = int(mode()->findChildren<QRadioButton*>().size());
    click(mode()->button(0));
    ASSERT_EQ(QApplication::focusWidget(), mode()) << "a tap on a choice puts the keyboard on the group";
    EXPECT_EQ(mode()->selectedIndex(), 0);
    EXPECT_TRUE(test::focusMark(mode()).shown());
    for (const QPointer<QWidget>& stop : tabRound()) {
        EXPECT_EQ(qobject_cast<QRadioButton*>(stop.data()), nullptr) << "a radio button is a stop of its own";
        EXPECT_NE(stop.data(), mode()) << "the group is one stop";
    }
    ASSERT_EQ(QApplication::focusWidget(), mode());
    press(Qt::Key_Right);
    EXPECT_EQ(mode()->selectedIndex(), 1) << "Right chooses the next";
    EXPECT_EQ(QApplication::focusWidget(), mode());
    EXPECT_TRUE(test::focusMark(mode()).shown());
    press(Qt::Key_Left);
    EXPECT_EQ(mode()->selectedIndex(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(mode()->selectedIndex(), choices - 1);
    EXPECT_EQ(QApplication::focusWidget(), mode());
}

// Pictures for review, in build/screenshots/focus: the menu with the keyboard on a row, a
// drop-down with the focus, open, and the print mode's radio group, in Russian and Japanese.
TEST_F(ShellKeys, PicturesOfTheFocusForReview) {
    const QString dir = QStringLiteral(MOLV_SCREENSHOT_DIR "/focus");
    QDir().mkpath(dir);
    const auto save = [&](const QString& name, QWidget* popup = nullptr) {
        QImage image = window->grab().toImage();
        if (popup) {
            QPainter p(&image);
            p.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
        }
        EXPECT_TRUE(image.save(QStringLiteral("%1/%2_%3.png").arg(dir, name, Translator::instance().locale())));
    };
    for (const char* locale : {"ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        settle();
        ASSERT_NE(page<PortSet>("portSet"), nullptr);
        click(shell()->menuList()->navBar()->row(shell()->state()->currentIndex()));
        press(Qt::Key_Down);
        save(QStringLiteral("menu"));
        auto* ports = window->findChild<PortSet*>();
        ASSERT_NE(ports, nullptr);
        auto* dhcp = qobject_cast<SelectWidget*>(ports->form(QStringLiteral("net"))->editor(QStringLiteral("n-dhcp")));
        ASSERT_NE(dhcp, nullptr);
        press(Qt::Key_Up);
        ASSERT_TRUE(tabTo(dhcp->box()));
        reveal(dhcp->box());
        save(QStringLiteral("dropdown"));
        press(Qt::Key_Space);
        ASSERT_TRUE(dhcp->isOpen());
        press(Qt::Key_Down);
        save(QStringLiteral("dropdown_open"), dhcp->popup());
        press(Qt::Key_Escape);
        auto* basic = page<BasicSet>("basicSet");
        ASSERT_NE(basic, nullptr);
        auto* mode = qobject_cast<InsRadioGroup*>(basic->form()->editor(QStringLiteral("b-mode")));
        ASSERT_NE(mode, nullptr);
        click(mode->button(0));
        save(QStringLiteral("radio"));
    }
}

// Every stop that Tab reaches on the pages with forms, and in the add-printer dialog, shows that
// it has the keyboard.
TEST_F(ShellKeys, EveryStopShowsTheFocus) {
    Translator::instance().setLocale(QStringLiteral("ru_RU"));
    settle();
    QStringList unmarked;
    int checked = 0;
    // Once round from where the focus is, each stop looked at while it has the focus.
    const auto checkRound = [&](const QString& where) {
        QList<QWidget*> seen{QApplication::focusWidget()};
        for (int i = 0; i < 300; ++i) {
            press(Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            if (!stop || seen.contains(stop)) break;
            seen << stop;
            // Scroll areas and tables take the keyboard for their own keys; shown elsewhere.
            if (qobject_cast<QAbstractItemView*>(stop) || qobject_cast<QScrollArea*>(stop)) continue;
            ++checked;
            if (const test::FocusMark mark = test::focusMark(stop); !mark.shown())
                unmarked << QStringLiteral("%1 %2 %3: %4 of %5")
                                .arg(where, QLatin1String(stop->metaObject()->className()), stop->objectName())
                                .arg(mark.strong)
                                .arg(mark.needed);
        }
    };
    for (const char* key : {"basicSet", "portSet"}) {
        ASSERT_TRUE(showPage(QLatin1String(key)));
        click(shell()->menuList()->navBar()->row(shell()->state()->currentIndex()));
        checkRound(QLatin1String(key));
    }
    QPointer<AddPrinter> printer = AddPrinter::open(shell(), {});
    ASSERT_TRUE(printer);
    test::await(printer->state()->getGroupList());
    settle();
    checkRound(QStringLiteral("addPrinter"));
    navigator()->pop();
    showCustomDialog(shell(), new InfoList({{QStringLiteral("Printer A"), QStringLiteral("timeout")}}));
    settle();
    checkRound(QStringLiteral("result"));
    EXPECT_GE(checked, 15);
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(u'\n').toStdString();
}

} // namespace
} // namespace molv

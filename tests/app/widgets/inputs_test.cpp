/*
 * Drives the input controls with simulated keys, clicks and focus changes, and compares what they
 * show with what they report through their change callback. The callback is the sink of a
 * ChangeLog, declared before the control that holds it so that it outlives it. Tests that depend
 * on focus put the control in a Window and call show() before setFocus(), since a widget in an
 * inactive window does not get the focus. The recurring rule is that the owner holds the value:
 * edits are reported, while setValue() changes the display silently.
 */
#include "app/widgets/controls/input_dot.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/segmented_input.h"
#include "tests/support/wait.h"

#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace molv;

namespace {

// A shown, active window for focus tests, with a second focus target to leave to.
struct Window {
    // Must stay the first member: the two below are built with its address as their parent. It
    // deletes them, and whatever add() puts in, when the struct goes out of scope.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    Window() { layout->addWidget(elsewhere); }
    // Returns the pointer in its own type, so a test can create and keep a control in one
    // expression. The layout makes the window its parent, so the caller must not delete it.
    template <typename W>
    W* add(W* w) {
        layout->addWidget(w);
        return w;
    }
    void show() {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

struct ChangeLog {
    QStringList list;
    // The callback points at this object, so the log must neither move nor die while a control can
    // still report.
    std::function<void(const QString&)> sink() {
        return [this](const QString& t) { list.append(t); };
    }
};

// An empty optional passes no bound for that side.
InsInputOptions numberBox(std::optional<qint64> min, std::optional<qint64> max,
                          std::function<void(const QString&)> sink) {
    InsInputOptions o;
    o.type = QStringLiteral("inputNumber");
    o.min = min;
    o.max = max;
    o.onChanged = std::move(sink);
    return o;
}

} // namespace

TEST(InsInputTest, TypingReportsAndLeavingCorrects) {
    ChangeLog r;
    Window w;
    auto* box = w.add(new InsInput(numberBox(0, 255, r.sink())));
    w.show();
    box->editor()->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("3a00"));
    // Four keys give three reports: the "a" is dropped without one, and 300 is reported as typed
    // although it exceeds the maximum of 255.
    EXPECT_EQ(r.list, (QStringList{"3", "30", "300"}));
    // Return neither corrects nor reports.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(r.list.size(), 3);
    // Losing the focus is what triggers the correction, here from 300 to the upper bound.
    w.elsewhere->setFocus();
    EXPECT_EQ(r.list.last(), QStringLiteral("255"));
    // The box shows the correction once the owner passes it back.
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("300"));
    box->setValue(r.list.last());
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("255"));
}

// 12 lies within 0 to 255, so leaving has nothing to correct, yet it reports once. An owner must
// therefore accept a value it already holds.
TEST(InsInputTest, UnchangedNumberIsReportedAgainOnLeaving) {
    ChangeLog r;
    Window w;
    auto* box = w.add(new InsInput(numberBox(0, 255, r.sink())));
    box->setValue(QStringLiteral("12"));
    w.show();
    box->editor()->setFocus();
    w.elsewhere->setFocus();
    EXPECT_EQ(r.list, QStringList{"12"});
}

TEST(InsInputTest, PasteIsFilteredNotRejected) {
    ChangeLog r;
    Window w;
    // Without bounds, only the filtering of characters can change the text.
    auto* box = w.add(new InsInput(numberBox(std::nullopt, std::nullopt, r.sink())));
    w.show();
    box->editor()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("12a3"));
    box->lineEdit()->paste();
    // paste() is a programmatic edit; it goes through textEdited like typing does.
    if (r.list.isEmpty()) {
        QTest::keyClick(box->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    }
    // The paste is cut at the first foreign character: "12a3" gives "12", not "123". Typed keys
    // are judged singly, so there the digits after an "a" still count.
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("12"));
    // Stops the test here if nothing was reported, because last() needs a non-empty list.
    ASSERT_FALSE(r.list.isEmpty());
    EXPECT_EQ(r.list.last(), QStringLiteral("12"));
}

TEST(InsInputTest, OwnerValueIsNeverReported) {
    ChangeLog r;
    InsInputOptions o;
    o.onChanged = r.sink();
    InsInput box(o);
    box.setValue(QStringLiteral("abc"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("abc"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 3);
    EXPECT_TRUE(r.list.isEmpty());
}

TEST(InsInputTest, ReadOnlyBoxTakesNoFocusAndNeverReports) {
    ChangeLog r;
    Window w;
    auto o = numberBox(0, 255, r.sink());
    o.readOnly = true;
    auto* box = w.add(new InsInput(o));
    // Above the maximum on purpose: a correction would show up in the log as "255".
    box->setValue(QStringLiteral("300"));
    w.show();
    box->editor()->setFocus();
    EXPECT_FALSE(box->editor()->hasFocus());
    // The keys go straight to the line edit, so refusing the focus alone would not keep them out.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("1"));
    EXPECT_FALSE(box->editor()->isEnabled());
    EXPECT_TRUE(r.list.isEmpty());
}

TEST(InsInputTest, PasswordIsHiddenWithBulletsUntilShown) {
    test::useBuiltTranslations();
    InsInputOptions o;
    o.type = QStringLiteral("password");
    InsInput box(o);
    box.setValue(QStringLiteral("secret"));
    box.show();
    EXPECT_EQ(box.lineEdit()->echoMode(), QLineEdit::Password);
    // The line edit is passed along because a style may answer differently for a single widget.
    EXPECT_EQ(box.lineEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box.lineEdit()),
              0x2022);
    ASSERT_NE(box.showPasswordBox(), nullptr);
    EXPECT_EQ(box.showPasswordBox()->text(), QStringLiteral("Show password"));
    box.showPasswordBox()->setChecked(true);
    EXPECT_EQ(box.lineEdit()->echoMode(), QLineEdit::Normal);
}

TEST(InputWidgetTest, FollowsTheOwnersValueAndReportsEdits) {
    ChangeLog r;
    InputWidgetOptions o;
    o.value = QStringLiteral("abc");
    o.onChanged = r.sink();
    InputWidget input(o);
    EXPECT_EQ(input.text(), QStringLiteral("abc"));
    EXPECT_EQ(input.labelBox(), nullptr); // no label, no " :"
    // The key lands behind "abc", so the initial value leaves the cursor at its end.
    QTest::keyClicks(input.field(), QStringLiteral("d"));
    EXPECT_EQ(r.list, QStringList{"abcd"});
    input.setValue(QString());
    EXPECT_EQ(input.text(), QString());
    input.setValue(QStringLiteral("xyz"));
    EXPECT_EQ(input.field()->cursorPosition(), 3);
    // Still the one report from the typed "d"; neither the clearing nor "xyz" added another.
    EXPECT_EQ(r.list.size(), 1);

    InputWidgetOptions labelled;
    labelled.label = QStringLiteral("Name");
    InputWidget withLabel(labelled);
    ASSERT_NE(withLabel.labelBox(), nullptr);
    EXPECT_EQ(withLabel.labelBox()->text(), QStringLiteral("Name :"));
}

TEST(InputDotTest, ReportsEditsNotTheOwnersValue) {
    ChangeLog r;
    InputDot dot(80, QStringLiteral("1B"), r.sink());
    dot.setValue(QStringLiteral("1B 40"));
    QTest::keyClicks(&dot, QStringLiteral("x"));
    EXPECT_EQ(r.list, QStringList{"1B 40x"});
}

TEST(InsIpInputTest, SplitsTheValueAndMovesTheFocusOnThreeDigits) {
    ChangeLog r;
    Window w;
    auto* ip = w.add(new InsIpInput(QStringLiteral("192.168.1.1"), QStringLiteral("."), false, r.sink()));
    w.show();
    EXPECT_EQ(ip->parts(), (QStringList{"192", "168", "1", "1"}));
    // Three pieces: the boxes cannot hold it and show nothing of the address before.
    ip->setValue(QStringLiteral("1.2.3"));
    // All four parts are empty, rather than the first three being filled with 1, 2 and 3.
    EXPECT_EQ(ip->parts(), QStringList(4, QString()));
    EXPECT_EQ(ip->box(0)->lineEdit()->text(), QString());
    ip->setValue(QStringLiteral("192.168.1.1"));

    ip->box(0)->editor()->setFocus();
    // With the old "192" selected, the typed digits replace it instead of being added to a full
    // box.
    ip->box(0)->lineEdit()->selectAll();
    QTest::keyClicks(ip->box(0)->lineEdit(), QStringLiteral("10"));
    EXPECT_EQ(r.list.last(), QStringLiteral("10.168.1.1"));
    // The focus moves after the key event has returned, so pending events must run before its
    // absence proves anything. Two digits must not move it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ip->box(0)->editor()->hasFocus());
    QTest::keyClicks(ip->box(0)->lineEdit(), QStringLiteral("0"));
    MOLV_WAIT_UNTIL(ip->box(1)->editor()->hasFocus());
    EXPECT_EQ(r.list.last(), QStringLiteral("100.168.1.1"));
}

TEST(InsIpInputTest, CorrectionOfALeftBoxComesAfterTheEditReport) {
    ChangeLog r;
    Window w;
    InsIpInput* ip = nullptr;
    // The callback reads the pointer by reference, and it is null until the constructor has
    // returned; a report during construction would dereference null.
    ip = w.add(new InsIpInput(QString(), QStringLiteral("."), false, [&](const QString& t) {
        r.list.append(t);
        ip->setValue(t); // a controlling owner
    }));
    w.show();
    ip->box(0)->editor()->setFocus();
    QTest::keyClicks(ip->box(0)->lineEdit(), QStringLiteral("300"));
    MOLV_WAIT_UNTIL(ip->box(1)->editor()->hasFocus());
    // The third digit reports "300..." and moves the focus, and leaving the box then reports
    // "255...". In the reverse order the owner would end up with the uncorrected 300.
    EXPECT_EQ(r.list, (QStringList{"3...", "30...", "300...", "255..."}));
    EXPECT_EQ(ip->box(0)->lineEdit()->text(), QStringLiteral("255"));
}

TEST(InsIpInputTest, LastBoxKeepsTheFocus) {
    ChangeLog r;
    Window w;
    auto* ip = w.add(new InsIpInput(QString(), QStringLiteral("."), false, r.sink()));
    w.show();
    ip->box(3)->editor()->setFocus();
    QTest::keyClicks(ip->box(3)->lineEdit(), QStringLiteral("123"));
    // Gives a deferred focus move the chance to happen; three full digits have no next box to go
    // to here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ip->box(3)->editor()->hasFocus());
    EXPECT_EQ(r.list.last(), QStringLiteral("...123"));
}

TEST(InsMacInputTest, UpperCasesHexAndMovesOnTwoDigits) {
    ChangeLog r;
    Window w;
    auto* mac = w.add(new InsMacInput(QString(), QStringLiteral(":"), false, r.sink()));
    w.show();
    EXPECT_EQ(mac->parts(), QStringList(6, QString()));
    mac->box(0)->editor()->setFocus();
    QTest::keyClicks(mac->box(0)->lineEdit(), QStringLiteral("g"));
    EXPECT_TRUE(r.list.isEmpty());
    QTest::keyClicks(mac->box(0)->lineEdit(), QStringLiteral("ab"));
    // The "g" is no hex digit and leaves no trace; "a" and "b" are reported in upper case,
    // followed by the five separators of the empty boxes.
    EXPECT_EQ(r.list, (QStringList{"A:::::", "AB:::::"}));
    MOLV_WAIT_UNTIL(mac->box(1)->editor()->hasFocus());
}

TEST(InsMacInputTest, EmptiedFirstBoxReportsOnlySeparators) {
    ChangeLog r;
    Window w;
    auto* mac = w.add(new InsMacInput(QString(), QStringLiteral(":"), false, r.sink()));
    w.show();
    mac->box(0)->editor()->setFocus();
    QTest::keyClicks(mac->box(0)->lineEdit(), QStringLiteral("a"));
    QTest::keyClick(mac->box(0)->lineEdit(), Qt::Key_Backspace);
    // An emptied address is reported as five separators, so an owner testing for an empty string
    // would miss it.
    EXPECT_EQ(r.list.last(), QStringLiteral(":::::"));
}

TEST(InsRadioGroupTest, TapsReportUnlessReadOnly) {
    const QList<SelItem> items{{QStringLiteral("On"), QStringLiteral("1")},
                               {QStringLiteral("Off"), QStringLiteral("0")}};
    // A fresh log and group for either mode, so the first click cannot affect the second run.
    for (bool readOnly : {false, true}) {
        ChangeLog r;
        InsRadioGroup group(items, QStringLiteral("1"), readOnly, r.sink());
        group.show();
        EXPECT_EQ(group.selectedIndex(), 0);
        QTest::mouseClick(group.button(1), Qt::LeftButton);
        if (readOnly) {
            EXPECT_TRUE(r.list.isEmpty());
            EXPECT_TRUE(group.button(0)->isChecked());
            EXPECT_FALSE(group.button(1)->isChecked());
            EXPECT_TRUE(group.button(1)->isEnabled()); // keeps its usual look
        } else {
            // The report carries the item's value "0", not its caption "Off" or its index 1.
            EXPECT_EQ(r.list, QStringList{"0"});
            EXPECT_TRUE(group.button(1)->isChecked());
            EXPECT_FALSE(group.button(0)->isChecked());
        }
    }
}

TEST(InsRadioGroupTest, UnmatchedValueSelectsNothing) {
    InsRadioGroup group({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}}, 3, false, [](const QString&) {});
    // The value 3 matches neither item, and the group does not fall back to the first one.
    EXPECT_EQ(group.selectedIndex(), -1);
    EXPECT_FALSE(group.button(0)->isChecked());
    EXPECT_FALSE(group.button(1)->isChecked());
}

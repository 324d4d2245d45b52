/*
 * Drives the program's small controls and dialog frames with synthetic mouse, key and wheel
 * events, then reads back their geometry, texts, callback counters and pixels. The tests of single
 * controls build what they need themselves. The dialog tests share a fixture that puts a Navigator
 * with one page into a 1280 x 720 window and registers it as the application's navigator. Dialogs
 * then go onto that navigator and are followed through its dialog count, so a case that leaves its
 * dialog open must pop it before the next case counts.
 */
#include "app/widgets/config_download/config_download_dialog.h"
#include "app/widgets/controls/dotted_line.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/info_list_delegate.h"
#include "app/widgets/controls/info_list_model.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/controls/temp_list.h"
#include "app/widgets/controls/widget_helper.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/widget_dialog.h"

#include "app/widgets/constant.h"
#include "platform/engine/settings.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/widgets/focus_check.h"
#include "tests/support/contrast.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace molv;

namespace {
// Gives the button an empty handler, because one without a handler is disabled. A minWidth of 0
// keeps the default of the options. The button has no parent yet, so the caller must see that
// something owns it.
InsButton* button(const QString& label, double minWidth = 0) {
    InsButtonOptions o;
    o.label = label;
    if (minWidth > 0) o.minWidth = minWidth;
    o.onPressed = [] {};
    return new InsButton(o);
}
} // namespace

TEST(InsButtonTest, WithoutHandlerIsDisabledAndDoesNothing) {
    InsButtonOptions o;
    o.label = QStringLiteral("x");
    InsButton b(o);
    // No handler was given, and that alone disables the button.
    EXPECT_FALSE(b.isEnabled());
    int presses = 0;
    // Setting a handler later also enables the button: a disabled widget would drop the click
    // below and leave the count at 0.
    b.setOnPressed([&] { ++presses; });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

// A focused button is pressed by Space and by Return (the keypad's too), once a press; Return with
// a modifier, or one that repeats while held, presses nothing.
TEST(InsButtonTest, SpaceAndReturnPressAFocusedButtonOnce) {
    QWidget window;
    int presses = 0;
    InsButtonOptions o;
    o.label = QStringLiteral("Read");
    o.onPressed = [&] { ++presses; };
    // The window is on the stack and owns the button, so the button needs no delete.
    auto* b = new InsButton(o, &window);
    b->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget gets the keyboard focus only in an active window, so the test stops here if the
    // window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    b->setFocus();
    // The last column is the number of presses expected from one key event, with the count set
    // back to 0 before each case.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int presses;
    } cases[] = {{Qt::Key_Space, Qt::NoModifier, false, 1},
                 {Qt::Key_Return, Qt::NoModifier, false, 1},
                 {Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                 {Qt::Key_Return, Qt::ControlModifier, false, 0},
                 {Qt::Key_Return, Qt::NoModifier, true, 0}};
    for (const auto& c : cases) {
        presses = 0;
        if (c.autoRepeat) {
            // QTest::keyClick can't mark a press as a repeat, so the event of a held key is built
            // by hand. Without the autorep flag it would be an ordinary Return and press the
            // button.
            QKeyEvent held(QEvent::KeyPress, c.key, c.modifiers, QString(), /*autorep=*/true);
            QApplication::sendEvent(b, &held);
        } else {
            QTest::keyClick(b, c.key, c.modifiers);
        }
        EXPECT_EQ(presses, c.presses) << c.key << " " << int(c.modifiers) << " " << c.autoRepeat;
    }
}

TEST(InsButtonTest, AFocusedButtonShowsARingThatStandsOutFromItsGround) {
    // The theme's button and a light one with dark text.
    for (const bool light : {false, true}) {
        QWidget window;
        window.resize(300, 100);
        InsButton* b = button(QStringLiteral("Confirm"));
        if (light) {
            // A copy of the options, so it stays valid after the button it came from is deleted.
            // The light button is built anew from it with two colours changed.
            auto o = b->options();
            delete b;
            o.groundColor = Qt::white;
            o.textColor = QColor(0x33, 0x33, 0x33);
            b = new InsButton(o);
        }
        // The parent is set before the window is shown, so the button becomes visible together
        // with it. A child added to a visible window would need its own show().
        b->setParent(&window);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setGeometry(10, 10, 160, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        b->setFocus();
        ASSERT_TRUE(b->hasFocus());
        // Both pictures are of the same button at the same size and differ in focus, so a pixel
        // that changes belongs to the focus mark.
        const QImage focused = b->grab().toImage();
        b->clearFocus();
        ASSERT_FALSE(b->hasFocus());
        const QImage plain = b->grab().toImage();
        ASSERT_EQ(plain.size(), focused.size());
        // Along the middle row, left of the label, the ring shows where the ground was.
        const int y = plain.height() / 2;
        int changed = 0;
        double best = 1;
        // The pictures are in device pixels while 20 is in logical ones: at a pixel ratio of 2 the
        // loop looks at 40 columns. Unchanged pixels are skipped.
        for (int x = 0; x < 20 * plain.devicePixelRatio(); ++x) {
            if (plain.pixelColor(x, y) == focused.pixelColor(x, y)) continue;
            ++changed;
            // The strongest contrast counts, since the blended pixels at the edge of a ring are
            // weaker than its middle. The start value of 1 is the ratio of two equal colours.
            best = std::max(best, test::contrast(plain.pixelColor(x, y), focused.pixelColor(x, y)));
        }
        EXPECT_GT(changed, 0) << light;
        EXPECT_GE(best, 3.0) << light;
    }
}

TEST(InsButtonGroupTest, RowOrColumnThirtyApart) {
    // Two buttons of 100 and a gap of 10 need 210: that width still fits, and one pixel less does
    // not.
    EXPECT_TRUE(button_bar::fitsInRow({100, 100}, 10, 210));
    EXPECT_FALSE(button_bar::fitsInRow({100, 100}, 10, 209));
    QWidget host;
    auto* a = button(QStringLiteral("a"));
    auto* b = button(QStringLiteral("b"), 160);
    // The group is declared after its host and so is destroyed first, which takes it out of the
    // host's children before the host deletes them.
    InsButtonGroup group({{QStringLiteral("left"), 35}}, {a, b}, Qt::AlignRight, 0, &host);
    EXPECT_EQ(group.margins().top(), 0); // a missing key is 0
    group.setGeometry(0, 0, 400, 100);
    host.show();
    EXPECT_FALSE(group.isStacked());
    EXPECT_EQ(a->y(), b->y());
    EXPECT_GE(a->width(), 100);
    EXPECT_EQ(b->width(), 160);
    // QRect::right() is the last column inside the rectangle, so 399 is the edge of a group 400
    // wide.
    EXPECT_EQ(b->geometry().right(), 399); // end-aligned
    // The buttons need at least 100 and 160, which is more than 200 even before any gap or margin,
    // so the group changes to a column.
    group.setGeometry(0, 0, 200, 200);
    EXPECT_TRUE(group.isStacked());
    // bottom() is the last row inside the button, so the free rows between the two are the
    // difference less 1.
    EXPECT_EQ(b->y() - a->geometry().bottom() - 1, InsButtonGroup::columnSpacing);
    // With no top margin the height is the two buttons and one gap of 30.
    EXPECT_EQ(group.heightForWidth(200), a->height() + b->height() + 30);
}

TEST(DottedLineTest, DashCounts) {
    // One dash for each full 8 of height: 80 gives 10, 79 gives 9, and anything under 8 gives
    // none.
    const std::pair<double, int> cases[] = {{80, 10}, {79, 9}, {8, 1}, {7.9, 0}, {0, 0}};
    for (auto [h, n] : cases) EXPECT_EQ(DottedLine::dashCount(h), n) << h;
    const auto dashes = DottedLine::dashes(80);
    ASSERT_EQ(dashes.size(), 10);
    EXPECT_DOUBLE_EQ(dashes.first().x(), 5);
    // The space above the first dash equals the space below the last one. The positions are
    // floating point, hence the small tolerance.
    EXPECT_NEAR(dashes.first().top(), 80 - dashes.last().bottom(), 1e-9); // evenly spread
}

TEST(WidgetHelperTest, PlaceholderTakes29Shares) {
    // The placeholder is put into no layout here, so the unique_ptr has to delete it. Both
    // directions carry the factor, which makes it work in a row as well as in a column.
    std::unique_ptr<QWidget> gap(WidgetHelper::expendedPlaceholder());
    EXPECT_EQ(gap->sizePolicy().verticalStretch(), 29);
    EXPECT_EQ(gap->sizePolicy().horizontalStretch(), 29);
}

TEST(InfoListTest, LabelsShareOneRightEdge) {
    // A list without items is allowed and has no rows.
    InfoList empty({});
    EXPECT_EQ(empty.model()->rowCount(), 0);
    InfoList list({{QStringLiteral("A"), QStringLiteral("ok")},
                   {QStringLiteral("Printer long name"), QStringLiteral("timeout")}});
    list.resize(600, 200);
    list.show();
    const QFontMetricsF fm(info_list::resultFont());
    // The column is the widest label plus 20, rounded up so that a fraction of a pixel doesn't cut
    // the text.
    EXPECT_EQ(list.labelColumnWidth(), int(std::ceil(fm.horizontalAdvance(QStringLiteral("Printer long name")) + 20)));
    ASSERT_EQ(list.model()->rowCount(), 2);
    const auto label = [&](int row) { return list.textRect(row, InfoListModel::LabelColumn); };
    const auto message = [&](int row) { return list.textRect(row, InfoListModel::MessageColumn); };
    EXPECT_EQ(label(0).right(), label(1).right());
    const auto alignment = list.model()->index(0, InfoListModel::LabelColumn).data(Qt::TextAlignmentRole).toInt();
    // The role may also hold a vertical flag, so the horizontal one is masked out before the
    // comparison.
    EXPECT_EQ(alignment & Qt::AlignRight, Qt::AlignRight);
    // right() lies inside the label, so the gap is the difference less 1.
    EXPECT_EQ(message(0).x() - label(0).right() - 1, 20);
    // Without labels the widest text counts as 0 and the 20 of padding remains.
    EXPECT_DOUBLE_EQ(info_list::getLabelMaxWidth({}, info_list::resultFont()), 20);
}

// Each row as high as its texts laid out, the message column as wide as its widest message, in
// a list where most rows share their message.
TEST(InfoListTest, RowsAndColumnsFitTheirTexts) {
    QList<InfoItem> rows;
    // Rows 0 to 49 have one line and share their message. Row 50 then has a label of two lines,
    // row 51 the widest message and row 52 a message of three lines, so both columns get to decide
    // a row's height.
    for (int i = 0; i < 50; ++i) rows.append({QStringLiteral("Printer %1").arg(i), QStringLiteral("connected")});
    rows.append({QStringLiteral("Two\nlines"), QStringLiteral("connected")});
    rows.append({QStringLiteral("P"), QStringLiteral("a much longer message than the others")});
    rows.append({QStringLiteral("Q"), QStringLiteral("first line\nsecond line\nthird line")});
    InfoList list(rows);
    ASSERT_NE(list.view(), nullptr);
    // A delegate of the test's own measures the cells, so the expected sizes don't come from the
    // view that is being checked.
    const InfoListDelegate delegate;
    const QStyleOptionViewItem option;
    int widest = 0, height = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const QSize label = delegate.sizeHint(option, list.model()->index(row, InfoListModel::LabelColumn));
        const QSize message = delegate.sizeHint(option, list.model()->index(row, InfoListModel::MessageColumn));
        // The taller of the two cells sets the height of the row.
        EXPECT_EQ(list.view()->rowHeight(row), std::max(label.height(), message.height())) << row;
        widest = std::max(widest, message.width());
        height += std::max(label.height(), message.height());
    }
    EXPECT_GT(list.view()->rowHeight(50), list.view()->rowHeight(0));
    EXPECT_GT(list.view()->rowHeight(52), list.view()->rowHeight(50));
    EXPECT_EQ(list.view()->columnWidth(InfoListModel::MessageColumn), widest);
    // The view is exactly as high as its rows together, so it has nothing to scroll by itself; a
    // long list relies on an area around it for that.
    EXPECT_EQ(list.view()->height(), height);
}

TEST(InfoGroupTest, EachGroupMeasuresItsOwnRows) {
    InfoGroup group({{QStringLiteral("P1"), {{QStringLiteral("a"), QStringLiteral("x")}}},
                     {QStringLiteral("P2"), {{QStringLiteral("a much longer field"), QStringLiteral("y")}}}});
    ASSERT_EQ(group.lists().size(), 2);
    EXPECT_EQ(group.names()[0]->text(), QStringLiteral("P1"));
    EXPECT_EQ(group.names()[1]->text(), QStringLiteral("P2"));
    // The second group has the longer label. One width shared by both groups would make the two
    // columns equal and fail here.
    EXPECT_LT(group.lists()[0]->labelColumnWidth(), group.lists()[1]->labelColumnWidth());
}

TEST(InsProgressTest, TextAlwaysHasADecimalAndTheBarFollows) {
    // A whole number gains ".0", while 12.25 keeps both its digits instead of being rounded to
    // one.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0%"}, {50, "50.0%"}, {37.5, "37.5%"}, {100, "100.0%"}, {12.25, "12.25%"}};
    for (auto [v, text] : cases) EXPECT_EQ(progress_text::format(v).toStdString(), text);
    InsProgress row(QStringLiteral("P1"), 0);
    row.show();
    ProgressFile file;
    file.progressValue = 100;
    row.update(file);
    EXPECT_EQ(row.valueText(), QStringLiteral("100.0%"));
    // Compared with the bar's own width, so the check holds whatever width the layout gives it.
    EXPECT_DOUBLE_EQ(row.bar()->filledWidth(), row.bar()->width());
    // The value goes down from 100 to 25, so the bar must shrink as well as grow. Dividing by 4.0
    // keeps the fraction: a bar 101 wide is filled to 25.25.
    file.progressValue = 25;
    row.update(file);
    EXPECT_DOUBLE_EQ(row.bar()->filledWidth(), row.bar()->width() / 4.0);
}

TEST(TempListTest, SelectionMarksOneLine) {
    QList<int> selected;
    // The -1 means that no row is marked at the start.
    TempList list(QStringLiteral("x"), {QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, {}, -1,
                  [&](int i) { selected << i; });
    EXPECT_EQ(list.markedRow(), -1);
    // Index 5 is beyond the two rows and marks nothing.
    list.setSelectedIndex(5);
    EXPECT_EQ(list.markedRow(), -1);
    list.tapRow(1);
    // A second tap on the marked row is reported again and doesn't take the mark away.
    list.tapRow(1);
    EXPECT_EQ(selected, (QList<int>{1, 1}));
    EXPECT_EQ(list.markedRow(), 1);
    EXPECT_EQ(list.list()->item(1)->foreground().color(), QColor(Qt::white));
}

TEST(IconModelTest, EntryTwoFollowsTheSelectionAndHiddenEntriesTakeNoRoom) {
    QList<int> taps;
    // An entry is its icon, the icon for a selection, a text, its id and whether it is shown.
    // Entry 3 is not shown, so it gets no widget and looking it up returns null.
    IconModel bar(
        [&](int id) { taps << id; },
        {{QStringLiteral("tool_add.svg"), {}, QStringLiteral("a"), 1, true},
         {QStringLiteral("tool_delete.svg"), QStringLiteral("tool_delete_active.svg"), QStringLiteral("d"), 2, true},
         {{}, {}, QStringLiteral("h"), 3, false}});
    bar.show();
    EXPECT_EQ(bar.entryWidget(3), nullptr);
    // Reads the icon's name from a property of the label, which spares the test a comparison of
    // pixels.
    auto iconOf = [&](int id) {
        return bar.entryWidget(id)->findChild<QLabel*>(QStringLiteral("toolIcon"))->property("iconName").toString();
    };
    EXPECT_EQ(iconOf(2), QStringLiteral("tool_delete.svg"));
    // The click comes while the selection is still empty, and the tap is reported all the same.
    QTest::mouseClick(bar.entryWidget(2), Qt::LeftButton);
    bar.setSelectionEmpty(false);
    EXPECT_EQ(iconOf(2), QStringLiteral("tool_delete_active.svg"));
    EXPECT_EQ(taps, QList<int>{2});
    EXPECT_TRUE(icon_model::greyLabel({{}, {}, {}, 2, true}, true));
    EXPECT_FALSE(icon_model::greyLabel({{}, {}, {}, 1, true}, true));
}

namespace {
// Gives each dialog test a window with a navigator that holds one page, so depth() starts at 1 and
// dialogCount() at 0. The window is declared before nav because nav is created as its child, and
// it deletes nav at the end.
struct DialogTest : ::testing::Test {
    test::ProgramDir dir;
    QWidget window;
    Navigator* nav = new Navigator(&window);
    DialogTest() {
        test::useBuiltTranslations();
        window.resize(1280, 720);
        nav->resize(1280, 720);
        // The scale is one instance for the whole program, so it is set here and not left to what
        // an earlier test chose.
        ScreenScale::instance().setWindowSize({1280, 720});
        auto* page = new QLabel(QStringLiteral("page"));
        nav->push(page, false);
        window.show();
        // Lets a dialog that is opened without a context find this navigator.
        Constant::globalNavKey().attach(nav);
    }
};
} // namespace

TEST_F(DialogTest, FrameWidthIsAFractionOrAbsolute) {
    // As a fraction, 0.4 of 1920 is 768. An absolute width of 600 is taken as it is, whatever the
    // screen.
    EXPECT_EQ(WidgetDialog::frameWidth(0.4, false, 1920), 768);
    EXPECT_EQ(WidgetDialog::frameWidth(600, true, 1280), 600);
    WidgetDialog half({new QLabel(QStringLiteral("c")), {}, false, 0.5});
    EXPECT_EQ(half.width(), 640);
    EXPECT_FALSE(half.contentPanel()->property("absolute").toBool());
    // Without buttons there is no button row at all, so callers must expect null here.
    EXPECT_EQ(half.buttonRow(), nullptr);
    EXPECT_EQ(half.titleLabel()->text(), QString());
    WidgetDialogOptions o{new QLabel(QStringLiteral("c")), {button(QStringLiteral("ok"))}, true, 600};
    // Makes the same width field mean 600 pixels instead of a fraction.
    o.absoluteWidth = true;
    WidgetDialog fixed(o);
    EXPECT_EQ(fixed.width(), 600);
    EXPECT_TRUE(fixed.contentPanel()->property("absolute").toBool());
    ASSERT_NE(fixed.buttonRow(), nullptr);
    EXPECT_EQ(fixed.buttonRow()->margins(), QMargins(35, 12, 0, 0));
}

TEST_F(DialogTest, CloseIconPopsThisDialogUnlessOnBackIsGiven) {
    auto* plain = new WidgetDialog({new QLabel(QStringLiteral("c"))});
    nav->showDialog(plain, false);
    QTest::mouseClick(plain->closeIcon(), Qt::LeftButton);
    EXPECT_EQ(nav->dialogCount(), 0);
    // The page below stays: closing took away the dialog and nothing else.
    EXPECT_EQ(nav->depth(), 1);

    int backs = 0;
    WidgetDialogOptions o{new QLabel(QStringLiteral("c"))};
    o.onBack = [&] { ++backs; };
    auto* own = new WidgetDialog(o);
    nav->showDialog(own, true);
    QTest::mouseClick(own->closeIcon(), Qt::LeftButton);
    // With onBack given, the icon runs the handler and leaves the dialog open; popping it is then
    // up to the handler.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(nav->dialogCount(), 1);
}

TEST_F(DialogTest, ResultDialogStaysOnOutsideTapAndRunsOnCloseAfterRemoval) {
    int closes = 0;
    showCustomDialog(nav->topPage(), new InfoList({{QStringLiteral("a"), QStringLiteral("b")}}), [&] {
        ++closes;
        // Checked inside the callback: the dialog is already gone when it runs, so a handler can
        // open another dialog or leave the page.
        EXPECT_EQ(nav->dialogCount(), 0);
    });
    ASSERT_EQ(nav->dialogCount(), 1); // returned at once, dialog shown
    auto* alert = qobject_cast<AlertToast*>(nav->topDialog());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->closeButton()->text(), QStringLiteral("Close"));
    // The dialog's parent covers the area around it, and the point near its corner lies outside
    // the dialog.
    QTest::mouseClick(alert->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(nav->dialogCount(), 1);
    QTest::mouseClick(alert->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav->depth(), 1);

    showCustomDialog(nullptr, new QLabel(QStringLiteral("x"))); // the application navigator
    ASSERT_EQ(nav->dialogCount(), 1);
    QTest::mouseClick(qobject_cast<AlertToast*>(nav->topDialog())->closeButton(), Qt::LeftButton);
    EXPECT_EQ(nav->dialogCount(), 0);
}

namespace {
// The part of a widget that its ancestors up to the window leave visible, in window coordinates.
QRect visibleInWindow(const QWidget* w, QRect rect) {
    for (; w; w = w->parentWidget()) {
        // The clip comes before the move, while rect is still in w's coordinates. A text at y 900
        // in a content widget placed at y -500 comes to y 400 in a viewport, and is visible if
        // that is 600 high. What is clipped away entirely stays empty.
        rect = rect.intersected(w->rect());
        // Stops before the window's own position is added, since that is a place on the screen.
        if (w->isWindow()) break;
        rect.translate(w->pos());
    }
    return rect;
}
} // namespace

TEST_F(DialogTest, ALongResultListScrollsInsideADialogNoTallerThanTheWindowToItsLastRow) {
    QList<InfoItem> rows;
    for (int i = 0; i < 200; ++i) rows.append({QStringLiteral("Printer %1").arg(i), QStringLiteral("timeout")});
    showCustomDialog(nav->topPage(), new InfoList(rows));
    auto* alert = qobject_cast<AlertToast*>(nav->topDialog());
    ASSERT_NE(alert, nullptr);
    QCoreApplication::processEvents();
    // The 200 rows are higher than the window, so the dialog has to limit its height and scroll
    // them.
    EXPECT_LE(alert->height(), nav->height());
    EXPECT_GE(alert->y(), 0);
    auto* list = alert->findChild<InfoList*>();
    ASSERT_NE(list, nullptr);
    const auto shownOfRow = [&](int row) {
        const QRect text = list->textRect(row, InfoListModel::MessageColumn);
        // A row counts as shown if its whole text survives the clipping; a row cut in half does
        // not.
        return visibleInWindow(list, text).size() == text.size();
    };
    EXPECT_TRUE(shownOfRow(0));
    EXPECT_FALSE(shownOfRow(199));
    // The close button must stay outside the scrolled part, or a long list would push it out of
    // reach.
    EXPECT_EQ(visibleInWindow(alert->closeButton(), alert->closeButton()->rect()).size(), alert->closeButton()->size());
    // The operator's wheel over the rows scrolls the list to its end.
    QWidget* rowsView = list->view()->viewport();
    // The limit of 200 turns makes a list that doesn't scroll fail the check below instead of
    // looping forever. Each turn is one notch down, -120.
    for (int turn = 0; turn < 200 && !shownOfRow(199); ++turn) {
        QWheelEvent wheel(QPointF(10, 10), rowsView->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system: only such a wheel event goes on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // notify() is called directly because sendEvent() would clear the spontaneous mark again.
        qApp->notify(rowsView, &wheel);
    }
    EXPECT_TRUE(shownOfRow(199));
    // The first row has gone, which shows that the list moved and the dialog did not just grow.
    EXPECT_FALSE(shownOfRow(0));
}

TEST_F(DialogTest, EscapeDoesWhatTheCloseControlDoesUnlessTheFrameSaysNot) {
    // Sends Escape to the focused widget if it lies inside the top dialog, otherwise to the dialog
    // itself. A dialog must be open when this is called.
    const auto escape = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && nav->topDialog()->isAncestorOf(focus) ? focus : nav->topDialog(), Qt::Key_Escape);
    };
    // A plain frame closes; a result dialog closes and runs its close callback.
    auto* field = new QLineEdit;
    nav->showDialog(new WidgetDialog({field}), false);
    // With the focus in a line edit, Escape starts at the field and has to reach the frame from
    // there.
    field->setFocus();
    escape();
    EXPECT_EQ(nav->dialogCount(), 0);
    int closes = 0;
    showCustomDialog(nav->topPage(), new QLabel(QStringLiteral("x")), [&] { ++closes; });
    escape();
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(closes, 1);
    // A frame with its own back handler runs it, as its close icon does; one that refuses Escape
    // stays, and so does one whose close icon is disabled.
    int backs = 0;
    WidgetDialogOptions own{new QLabel(QStringLiteral("c"))};
    own.onBack = [&] { ++backs; };
    nav->showDialog(new WidgetDialog(own), false);
    escape();
    EXPECT_EQ(backs, 1);
    // The handler only counted and left the dialog open, so it is popped here to let the next case
    // start from 0.
    nav->pop();
    WidgetDialogOptions refusing{new QLabel(QStringLiteral("c"))};
    refusing.closeOnEscape = false;
    nav->showDialog(new WidgetDialog(refusing), false);
    escape();
    EXPECT_EQ(nav->dialogCount(), 1);
    nav->pop();
    auto* locked = new WidgetDialog({new QLabel(QStringLiteral("c"))});
    // Nothing but the icon is disabled, so Escape has to look at the icon's state.
    locked->closeIcon()->setEnabled(false);
    nav->showDialog(locked, false);
    escape();
    EXPECT_EQ(nav->dialogCount(), 1);
    nav->pop();
    // The configuration download's close may restart the program: Escape leaves it open.
    int restarts = 0;
    // The ConfigDownloadDialog object is a temporary that ends with this statement, while the
    // dialog it showed stays on the navigator.
    ConfigDownloadDialog().showProgress(nav->topPage(), [&] { ++restarts; });
    ASSERT_EQ(nav->dialogCount(), 1);
    escape();
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_EQ(restarts, 0);
}

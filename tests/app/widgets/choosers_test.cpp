/*
 * Checks two drop-down controls, a plain select box and a picker with a search field, from their
 * pure helpers up to the widgets on screen. The helpers are called with plain values for text,
 * position and filtering. The widget tests click and type through QTest, then read the open list,
 * the shown text and the choices reported to the owner's callback. The select box closes through
 * its popup, so after a close from outside the tests wait for isOpen() to turn false.
 */
#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/select_widget.h"
#include "tests/support/wait.h"

#include "app/widgets/controls/app_colors.h"
#include "tests/support/test_env.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace molv;

namespace {
QList<SelItem> bauds() {
    return {{QStringLiteral("2400"), 2400}, {QStringLiteral("4800"), 4800}, {QStringLiteral("9600"), 9600}};
}
} // namespace

// The last argument is the text shown before. A value in the list gives its label; one that is
// not, such as 1200, keeps the earlier text; and no value at all gives an empty text even when
// there was an earlier one.
TEST(SelectModelTest, ShownText) {
    EXPECT_EQ(select_model::shownText(bauds(), QVariant(), QStringLiteral("old")), QString());
    EXPECT_EQ(select_model::shownText(bauds(), 9600, QString()), QStringLiteral("9600"));
    EXPECT_EQ(select_model::shownText(bauds(), 1200, QStringLiteral("4800")), QStringLiteral("4800"));
    EXPECT_EQ(select_model::shownText(bauds(), 1200, QString()), QString());
}

TEST(SelectModelTest, ListOpensBelowTheBoxUnlessItWouldLeaveTheWindow) {
    const struct {
        int boxTop, listHeight, top;
    } cases[] = {
        {100, 290, 135}, // room below: one box height under the box's top
        {385, 290, 420}, // ends at the bottom exactly: still below
        {400, 290, 110}, // past the bottom: right above the box
        {200, 600, 0}, // no room either way: from the window's top
        {10, 900, 0},
    };
    // The box is 35 high in a window from 0 to 710. At 385 the list would end at 385 + 35 + 290 =
    // 710 and still fits. At 400 it would end at 725, so it goes to 400 - 290 = 110. At 200 with a
    // height of 600, above would be -400, so it starts at 0.
    for (const auto& c : cases)
        EXPECT_EQ(select_model::popupTop(c.boxTop, 35, c.listHeight, 0, 710), c.top) << c.boxTop << " " << c.listHeight;
}

TEST(SelectWidgetTest, ChoosingReportsAndTheOwnersValueIsShown) {
    QVariantList reported;
    SelectWidgetOptions o;
    o.items = bauds();
    o.value = 9600;
    // Declared before the callback that uses it, because the widget can be built only once its
    // options are complete. The callback captures the variable by reference and so sees the widget
    // by the time a choice is made.
    SelectWidget* select = nullptr;
    o.onChanged = [&](const QVariant& v) {
        reported.append(v);
        // Plays the owner's part: it takes the reported value and hands it back, after which the
        // box shows the new label.
        select->setValue(v);
    };
    select = new SelectWidget(o);
    select->show();
    EXPECT_EQ(select->shownText(), QStringLiteral("9600"));
    QTest::mouseClick(select->box(), Qt::LeftButton);
    ASSERT_TRUE(select->isOpen());
    ASSERT_NE(select->popupList(), nullptr);
    EXPECT_EQ(select->popupList()->item(2)->foreground().color(), AppColors::theme());
    select->choose(1);
    EXPECT_EQ(reported, QVariantList{4800});
    EXPECT_FALSE(select->isOpen());
    EXPECT_EQ(select->shownText(), QStringLiteral("4800"));
    QTest::mouseClick(select->box(), Qt::LeftButton);
    // On reopening, the mark must have moved from entry 2 to entry 1 along with the value.
    EXPECT_EQ(select->popupList()->item(1)->foreground().color(), AppColors::theme());
    select->popup()->close();
    MOLV_WAIT_UNTIL(!select->isOpen());
    delete select;
}

// 1234 is not in the list, so the label stays at 4800; an empty value, by contrast, clears it.
TEST(SelectWidgetTest, UnmatchedValueKeepsThePreviousText) {
    SelectWidgetOptions o;
    o.items = bauds();
    o.value = 4800;
    SelectWidget select(o);
    select.setValue(1234);
    EXPECT_EQ(select.shownText(), QStringLiteral("4800"));
    select.setValue(QVariant());
    EXPECT_EQ(select.shownText(), QString());
}

TEST(SelectWidgetTest, DismissedWithoutChoiceKeepsValueAndArrowDown) {
    int reports = 0;
    SelectWidgetOptions o;
    o.items = bauds();
    o.value = 2400;
    o.onChanged = [&](const QVariant&) { ++reports; };
    SelectWidget select(o);
    select.show();
    select.openList();
    ASSERT_TRUE(select.isOpen());
    // Escape closes the list without a choice: the callback must not run and the value must stay.
    QTest::keyClick(select.popup(), Qt::Key_Escape);
    MOLV_WAIT_UNTIL(!select.isOpen());
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(select.shownText(), QStringLiteral("2400"));
}

TEST(SelectWidgetTest, DisabledOrEmptyDoesNotOpen) {
    SelectWidgetOptions disabled;
    disabled.items = bauds();
    disabled.disabled = true;
    SelectWidget a(disabled);
    a.show();
    QTest::mouseClick(a.box(), Qt::LeftButton);
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.box()->property("disabled").toBool(), true);
    // With no entries there is nothing to open, so the click must not even create a popup.
    SelectWidget b(SelectWidgetOptions{});
    b.show();
    QTest::mouseClick(b.box(), Qt::LeftButton);
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.popup(), nullptr);
}

TEST(SelectWidgetTest, ListEntriesKeepClearOfTheEdgeAndTheChosenOneIsInTheThemeColour) {
    SelectWidgetOptions o;
    o.items = bauds();
    o.value = 4800;
    o.onChanged = [](const QVariant&) {};
    SelectWidget select(o);
    select.show();
    select.openList();
    QListWidget* list = select.popupList();
    ASSERT_NE(list, nullptr);
    // The list has to be laid out and shown before its picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    const QRect entry = list->visualItemRect(list->item(0));
    int firstInk = -1;
    // Goes column by column from the left, so the first dark pixel found, with a grey value below
    // 128, gives the left edge of the first entry's text. Setting firstInk also ends the outer
    // loop.
    for (int x = 0; x < shot.width() && firstInk < 0; ++x)
        for (int y = entry.top(); y <= entry.bottom() && y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    ASSERT_GE(firstInk, 0) << "the entry's text is drawn";
    EXPECT_GE(firstInk, 10) << "the text starts at the list's edge";

    // Drawn, not only set on the entry.
    auto themed = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        int n = 0;
        for (int y = r.top(); y <= r.bottom() && y < shot.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Counts pixels within 40 of the theme colour in each channel. The grey limit of
                // 200 leaves out light pixels, which could otherwise pass as a match if the theme
                // colour were pale.
                n += std::abs(c.red() - AppColors::theme().red()) < 40 &&
                     std::abs(c.green() - AppColors::theme().green()) < 40 &&
                     std::abs(c.blue() - AppColors::theme().blue()) < 40 && qGray(c.rgb()) < 200;
            }
        return n;
    };
    EXPECT_GT(themed(1), 0) << "the chosen entry is drawn in the theme colour";
    // The entry that is not chosen must have no such pixel, which shows the count is not picking
    // up ordinary text or background.
    EXPECT_EQ(themed(0), 0);
    select.popup()->close();
}

TEST(FuzzySearchTest, FiltersByValueIgnoringCase) {
    const QList<SelItem> models{{QStringLiteral("x"), QStringLiteral("KP-300")},
                                {QStringLiteral("kp-x"), QStringLiteral("LX-10")},
                                {QStringLiteral("y"), QStringLiteral("kp-58")}};
    QStringList values;
    for (const auto& i : fuzzy::filteredItems(models, QStringLiteral("kp"))) values << i.value.toString();
    EXPECT_EQ(values, (QStringList{"KP-300", "kp-58"})); // the label "kp-x" does not count
    // An empty search is no filter: the three entries stay.
    EXPECT_EQ(fuzzy::filteredItems(models, QString()).size(), 3);
}

namespace {
// A picker of two models in a shown window; its choices go into reported.
FuzzySearchWidget* twoModelPicker(QWidget& window, QStringList& reported) {
    // The window owns the picker and deletes it. The callback refers to the caller's list, so that
    // list must outlive the window; the tests declare it first for this reason.
    auto* picker = new FuzzySearchWidget(
        {{QStringLiteral("a"), QStringLiteral("KP-300")}, {QStringLiteral("b"), QStringLiteral("LX-10")}},
        [&reported](const QString& v) { reported << v; }, 210, 130, 35, &window);
    window.resize(500, 450);
    window.show();
    return picker;
}
} // namespace

TEST(FuzzySearchTest, ChoiceReportsClosesAndTheNextOpeningStartsAfresh) {
    // The placeholder is compared with its English text, so the translations must be loaded first.
    test::useBuiltTranslations();
    QStringList reported;
    QWidget window;
    FuzzySearchWidget* picker = twoModelPicker(window, reported);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    ASSERT_TRUE(picker->isOpen());
    EXPECT_EQ(picker->searchField()->placeholderText(), QStringLiteral("Search..."));
    QTest::keyClicks(picker->searchField(), QStringLiteral("lx"));
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_EQ(picker->list()->item(0)->text(), QStringLiteral("LX-10"));
    // Rows count within the filtered list: row 0 is LX-10 here, though KP-300 comes first in the
    // full one.
    picker->chooseRow(0);
    EXPECT_EQ(reported, QStringList{"LX-10"});
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->chosenText(), QStringLiteral("LX-10"));
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    // The search "lx" must be gone on reopening; otherwise the list would still hold one entry
    // instead of two.
    EXPECT_EQ(picker->searchField()->text(), QString());
    EXPECT_EQ(picker->list()->count(), 2);
}

TEST(FuzzySearchTest, AClickOnAChoiceClosesThePanelThatHoldsIt) {
    QStringList reported;
    QWidget window;
    FuzzySearchWidget* picker = twoModelPicker(window, reported);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    ASSERT_TRUE(picker->isOpen());
    // A QPointer turns null when its object is deleted, so the panel can be asked about after it
    // may be gone.
    const QPointer<QFrame> panel = picker->panel();
    QListWidget* list = picker->list();
    // Sends a real click to the viewport, where the entries are drawn, so the panel is closed
    // while its own list is still handling the mouse event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(reported, QStringList{"LX-10"});
    EXPECT_FALSE(picker->isOpen());
    EXPECT_FALSE(panel && panel->isVisible());
    // Carries out deletions put off with deleteLater, which would otherwise wait for an event loop
    // that the test does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST(FuzzySearchTest, ClosingByTheBoxForgetsTheSearch) {
    QWidget window;
    auto* picker = new FuzzySearchWidget(
        {{QStringLiteral("a"), QStringLiteral("KP-300")}}, [](const QString&) {}, 210, 130, 35, &window);
    window.show();
    picker->toggleDropdown();
    QTest::keyClicks(picker->searchField(), QStringLiteral("zz"));
    EXPECT_EQ(picker->list()->count(), 0);
    // A click on the box while the panel is open closes it. The search "zz", which matched
    // nothing, must be dropped at once and not just at the next opening.
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(picker->searchText(), QString());
}

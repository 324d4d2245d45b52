// Every page and dialog of the settings shell as the program shows them: the application's root in
// a main window of the program's own size and of the smallest it allows, a label or a receipt
// printer connected through the simulator, in English, Russian and Japanese, with the window active
// and inactive. Nothing may be cut, stand beyond the right edge of its page or scroll sideways, lie
// over an input or break a word where the row has room for it; the pictures go to
// build/screenshots/layout for review.
#include "tests/app/system_setting/shell_window_fixture.h"
#include "tests/app/widgets/focus_check.h"
#include "tests/app/widgets/layout_check.h"
#include "tests/support/wait.h"

#include "app/app.h"
#include "app/authentication/authentication_bloc.h"
#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/system_setting/auto_set/self_check_page.h"
#include "app/system_setting/device_list/add_group.h"
#include "app/system_setting/device_list/group_able_data_table.h"
#include "app/system_setting/help/help_logs.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/system_setting/port_set/certificate_download.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/widgets/add_printer/add_printer.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/ui/screen_scale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace molv {
namespace {

struct LayoutCase {
    const char* printer;
    QSize window;
};

std::string caseName(const testing::TestParamInfo<LayoutCase>& info) {
    return std::string(info.param.printer) + "_" + std::to_string(info.param.window.width()) + "x" +
           std::to_string(info.param.window.height());
}

class ShellLayout : public test::ShellWindow, public testing::WithParamInterface<LayoutCase> {
protected:
    const char* printer() const override { return param().printer; }
    QSize windowSize() const override { return param().window; }
    const LayoutCase& param() const { return GetParam(); }

    // Checks the whole window (and an open pop-up) as it stands and saves its picture, active and
    // inactive.
    void check(const QString& view, QPointer<QWidget> popup = nullptr) {
        settle();
        const QString locale = Translator::instance().locale();
        const QString where =
            QStringLiteral("%1 %2 %3x%4").arg(view, locale).arg(param().window.width()).arg(param().window.height());
        QStringList found = test::layoutProblems(window.get());
        // A click reaches every input of what takes the clicks now: the top dialog, else the window.
        QWidget* clickable = navigator()->topDialog() ? navigator()->topDialog() : window.get();
        found << test::coveredInputs(clickable) << test::brokenWords(window.get());
        if (popup) found << test::layoutProblems(popup) << test::coveredInputs(popup) << test::brokenWords(popup);
        EXPECT_TRUE(found.isEmpty()) << where.toStdString() << ":\n  "
                                     << found.join(QStringLiteral("\n  ")).toStdString();
        const QString dir = QStringLiteral(MOLV_SCREENSHOT_DIR "/layout");
        QDir().mkpath(dir);
        const QString name = QStringLiteral("%1/%2_%3_%4_%5")
                                 .arg(dir, QLatin1String(param().printer), view, locale)
                                 .arg(param().window.width());
        EXPECT_TRUE(shot(popup).save(name + QStringLiteral(".png")));
        // A pop-up closes when its window loses the focus: the inactive picture is taken without it.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        settle();
        EXPECT_FALSE(window->isActiveWindow());
        // An open dialog's barrier dims the column by design.
        if (!navigator()->topDialog()) expectMenuColours(where);
        EXPECT_TRUE(shot(nullptr).save(name + QStringLiteral("_inactive.png")));
        other.hide();
        QApplication::setActiveWindow(window.get());
        settle();
        // An open dialog keeps the keys: Tab stays in it, a key for the page behind goes nowhere.
        if (navigator()->topDialog()) {
            const QStringList keys = test::keysBehindDialog(navigator(), shell()->menuList()->exitButton());
            EXPECT_TRUE(keys.isEmpty()) << where.toStdString() << ": " << keys.join(QStringLiteral("; ")).toStdString();
        }
    }
    QImage shot(QWidget* popup) const {
        QImage image = window->grab().toImage();
        if (popup) {
            QPainter p(&image);
            p.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
        }
        return image;
    }
    // The labels of the entries that are not the current one are drawn in 0xFF86C7FF.
    void expectMenuColours(const QString& where) {
        const QImage image = window->grab().toImage();
        MenuList* menu = shell()->menuList();
        for (const MenuMap& entry : shell()->state()->shownEntries()) {
            QWidget* row = menu->navBar()->row(entry.index);
            if (!row || entry.index == shell()->state()->currentIndex() || entry.key == QLatin1String("user")) continue;
            const QRect r(row->mapTo(window.get(), QPoint()), row->size());
            int inked = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) inked += image.pixel(x, y) == 0xFF86C7FFu;
            EXPECT_GT(inked, 0) << where.toStdString() << ": menu entry " << entry.key.toStdString();
        }
    }
    // Every list of the top dialog scrolls to its last row, inside a dialog no taller than the window.
    void expectListsReachTheirEnd(const QString& where) {
        QWidget* dialog = navigator()->topDialog();
        ASSERT_NE(dialog, nullptr) << where.toStdString();
        EXPECT_LE(dialog->height(), window->height()) << where.toStdString();
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
            const int rowsShown = view->model() ? view->model()->rowCount() : 0;
            if (rowsShown == 0) continue;
            view->scrollToBottom();
            settle();
            const QRect last = view->visualRect(view->model()->index(rowsShown - 1, 0));
            EXPECT_TRUE(view->viewport()->rect().intersects(last)) << where.toStdString();
            EXPECT_LE(view->mapTo(window.get(), QPoint(0, view->height())).y(), window->height())
                << where.toStdString();
        }
    }

    void checkPages() {
        QList<MenuMap> entries = shell()->state()->shownEntries();
        for (const MenuMap& entry : entries) {
            shell()->state()->onTap(entry.index);
            settle();
            check(entry.key);
        }
    }

    void checkDialogs() {
        QWidget* context = shell();
        list().tick(rows[param().printer], true);
        test::await(list().connectDevice());
        settle();
        if (navigator()->dialogCount() > 0) {
            check(QStringLiteral("connectResult"));
            expectListsReachTheirEnd(QStringLiteral("connectResult"));
            navigator()->pop();
        }
        QPointer<AddPrinter> printer = AddPrinter::open(context, {});
        ASSERT_TRUE(printer);
        test::await(printer->state()->getGroupList());
        const QList<SelItem> groups = printer->state()->groupChoices();
        for (const SelItem& group : groups) {
            printer->state()->chooseGroup(group.value.toLongLong());
            check(QStringLiteral("addPrinter_") + group.label);
        }
        navigator()->pop();
        QPointer<AddUser> user = AddUser::open(context, {});
        ASSERT_TRUE(user);
        test::await(user->getGroupList());
        check(QStringLiteral("addUser"));
        navigator()->pop();
        ASSERT_TRUE(showAddGroupDialog(context, [] {}));
        check(QStringLiteral("addGroup"));
        navigator()->pop();
        ASSERT_TRUE(BroadcastSet::open(context));
        check(QStringLiteral("broadcastSet"));
        navigator()->pop();
        ASSERT_TRUE(SelfCheckPage::open(context));
        check(QStringLiteral("selfTestPage"));
        navigator()->pop();
        settle();
    }

    // The language drop-down of the help page, open.
    void checkLanguageList() {
        for (const MenuMap& entry : shell()->state()->shownEntries())
            if (entry.key == QLatin1String("help")) shell()->state()->onTap(entry.index);
        settle();
        auto* help = window->findChild<HelpLogs*>();
        ASSERT_NE(help, nullptr);
        for (SelectWidget* select : help->findChildren<SelectWidget*>()) {
            select->openList();
            settle();
            ASSERT_NE(select->popup(), nullptr);
            // Every language is in view: the list does not scroll.
            EXPECT_EQ(select->popupList()->verticalScrollBar()->maximum(), 0);
            check(QStringLiteral("helpLanguageList"), select->popup());
        }
    }

    // Clicks into every text field that takes typing under `root`, replaces its text by typing and
    // checks, once the loop has run, that the field still has the focus, the caret after the typed
    // text and that text.
    int typeIntoEveryField(QWidget* root, const QString& where) {
        settle();
        QList<QPointer<QWidget>> fields;
        for (QLineEdit* e : root->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) fields << e;
        for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) fields << e;
        const QString typed = QStringLiteral("12");
        for (const QPointer<QWidget>& field : fields) {
            if (!field || !field->isVisible()) continue;
            const std::string name = (where + QLatin1Char(' ') + field->objectName()).toStdString();
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, typed);
            settle();
            EXPECT_TRUE(field) << name << ": the field was replaced while typing";
            if (!field) continue;
            EXPECT_EQ(QApplication::focusWidget(), field.data()) << name;
            if (auto* line = qobject_cast<QLineEdit*>(field.data())) {
                EXPECT_EQ(line->text(), typed) << name;
                EXPECT_EQ(line->cursorPosition(), typed.size()) << name;
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(field.data())) {
                EXPECT_EQ(text->toPlainText(), typed) << name;
                EXPECT_EQ(text->textCursor().position(), typed.size()) << name;
            }
        }
        return int(fields.size());
    }
};

TEST_P(ShellLayout, EveryPageAndDialogFitsInEveryLanguage) {
    for (const char* locale : {"en_US", "ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        settle();
        checkPages();
        checkDialogs();
        checkLanguageList();
    }
}

// The wifi section with its certificate panel: shown only for an enterprise encryption.
TEST_P(ShellLayout, TheCertificatePanelFits) {
    for (const MenuMap& entry : shell()->state()->shownEntries())
        if (entry.key == QLatin1String("portSet")) shell()->state()->onTap(entry.index);
    settle();
    auto* page = window->findChild<PortSet*>();
    ASSERT_NE(page, nullptr);
    if (!page->state()->shownModules().contains(QStringLiteral("wifi"))) GTEST_SKIP() << "no Wi-Fi section";
    page->state()->module("wifi").form->choose("w-enc", "2");
    MOLV_WAIT_UNTIL(page->certificatePanel() && page->certificatePanel()->isVisible());
    for (const char* locale : {"en_US", "ru_RU", "ja_JP"}) {
        Translator::instance().setLocale(QLatin1String(locale));
        settle();
        check(QStringLiteral("certificatePanel"));
    }
}

// A resize draws the menu column and the page again at the new scale at once, as a whole.
TEST_P(ShellLayout, AResizeRescalesTheMenuColumnAndThePageAtOnce) {
    for (const MenuMap& entry : shell()->state()->shownEntries())
        if (entry.key == QLatin1String("advancedSet")) shell()->state()->onTap(entry.index);
    settle();
    window->resize(1920, 1080);
    settle();
    const QSize client = root->size();
    EXPECT_EQ(shell()->menuList()->width(), int(460.0 * client.width() / 1920));
    EXPECT_EQ(shell()->menuList()->exitButton()->height(), int(65.0 * client.height() / 1080));
    // The file rows' labels and boxes come from one scale: the label's text fits beside its box.
    auto* page = shell()->pageArea()->currentWidget();
    const QList<InputWidget*> rowsShown = page->findChildren<InputWidget*>();
    ASSERT_FALSE(rowsShown.isEmpty());
    for (InputWidget* row : rowsShown)
        EXPECT_EQ(row->labelBox()->font().pixelSize(), qRound(ssp(AppTextStyle::setColorStyle().size)));
    check(QStringLiteral("advancedSet_1920"));
    for (const MenuMap& entry : shell()->state()->shownEntries())
        if (entry.key == QLatin1String("deviceList")) shell()->state()->onTap(entry.index);
    settle();
    // A group row is taller than its name's line.
    auto* table = shell()->pageArea()->currentWidget()->findChild<GroupAbleDataTable*>();
    ASSERT_NE(table, nullptr);
    const int line = QFontMetrics(app_style::font(AppTextStyle::setGroupStyle())).lineSpacing();
    EXPECT_GE(table->rowHeight(0), line + 14);
    check(QStringLiteral("deviceList_1920"));
}

// Pages that follow a resize as a whole, each with sizes it shows: what it shows and what the
// scale of the moment asks for.
struct ScaledPage {
    const char* key;
    std::function<QList<std::pair<int, int>>(QWidget* page)> sizes;
};

QList<std::pair<int, int>> fontsOfEvery(QWidget* page, const char* objectName, double design) {
    QList<std::pair<int, int>> sizes;
    for (QWidget* w : page->findChildren<QWidget*>(QLatin1String(objectName)))
        sizes.append({w->font().pixelSize(), qRound(ssp(design))});
    return sizes;
}

const ScaledPage kScaledPages[] = {
    {"functionTest",
     [](QWidget* page) {
         QList<std::pair<int, int>> sizes;
         for (InsButton* b : page->findChildren<InsButton*>()) sizes.append({b->font().pixelSize(), qRound(ssp(18))});
         return sizes;
     }},
    {"AutoSet",
     [](QWidget* page) {
         QList<std::pair<int, int>> sizes;
         for (InsButton* b : page->findChildren<InsButton*>()) {
             sizes.append({b->height(), qRound(sh(46))});
             sizes.append({b->font().pixelSize(), qRound(ssp(20))});
         }
         return sizes;
     }},
    {"user",
     [](QWidget* page) {
         QList<std::pair<int, int>> sizes;
         for (QWidget* icon : page->findChildren<QWidget*>(QStringLiteral("toolIcon")))
             sizes.append({icon->width(), std::max(16, qRound(sw(50)))});
         return sizes;
     }},
    {"logs", [](QWidget* page) { return fontsOfEvery(page, "logsTitle", AppTextStyle::setColorStyle().size); }},
    // The drop-down stands beside its button on the button's scale.
    {"help",
     [](QWidget* page) {
         auto* help = qobject_cast<HelpLogs*>(page);
         if (!help) help = page->findChild<HelpLogs*>();
         if (!help || !help->languageSelect() || !help->settingButton()) return QList<std::pair<int, int>>{};
         InsButton* button = help->settingButton();
         return QList<std::pair<int, int>>{
             {button->height(), qRound(sh(46))},
             {help->languageSelect()->box()->height(), button->height()},
             {help->languageSelect()->shownLabel()->font().pixelSize(), button->font().pixelSize()}};
     }},
};

// A page that is shown while the window grows or shrinks is drawn again at the new scale.
TEST_P(ShellLayout, EveryPageFollowsAResizeAsAWhole) {
    for (const ScaledPage& c : kScaledPages) {
        const QString key = QLatin1String(c.key);
        bool shown = false;
        for (const MenuMap& entry : shell()->state()->shownEntries())
            if (entry.key == key) {
                shell()->state()->onTap(entry.index);
                shown = true;
            }
        ASSERT_TRUE(shown) << c.key;
        settle();
        for (const QSize size : {QSize(1920, 1080), param().window}) {
            window->resize(size);
            settle();
            const QList<std::pair<int, int>> sizes = c.sizes(shell()->pageArea()->currentWidget());
            EXPECT_FALSE(sizes.isEmpty()) << c.key;
            for (const auto& [shownSize, scaled] : sizes)
                EXPECT_EQ(shownSize, scaled) << c.key << " at " << size.width() << "x" << size.height();
            if (size.width() == 1920) check(key + QStringLiteral("_1920"));
        }
    }
}

TEST_P(ShellLayout, TypingKeepsFocusCaretAndText) {
    for (const MenuMap& entry : shell()->state()->shownEntries())
        if (entry.key == QLatin1String("adminTools")) {
            shell()->state()->onTap(entry.index);
            EXPECT_GT(typeIntoEveryField(shell()->pageArea()->currentWidget(), entry.key), 0);
        }
    QWidget* context = shell();
    QPointer<AddPrinter> printer = AddPrinter::open(context, {});
    ASSERT_TRUE(printer);
    test::await(printer->state()->getGroupList());
    const QList<SelItem> groups = printer->state()->groupChoices();
    int typedIn = 0;
    for (const SelItem& group : groups) {
        printer->state()->chooseGroup(group.value.toLongLong());
        typedIn += typeIntoEveryField(navigator()->topDialog(), QStringLiteral("addPrinter ") + group.label);
    }
    EXPECT_GT(typedIn, 0);
    navigator()->pop();
    ASSERT_TRUE(AddUser::open(context, {}));
    EXPECT_GT(typeIntoEveryField(navigator()->topDialog(), QStringLiteral("addUser")), 0);
    navigator()->pop();
    ASSERT_TRUE(showAddGroupDialog(context, [] {}));
    typeIntoEveryField(navigator()->topDialog(), QStringLiteral("addGroup"));
    navigator()->pop();
    ASSERT_TRUE(BroadcastSet::open(context));
    typeIntoEveryField(navigator()->topDialog(), QStringLiteral("broadcastSet"));
    navigator()->pop();
}

// The add-user dialog's group list takes the height the window has room for: a group that a box
// of the first height would hide takes a click where it is drawn, and with more groups than fit
// the dialog stays in the window and the list scrolls.
TEST_P(ShellLayout, TheAddUserGroupListTakesTheRoomTheWindowHas) {
    for (const int more : {2, 40}) {
        SCOPED_TRACE(more);
        for (int i = 0; i < more; ++i) store.addGroup(QStringLiteral("Hall %1 %2").arg(more).arg(i), 0);
        QPointer<AddUser> user = AddUser::open(shell(), {});
        ASSERT_TRUE(user);
        test::await(user->getGroupList());
        settle();
        const QList<QCheckBox*> boxes = user->groupBoxes();
        ASSERT_GE(boxes.size(), more);
        EXPECT_TRUE(navigator()->rect().contains(user->geometry())) << "the dialog stays in the window";
        EXPECT_EQ(user->height(), user->sizeHint().height()) << "the dialog grew with its list";
        QScrollArea* scroll = user->groupScroll();
        const bool fits = scroll->widget()->height() <= scroll->viewport()->height();
        EXPECT_EQ(fits, more == 2) << "only a list longer than the room scrolls";
        // The lowest box the list shows whole: a click on it ticks it.
        QCheckBox* lowest = nullptr;
        for (QCheckBox* box : boxes) {
            const QRect shown(box->mapTo(scroll->viewport(), QPoint()), box->size());
            if (scroll->viewport()->rect().contains(shown)) lowest = box;
        }
        ASSERT_NE(lowest, nullptr);
        EXPECT_GE(boxes.indexOf(lowest), 5) << "more than a box of the first height shows";
        QTest::mouseClick(lowest, Qt::LeftButton, {}, QPoint(8, lowest->height() / 2));
        EXPECT_TRUE(lowest->isChecked());
        navigator()->pop();
        settle();
    }
}

// The lines of a word-wrapped label as its text document lays them out in the label's width.
QStringList shownLines(const QLabel* label) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        doc.setHtml(label->text());
    else
        doc.setPlainText(label->text());
    doc.setTextWidth(label->contentsRect().width() - 2 * label->margin());
    doc.size();
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    return lines;
}

int letters(const QString& text) {
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }));
}

// The settings forms' labels and descriptions in Japanese break between words: no line holds a
// single letter, and no line opens a bracket that the next one closes.
TEST_P(ShellLayout, JapaneseLabelsBreakBetweenWords) {
    Translator::instance().setLocale(QStringLiteral("ja_JP"));
    settle();
    int wrapped = 0;
    const auto checkForms = [&](const char* key) {
        QWidget* page = shell()->pageArea()->currentWidget();
        for (DynamicFormScreen* form : page->findChildren<DynamicFormScreen*>()) {
            if (!form->isVisible()) continue;
            for (const QString& field : form->visibleKeys())
                for (const QLabel* label : {form->label(field), form->description(field)}) {
                    if (!label || !label->isVisible()) continue;
                    const QStringList lines = shownLines(label);
                    if (lines.size() > 1) ++wrapped;
                    const std::string where = std::string(key) + " " + field.toStdString() + ": " +
                                              lines.join(QStringLiteral(" / ")).toStdString();
                    for (const QString& line : lines) {
                        if (letters(lines.join(QString())) >= 2) {
                            EXPECT_GE(letters(line), 2) << where;
                        }
                        EXPECT_GE(line.count(u')') + line.count(u'）'), line.count(u'(') + line.count(u'（')) << where;
                    }
                }
        }
    };
    ASSERT_TRUE(showPage(QStringLiteral("basicSet")));
    checkForms("basicSet");
    // Each media shows rows of its own (the gap height, the black mark height).
    auto* basic = shell()->pageArea()->currentWidget()->findChild<DynamicFormScreen*>();
    ASSERT_NE(basic, nullptr);
    const FormFieldModel* media = basic->state()->field(QStringLiteral("b-media"));
    const QList<FormChoice> choices = media ? media->hashList : QList<FormChoice>{};
    for (const FormChoice& choice : choices) {
        basic->state()->choose(QStringLiteral("b-media"), choice.value);
        settle();
        checkForms("basicSet");
    }
    ASSERT_TRUE(showPage(QStringLiteral("portSet")));
    checkForms("portSet");
    if (param().window.width() < 1280) {
        EXPECT_GT(wrapped, 0) << "a narrow window wraps some labels";
    }
}

INSTANTIATE_TEST_SUITE_P(Window, ShellLayout,
                         testing::Values(LayoutCase{"A", {1280, 720}}, LayoutCase{"A", {1024, 700}},
                                         LayoutCase{"D", {1280, 720}}, LayoutCase{"D", {1024, 700}}),
                         caseName);

} // namespace
} // namespace molv

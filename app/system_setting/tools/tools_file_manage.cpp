// The tools page's stored files: the file type and the download, the lists of the printer's files
// with their buttons and the text print test.
#include "app/system_setting/tools/tools_state.h"
#include "app/system_setting/tools/tools_view.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/controls/temp_list.h"
#include "app/widgets/controls/text_filter.h"
#include "app/widgets/dialog/dialog_support.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace molv {

namespace {

using tools_view::button;
using tools_view::label;
using tools_view::textField;

// The text print field holds what will be printed: an edit that would grow a full text is refused
// and a longer paste is cut.
void limitTestText(ToolsState* s, QPlainTextEdit* field) {
    const QString typed = field->toPlainText();
    // The stored text is the state before this edit, which limitLength() needs beside the new one
    // to tell growth from a text that was long already.
    const QString kept = text_filter::limitLength(s->testText(), typed, ToolsState::kMaxTestTextLength);
    if (kept != typed) {
        QTextCursor cursor = field->textCursor();
        // The caret goes back by the number of characters cut. If the limit were 100, a character
        // typed after the 40th of a full text would put the caret at 41 of 101, and 41 - 1 = 40 is
        // where it stood before.
        const int at = int(std::min<qsizetype>(cursor.position() - (typed.size() - kept.size()), kept.size()));
        // setPlainText() would otherwise raise textChanged and enter this function again.
        const QSignalBlocker block(field);
        field->setPlainText(kept);
        cursor = field->textCursor();
        // The position is negative when more was cut than stood before the caret: caret 5 with 20
        // cut gives -15, which becomes 0.
        cursor.setPosition(std::max(0, at));
        field->setTextCursor(cursor);
    }
    // Stored also when nothing was cut, since the next edit is measured against this text.
    s->setTestText(kept);
}

} // namespace

// Collects the values build() compares to decide whether the panel is drawn again. The test text
// is not taken in, so typing does not replace the field under the operator's caret.
Tools::FilesShown Tools::filesShown() const {
    const ToolsState* s = state_;
    FilesShown f;
    // No printer or one shows the files, two or more hide them.
    f.shown = s->fileManageShown() && s->printerCount() <= 1;
    // The other members keep their defaults, so a change behind a hidden panel makes no difference
    // to the comparison.
    if (!f.shown) return f;
    // Labels are taken along with the values, so that a label changing alone counts too.
    for (const SelItem& c : s->fileTypeChoices()) f.types << c.label << c.value.toString();
    f.chosenType = s->chosenFileType();
    f.path = s->chosenFilePath();
    // The same condition decides in buildFileManage() whether the position box is made; the two
    // have to change together.
    f.positionShown = s->chosenFileType() == QStringLiteral("图片") && s->checkPrintIsPos(QStringLiteral("图片"));
    f.position = static_cast<int>(s->imagePosition());
    for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
        f.lists.insert(kind.listName, s->list(kind.listName));
        f.selections << s->selection(kind.listName);
    }
    f.charset = s->chosenCharacterSet();
    return f;
}

QWidget* Tools::buildFileManage() {
    ToolsState* s = state_;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);

    auto* choose = new QFrame(body);
    choose->setFrameShape(QFrame::StyledPanel);
    auto* chooseColumn = new QVBoxLayout(choose);
    SelectWidgetOptions type;
    type.items = s->fileTypeChoices();
    // No choice is passed as an invalid QVariant, not as an empty string.
    type.value = s->chosenFileType() ? QVariant(*s->chosenFileType()) : QVariant();
    type.label = molv::tr(QStringLiteral("fileType"));
    type.labelWidth = 120;
    type.width = 250;
    type.height = 35;
    type.onChanged = [s](const QVariant& v) { s->setChosenFileType(v.toString()); };
    auto* typeBox = new SelectWidget(type, choose);
    typeBox->setObjectName(QStringLiteral("fileTypeSelect"));
    chooseColumn->addWidget(typeBox, 0, Qt::AlignLeft);
    auto* pathRow = new QHBoxLayout;
    InputWidgetOptions path;
    path.label = molv::tr(QStringLiteral("fileName"));
    path.labelWidth = 120;
    path.width = 250;
    path.height = 35;
    path.value = s->chosenFilePath();
    path.onChanged = [](const QString&) {}; // the chosen path comes from the file dialog only
    auto* pathField = new InputWidget(path, choose);
    pathField->setObjectName(QStringLiteral("fileNameField"));
    pathRow->addWidget(pathField);
    pathRow->addWidget(button(
        QStringLiteral("..."), [s] { detach(s->chooseFileType()); }, choose));
    InsButton* down = button(
        QStringLiteral("down"), [s] { detach(s->downFileManage()); }, choose);
    // Off while a download's requests are under way: a second press would re-open the printers beside them.
    down->setEnabled(!s->isDownloading());
    pathRow->addWidget(down);
    pathRow->addStretch();
    chooseColumn->addLayout(pathRow);
    QList<QLabel*> labels{typeBox->labelBox(), pathField->labelBox()};
    if (s->chosenFileType() == QStringLiteral("图片") && s->checkPrintIsPos(QStringLiteral("图片"))) {
        SelectWidgetOptions position;
        position.items = s->imagePositionChoices();
        position.value = static_cast<int>(s->imagePosition());
        position.label = molv::tr(QStringLiteral("imgPosition"));
        position.labelWidth = 120;
        position.width = 250;
        position.onChanged = [s](const QVariant& v) {
            // The clamp keeps the cast within 0 to 2; a value that is no number converts to 0.
            s->setImagePosition(static_cast<tools_rules::ImagePosition>(std::clamp(v.toInt(), 0, 2)));
        };
        auto* positionBox = new SelectWidget(position, choose);
        positionBox->setObjectName(QStringLiteral("imgPositionSelect"));
        chooseColumn->addWidget(positionBox, 0, Qt::AlignLeft);
        labels << positionBox->labelBox();
    }
    // One label column, as wide as its longest label in the current language.
    dialog_support::shareLabelWidth(labels);
    column->addWidget(choose);

    // Three to a row: a list takes 0.2 of the window's width and the page about three quarters.
    constexpr int kListSpacing = 20;
    const int listWidth = int(ScreenScale::instance().fractionOfWidth(0.2));
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(kListSpacing);
    lists->setVerticalSpacing(kListSpacing);
    // Counts grid cells, skipped ones included: the row is placed / 3 and the column placed % 3.
    int placed = 0;
    // A block wider than a list takes the rest of its row, or starts the next one where the rest is
    // too narrow for it, so that it never widens a column of lists.
    const auto place = [lists, &placed, listWidth](QWidget* w) {
        const int needed = std::max(w->minimumWidth(), listWidth);
        // The width left in the row, without the gap after its last cell: with lists of 200 and
        // one cell taken it is 2 * 220 - 20 = 420.
        const auto room = [&] { return (3 - placed % 3) * (listWidth + kListSpacing) - kListSpacing; };
        // With 4 cells taken and 500 needed against 420, placed goes to 6, the start of the third
        // row. At the start of a row nothing is skipped, as the next row would offer no more room.
        if (placed % 3 > 0 && needed > room()) placed += 3 - placed % 3;
        lists->addWidget(w, placed / 3, placed % 3, 1, needed > listWidth ? 3 - placed % 3 : 1,
                         Qt::AlignTop | Qt::AlignLeft);
        // Moves on by one cell even after a block that spans several, so a block wider than a list
        // has to be placed last, as the text print is.
        ++placed;
    };
    struct Buttons {
        const char* list;
        const char* print;
        const char* deleteOne;
        const char* last;
    };
    // The order matters, as the keys are taken by index below: fetch, print, delete selected,
    // delete all. Fonts have no print, so their deletes stand at 1 and 2, and the last key of
    // "autoform" starts autoLabel() instead of a delete.
    const QMap<QString, QStringList> keys = {
        {QStringLiteral("bitmaps"), {"getImages", "printSelPic", "delSelPic", "delAllPic"}},
        {QStringLiteral("labels"), {"getAllTem", "printSelTem", "delSelTem", "delAllTem"}},
        {QStringLiteral("autoform"), {"getAutoTem", "printAutoTem", "delAutoTem", "autoLabelMode"}},
        {QStringLiteral("fonts"), {"queryFont", "delSeFont", "delAllFont"}},
    };
    for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
        // A kind that is off takes no cell, so the following lists move up.
        if (!tools_rules::isEnabled(s->fileConfig(), kind)) continue;
        const QString name = kind.listName;
        // A name without an entry above gives an empty list, and k[0] would then read outside it:
        // a new kind needs its keys there.
        const QStringList k = keys.value(name);
        QList<QWidget*> buttons;
        // The name is captured by value, because the loop's variable is gone when the button is
        // pressed.
        buttons << button(
            k[0], [s, name] { detach(s->getListAll(name)); }, nullptr);
        if (name == QLatin1String("fonts")) {
            buttons << button(
                k[1], [s, name] { detach(s->deleteSelect(name)); }, nullptr);
            buttons << button(
                k[2], [s, name] { detach(s->deleteAll(name)); }, nullptr);
        } else {
            buttons << button(
                k[1], [s, name] { detach(s->printSelect(name)); }, nullptr);
            buttons << button(
                k[2], [s, name] { detach(s->deleteSelect(name)); }, nullptr);
            if (name == QLatin1String("autoform"))
                buttons << button(
                    k[3], [s] { detach(s->autoLabel()); }, nullptr);
            else
                buttons << button(
                    k[3], [s, name] { detach(s->deleteAll(name)); }, nullptr);
        }
        auto* list = new TempList(
            kind.key, s->list(name), buttons, s->selection(name), [s, name](int i) { s->select(name, i); }, body);
        list->setObjectName(QStringLiteral("list_") + name);
        // A fixed width is also the minimum width that place() measures, so a list takes exactly
        // one cell.
        list->setFixedWidth(listWidth);
        place(list);
    }
    // The print uses the entry selected in the font list, so it is offered only together with that
    // list. The result of kindByList() is dereferenced unchecked, which relies on "fonts" staying
    // among the kinds.
    if (tools_rules::isEnabled(s->fileConfig(), *tools_rules::kindByList(QStringLiteral("fonts")))) {
        auto* print = new QWidget(body);
        print->setObjectName(QStringLiteral("textPrintBlock"));
        // 0.2 of the window, or what its drop-down needs in a narrow window.
        print->setMinimumWidth(listWidth);
        print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto* printColumn = new QVBoxLayout(print);
        printColumn->addWidget(label(molv::tr(QStringLiteral("enterTextTip")), print));
        // No change handler is passed, as limitTestText() needs the field itself; it is connected
        // on the next line and stores the text.
        auto* text = textField(QStringLiteral("testText"), s->testText(), 9, 0, {}, print);
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [s, text] { limitTestText(s, text); });
        printColumn->addWidget(text);
        SelectWidgetOptions charset;
        charset.items = s->characterSetChoices();
        // The state's empty string for no choice becomes an invalid value, as for the file type.
        charset.value = s->chosenCharacterSet().isEmpty() ? QVariant() : QVariant(s->chosenCharacterSet());
        // Its title above the box: the narrow column leaves no room beside it in every language.
        printColumn->addWidget(label(molv::tr(QStringLiteral("characterSet")), print));
        charset.labelWidth = 0;
        charset.width = 238;
        charset.onChanged = [s](const QVariant& v) { s->setChosenCharacterSet(v.toString()); };
        auto* charsetBox = new SelectWidget(charset, print);
        charsetBox->setObjectName(QStringLiteral("characterSetSelect"));
        printColumn->addWidget(charsetBox);
        // The input is gathered at the press and not when the panel is built, so text typed since
        // then is printed.
        auto* printSend = button(
            QStringLiteral("send"), [s] { detach(s->testTextPrint(s->textPrintInput())); }, print);
        printSend->setObjectName(QStringLiteral("textPrintSend")); // the instruction test has a "send" too
        printColumn->addWidget(printSend);
        printColumn->addStretch();
        // Measured when all controls are in the layout, because place() looks only at
        // minimumWidth(). With a listWidth of 200 the drop-down's 238 alone makes this block wider
        // than a list, so it spans the rest of a row.
        print->setMinimumWidth(std::max(print->minimumWidth(), print->minimumSizeHint().width()));
        place(print);
    }
    // The blocks use columns 0 to 2; the empty column 3 takes the spare width and keeps the lists
    // together on the left.
    lists->setColumnStretch(3, 1);
    column->addLayout(lists);
    auto* panel = new Panel(molv::tr(QStringLiteral("fileManagement")), body);
    panel->setObjectName(QStringLiteral("fileManagePanel"));
    // Returned without a parent: insertWidget() in build() gives it one.
    return panel;
}

} // namespace molv

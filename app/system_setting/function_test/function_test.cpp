/*
 * Draws the function buttons and the text print test from FunctionTestState, and passes what the
 * operator does back to it. build() makes the lasting frame and the connections once;
 * buildContent() fills the scroll area and runs again at each rescale, so whatever must survive
 * has to be in the state and not in a widget. Edits and clicks go to the state, its changed signal
 * comes back through showState(), and its resultsReady signal opens the result dialog. The widget
 * pointers always belong to the latest content.
 */
#include "app/system_setting/function_test/function_test.h"

#include "app/system_setting/page_button.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/flow_layout.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace molv {

namespace {
// Design sizes (1920 x 1080): in the program's 1280 x 720 window a button is 150 x 45 with a
// text of 12 and 10 of space around it; the page is drawn again at the new scale on a resize.
constexpr double kButtonWidth = 225;
constexpr double kButtonHeight = 67.5;
constexpr double kButtonSpace = 15;
constexpr double kButtonText = 18;
constexpr double kFieldText = 21;
constexpr double kSmallText = 18;
// In the 1280 x 720 window this row height becomes 35 (52.5 x 720 / 1080), and the select's width
// of 345 becomes 230.
constexpr double kRowHeight = 52.5;
constexpr double kSelectWidth = 345;
constexpr double kPadding = 30;
constexpr double kInnerPadding = 15;
constexpr int kTextLines = 8;

} // namespace

FunctionTest::FunctionTest(QWidget* parent) : QWidget(parent), state_(new FunctionTestState(this)) {
    build();
}

FunctionTest::FunctionTest(nlohmann::ordered_json functionConfig, QWidget* parent)
    : QWidget(parent), state_(new FunctionTestState(std::move(functionConfig), this)) {
    build();
}

// Runs once per page, from either constructor. The connections belong here and not in
// buildContent(), where each rescale would add them again.
void FunctionTest::build() {
    setObjectName(QStringLiteral("page_functionTest"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    // The content follows the width of the view, which lets the button rows wrap anew when the
    // window changes.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the view's width the same whether or not the content
    // overflows, so the buttons do not wrap differently once it does.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll_);
    buildContent();
    connect(state_, &FunctionTestState::changed, this, &FunctionTest::showState);
    connect(state_, &FunctionTestState::resultsReady, this, &FunctionTest::showResults);
    bindReports(state_->reports(), this);
    // Sizes and fonts are worked out in pixels while the content is built, so a new scale needs
    // new widgets.
    operator_place::redrawOnRescale(this, [this] { buildContent(); });
}

void FunctionTest::buildContent() {
    // From the constructor or a resize: nothing of the old content is inside a call. The typed
    // text and the language choice live in the state and come back with the new content.
    functionButtons_.clear();
    // Built without a parent and handed over whole at the end.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const int padding = qRound(sw(kPadding));
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(qRound(sh(kPadding)));
    // A panel with nothing to offer is left out altogether, and without the text panel its widget
    // pointers are not set by this build.
    if (!state_->enabledFunctions().isEmpty()) column->addWidget(buildFunction());
    if (state_->showsTextPrintTest()) column->addWidget(buildTextPrintTest());
    // Takes up the spare height, so that the panels stay at the top at their own size.
    column->addStretch();
    // QScrollArea takes ownership of the new content and deletes the old one, with all the buttons
    // and fields in it. Pointers into the old content must not be used after this.
    scroll_->setWidget(content);
}

QWidget* FunctionTest::buildFunction() {
    // The buttons in rows as the width allows, each with its space on every side.
    auto* flow = new QWidget;
    const int space = qRound(sw(kButtonSpace));
    // Neighbours are two spaces apart and the edge is one space away: with a space of 10, buttons
    // stand 20 apart and 10 from the border.
    auto* rows = new FlowLayout(flow, 2 * space, 2 * space);
    rows->setContentsMargins(space, space, space, space);
    const QString locale = Translator::instance().locale();
    const int width = qRound(sw(kButtonWidth));
    const int height = qRound(sh(kButtonHeight));
    for (const nlohmann::ordered_json& entry : state_->enabledFunctions()) {
        // The callback holds its own copy of the entry, so a click does not depend on the list
        // this loop walks through. detach() starts the command without the click waiting for its
        // end.
        auto* button =
            new InsButton(InsButtonOptions{FunctionTestState::functionLabel(entry, locale), Qt::white,
                                           app_style::titleBlue(), ssp(kButtonText), double(width), double(height),
                                           false, [this, entry] { detach(state_->doCommand(entry)); }, false},
                          flow);
        // A label longer than the button's width widens the button: the operator reads the whole of it.
        button->setFixedSize(std::max(width, button->sizeHint().width()), height);
        rows->addWidget(button);
        functionButtons_.append(button);
    }
    auto* panel = new Panel(molv::tr(QStringLiteral("functionTest")), flow);
    panel->setObjectName(QStringLiteral("functionPanel"));
    return panel;
}

// Builds the text field, its counter and the row with language choice and send button. Each takes
// its first value from the state, so a rebuild in the middle of typing loses no text.
QWidget* FunctionTest::buildTextPrintTest() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    const int padding = qRound(sw(kInnerPadding));
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(qRound(sh(kInnerPadding)));

    textField_ = new QPlainTextEdit(body);
    textField_->setObjectName(QStringLiteral("testText"));
    textField_->setFont(app_style::font(ssp(kFieldText)));
    textField_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #7A7A7A; border-radius: 4px; }"));
    // Needs the font set above, as the height comes from its metrics: a line spacing of 20 gives
    // 20 x 8 + 16 = 176.
    textField_->setFixedHeight(textField_->fontMetrics().lineSpacing() * kTextLines + 16);
    // Filled before textChanged is connected. Otherwise textEdited() would run here and write to a
    // counter that this build has not made yet.
    textField_->setPlainText(state_->testText());
    connect(textField_, &QPlainTextEdit::textChanged, this, &FunctionTest::textEdited);
    column->addWidget(textField_);
    counter_ = new QLabel(body);
    counter_->setObjectName(QStringLiteral("testTextCounter"));
    counter_->setFont(app_style::font(ssp(kSmallText)));
    app_style::setTextColor(counter_, QColor::fromRgba(0xFF7A7A7A));
    column->addWidget(counter_, 0, Qt::AlignRight);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    languageBox_ = new QCheckBox(body);
    languageBox_->setObjectName(QStringLiteral("chooseLanguageBox"));
    // clicked comes only from the operator, unlike toggled, so the setChecked() in showState()
    // does not write back to the state.
    connect(languageBox_, &QCheckBox::clicked, this, [this](bool on) { state_->setChooseLanguage(on); });
    row->addWidget(languageBox_);
    QLabel* label = plain_text::label(molv::tr(QStringLiteral("chooseLanguage")), body);
    label->setFont(app_style::font(ssp(kFieldText)));
    row->addWidget(label);
    row->addSpacing(qRound(sw(kInnerPadding)));
    // Starts with the state's language and is disabled while the box is clear, the same rule that
    // showState() applies later.
    languageSelect_ = new SelectWidget(
        SelectWidgetOptions{FunctionTestState::languageChoices(),
                            state_->chosenLanguage(),
                            {},
                            sw(kSelectWidth),
                            135,
                            sh(kRowHeight),
                            nullptr,
                            !state_->chooseLanguage(),
                            [this](const QVariant& value) { state_->setChosenLanguage(value.toString()); },
                            ssp(kFieldText),
                            std::nullopt},
        body);
    row->addWidget(languageSelect_);
    row->addSpacing(qRound(sw(kInnerPadding)));
    // The click passes no text or language along: both have already gone to the state as they were
    // entered.
    sendButton_ = new InsButton(InsButtonOptions{QStringLiteral("send"),
                                                 Qt::white,
                                                 app_style::titleBlue(),
                                                 ssp(kButtonText),
                                                 {},
                                                 sh(kRowHeight),
                                                 false,
                                                 [this] { detach(state_->testTextPrint()); },
                                                 true},
                                body);
    sendButton_->setObjectName(QStringLiteral("send"));
    row->addWidget(sendButton_);
    column->addLayout(row);

    auto* panel = new Panel(molv::tr(QStringLiteral("textPrintTest")), body);
    panel->setObjectName(QStringLiteral("textPrintPanel"));
    // Called here because a rebuild brings no changed signal: it fills the new counter and sets
    // the new box. It has to follow the creation of all three widgets it writes to.
    showState();
    return panel;
}

// Holds the text to kMaxTestTextLength: pasting 520 characters keeps the first 500 and shows
// 500/500. The length is QString's, in UTF-16 units, so an emoji outside the basic plane counts as
// two.
void FunctionTest::textEdited() {
    QString text = textField_->toPlainText();
    if (text.size() > kMaxTestTextLength) {
        text.truncate(kMaxTestTextLength);
        // Without the block, setPlainText() would emit textChanged and enter this method again.
        const QSignalBlocker block(textField_);
        textField_->setPlainText(text);
        // setPlainText() puts the cursor at the start, where further typing would land in front of
        // the text.
        textField_->moveCursor(QTextCursor::End);
    }
    // After the cut, so that the state gets the same text as the field shows.
    state_->setTestText(text);
    counter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxTestTextLength));
}

// Brings box, select and counter in line with the state. The text field is left alone: setting its
// text on each change would move the cursor while the operator types.
void FunctionTest::showState() {
    // Null when the page was built without the text print panel; box and counter are made along
    // with the select, so one check covers all three.
    if (!languageSelect_) return;
    languageBox_->setChecked(state_->chooseLanguage());
    // The box only enables the choice: a language chosen before stays in force when it is cleared.
    languageSelect_->setDisabled(!state_->chooseLanguage());
    languageSelect_->setValue(state_->chosenLanguage());
    counter_->setText(QStringLiteral("%1/%2").arg(state_->testText().size()).arg(kMaxTestTextLength));
}

void FunctionTest::showResults(const QList<InfoGroupItem>& groups) {
    showCustomDialog(this, new InfoGroup(groups));
}

} // namespace molv

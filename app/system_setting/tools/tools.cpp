#include "app/system_setting/tools/tools.h"

#include "app/request/http_api.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/page_button.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/input_dot.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/controls/temp_list.h"
#include "app/widgets/controls/text_filter.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace molv {

namespace {

InsButton* button(const QString& key, std::function<void()> onPressed, QWidget* parent) {
    auto* b = new InsButton(InsButtonOptions{key, Qt::white, AppColors::theme(), ssp(16), std::nullopt, std::nullopt,
                                             false, std::move(onPressed), true},
                            parent);
    b->setObjectName(key);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    QLabel* l = plain_text::label(text, parent);
    return l;
}

// An 8- or 9-line field whose typing goes to the owner without a rebuild.
QPlainTextEdit* textField(const QString& name, const QString& text, int lines, double width,
                          std::function<void(const QString&)> onChanged, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlainText(text);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    if (width > 0) field->setFixedWidth(int(width));
    if (onChanged)
        QObject::connect(field, &QPlainTextEdit::textChanged, field,
                         [field, onChanged = std::move(onChanged)] { onChanged(field->toPlainText()); });
    return field;
}

// A check box, or an inert empty box of its size in its place.
QWidget* checkBox(const QString& name, bool checked, bool inert, std::function<void(bool)> onToggled, QWidget* parent) {
    if (inert) {
        auto* box = new QWidget(parent);
        box->setObjectName(name + QStringLiteral("Inert"));
        box->setFixedSize(20, 20);
        return box;
    }
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setChecked(checked);
    QObject::connect(box, &QCheckBox::toggled, box, std::move(onToggled));
    return box;
}

// A place on the page whose content is made again only when what it stands for changes (a key);
// the empty key leaves it empty and hidden.
class Slot : public QWidget {
public:
    explicit Slot(QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setVisible(false);
    }
    template <class Make>
    void fill(const QString& key, Make make) {
        if (key == key_) return;
        key_ = key;
        // Builds run from the event loop, never from inside a handler of the content.
        delete content_;
        content_ = nullptr;
        if (!key.isEmpty()) {
            content_ = make(this);
            layout()->addWidget(content_);
        }
        setVisible(!key.isEmpty());
    }
    QWidget* content() const { return content_; }

private:
    QString key_;
    QWidget* content_ = nullptr;
};

// The text print field holds what will be printed: an edit that would grow a full text is refused
// and a longer paste is cut.
void limitTestText(ToolsState* s, QPlainTextEdit* field) {
    const QString typed = field->toPlainText();
    const QString kept = text_filter::limitLength(s->testText(), typed, ToolsState::kMaxTestTextLength);
    if (kept != typed) {
        QTextCursor cursor = field->textCursor();
        const int at = int(std::min<qsizetype>(cursor.position() - (typed.size() - kept.size()), kept.size()));
        const QSignalBlocker block(field);
        field->setPlainText(kept);
        cursor = field->textCursor();
        cursor.setPosition(std::max(0, at));
        field->setTextCursor(cursor);
    }
    s->setTestText(kept);
}

void setChecked(QWidget* box, bool checked) {
    auto* check = qobject_cast<QCheckBox*>(box);
    if (!check || check->isChecked() == checked) return;
    const QSignalBlocker block(check);
    check->setChecked(checked);
}

// Puts a text into a field in slices, one per turn of the event loop: laid out in one go, a
// megabyte's hex would hold the window for a moment. The field takes no typing until it holds all
// of it. Nothing is reported back (the field's signals are blocked while it changes).
class TextFill : public QObject {
public:
    static constexpr qsizetype kSlice = 16 * 1024;

    explicit TextFill(QPlainTextEdit* field) : QObject(field), field_(field) { setObjectName(kName); }
    // The field's fill, made when first asked for.
    static TextFill* of(QPlainTextEdit* field) {
        auto* fill = static_cast<TextFill*>(field->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        return fill ? fill : new TextFill(field);
    }
    void start(const QString& text) {
        text_ = text;
        at_ = std::min(text.size(), kSlice);
        const QSignalBlocker block(field_);
        field_->setPlainText(text.left(at_));
        if (at_ == text_.size()) return finish();
        field_->document()->setUndoRedoEnabled(false);
        field_->setReadOnly(true);
        turn_.request();
    }

private:
    static inline const QString kName = QStringLiteral("textFill");

    void next() {
        {
            const QSignalBlocker block(field_);
            QTextCursor end(field_->document());
            end.movePosition(QTextCursor::End);
            end.insertText(text_.mid(at_, kSlice));
        }
        at_ = std::min(text_.size(), at_ + kSlice);
        if (at_ < text_.size()) return turn_.request();
        finish();
    }
    void finish() {
        turn_.cancel();
        text_.clear();
        // As after setPlainText: nothing to undo.
        field_->document()->setUndoRedoEnabled(true);
        field_->setReadOnly(false);
    }

    QPlainTextEdit* field_;
    QString text_;
    qsizetype at_ = 0;
    NextTurn turn_{this, [this] { next(); }};
};

// Puts a text into a field without reporting it back; only when it differs from what the field
// last took from the state or the operator, so a large text is not laid out again.
void showText(QPlainTextEdit* field, QString& shown, const QString& text) {
    if (text == shown) return;
    shown = text;
    TextFill::of(field)->start(text);
}

// Applies a change of the document, reported as the document's contentsChange, to `text`, which
// held the document's plain text before it: only the changed piece is copied, where a copy of the
// whole text on each key press would cost a megabyte's worth. False when the report does not fit
// the text (the document reports a replaced whole with its closing separator).
bool applyChange(QString& text, QTextDocument* document, int at, int removed, int added) {
    const qsizetype now = document->characterCount() - 1;
    if (at < 0 || removed < 0 || added < 0 || qsizetype(at) + removed > text.size() ||
        text.size() - removed + added != now)
        return false;
    QTextCursor piece(document);
    piece.setPosition(at);
    piece.setPosition(at + added, QTextCursor::KeepAnchor);
    QString inserted = piece.selectedText();
    // As QTextDocument::toPlainText gives them.
    for (QChar& c : inserted) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    text.replace(at, removed, inserted);
    return true;
}

} // namespace

struct Tools::IntroTest {
    QLineEdit* path = nullptr;
    QPlainTextEdit* data = nullptr;
    QString shownData;
    Slot* read = nullptr;
    QPlainTextEdit* received = nullptr;
    QString shownReceived;
    SelectWidget* mode = nullptr;
    InsRadioGroup* format = nullptr;
    Slot* loop = nullptr;
    Slot* count = nullptr;
    Slot* receive = nullptr;
    Slot* length = nullptr;
    QCheckBox* clear = nullptr;
    Slot* action = nullptr;
};

// What the stored-files section shows; it is drawn again when this changes.
struct Tools::FilesShown {
    bool shown = false;
    QStringList types;
    std::optional<QString> chosenType;
    QString path;
    bool positionShown = false;
    int position = 0;
    QMap<QString, QStringList> lists;
    QList<int> selections;
    QString charset;
    bool operator==(const FilesShown&) const = default;
};

Tools::Tools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_adminTools"));
    state_ = new ToolsState(this);
    bindReports(state_->reports(), this);
    state_->initState();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(sw(20)), int(sh(20)), int(sw(20)), int(sh(20)));
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_);
    buildContent();
    connect(state_, &ToolsState::changed, this, &Tools::scheduleBuild);
    connect(state_, &ToolsState::valuesChanged, this, &Tools::scheduleValues);
    connect(state_, &ToolsState::progressRunStarted, this,
            [this](DownloadProgressRun* run) { showDownloadProgressDialog(run, this); });
    redrawOnRescale(this, [this, column] {
        column->setContentsMargins(int(sw(20)), int(sh(20)), int(sw(20)), int(sh(20)));
        buildContent();
    });
}

void Tools::buildContent() {
    // From the constructor or a resize, never from inside a control's handler: the old content
    // and the intro test's view state it uses go together.
    delete scroll_->takeWidget();
    filesShown_.reset();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("toolsContent"));
    contentLayout_ = new QVBoxLayout(content);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->addWidget(buildIntroTest());
    contentLayout_->addStretch();
    scroll_->setWidget(content);
    build();
}

Tools::~Tools() = default;

void Tools::scheduleBuild() {
    // Controls report from inside their own handlers: they are replaced once those have returned.
    buildTurn_.request();
}

void Tools::scheduleValues() {
    // Also reported from inside a control's handler (a drop-down's choice): shown once it returned.
    valuesTurn_.request();
}

void Tools::build() {
    showIntroTest();
    FilesShown now = filesShown();
    if (filesShown_ && *filesShown_ == now) return;
    filesShown_ = std::make_unique<FilesShown>(std::move(now));
    delete fileManage_;
    if (filesShown_->shown) {
        fileManage_ = buildFileManage();
        contentLayout_->insertWidget(1, fileManage_);
    }
}

Tools::FilesShown Tools::filesShown() const {
    const ToolsState* s = state_;
    FilesShown f;
    f.shown = s->fileManageShown() && HttpApi::batchIdsList().size() <= 1;
    if (!f.shown) return f;
    for (const SelItem& c : s->fileTypeChoices()) f.types << c.label << c.value.toString();
    f.chosenType = s->chosenFileType();
    f.path = s->chosenFilePath();
    f.positionShown = s->chosenFileType() == QStringLiteral("图片") && s->checkPrintIsPos(QStringLiteral("图片"));
    f.position = static_cast<int>(s->imagePosition());
    for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
        f.lists.insert(kind.listName, s->list(kind.listName));
        f.selections << s->selection(kind.listName);
    }
    f.charset = s->chosenCharacterSet();
    return f;
}

QWidget* Tools::buildIntroTest() {
    ToolsState* s = state_;
    intro_ = std::make_unique<IntroTest>();
    IntroTest* v = intro_.get();
    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);

    auto* left = new QVBoxLayout;
    auto* pathRow = new QHBoxLayout;
    v->path = new QLineEdit(body);
    v->path->setObjectName(QStringLiteral("instructionFilePath"));
    v->path->setEnabled(false);
    pathRow->addWidget(v->path, 1);
    pathRow->addWidget(button(
        QStringLiteral("fileLoading"), [s] { detach(s->importFile()); }, body));
    left->addLayout(pathRow);
    const double fieldWidth = ScreenScale::instance().fractionOfWidth(0.3);
    v->shownData = ToolsState::dataText();
    v->data = textField(QStringLiteral("instructionData"), v->shownData, 8, fieldWidth, {}, body);
    // The operator's edits reach the state piece by piece (what showText puts in comes with the
    // field's signals blocked).
    QObject::connect(v->data->document(), &QTextDocument::contentsChange, v->data, [v](int at, int removed, int added) {
        if (v->data->signalsBlocked()) return;
        QString& text = ToolsState::dataText();
        // Not shared while it changes: an edit in place copies nothing.
        v->shownData = QString();
        if (!applyChange(text, v->data->document(), at, removed, added)) text = v->data->toPlainText();
        v->shownData = text;
    });
    left->addWidget(v->data);
    v->read = new Slot(body);
    left->addWidget(v->read, 0, Qt::AlignLeft);
    v->shownReceived = s->receivedText();
    v->received = textField(
        QStringLiteral("instructionReceived"), v->shownReceived, 8, fieldWidth,
        [v, s](const QString& t) {
            v->shownReceived = t;
            s->setReceivedText(t);
        },
        body);
    left->addWidget(v->received);
    left->addStretch();

    auto* right = new QVBoxLayout;
    auto row = [&right] {
        auto* r = new QHBoxLayout;
        right->addLayout(r);
        return r;
    };
    auto* modeRow = row();
    modeRow->addWidget(label(molv::tr(QStringLiteral("loadingMode")), body));
    SelectWidgetOptions mode;
    mode.items = s->loadingModeChoices();
    mode.value = s->loadingMode();
    mode.width = 210;
    mode.height = 35;
    mode.onChanged = [s](const QVariant& value) { s->setLoadingMode(value.toString()); };
    v->mode = new SelectWidget(mode, body);
    v->mode->setObjectName(QStringLiteral("loadingModeSelect"));
    modeRow->addWidget(v->mode);
    modeRow->addStretch();

    auto* formatRow = row();
    formatRow->addWidget(label(molv::tr(QStringLiteral("sendOption")), body));
    QList<SelItem> formats;
    for (const SelItem& f : s->sendFormatChoices()) formats.append({molv::tr(f.label), f.value});
    v->format = new InsRadioGroup(
        formats, s->sendFormat(), false, [s](const QString& value) { s->setSendFormat(value.toInt()); }, body);
    v->format->setObjectName(QStringLiteral("sendFormat"));
    formatRow->addWidget(v->format);
    formatRow->addStretch();

    auto* loopRow = row();
    v->loop = new Slot(body);
    loopRow->addWidget(v->loop);
    loopRow->addWidget(label(molv::tr(QStringLiteral("loopSend")), body));
    v->count = new Slot(body);
    loopRow->addWidget(v->count);
    loopRow->addWidget(label(molv::tr(QStringLiteral("nums")), body));
    loopRow->addStretch();

    auto* intervalRow = row();
    intervalRow->addWidget(label(molv::tr(QStringLiteral("sendInterval")), body));
    // Never set from the state again: it shows what was typed, also a text that is not taken.
    auto* interval = new InputDot(
        60, QString::number(s->interval()), [s](const QString& t) { s->setIntervalText(t); },
        InputDot::Keyboard::number, body);
    interval->setObjectName(QStringLiteral("sendIntervalField"));
    intervalRow->addWidget(interval);
    intervalRow->addWidget(label(QStringLiteral(" (>100)"), body));
    intervalRow->addWidget(label(molv::tr(QStringLiteral("ms")), body));
    intervalRow->addStretch();

    v->receive = new Slot(body);
    right->addWidget(v->receive);
    v->length = new Slot(body);
    right->addWidget(v->length);
    auto* clearRow = row();
    v->clear = qobject_cast<QCheckBox*>(checkBox(
        QStringLiteral("sendClear"), s->clearAfterSend(), false, [s](bool on) { s->setClearAfterSend(on); }, body));
    clearRow->addWidget(v->clear);
    clearRow->addWidget(label(molv::tr(QStringLiteral("sendClear")), body));
    clearRow->addStretch();
    v->action = new Slot(body);
    right->addWidget(v->action, 0, Qt::AlignLeft);
    right->addWidget(button(
                         QStringLiteral("clear"), [s] { s->clearData(); }, body),
                     0, Qt::AlignLeft);
    right->addStretch();

    columns->addLayout(left);
    columns->addSpacing(int(sw(30)));
    columns->addLayout(right);
    columns->addStretch();
    auto* panel = new Panel(molv::tr(QStringLiteral("instructionTesting")), body);
    panel->setObjectName(QStringLiteral("instructionTestPanel"));
    return panel;
}

void Tools::showValues() {
    // Values only: a loop's firing, a read or a typed text changes no row, so nothing is made again.
    ToolsState* s = state_;
    IntroTest* v = intro_.get();
    v->path->setPlaceholderText(s->filePath());
    showText(v->data, v->shownData, ToolsState::dataText());
    showText(v->received, v->shownReceived, s->receivedText());
    v->mode->setValue(s->loadingMode());
    v->format->setValue(s->sendFormat());
    setChecked(v->loop->content(), s->loopSend());
    const int printers = int(HttpApi::batchIdsList().size());
    if (auto* count = qobject_cast<QLabel*>(v->count->content()); count && printers > 0)
        count->setText(QString::number(s->sentCount() / printers));
    if (QWidget* row = v->receive->content())
        setChecked(row->findChild<QCheckBox*>(QStringLiteral("sendReceive")), s->sendReceive());
    setChecked(v->clear, s->clearAfterSend());
}

void Tools::showIntroTest() {
    ToolsState* s = state_;
    IntroTest* v = intro_.get();
    const int printers = int(HttpApi::batchIdsList().size());
    v->read->fill(printers < 2 ? QStringLiteral("read") : QString(), [s](QWidget* parent) {
        return button(
            QStringLiteral("read"), [s] { detach(s->readData()); }, parent);
    });

    v->loop->fill(s->sendReceive() ? QStringLiteral("inert") : QStringLiteral("box"), [s](QWidget* parent) {
        return checkBox(
            QStringLiteral("loopSend"), s->loopSend(), s->sendReceive(), [s](bool on) { s->setLoopSend(on); }, parent);
    });
    v->count->fill(printers > 0 ? QStringLiteral("count") : QString(), [](QWidget* parent) {
        auto* count = label(QString(), parent);
        count->setObjectName(QStringLiteral("sentCount"));
        return count;
    });

    const QString receive = printers > 1 ? QString() : s->loopSend() ? QStringLiteral("inert") : QStringLiteral("box");
    v->receive->fill(receive, [s](QWidget* parent) {
        auto* rowBox = new QWidget(parent);
        auto* receiveRow = new QHBoxLayout(rowBox);
        receiveRow->setContentsMargins(0, 0, 0, 0);
        receiveRow->addWidget(checkBox(
            QStringLiteral("sendReceive"), s->sendReceive(), s->loopSend(), [s](bool on) { s->setSendReceive(on); },
            rowBox));
        receiveRow->addWidget(label(molv::tr(QStringLiteral("sendReceive")), rowBox));
        receiveRow->addStretch();
        return rowBox;
    });
    v->length->fill(printers < 2 ? QStringLiteral("row") : QString(), [s](QWidget* parent) {
        auto* rowBox = new QWidget(parent);
        auto* lengthRow = new QHBoxLayout(rowBox);
        lengthRow->setContentsMargins(0, 0, 0, 0);
        lengthRow->addWidget(label(molv::tr(QStringLiteral("dataLength")), rowBox));
        auto* length = new InputDot(
            80, QString::number(s->dataLength()), [s](const QString& t) { s->setDataLengthText(t); },
            InputDot::Keyboard::text, rowBox);
        length->setObjectName(QStringLiteral("dataLengthField"));
        lengthRow->addWidget(length);
        lengthRow->addStretch();
        return rowBox;
    });
    // While the timer runs its firings may be plain sends (the loop box was cleared): stop stays.
    v->action->fill(s->hasRepeatTimer() ? QStringLiteral("stop") : QStringLiteral("send"), [s](QWidget* parent) {
        if (s->hasRepeatTimer())
            return button(
                QStringLiteral("stop"), [s] { s->stopCommand(); }, parent);
        return button(
            QStringLiteral("send"), [s] { detach(s->sendCommand()); }, parent);
    });
    showValues();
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
    int placed = 0;
    // A block wider than a list takes the rest of its row, or starts the next one where the rest is
    // too narrow for it, so that it never widens a column of lists.
    const auto place = [lists, &placed, listWidth](QWidget* w) {
        const int needed = std::max(w->minimumWidth(), listWidth);
        const auto room = [&] { return (3 - placed % 3) * (listWidth + kListSpacing) - kListSpacing; };
        if (placed % 3 > 0 && needed > room()) placed += 3 - placed % 3;
        lists->addWidget(w, placed / 3, placed % 3, 1, needed > listWidth ? 3 - placed % 3 : 1,
                         Qt::AlignTop | Qt::AlignLeft);
        ++placed;
    };
    struct Buttons {
        const char* list;
        const char* print;
        const char* deleteOne;
        const char* last;
    };
    const QMap<QString, QStringList> keys = {
        {QStringLiteral("bitmaps"), {"getImages", "printSelPic", "delSelPic", "delAllPic"}},
        {QStringLiteral("labels"), {"getAllTem", "printSelTem", "delSelTem", "delAllTem"}},
        {QStringLiteral("autoform"), {"getAutoTem", "printAutoTem", "delAutoTem", "autoLabelMode"}},
        {QStringLiteral("fonts"), {"queryFont", "delSeFont", "delAllFont"}},
    };
    for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
        if (!tools_rules::isEnabled(s->fileConfig(), kind)) continue;
        const QString name = kind.listName;
        const QStringList k = keys.value(name);
        QList<QWidget*> buttons;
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
        list->setFixedWidth(listWidth);
        place(list);
    }
    if (tools_rules::isEnabled(s->fileConfig(), *tools_rules::kindByList(QStringLiteral("fonts")))) {
        auto* print = new QWidget(body);
        print->setObjectName(QStringLiteral("textPrintBlock"));
        // 0.2 of the window, or what its drop-down needs in a narrow window.
        print->setMinimumWidth(listWidth);
        print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto* printColumn = new QVBoxLayout(print);
        printColumn->addWidget(label(molv::tr(QStringLiteral("enterTextTip")), print));
        auto* text = textField(QStringLiteral("testText"), s->testText(), 9, 0, {}, print);
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [s, text] { limitTestText(s, text); });
        printColumn->addWidget(text);
        SelectWidgetOptions charset;
        charset.items = s->characterSetChoices();
        charset.value = s->chosenCharacterSet().isEmpty() ? QVariant() : QVariant(s->chosenCharacterSet());
        // Its title above the box: the narrow column leaves no room beside it in every language.
        printColumn->addWidget(label(molv::tr(QStringLiteral("characterSet")), print));
        charset.labelWidth = 0;
        charset.width = 238;
        charset.onChanged = [s](const QVariant& v) { s->setChosenCharacterSet(v.toString()); };
        auto* charsetBox = new SelectWidget(charset, print);
        charsetBox->setObjectName(QStringLiteral("characterSetSelect"));
        printColumn->addWidget(charsetBox);
        auto* printSend = button(
            QStringLiteral("send"), [s] { detach(s->testTextPrint(s->textPrintInput())); }, print);
        printSend->setObjectName(QStringLiteral("textPrintSend")); // the instruction test has a "send" too
        printColumn->addWidget(printSend);
        printColumn->addStretch();
        print->setMinimumWidth(std::max(print->minimumWidth(), print->minimumSizeHint().width()));
        place(print);
    }
    lists->setColumnStretch(3, 1);
    column->addLayout(lists);
    auto* panel = new Panel(molv::tr(QStringLiteral("fileManagement")), body);
    panel->setObjectName(QStringLiteral("fileManagePanel"));
    return panel;
}

} // namespace molv

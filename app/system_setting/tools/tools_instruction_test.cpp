// The tools page's instruction test: the data and answer fields, the send options and the send,
// read and stop controls, updated in place so that the fields keep focus, caret and selection.
#include "app/system_setting/tools/tools_state.h"
#include "app/system_setting/tools/tools_view.h"
#include "app/widgets/controls/input_dot.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/select_widget.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/next_turn.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace molv {

namespace tools_view {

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

} // namespace tools_view

namespace {

using tools_view::button;
using tools_view::label;
using tools_view::Slot;
using tools_view::textField;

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
    const int printers = s->printerCount();
    if (auto* count = qobject_cast<QLabel*>(v->count->content()); count && printers > 0)
        count->setText(QString::number(s->sentCount() / printers));
    if (QWidget* row = v->receive->content())
        setChecked(row->findChild<QCheckBox*>(QStringLiteral("sendReceive")), s->sendReceive());
    setChecked(v->clear, s->clearAfterSend());
}

void Tools::showIntroTest() {
    ToolsState* s = state_;
    IntroTest* v = intro_.get();
    const int printers = s->printerCount();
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

} // namespace molv

/*
 * Builds a line edit or a plain text edit from the options and keeps the last accepted text in
 * current_. A user's edit goes from the editor's signal to edited, which filters it against
 * current_, writes a changed result back to the box and reports it. setValue takes the owner's
 * text into current_ and the box without filtering or reporting. When a number box loses the
 * focus, the event filter starts its correction.
 */
#include "app/widgets/controls/ins_input.h"

#include "app/widgets/controls/app_style.h"
#include "platform/core/translator.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace molv {

InsInput::InsInput(InsInputOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    app_style::ensureApplied();
    // Copied once here; setBounds does not touch these rules, since min and max count only on
    // leaving the box.
    rules_ = {isNumber(), options_.maxLength, options_.pattern};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const int width = qRound(options_.width);
    if (isTextArea()) {
        area_ = new QPlainTextEdit(this);
        area_->setObjectName(QStringLiteral("insInputBox"));
        area_->setFixedSize(width, 90);
        area_->setFont(app_style::font(kFontSize));
        connect(area_, &QPlainTextEdit::textChanged, this, [this] {
            // textChanged also fires for setPlainText; settingText_ keeps the text written by
            // showInEditor from coming back as an edit.
            if (!settingText_) edited(area_->toPlainText(), area_->textCursor().position());
        });
        area_->installEventFilter(this);
        column->addWidget(area_, 0, Qt::AlignRight);
    } else {
        line_ = new QLineEdit(this);
        line_->setObjectName(QStringLiteral("insInputBox"));
        line_->setFixedHeight(30);
        if (options_.minWidth) {
            // The smaller of the two, so the minimum cannot pass the maximum: width 230 and
            // minWidth 300 give 230 for both.
            line_->setMinimumWidth(std::min(width, qRound(*options_.minWidth)));
            line_->setMaximumWidth(width);
        } else {
            line_->setFixedWidth(width);
        }
        line_->setFont(app_style::font(kFontSize));
        if (isPassword()) line_->setEchoMode(QLineEdit::Password);
        // textEdited, not textChanged: what the owner sets is never reported back.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t, line_->cursorPosition()); });
        line_->installEventFilter(this);
        // With an alignment the box keeps to its size hint; without one it fills the column up to
        // its maximum width.
        column->addWidget(line_, 0, options_.minWidth ? Qt::Alignment() : Qt::AlignRight);
    }
    if (isPassword()) {
        showPassword_ = new QCheckBox(molv::tr(QStringLiteral("showPassword")), this);
        showPassword_->setObjectName(QStringLiteral("showPassword"));
        connect(showPassword_, &QCheckBox::toggled, this,
                [this](bool shown) { line_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
        column->addWidget(showPassword_, 0, Qt::AlignRight);
    }
    applyReadOnly();
    setValue(options_.value);
}

QSize InsInput::sizeHint() const {
    // A box that may narrow still asks for its whole width (a line edit asks for less).
    const QSize own = QWidget::sizeHint();
    return options_.minWidth && line_ ? QSize(std::max(own.width(), qRound(options_.width)), own.height()) : own;
}

QWidget* InsInput::editor() const {
    return area_ ? static_cast<QWidget*>(area_) : line_;
}

void InsInput::setValue(const QString& value) {
    current_ = value;
    // Compared with what the box shows, not with current_: after a focus-loss correction current_
    // already holds the new number while the box still shows the typed one, and the owner's
    // setValue brings it into the box.
    const QString shown = area_ ? area_->toPlainText() : line_->text();
    if (shown != value) showInEditor(value, int(value.size()));
}

void InsInput::setReadOnly(bool readOnly) {
    options_.readOnly = readOnly;
    applyReadOnly();
}

void InsInput::applyReadOnly() {
    QWidget* box = editor();
    box->setEnabled(!options_.readOnly);
    box->setFocusPolicy(options_.readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void InsInput::showInEditor(const QString& text, int cursor) {
    settingText_ = true;
    cursor = std::clamp(cursor, 0, int(text.size()));
    if (line_) {
        line_->setText(text);
        line_->setCursorPosition(cursor);
    } else {
        area_->setPlainText(text);
        QTextCursor c = area_->textCursor();
        c.setPosition(cursor);
        area_->setTextCursor(c);
    }
    settingText_ = false;
}

void InsInput::edited(const QString& next, int cursor) {
    if (options_.readOnly) return;
    const QString filtered = text_filter::apply(rules_, current_, next);
    // The caret moves back by the number of characters dropped: "12a" with the caret at 3,
    // filtered to "12", gives 3 - 1 = 2. showInEditor clamps a position that falls outside the
    // text.
    if (filtered != next) showInEditor(filtered, cursor - int(next.size() - filtered.size()));
    if (filtered == current_) return;
    // Stored before reporting: an owner that answers with setValue of the same text finds it
    // already in the box, so the caret stays where it is.
    current_ = filtered;
    report(current_);
}

void InsInput::report(const QString& text) {
    if (options_.onChanged) options_.onChanged(text);
}

void InsInput::correctOnFocusLoss() {
    if (!isNumber() || options_.readOnly) return;
    // Uses the bounds as they are at this moment, so a later setBounds counts from the next focus
    // loss. Without a result nothing changes and nothing is reported.
    const auto corrected = text_filter::correctNumber(current_, options_.min, options_.max);
    if (!corrected) return;
    current_ = *corrected;
    report(current_);
}

bool InsInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor() && event->type() == QEvent::FocusOut) {
        // A context menu takes the focus only for a moment, and a window that goes inactive (or is
        // being destroyed with its owner) keeps it: neither is the operator leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) correctOnFocusLoss();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace molv

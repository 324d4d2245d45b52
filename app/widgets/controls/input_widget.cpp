/*
 * Passes each edit through the owner's filters before the owner hears of it. Typing reaches
 * edited() by way of textEdited; there the filters compare it with previous_, a changed text is
 * written back, and onChanged gets the result. Values from the owner take the other way, through
 * setValue(), which also moves previous_ on. Writing to the field from code emits no textEdited,
 * so neither way loops.
 */
#include "app/widgets/controls/input_widget.h"

#include "app/widgets/controls/app_style.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace molv {

InputWidget::InputWidget(InputWidgetOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    app_style::ensureApplied();
    auto* row = new QHBoxLayout(this);
    const int vMargin = qRound(sh(15));
    row->setContentsMargins(0, vMargin, 10, vMargin);
    row->setSpacing(0);
    if (!options_.label.isEmpty()) {
        label_ = new QLabel(options_.label + QStringLiteral(" :"), this);
        label_->setObjectName(QStringLiteral("inputWidgetLabel"));
        label_->setFont(app_style::font(AppTextStyle::setColorStyle()));
        app_style::setTextColor(label_, AppTextStyle::setColorStyle().color);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label_->setFixedWidth(qRound(options_.labelWidth));
        row->addWidget(label_);
    }
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("inputWidgetField"));
    field_->setProperty("filled", options_.filled);
    field_->setFixedSize(qRound(options_.width), qRound(options_.height));
    // setFixedSize() set both bounds; this lowers only the lower one, so a width of 200 with a
    // minWidth of 120 may range from 120 to 200. The std::min keeps a minWidth above the width
    // from widening the field.
    if (options_.minWidth) field_->setMinimumWidth(std::min(qRound(options_.width), qRound(*options_.minWidth)));
    field_->setFont(app_style::font(ssp(25)));
    field_->setPlaceholderText(options_.hintText);
    QString own;
    if (options_.borderColor) own += QStringLiteral("border-color: %1;").arg(app_style::css(*options_.borderColor));
    if (options_.filled && options_.fillColor)
        own += QStringLiteral("background: %1;").arg(app_style::css(*options_.fillColor));
    // A style sheet also reaches a widget's children, so the rule names the field to spare the
    // prefix and suffix inside it.
    if (!own.isEmpty()) field_->setStyleSheet(QStringLiteral("QLineEdit#inputWidgetField {%1}").arg(own));
    // Prefix and suffix sit inside the field; the text keeps clear of them.
    if (options_.prefix || options_.suffix) {
        auto* inner = new QHBoxLayout(field_);
        inner->setContentsMargins(5, 0, 5, 0);
        int left = 0, right = 0;
        if (options_.prefix) {
            options_.prefix->setParent(field_);
            inner->addWidget(options_.prefix);
            // The 5 is the inner layout's margin: a prefix 16 wide moves the text 21 to the right.
            left = options_.prefix->sizeHint().width() + 5;
        }
        inner->addStretch(1);
        if (options_.suffix) {
            options_.suffix->setParent(field_);
            inner->addWidget(options_.suffix);
            right = options_.suffix->sizeHint().width() + 5;
        }
        field_->setTextMargins(left, 0, right, 0);
    }
    row->addWidget(field_);
    row->addStretch(0);
    setObscure(options_.obscure);
    setEnabledField(options_.enabled);
    connect(field_, &QLineEdit::textEdited, this, &InputWidget::edited);
    // The first value is neither filtered nor reported; it becomes the text that the first edit is
    // compared with.
    field_->setText(options_.value);
    previous_ = options_.value;
}

QSize InputWidget::sizeHint() const {
    // A field that may narrow still asks for its whole width (a line edit asks for less).
    const QSize own = QWidget::sizeHint();
    if (!options_.minWidth) return own;
    const QMargins m = layout()->contentsMargins();
    // maximumWidth() is still the full width, however narrow the field is now: a label of 120, a
    // field of 200 and the right margin of 10 ask for 330.
    const int whole = m.left() + (label_ ? label_->width() : 0) + field_->maximumWidth() + m.right();
    return {std::max(own.width(), whole), own.height()};
}

QString InputWidget::text() const {
    return field_->text();
}

// Skips the filters and onChanged. A value equal to the shown text leaves the caret alone.
void InputWidget::setValue(const QString& value) {
    options_.value = value;
    if (value.isEmpty()) {
        field_->clear();
    } else if (value != field_->text()) {
        field_->setText(value);
        field_->setCursorPosition(int(value.size()));
    }
    previous_ = field_->text();
}

void InputWidget::setEnabledField(bool enabled) {
    options_.enabled = enabled;
    field_->setEnabled(enabled);
    field_->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

// Only the display changes: text() and onChanged still carry the real characters.
void InputWidget::setObscure(bool obscure) {
    options_.obscure = obscure;
    field_->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

void InputWidget::edited(const QString& next) {
    QString text = next;
    // Each filter gets the result of the one before it, but the same previous text, so their order
    // in the list matters.
    for (const auto& filter : options_.filters) text = filter(previous_, text);
    if (text != next) {
        // The caret stays before what the filter kept of the text after it: a filter may drop
        // characters on either side of the caret (a mask after it, a refused key before it).
        const QString after = next.mid(field_->cursorPosition());
        // Counts matching characters from the end. With "12a34", the caret after the "a" and a
        // filter that drops the "a", the text after the caret is "34", two characters match, and
        // the caret lands at 4 - 2 = 2.
        int kept = 0;
        while (kept < after.size() && kept < text.size() &&
               after[after.size() - 1 - kept] == text[text.size() - 1 - kept])
            ++kept;
        field_->setText(text);
        field_->setCursorPosition(int(text.size()) - kept);
    }
    // A refused key ends here: the field has its old text back and the owner hears nothing.
    if (text == previous_) return;
    // Stored before the call, since onChanged may call setValue(), whose newer text must not be
    // overwritten.
    previous_ = text;
    if (options_.onChanged) options_.onChanged(text);
}

} // namespace molv

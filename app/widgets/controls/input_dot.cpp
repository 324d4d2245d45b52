/*
 * Holds a value that its owner sets and reports only the user's own edits.
 */
#include "app/widgets/controls/input_dot.h"

#include "app/widgets/controls/app_style.h"

namespace molv {

InputDot::InputDot(double width, const QString& value, std::function<void(const QString&)> onChanged, Keyboard keyboard,
                   QWidget* parent)
    : QLineEdit(parent), onChanged_(std::move(onChanged)) {
    app_style::ensureApplied();
    setObjectName(QStringLiteral("inputDot"));
    setFixedWidth(qRound(width));
    setFont(app_style::font(14));
    // The keyboard kind is a hint for the input method only; nothing is filtered.
    if (keyboard == Keyboard::number) setInputMethodHints(Qt::ImhPreferNumbers);
    setValue(value);
    // textEdited is not emitted by setText(), so setValue() cannot call back into the owner.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (onChanged_) onChanged_(t);
    });
}

void InputDot::setValue(const QString& value) {
    // An owner that echoes each reported text back leaves the caret where the user is typing; only
    // a different value moves it to the end.
    if (value == text()) return;
    setText(value);
    setCursorPosition(int(value.size()));
}

} // namespace molv

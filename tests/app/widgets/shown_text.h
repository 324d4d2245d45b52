// What a label or a button shows of a text that may hold markup or "&": the text as it stands, or
// something else.
#pragma once
#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>

namespace molv::test {

// The label draws its text as it stands (not read as markup).
inline bool showsAsItStands(const QLabel* label, const QString& text) {
    return label->text() == text && (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(text));
}

// The button draws this text as it stands: no "&" taken as a shortcut marker.
inline bool showsAsItStands(const QAbstractButton* button, const QString& text) {
    return QKeySequence::mnemonic(button->text()).isEmpty() &&
           QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text;
}

} // namespace molv::test

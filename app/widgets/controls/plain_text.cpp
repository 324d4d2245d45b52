/*
 * Sets a label's format before its text, so Qt never guesses at markup, and doubles each "&":
 * "A&B" becomes "A&&B".
 */
#include "app/widgets/controls/plain_text.h"

#include <QLabel>

namespace molv::plain_text {

QLabel* label(const QString& text, QWidget* parent) {
    auto* shown = new QLabel(parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setText(text);
    return shown;
}

QString forButton(const QString& text) {
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace molv::plain_text

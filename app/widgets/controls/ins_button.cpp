/*
 * Paints a push button by hand and ties its enabled state to having a press handler. Mouse, Space
 * and Return all end in the clicked signal, which calls onPressed. The text sets the width, so
 * each change of language also asks the layout for new geometry.
 */
#include "app/widgets/controls/ins_button.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/focus_ring.h"
#include "platform/core/translator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace molv {

InsButton::InsButton(InsButtonOptions options, QWidget* parent) : QPushButton(parent), options_(std::move(options)) {
    setFont(app_style::font(options_.fontSize));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No fixed minimum: minimumSizeHint() (the text, and minWidth at least) keeps a layout that runs
    // short of room from squeezing the label out of the button.
    if (options_.height) setFixedHeight(qRound(*options_.height));
    retranslate();
    if (options_.translate) connect(&Translator::instance(), &Translator::localeChanged, this, &InsButton::retranslate);
    // The handler is looked up at each click, so setOnPressed() can replace it without a new
    // connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (options_.onPressed) options_.onPressed();
    });
    setEnabled(bool(options_.onPressed));
}

// Replaces the enabled state too, whatever setEnabled() was given before; an empty handler turns
// the button off.
void InsButton::setOnPressed(std::function<void()> onPressed) {
    options_.onPressed = std::move(onPressed);
    setEnabled(bool(options_.onPressed));
}

void InsButton::retranslate() {
    setText(options_.translate ? molv::tr(options_.label) : options_.label);
    updateGeometry();
}

QSize InsButton::sizeHint() const {
    const QFontMetrics fm(font());
    // A text 60 wide asks for 110, the 50 being the side space that paintEvent() leaves; a
    // minWidth of 120 raises that to 120.
    int w = fm.horizontalAdvance(text()) + 50;
    // Without a set height, a font 17 high gives 33 and so 36, one 24 high gives 40.
    int h = options_.height ? qRound(*options_.height) : std::max(36, fm.height() + 16);
    if (options_.minWidth) w = std::max(w, qRound(*options_.minWidth));
    return {w, h};
}

void InsButton::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries the keypad modifier, which must not count as a modifier
    // here.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && !isCheckable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A held key presses once. Its repeats are still accepted, or they would travel on to the
        // parent widget.
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void InsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel off each side leaves room for smooth edges: a button of 100 by 36 paints 99 by
    // 35, with a radius of 17.5 when round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = options_.round ? r.height() / 2 : 4;
    QColor ground = options_.groundColor;
    QColor ink = options_.textColor;
    // The order ranks the states: disabled wins over pressed, and pressed over hovered, since the
    // mouse is usually over a pressed button.
    if (!isEnabled()) {
        ground = QColor(0, 0, 0, 31);
        ink = QColor(0, 0, 0, 97);
    } else if (isDown()) {
        ground = ground.darker(115);
    } else if (underMouse()) {
        ground = ground.lighter(108);
    }
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, ground);
    // A ring in the label's own colour: it stands out from the ground as much as the label does,
    // whatever the button's colours.
    if (hasFocus()) focus_ring::paint(p, r, radius, ink);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect().adjusted(25, 0, -25, 0), Qt::AlignCenter, text());
}

} // namespace molv

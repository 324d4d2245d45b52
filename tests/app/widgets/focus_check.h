// Checks of the keyboard's place: how well a control shows that it has the focus (its look with
// and without it, compared pixel by pixel in its window), and whether an open dialog keeps the keys.
#pragma once
#include "platform/ui/navigator.h"
#include "tests/support/contrast.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace molv::test {

struct FocusMark {
    int strong = 0; // pixels that changed with a contrast of 3:1 at least
    int needed = 0; // three times the control's height: more than a caret's line
    bool shown() const { return strong >= needed; }
};

// The focused widget drawn in its window with the focus and again without it (the focus is taken
// away and given back). A ring, a border or a frame shows; a caret alone does not.
inline FocusMark focusMark(QWidget* focused) {
    QWidget* window = focused->window();
    const QRect area = QRect(focused->mapTo(window, QPoint()), focused->size()).adjusted(-4, -4, 4, 4);
    const QImage with = window->grab(area).toImage();
    focused->clearFocus();
    QCoreApplication::processEvents();
    const QImage without = window->grab(area).toImage();
    focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    FocusMark mark;
    mark.needed = int(3 * focused->height() * with.devicePixelRatio());
    if (with.size() != without.size()) return mark;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y) &&
                contrast(with.pixelColor(x, y), without.pixelColor(x, y)) >= 3)
                ++mark.strong;
    return mark;
}

// With a dialog open: Tab once round it and back (30 stops each way), then Space and Return sent
// to a control of the page behind it. What went wrong: the focus outside the dialog, a key that
// acted behind it (the dialog closed, the control gone).
inline QStringList keysBehindDialog(Navigator* nav, QWidget* behind) {
    QStringList problems;
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    QPointer<QWidget> dialog = nav->topDialog();
    if (!dialog) return {QStringLiteral("no dialog is open")};
    const int open = nav->dialogCount();
    for (const Qt::KeyboardModifiers direction : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}})
        for (int i = 0; i < 30; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused) return problems << QStringLiteral("nothing has the focus");
            QTest::keyClick(focused, Qt::Key_Tab, direction);
            settle();
            focused = QApplication::focusWidget();
            if (!dialog || !focused || (focused != dialog && !dialog->isAncestorOf(focused)))
                return problems << QStringLiteral("Tab left the dialog for ") +
                                       (focused ? QLatin1String(focused->metaObject()->className()) + u' ' +
                                                      focused->objectName()
                                                : QStringLiteral("nothing"));
        }
    QPointer<QWidget> target = behind;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        if (!target) break;
        QTest::keyClick(target, key);
        settle();
    }
    if (!target) problems << QStringLiteral("a key behind the dialog took its control away");
    if (!dialog || nav->dialogCount() != open) problems << QStringLiteral("a key behind the dialog closed it");
    return problems;
}

} // namespace molv::test

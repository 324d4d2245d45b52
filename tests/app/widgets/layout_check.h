// What an operator would find cut or out of reach on a shown screen: a label, button, check box or
// list entry whose text is wider than its box, a child beyond the right edge of the page or scroll
// view it sits in, a horizontal scroll bar; an input that another widget lies over, so that a click
// at its centre goes elsewhere; a label that breaks inside a word while its row leaves room for the
// word. Each finding is one line naming the widget and its text.
#pragma once
#include "app/widgets/controls/ins_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <gmock/gmock.h>

namespace molv::test {

namespace layout_detail {

inline QString describe(const QWidget* w, const QString& text = {}) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    for (const QObject* o = w; o; o = o->parent())
        if (!o->objectName().isEmpty()) {
            name += QLatin1Char(' ') + o->objectName();
            break;
        }
    if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text.left(60));
    return name;
}

inline bool elided(const QString& text) {
    return text.contains(QChar(0x2026));
}

// The width a text needs in one line, shortcut markers ("&") taken as Qt draws them.
inline int textWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.size(Qt::TextShowMnemonic, line).width());
    return widest;
}

inline void checkLabel(const QLabel* label, QStringList& out) {
    const QString text = label->text();
    // A picture has no text to cut; a rich text's size hint comes from its own document.
    if (text.isEmpty()) return;
    if (elided(text)) out << describe(label, text) + QStringLiteral(" ends in an ellipsis");
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + 1)
            out << describe(label, text) +
                       QStringLiteral(" needs %1 px of height, has %2").arg(needed).arg(label->height());
        return;
    }
    const int needed = label->sizeHint().width();
    // One pixel of rounding is not a cut.
    if (needed > label->width() + 1)
        out << describe(label, text) + QStringLiteral(" needs %1 px, has %2").arg(needed).arg(label->width());
}

inline void checkButton(const QAbstractButton* button, QStringList& out) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    if (elided(text)) out << describe(button, text) + QStringLiteral(" ends in an ellipsis");
    int needed = button->sizeHint().width();
    // An InsButton asks for at least its minimum width; its label needs only itself and the 25 of
    // space on either side, measured as the button measures it.
    if (qobject_cast<const InsButton*>(button)) needed = button->fontMetrics().horizontalAdvance(text) + 50;
    if (needed > button->width())
        out << describe(button, text) + QStringLiteral(" needs %1 px, has %2").arg(needed).arg(button->width());
}

// The left padding of list entries in the application's style sheet.
inline constexpr int kListEntryPadding = 10;

inline void checkListEntries(const QListWidget* list, QStringList& out) {
    const int room = list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QRect r = list->visualItemRect(item);
        // An entry's text starts after the list's padding and ends at the visible part of its row.
        const int visible = std::min(r.right() + 1, room) - std::max(r.left(), 0);
        const int needed = textWidth(QFontMetrics(item->font()), item->text()) + kListEntryPadding;
        if (needed > visible)
            out << describe(list, item->text()) + QStringLiteral(" entry needs %1 px, has %2").arg(needed).arg(visible);
    }
}

// The part of a widget that its parents leave in view, in its own coordinates.
inline QRect unclipped(const QWidget* w) {
    QRect shown = w->rect();
    QPoint offset;
    for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
        offset += p->pos();
        shown &= p->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// What the operator types into or clicks to choose.
inline bool isInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || w->objectName() == QLatin1String("selectBox");
}

inline QString plainText(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The widest word of a text and its width in the label's font.
inline std::pair<QString, int> widestWord(const QLabel* label) {
    const QString text = plainText(label);
    const QFontMetrics fm = label->fontMetrics();
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    std::pair<QString, int> widest{QString(), 0};
    for (int start = 0, end = words.toNextBoundary(); end >= 0; start = end, end = words.toNextBoundary()) {
        const QString word = text.mid(start, end - start).trimmed();
        if (word.isEmpty()) continue;
        const int width = fm.horizontalAdvance(word);
        if (width > widest.second) widest = {word, width};
    }
    return widest;
}

// The room a label's row leaves free at the right of its parent: from the right edge of the
// rightmost widget beside the label to the end of the parent's layout.
inline int roomBeside(const QLabel* label) {
    const QWidget* parent = label->parentWidget();
    if (!parent) return 0;
    const QRect area = parent->layout() ? parent->layout()->contentsRect() : parent->rect();
    const QRect row = label->geometry();
    int right = row.right();
    for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->isWindow()) continue;
        const QRect g = w->geometry();
        if (g.top() <= row.bottom() && g.bottom() >= row.top()) right = std::max(right, g.right());
    }
    return std::max(0, area.right() - right);
}

} // namespace layout_detail

// Inputs under `scope` (a page, the top dialog or a pop-up) that a click at their centre does not
// reach: another widget lies over them there. Inputs scrolled out of view are left out.
inline QStringList coveredInputs(const QWidget* scope) {
    using namespace layout_detail;
    QStringList out;
    const QWidget* window = scope->window();
    for (const QWidget* w : scope->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->window() != window || !isInput(w)) continue;
        const QPoint centre = w->rect().center();
        if (!unclipped(w).contains(centre)) continue;
        const QWidget* hit = window->childAt(w->mapTo(window, centre));
        if (hit == w || (hit && w->isAncestorOf(hit))) continue;
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        out << describe(w, button ? button->text() : QString()) + QStringLiteral(" is covered at its centre by ") +
                   (hit ? describe(hit) : QStringLiteral("nothing"));
    }
    out.removeDuplicates();
    return out;
}

// Labels under `root` that wrap inside a word although the room beside them would take that word
// on one line (up to the label's own maximum width).
inline QStringList brokenWords(const QWidget* root) {
    using namespace layout_detail;
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) continue;
        const auto [word, needed] = widestWord(label);
        const int has = label->contentsRect().width() - 2 * label->margin();
        if (needed <= has) continue;
        const int wider = std::min(label->maximumWidth(), label->width() + roomBeside(label));
        if (needed + (label->width() - has) <= wider)
            out << describe(label, plainText(label)) +
                       QStringLiteral(" breaks \"%1\" (%2 px) in a %3 px line with %4 px free beside it")
                           .arg(word)
                           .arg(needed)
                           .arg(has)
                           .arg(roomBeside(label));
    }
    out.removeDuplicates();
    return out;
}

// Every finding on the shown widgets under `root` (a page, a dialog, a pop-up or the whole window).
inline QStringList layoutProblems(const QWidget* root) {
    using namespace layout_detail;
    QStringList out;
    QList<const QWidget*> shown{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow() && w->window() == root->window()) shown << w;
    for (const QWidget* w : shown) {
        if (auto* label = qobject_cast<const QLabel*>(w)) checkLabel(label, out);
        if (auto* button = qobject_cast<const QAbstractButton*>(w)) checkButton(button, out);
        if (auto* list = qobject_cast<const QListWidget*>(w)) checkListEntries(list, out);
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            const QScrollBar* bar = area->horizontalScrollBar();
            if (bar->isVisible() && bar->maximum() > 0)
                out << describe(area) + QStringLiteral(" scrolls sideways by %1 px").arg(bar->maximum());
        }
        if (w == root) continue;
        // A parent clips its children: a scroll view's content is cut at its viewport, a dialog's
        // rows at its frame.
        const QWidget* clip = w->parentWidget();
        const int left = w->x();
        const int right = left + w->width();
        // One pixel of rounding is not a cut.
        if (left < -1 || right > clip->width() + 1)
            out << describe(w) + QStringLiteral(" spans x %1..%2 outside %3 of width %4")
                                     .arg(left)
                                     .arg(right)
                                     .arg(describe(clip))
                                     .arg(clip->width());
    }
    out.removeDuplicates();
    return out;
}

} // namespace molv::test

#include "app/widgets/controls/app_style.h"

#include "app/widgets/controls/focus_ring.h"
#include "app/widgets/controls/row_keys.h"
#include "platform/ui/screen_scale.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

namespace molv::app_style {

namespace {

// Qt's own controls (tick boxes, tool buttons, buttons and lists that a sheet draws) mark the focus
// with the style's focus frame, faint in most styles: here it is the ring of the screens' own
// controls, in the control's text colour.
class FocusRingStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // A view that rings its current row: a ring round its current cell too would be two.
        if (widget && widget->property(row_keys::kRingedRows).toBool()) return;
        const QColor ink =
            widget ? widget->palette().color(widget->foregroundRole()) : option->palette.color(QPalette::WindowText);
        QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // An entry of a list comes as its text's rectangle inside the entry's padding: the ring goes
        // round the whole entry, clear of the text, within the list's viewport.
        if (const auto* view = qobject_cast<const QListView*>(widget))
            edge = edge.adjusted(-6, 0, 6, 0).intersected(QRectF(view->viewport()->rect()).adjusted(1, 0, -1, 0));
        focus_ring::paint(*painter, edge, 3, ink, 0);
    }
};

} // namespace

QString css(const QColor& c) {
    return c.name(QColor::HexArgb);
}

namespace {
// The scroll bars: a thumb that stands out from its groove by more than 3:1 (#7a7a7a on #e1e1e1),
// darker under the pointer and in the theme colour while it is dragged. Their arrows go: a
// style-sheet bar would draw them without their arrow heads.
constexpr QRgb kScrollGrooveColour = 0xFFE1E1E1u;
constexpr int kScrollBarExtent = 14;
constexpr int kScrollThumbMin = 24;
} // namespace

QString styleSheet() {
    // lineedit-password-character 8226 is "•"; Qt's own default is "●".
    // The lists' text colour is the list's, not the entries': an entry rule's colour would hide the
    // chosen entry's own. A drop-down's open list marks the keyboard's entry with the focus ring. Qt applies an entry's padding only when the rule also sets a border.
    return QStringLiteral(R"(
QLineEdit#insInputBox, QPlainTextEdit#insInputBox {
    background: #ffffff; color: #000000; border: 1px solid #9e9e9e; border-radius: 0px;
    padding-left: 12px; padding-right: 10px; lineedit-password-character: 8226;
}
QPlainTextEdit#insInputBox { padding-top: 17px; padding-bottom: 17px; }
QLineEdit#insInputBox[segment="true"] { border: 1px solid #9e9e9e; padding-left: %2px; padding-right: %2px; }
QLineEdit#insInputBox:disabled, QPlainTextEdit#insInputBox:disabled { background: #f0f0f0; color: #000000; }
QLineEdit#insInputBox:focus, QPlainTextEdit#insInputBox:focus { border: 2px solid %1; padding-left: 11px; padding-right: 9px; }
QPlainTextEdit#insInputBox:focus { padding-top: 16px; padding-bottom: 16px; }
QLineEdit#insInputBox[segment="true"]:focus { border: 2px solid %1; padding-left: %3px; padding-right: %3px; }
QLineEdit#inputWidgetField {
    background: transparent; color: #000000; border: 1px solid #7a7a7a; border-radius: 0px;
    padding-left: 5px; padding-right: 5px; lineedit-password-character: 8226;
}
QLineEdit#inputWidgetField[filled="true"] { background: #f4f5f6; }
QLineEdit#inputWidgetField:disabled { color: #555555; }
QLineEdit#inputWidgetField:focus { border: 2px solid %1; padding-left: 4px; padding-right: 4px; }
QLineEdit#inputDot { background: #ffffff; color: #000000; border: 0.5px solid #000000; padding: 8px; }
QLineEdit#inputDot:hover { background: #f4f5f6; }
QLabel#inputSeparator { color: #000000; }
QFrame#selectBox { background: #ffffff; border: 1px solid #9e9e9e; border-radius: 4px; }
QFrame#selectBox[disabled="true"] { background: #f0f0f0; }
QFrame#selectPopup, QFrame#fuzzyPanel { background: #ffffff; border: 1px solid #d0d0d0; border-radius: 8px; }
QListWidget#selectList { background: #ffffff; color: #000000; border: none; }
QListWidget#fuzzyList { background: #ffffff; color: #000000; border: none; outline: none; }
QListWidget#selectList::item, QListWidget#fuzzyList::item { border: none; padding-left: 10px; }
QListWidget#selectList::item:hover, QListWidget#fuzzyList::item:hover { background: #eef3fb; }
QFrame#fuzzyBox { background: #ffffff; border: 1px solid #9e9e9e; border-radius: 4px; }
QLineEdit#fuzzySearch { border: 1px solid #9e9e9e; border-radius: 4px; padding: 4px 6px; background: #ffffff; color: #000000; }
QFrame#dialogFrame { background: #e2edfd; }
QFrame#dialogTitleBar { background: %1; }
QLabel#dialogTitle { color: #ffffff; }
QFrame#dialogPanel { background: #ffffff; }
QFrame#dialogPanel[absolute="true"] { background: #80dfedff; }
QFrame#alertToast { background: #ffffff; border-radius: 12px; }
QPushButton#alertClose { color: %1; background: transparent; border: none; padding: 6px 12px; }
QPushButton#alertClose:hover { background: #eef3fb; }
QFrame#tempListBox { background: #3dffffff; border: 1px solid #e2e2e2; }
QListWidget#tempListItems { background: transparent; border: none; outline: none; }
QListWidget#tempListItems::item { padding: 5px; }
QCheckBox#showPassword, QRadioButton { color: #19548c; }
QScrollBar:vertical { background: %4; width: %5px; margin: 0px; border: none; }
QScrollBar:horizontal { background: %4; height: %5px; margin: 0px; border: none; }
QScrollBar::handle { background: %6; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: %7px; }
QScrollBar::handle:horizontal { min-width: %7px; }
QScrollBar::handle:hover { background: %8; }
QScrollBar::handle:pressed { background: %1; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)")
               .arg(css(AppColors::theme()))
               .arg(kSegmentPadding)
               .arg(kSegmentPadding - 1)
               .arg(css(QColor::fromRgba(kScrollGrooveColour)))
               .arg(kScrollBarExtent)
               .arg(css(inputBorder()))
               .arg(kScrollThumbMin)
               .arg(css(AppColors::keyboardNumberColor())) +
           loginSheet();
}

QString loginSheet() {
    // The login page's pieces on its picture. Here rather than in sheets of their own: a widget's
    // own sheet is parsed and polished apart, which the page's first frame waits for.
    return QStringLiteral(R"(
QLabel#loginTitle, QLabel#loginRememberText, QLabel#startupNotice { color: %1; }
#loginUsername QLineEdit#inputWidgetField, #loginPassword QLineEdit#inputWidgetField {
    background: %1; border: 1px solid %1; border-radius: %2px; color: %3;
}
#loginUsername QLineEdit#inputWidgetField:focus, #loginPassword QLineEdit#inputWidgetField:focus {
    border: 2px solid %5;
}
QToolButton#loginEye { border: none; background: transparent; }
QPushButton#loginDbConnectSet { color: %1; border: none; background: transparent; }
QCheckBox#loginRemember::indicator {
    width: 18px; height: 18px; border: 1px solid %1; border-radius: 4px; background: transparent;
}
QCheckBox#loginRemember::indicator:checked { background: %1; image: none; border: 4px solid %1; }
QCheckBox#loginRemember::indicator:checked:!pressed { background: %4; }
)")
        .arg(css(Qt::white))
        .arg(kLoginFieldRadius)
        .arg(css(Qt::black), css(AppColors::loginButtonColor()), css(AppColors::theme()));
}

QString loginButtonSheet() {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; }"
                          "QPushButton:disabled { background: %3; color: %4; }")
        .arg(css(AppColors::loginButtonColor()), css(Qt::white), css(AppColors::loginButtonDisabledColor()),
             css(AppColors::loginButtonDisabledTextColor()));
}

QString pillSelectSheet(int radius) {
    return QStringLiteral("QFrame#selectBox { background: %1; border: 1px solid %1; border-radius: %2px; }")
        .arg(css(Qt::white))
        .arg(radius);
}

void ensureApplied() {
    static bool applied = false;
    if (applied || !qApp) return;
    applied = true;
    QApplication::setStyle(new FocusRingStyle);
    qApp->setStyleSheet(qApp->styleSheet() + styleSheet());
    // Text without a colour of its own is in the theme colour. Set in the palette: a style sheet's
    // colour would also replace the colours that texts set in their own palettes.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, AppColors::theme());
    QApplication::setPalette(palette);
}

QFont font(double pixelSize, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont font(const TextStyle& style, bool scaled) {
    return font(scaled ? ssp(style.size) : style.size, style.weight);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

} // namespace molv::app_style

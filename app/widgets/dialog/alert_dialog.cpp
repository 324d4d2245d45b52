#include "app/widgets/dialog/alert_dialog.h"

#include "app/tool/console.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/column_scroll.h"
#include "platform/core/translator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace molv {

AlertToast::AlertToast(QWidget* content, std::function<void()> onClose, QWidget* parent)
    : QFrame(parent), onClose_(std::move(onClose)) {
    app_style::ensureApplied();
    setObjectName(QStringLiteral("alertToast"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(16);
    scroll_ = new ColumnScroll(this);
    scroll_->setObjectName(QStringLiteral("alertContent"));
    // Only the area and its viewport go clear: a sheet that reached the scroll bar's container would
    // make the bar a style-sheet bar, drawn without its groove and with a thumb of any size.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, "
                                          "QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"));
    if (content) scroll_->setWidget(content);
    // The rows take the keyboard as soon as the dialog opens: arrows, pages, Home and End scroll
    // them; Escape and Tab go on to the dialog.
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->installEventFilter(this);
    setFocusProxy(scroll_);
    column->addWidget(scroll_, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new QPushButton(molv::tr(QStringLiteral("close")), this);
    close_->setObjectName(QStringLiteral("alertClose"));
    close_->setFont(app_style::font(14));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, &AlertToast::closePressed);
    Navigator::pressOnEscape(close_);
    Navigator::pressOnReturn(close_);
    actions->addWidget(close_);
    column->addLayout(actions);
    setMinimumWidth(280);
}

bool AlertToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plainOrCtrl = (key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        QScrollBar* bar = scroll_->verticalScrollBar();
        if (plainOrCtrl && key->key() == Qt::Key_Home) {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        }
        if (plainOrCtrl && key->key() == Qt::Key_End) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void AlertToast::closePressed() {
    // The callback is taken first: closing schedules this alert's deletion.
    auto onClose = std::move(onClose_);
    onClose_ = nullptr;
    Navigator* nav = Navigator::of(this);
    if (!nav) nav = Constant::globalNavKey().currentState();
    if (nav) nav->popFrom(this);
    if (onClose) onClose();
}

void alert_dialog::showCustomDialog(QWidget* context, QWidget* content, std::function<void()> onClose) {
    Navigator* nav = context ? Navigator::of(context) : nullptr;
    if (!nav) nav = Constant::globalNavKey().currentState();
    auto* alert = new AlertToast(content, std::move(onClose));
    if (!nav) {
        console::print(QStringLiteral("showCustomDialog: no navigator to show the dialog on"));
        delete alert;
        return;
    }
    nav->showDialog(alert, false);
}

} // namespace molv

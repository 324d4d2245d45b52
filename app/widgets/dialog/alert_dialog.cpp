#include "app/widgets/dialog/alert_dialog.h"

#include "app/tool/console.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/column_scroll.h"
#include "platform/core/translator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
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
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    if (content) scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new QPushButton(molv::tr(QStringLiteral("close")), this);
    close_->setObjectName(QStringLiteral("alertClose"));
    close_->setFont(app_style::font(14));
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, &AlertToast::closePressed);
    Navigator::pressOnEscape(close_);
    actions->addWidget(close_);
    column->addLayout(actions);
    setMinimumWidth(280);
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

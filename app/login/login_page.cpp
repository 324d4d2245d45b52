#include "app/login/login_page.h"

#include "app/const/app_colors.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/provider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace molv {

LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginPage"));
    bloc_ = new LoginBloc(this);
    modeBloc_ = new ModeBloc(this);
    provider::provide(this, bloc_);
    provider::provide(this, modeBloc_);
    background_ = QPixmap(assetPath(QStringLiteral("assets/images/login_bg.png")));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    form_ = new LoginForm(bloc_, this);
    row->addWidget(form_);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

void LoginPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), AppColors::theme());
        return;
    }
    // Covers the whole page: scaled until both sides fill it, centred, the overhang cut off.
    const QSize scaled = background_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, background_);
}

} // namespace molv

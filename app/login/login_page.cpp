#include "app/login/login_page.h"

#include "app/tool/device/system_config.h"
#include "app/widgets/controls/app_colors.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/provider.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace molv {
namespace {

// Decoding the full-screen picture takes tens of milliseconds: it runs on a worker while the first
// frame shows, and pages built later (after a log-out) take the decoded image at once.
QFuture<QImage> backgroundImage() {
    static const QFuture<QImage> image =
        QtConcurrent::run([path = assetPath(QStringLiteral("assets/images/login_bg.png"))] { return QImage(path); });
    return image;
}

} // namespace

void LoginPage::preloadBackground() {
    (void)backgroundImage();
}

LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginPage"));
    bloc_ = new LoginBloc(this);
    modeBloc_ = new ModeBloc(this);
    provider::provide(this, bloc_);
    provider::provide(this, modeBloc_);
    const QFuture<QImage> image = backgroundImage();
    if (image.isFinished()) {
        setBackground(image.result());
    } else {
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            setBackground(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(image);
    }
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    form_ = new LoginForm(bloc_, this);
    row->addWidget(form_);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("startupNotice"));
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    outer->addWidget(notice_);
    showStartupNotice();
    // The model documents are read on a worker at start-up: what they say comes once they are read.
    system_config::whenLoaded(this, [this] { showStartupNotice(); });
    connect(&Translator::instance(), &Translator::localeChanged, this, &LoginPage::showStartupNotice);
}

void LoginPage::showStartupNotice() {
    QStringList lines = Settings::instance().problems();
    if (const auto models = system_config::loadProblem()) lines << *models;
    notice_->setVisible(!lines.isEmpty());
    if (!lines.isEmpty()) notice_->setText(molv::tr(QStringLiteral("loginStartupNotice")) + u'\n' + lines.join(u'\n'));
}

void LoginPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), AppColors::theme());
        return;
    }
    // Covers the whole page: scaled until both sides fill it, centred, the overhang cut off. The
    // scaled copy is made once per size, not on every paint.
    const QSize scaled = background_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    if (scaled_.size() != scaled)
        scaled_ = QPixmap::fromImage(background_.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.drawPixmap(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled_);
}

void LoginPage::setBackground(const QImage& image) {
    background_ = image;
    scaled_ = QPixmap();
    update();
}

} // namespace molv

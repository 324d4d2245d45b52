/*
 * Draws a key as two rounded boxes, a shadow and a face, and keeps the content on the face.
 * faceRect() gives the face's place to both the painting and the content, so the two stay aligned.
 */
#include "app/home/key_face.h"

#include "app/widgets/controls/app_colors.h"
#include "platform/ui/screen_scale.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace molv {

namespace {
constexpr double kRadius = 2.8;
constexpr double kShadowOffset = 2;
} // namespace

KeyFace::KeyFace(QWidget* content, Fill fill, QWidget* parent) : TapArea(parent), content_(content), fill_(fill) {
    // Size hints are ignored, so the layout's share alone decides how large a key is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (content_) {
        content_->setParent(this);
        // Taps on the content pass through to the face, which is the tap area.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void KeyFace::setFill(Fill fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

QRectF KeyFace::faceRect() const {
    // The lowest sw(2) stays free for the shadow: where that is 2 pixels, a key 60 high has a face
    // 58 high.
    return QRectF(rect()).adjusted(0, 0, 0, -sw(kShadowOffset));
}

void KeyFace::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(faceRect().toRect());
}

void KeyFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF face = faceRect();
    const double radius = sw(kRadius);
    QColor shadow = AppColors::shawColor();
    shadow.setAlpha(50);
    p.setBrush(shadow);
    // Has to come before the face, which then covers all but the lower edge of the shadow.
    p.drawRoundedRect(face.translated(0, sw(kShadowOffset)), radius, radius);
    switch (fill_) {
    case Fill::White: p.setBrush(Qt::white); break;
    case Fill::Theme: p.setBrush(AppColors::theme()); break;
    case Fill::Selected: p.setBrush(AppColors::themeKeyboardSelected()); break;
    case Fill::Gradient: {
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, AppColors::pluGradientTopColor());
        g.setColorAt(1, AppColors::pluGradientBottomColor());
        p.setBrush(g);
        break;
    }
    }
    p.drawRoundedRect(face, radius, radius);
}

} // namespace molv

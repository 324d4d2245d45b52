#include "app/widgets/controls/svg_icon.h"

#include "platform/ui/asset_path.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace molv::svg_icon {

QPixmap pixmap(const QString& name, QSize size, const QColor& tint) {
    const QString asset = name.contains(QLatin1Char('/')) ? name : QStringLiteral("assets/images/") + name;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(assetPath(asset));
    if (!renderer.isValid()) return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    if (tint.isValid()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), tint);
    }
    return pm;
}

} // namespace molv::svg_icon

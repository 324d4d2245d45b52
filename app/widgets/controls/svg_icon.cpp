#include "app/widgets/controls/svg_icon.h"

#include "platform/ui/asset_path.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace molv::svg_icon {

QPixmap pixmap(const QString& name, QSize size, const QColor& tint) {
    const QString asset = name.contains(QLatin1Char('/')) ? name : QStringLiteral("assets/images/") + name;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString path = assetPath(asset);
    // Controls draw the same few icons again at every refresh: each file is read and drawn once per
    // size, resolution and colour (the files do not change while the program runs).
    const QString key = QStringLiteral("molv_svg_icon:%1:%2x%3@%4:%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(tint.isValid() ? tint.name(QColor::HexArgb) : QString());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = QPixmap(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return pm;
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        if (tint.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), tint);
        }
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace molv::svg_icon

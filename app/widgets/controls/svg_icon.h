// Our SVG images (assets/images) drawn at a size, optionally in one colour.
#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

namespace molv::svg_icon {

// name: an asset name such as "assets/images/close.svg" or a bare file name of assets/images.
// A missing or broken file gives an empty (transparent) pixmap.
QPixmap pixmap(const QString& name, QSize size, const QColor& tint = QColor());

} // namespace molv::svg_icon

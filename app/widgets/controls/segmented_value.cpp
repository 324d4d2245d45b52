/*
 * Cuts an address at its separator and tests each piece against the shape; one misfit refuses the
 * whole value, which shown() then turns into empty text.
 */
#include "app/widgets/controls/segmented_value.h"

#include "app/widgets/controls/text_filter.h"

namespace molv::segmented {

const Shape& ipv4() {
    static const Shape shape{4, 3, true, QString(), false, 255};
    return shape;
}

const Shape& mac() {
    static const Shape shape{6, 2, false, QStringLiteral("[0-9A-Fa-f]"), true};
    return shape;
}

namespace {
bool fitsABox(const QString& piece, const Shape& shape) {
    if (piece.size() > shape.maxLength) return false;
    if (!shape.number) return text_filter::keepMatching(piece, shape.pattern) == piece;
    for (const QChar c : piece)
        if (c < u'0' || c > u'9') return false;
    // The length check above keeps toInt within range: of three-digit pieces for ipv4(), "255" and
    // "007" pass, "256" does not.
    return shape.maxNumber == 0 || piece.isEmpty() || piece.toInt() <= shape.maxNumber;
}
} // namespace

std::optional<QStringList> split(const QString& value, const QString& separator, const Shape& shape) {
    // Splitting "" would give one empty piece and fail the count below.
    if (value.isEmpty()) return QStringList(shape.count, QString());
    // Empty pieces are kept, so "10..0.1" still counts four while "10.0.1" counts three and is
    // refused.
    const QStringList pieces = value.split(separator);
    if (pieces.size() != shape.count) return std::nullopt;
    for (const QString& piece : pieces)
        if (!fitsABox(piece, shape)) return std::nullopt;
    return pieces;
}

QString shown(const QString& value, const QString& separator, const Shape& shape) {
    return split(value, separator, shape) ? value : QString();
}

} // namespace molv::segmented

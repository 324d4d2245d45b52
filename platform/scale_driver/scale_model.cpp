/*
 * Keeps the raw load, the zero offset and the tare apart, and derives gross (load less offset) and
 * net (gross less tare) afresh for each reading. Values that are not finite become 0 on the way in
 * and again when formatted.
 */
#include "platform/scale_driver/scale_model.h"

#include <charconv>
#include <cmath>

namespace molv::scale {

namespace {
constexpr double kResolution = 0.0005; // half of the last shown decimal

double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}
} // namespace

QString formatWeight(double value) {
    value = finiteOrZero(value);
    // Without this, -0.0004 would print as "-0.000".
    if (std::abs(value) < kResolution) value = 0;
    // QString::asprintf formats in the C locale whatever setlocale() says.
    return QString::asprintf("%.3f", value);
}

std::optional<double> parseWeight(QStringView text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // The whole text must be used up: "1.5kg" stops at the k and gives nothing, as does a number
    // out of range.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return finiteOrZero(value);
}

QCborMap ScaleReading::toMessage() const {
    return QCborMap{{QStringLiteral("mode"), mode},
                    {QStringLiteral("unit"), unit},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("zero"), zero},
                    {QStringLiteral("netWeight"), formatWeight(netWeight)},
                    {QStringLiteral("tareWeight"), formatWeight(tareWeight)},
                    {QStringLiteral("grossWeight"), formatWeight(grossWeight)}};
}

void ScaleModel::setLoad(double load) {
    load_ = finiteOrZero(load);
}

int ScaleModel::zero() {
    offset_ = load_;
    return 0;
}

int ScaleModel::tare() {
    // With load 1.5 and offset 0 the tare becomes 1.5 and net 0; a later load of 2.125 then reads
    // net 0.625.
    tare_ = gross();
    tareMode_ = true;
    return 0;
}

void ScaleModel::exitTare() {
    tare_ = 0;
    tareMode_ = false;
}

ScaleReading ScaleModel::reading() const {
    ScaleReading r;
    r.mode = tareMode_ ? kTareMode : kNormalMode;
    r.unit = unit_;
    r.status = status_;
    r.grossWeight = gross();
    r.tareWeight = tare_;
    r.netWeight = gross() - tare_;
    // Follows gross, not net, so a tared platter that still carries its load is not at zero.
    r.zero = std::abs(r.grossWeight) < kResolution;
    return r;
}

} // namespace molv::scale

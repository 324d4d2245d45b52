/*
 * Renders a parameter's address as one line of text, with an absent scaler written as a word, so
 * that a scaler of 0 and no scaler at all read differently.
 */
#include "app/models/form_item_config.h"

namespace molv {

QString FormItemConfig::optionalText(const std::optional<int>& v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}

// valID goes in without quotes or escaping, so an empty one leaves nothing between its colon and
// the next comma.
QString FormItemConfig::toString() const {
    return QStringLiteral("FormItemConfig{functionType:") + QString::number(functionType) + QStringLiteral(", keyID:") +
           QString::number(keyID) + QStringLiteral(", keyLength:") + QString::number(keyLength) +
           QStringLiteral(", valID:") + valID + QStringLiteral(", keyType:") + QString::number(keyType) +
           QStringLiteral(", keyScalerType:") + optionalText(keyScalerType) + QStringLiteral(", keyScalerParam:") +
           optionalText(keyScalerParam) + QStringLiteral(", getDPIType:") + QString::number(getDPIType) +
           QStringLiteral(", rangeType:") + QString::number(rangeType) + QLatin1Char('}');
}

} // namespace molv

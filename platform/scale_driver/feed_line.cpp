/*
 * Turns one feed line into a FeedUpdate whose fields are set just for the keys present, so the
 * caller can leave the rest of the scale as it was. One bad known key rejects the whole line,
 * while unknown keys are ignored and {} gives an empty update.
 */
#include "platform/scale_driver/feed_line.h"

#include "platform/scale_driver/scale_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace molv::scale {

namespace {

std::optional<FeedUpdate> fail(QString* error, const QString& why) {
    if (error) *error = why;
    return std::nullopt;
}

} // namespace

std::optional<FeedUpdate> parseFeedLine(const QByteArray& line, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(error, QStringLiteral("not a JSON object"));
    const QJsonObject object = doc.object();
    FeedUpdate update;
    if (object.contains(QLatin1String("load"))) {
        const QJsonValue v = object.value(QLatin1String("load"));
        // A number is taken as it is and a text goes through parseWeight: "1.5" gives 1.5, but
        // "1,5" leaves load empty, as do null and true, and the check below rejects the line.
        if (v.isDouble())
            update.load = std::isfinite(v.toDouble()) ? v.toDouble() : 0;
        else if (v.isString())
            update.load = parseWeight(v.toString());
        if (!update.load) return fail(error, QStringLiteral("\"load\" is not a decimal number"));
    }
    for (auto [key, field] : {std::pair{"unit", &FeedUpdate::unit}, std::pair{"status", &FeedUpdate::status}}) {
        if (!object.contains(QLatin1String(key))) continue;
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isString()) return fail(error, QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        update.*field = v.toString();
    }
    return update;
}

} // namespace molv::scale

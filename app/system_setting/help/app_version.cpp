/*
 * Turns version texts into lists of numbers to compare them, and reads an update reply into an
 * Offer. Both ways pass through withoutV. They differ on bad input: isNewer answers false, while
 * readOffer throws.
 */
#include "app/system_setting/help/app_version.h"

#include "app/tool/json_read.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace molv::app_version {
namespace {

// The numeric parts; none when one of them is not a plain decimal number.
std::optional<QList<qulonglong>> parts(const QString& version) {
    // "V1.10.0+7" becomes "1.10.0" here, and then the numbers 1, 10 and 0.
    const QString core = withoutV(version).section(u'+', 0, 0).trimmed();
    if (core.isEmpty()) return std::nullopt;
    QList<qulonglong> numbers;
    for (const QString& part : core.split(u'.')) {
        const bool digits =
            !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        // ok stays false for an empty part, for one with other characters and for a number beyond
        // 64 bits; each rejects the whole version, as in "1..2".
        const qulonglong value = digits ? part.toULongLong(&ok) : 0;
        if (!ok) return std::nullopt;
        numbers << value;
    }
    return numbers;
}

using Json = nlohmann::ordered_json;

QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) throw std::runtime_error(std::string("the update reply has no ") + key);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString withoutV(const QString& version) {
    QString out = version;
    out.remove(u'V').remove(u'v');
    return out;
}

bool isNewer(const QString& current, const QString& latest) {
    const auto mine = parts(current);
    const auto theirs = parts(latest);
    if (!mine || !theirs) return false;
    const qsizetype n = std::max(mine->size(), theirs->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong a = i < mine->size() ? mine->at(i) : 0;
        const qulonglong b = i < theirs->size() ? theirs->at(i) : 0;
        // The first difference decides, so 2.0 is newer than 1.9.5; from 2.0 to 2.0.1 the missing
        // part counts as 0 and the third place decides.
        if (a != b) return b > a;
    }
    return false;
}

Offer readOffer(const QByteArray& body) {
    const Json answer = json_read::parse(body);
    const auto data = answer.is_object() ? answer.find("data") : answer.end();
    if (!answer.is_object() || data == answer.end() || !data->is_object())
        throw std::runtime_error("the update reply has no data");
    Offer offer;
    offer.version = withoutV(text(*data, "version"));
    offer.fileUrl = text(*data, "file_url");
    // Optional, unlike the two texts above. Two blanks in a row leave an empty line between them.
    if (const auto describe = data->find("describe"); describe != data->end() && describe->is_string())
        offer.describeLines = QString::fromStdString(describe->get<std::string>()).split(u' ');
    return offer;
}

} // namespace molv::app_version

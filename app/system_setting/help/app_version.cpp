#include "app/system_setting/help/app_version.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace molv::app_version {
namespace {

// The numeric parts; none when one of them is not a plain decimal number.
std::optional<QList<qulonglong>> parts(const QString& version) {
    const QString core = withoutV(version).section(u'+', 0, 0).trimmed();
    if (core.isEmpty()) return std::nullopt;
    QList<qulonglong> numbers;
    for (const QString& part : core.split(u'.')) {
        const bool digits =
            !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qulonglong value = digits ? part.toULongLong(&ok) : 0;
        if (!ok) return std::nullopt;
        numbers << value;
    }
    return numbers;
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
        if (a != b) return b > a;
    }
    return false;
}

} // namespace molv::app_version

#include "app/tool/redact.h"

#include "app/tool/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace molv::redact {

bool isSecretKey(std::string_view key) {
    static constexpr std::array<std::string_view, 8> secret{"data", "password", "passwd", "pwd",
                                                            "pem",  "secret",   "token",  "privatekey"};
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(secret.begin(), secret.end(), lower) != secret.end();
}

namespace {
// A copy with the secrets masked, built member by member (copying the value first would recurse
// through all of it). Below the depth that outside JSON may reach, a value is masked as a whole:
// nothing from outside nests so deep, and the walk stays bounded for a value built in the program.
nlohmann::ordered_json masked(const nlohmann::ordered_json& v, std::initializer_list<std::string_view> extra,
                              std::size_t depth) {
    if (!v.is_structured()) return v;
    if (depth >= json_read::kMaxDepth) return kMask;
    if (v.is_array()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        auto& items = list.get_ref<nlohmann::ordered_json::array_t&>();
        items.reserve(v.size());
        for (const auto& item : v) items.push_back(masked(item, extra, depth + 1));
        return list;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(v.size());
    // The members of an object are distinct already: appending spares the look-up of each key.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        if (isSecretKey(key) || std::find(extra.begin(), extra.end(), key) != extra.end())
            members.emplace_back(key, kMask);
        else
            members.emplace_back(key, masked(it.value(), extra, depth + 1));
    }
    return object;
}
} // namespace

nlohmann::ordered_json json(const nlohmann::ordered_json& value, std::initializer_list<std::string_view> extraKeys) {
    return masked(value, extraKeys, 0);
}

namespace {
void writePlain(const nlohmann::ordered_json& v, std::string& out) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += it.key();
            out += ": ";
            writePlain(it.value(), out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            writePlain(v[i], out);
        }
        out += ']';
    } else if (v.is_string()) {
        out += v.get_ref<const std::string&>();
    } else {
        out += v.dump();
    }
}
} // namespace

QString plainText(const nlohmann::ordered_json& value, std::initializer_list<std::string_view> extraKeys) {
    std::string out;
    writePlain(json(value, extraKeys), out);
    return QString::fromStdString(out);
}

QString hidden(const QString&) {
    return QString::fromLatin1(kMask);
}

QString withoutSecrets(QString text, std::initializer_list<QString> secrets) {
    for (const QString& secret : secrets)
        if (!secret.isEmpty()) text.replace(secret, QLatin1String(kMask));
    return text;
}

QString errorText(QString text, std::initializer_list<QString> secrets) {
    text = withoutSecrets(std::move(text), secrets);
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/@]*@)"));
    text.replace(userInfo, QStringLiteral("\\1") + QLatin1String(kMask) + QLatin1Char('@'));
    return text;
}

} // namespace molv::redact

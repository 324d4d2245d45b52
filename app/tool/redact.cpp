#include "app/tool/redact.h"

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
void maskInPlace(nlohmann::ordered_json& v, std::initializer_list<std::string_view> extra) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& key = it.key();
            if (isSecretKey(key) || std::find(extra.begin(), extra.end(), key) != extra.end())
                it.value() = kMask;
            else
                maskInPlace(it.value(), extra);
        }
    } else if (v.is_array()) {
        for (auto& item : v) maskInPlace(item, extra);
    }
}
} // namespace

nlohmann::ordered_json json(const nlohmann::ordered_json& value, std::initializer_list<std::string_view> extraKeys) {
    nlohmann::ordered_json copy = value;
    maskInPlace(copy, extraKeys);
    return copy;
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

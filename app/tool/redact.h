// The one redaction helper: what a log line may show of a request, a reply or a secret.
#pragma once
#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

namespace molv::redact {

// What stands in a log line in place of a hidden value.
inline constexpr const char* kMask = "<hidden>";

// Keys whose values never reach a log: printer data, passwords, key material.
bool isSecretKey(std::string_view key);

// A copy of the object with the value of every secret key (and of the extra keys) masked, at any depth.
nlohmann::ordered_json json(const nlohmann::ordered_json& value,
                            std::initializer_list<std::string_view> extraKeys = {});

// The plain text form of a request or reply for a log line: "{key: value, key: value}", nested objects
// and lists alike, texts without quotes, "null" for null; every secret value (as in `json`) masked.
QString plainText(const nlohmann::ordered_json& value, std::initializer_list<std::string_view> extraKeys = {});

// The mask itself, for a value that is secret as a whole (a setkey value, a PEM text).
QString hidden(const QString& secret);

// `text` with every occurrence of each non-empty secret masked: for error texts that may quote a
// password or a URL that carries one.
QString withoutSecrets(QString text, std::initializer_list<QString> secrets);

// An error text for a log line: as withoutSecrets, and the user-info of every address in it
// ("mysql://user:pass@host") masked too, since a store's connection error can quote its URL.
QString errorText(QString text, std::initializer_list<QString> secrets = {});

} // namespace molv::redact

// Result codes of the device service and the messages the operator sees for them.
#pragma once
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv::error_text {

inline constexpr int libCustomCodeBegin = 700;

// Code to translation key, 80 entries.
const QHash<int, QString>& errorText();
// Codes whose key is shown untranslated.
const QHash<int, QString>& errorUnknown();

// The message of a reply's `code` as it came; only a JSON integer is looked up, anything else
// (a code sent as text, a real number, no code, an integer beyond int) is "unknown".
QString errorCode(const nlohmann::ordered_json& code);
QString errorCode(int code);
// The message that comes with code 715.
QString errorCode715(const QString& message);

} // namespace molv::error_text

// Picks the text of the operator's language out of a configuration's language list.
#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::i18n {

// The language number of a locale name ("en_US" 1 ... "ja_JP" 7); none for any other name.
std::optional<int> languageNumber(const QString& locale);

// The `LanguageText` of the first element of `list` whose `LanguageType` is the locale's number
// (without a number only an element that has no `LanguageType` matches); `defaultText` when no
// element matches, its text is missing or empty, or `list` is not a list.
QString getLanguageText(const nlohmann::ordered_json& list, const QString& locale, const QString& defaultText);

} // namespace molv::i18n

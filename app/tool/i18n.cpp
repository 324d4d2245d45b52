#include "app/tool/i18n.h"

#include <array>
#include <utility>

namespace molv::i18n {

std::optional<int> languageNumber(const QString& locale) {
    static const std::array<std::pair<const char*, int>, 7> numbers{
        {{"en_US", 1}, {"zh_CN", 2}, {"zh_HK", 3}, {"pt_PT", 4}, {"ru_RU", 5}, {"ko_KR", 6}, {"ja_JP", 7}}};
    for (const auto& [name, number] : numbers)
        if (locale == QLatin1String(name)) return number;
    return std::nullopt;
}

QString getLanguageText(const nlohmann::ordered_json& list, const QString& locale, const QString& defaultText) {
    if (!list.is_array()) return defaultText;
    const std::optional<int> number = languageNumber(locale);
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        const auto type = element.find("LanguageType");
        const bool matches =
            number ? (type != element.end() && type->is_number() && *type == *number) : type == element.end();
        if (!matches) continue;
        const auto text = element.find("LanguageText");
        if (text == element.end() || !text->is_string()) return defaultText;
        const auto& value = text->get_ref<const std::string&>();
        return value.empty() ? defaultText : QString::fromStdString(value);
    }
    return defaultText;
}

} // namespace molv::i18n

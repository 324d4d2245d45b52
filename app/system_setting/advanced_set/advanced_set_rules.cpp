/*
 * Turns a section of the model configuration into what the page shows and what one printer's
 * download sends. The functions keep no state apart from the constant table of kinds(), where a
 * kind is found by its number or by its type text. Configuration values are checked for their JSON
 * type before use, so a wrong one leads to an empty or negative answer and not to an exception.
 */
#include "app/system_setting/advanced_set/advanced_set_rules.h"

#include "app/tool/device/fuction_type.h"

#include <limits>

namespace molv::advanced_set_rules {

namespace {

// Accepts JSON integers that fit an int. 5.0 and "5" give none because of their type, and
// 3000000000 gives none because it lies above 2147483647; the range test has to come before the
// narrowing cast.
std::optional<int> wholeNumber(const nlohmann::ordered_json& section, const char* key) {
    const nlohmann::ordered_json value = tools_rules::memberOf(section, key);
    if (!value.is_number_integer()) return std::nullopt;
    const auto n = value.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

// An empty string is a value like any other here, so an empty after_cmd does not make
// downloadPlan() refuse.
std::optional<QString> text(const nlohmann::ordered_json& section, const char* key) {
    const nlohmann::ordered_json value = tools_rules::memberOf(section, key);
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

// The rows must stay in the order of the Kind numbers without a gap, since info() finds a row by
// position and kindOf() takes the list's size as the highest number. The list is built once and
// lives on, so references and pointers to its rows stay valid.
const QList<KindInfo>& kinds() {
    static const QList<KindInfo> all = {
        {Kind::printerFirmware, QStringLiteral("firmware"), QStringLiteral("printerFireUpdate"),
         QStringLiteral("upgrade"), QStringLiteral("printerFirmware")},
        {Kind::wifiFirmware, QStringLiteral("wifi firmware"), QStringLiteral("wifiFireUpdate"),
         QStringLiteral("upgrade"), QStringLiteral("wifiFirmware")},
        {Kind::font, QStringLiteral("font"), QStringLiteral("fontUpdate"), QStringLiteral("down"),
         QStringLiteral("fontUpdate")},
        {Kind::webFile, QStringLiteral("webfile"), QStringLiteral("webFileDownload"), QStringLiteral("down"),
         QStringLiteral("webFileDownload")},
    };
    return all;
}

// Kind numbers start at 1 and positions at 0: font is 3 and stands at position 2. There is no
// range check, so a number from outside goes through kindOf() first.
const KindInfo& info(Kind kind) {
    return kinds()[static_cast<int>(kind) - 1];
}

std::optional<Kind> kindOf(int number) {
    if (number < 1 || number > static_cast<int>(kinds().size())) return std::nullopt;
    return static_cast<Kind>(number);
}

// Only the JSON value true enables a section; 1 or "true" does not.
bool isEnabled(const nlohmann::ordered_json& section) {
    const nlohmann::ordered_json flag = tools_rules::memberOf(section, "IsEnable");
    return flag.is_boolean() && flag.get<bool>();
}

// An empty result is what later stops the download with the "setFileType" notice.
QString methodFor(Kind kind, const nlohmann::ordered_json& section) {
    const nlohmann::ordered_json functionType = tools_rules::memberOf(section, "FunctionType");
    switch (kind) {
    case Kind::printerFirmware: return fuction_type::functionType(functionType);
    case Kind::wifiFirmware: return fuction_type::wifiFunctionType(functionType);
    case Kind::font: return fuction_type::fontFunctionType(functionType);
    case Kind::webFile: return fuction_type::webFunctionType(functionType);
    }
    return {};
}

bool actionShown(Kind kind, const nlohmann::ordered_json& section) {
    const nlohmann::ordered_json functionType = tools_rules::memberOf(section, "FunctionType");
    switch (kind) {
    case Kind::printerFirmware:
    case Kind::wifiFirmware:
        // Wi-Fi firmware too asks the printer firmware table: its button can show for a value its
        // own table lacks, and the press then ends in "setFileType".
        return !fuction_type::functionType(functionType).isEmpty();
    // Only a numeric 0 hides the button; the text "0" is not a number and leaves it shown.
    case Kind::font: return !(functionType.is_number() && functionType == 0);
    case Kind::webFile: return true;
    }
    return false;
}

std::optional<tools_rules::DownloadPlan> downloadPlan(const QString& type, const QString& method,
                                                      const nlohmann::ordered_json& section) {
    tools_rules::DownloadPlan plan;
    plan.type = type;
    plan.method = method;
    const bool knownType = std::any_of(kinds().begin(), kinds().end(), [&type](const KindInfo& k) {
        return k.type.compare(type, Qt::CaseInsensitive) == 0;
    });
    // Any other pair leaves here with the plan's default values beside the type and method set
    // above.
    if (!knownType || method.compare(QLatin1String("diy"), Qt::CaseInsensitive) != 0) return plan;
    const std::optional<int> preMethod = wholeNumber(section, "pre_method");
    const std::optional<int> downloadMethod = wholeNumber(section, "download_method");
    const std::optional<int> packageSize = wholeNumber(section, "PackageLength");
    const std::optional<QString> binParam = text(section, "bin_param");
    const std::optional<QString> afterCmd = text(section, "after_cmd");
    // All five values are needed, so a half-filled plan is never returned. The largest int is
    // refused as well, because adding one to it below would overflow.
    if (!preMethod || !downloadMethod || !packageSize || !binParam || !afterCmd ||
        *downloadMethod == std::numeric_limits<int>::max())
        return std::nullopt;
    plan.preMethod = *preMethod;
    // A download_method of 2 in the section is sent as 3.
    plan.downloadMethod = *downloadMethod + 1;
    plan.packageSize = *packageSize;
    plan.binParam = *binParam;
    plan.afterCmd = *afterCmd;
    return plan;
}

} // namespace molv::advanced_set_rules

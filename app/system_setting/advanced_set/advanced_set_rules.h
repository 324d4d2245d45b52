// The advanced page's pure rules: its four kinds of download (type text, section, method table,
// panel title, action button) and what one printer's FileDownLoad carries for a kind and method.
#pragma once
#include "app/system_setting/tools/tools_rules.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::advanced_set_rules {

// The kind numbers of the file choice.
enum class Kind { printerFirmware = 1, wifiFirmware = 2, font = 3, webFile = 4 };

struct KindInfo {
    Kind kind;
    QString type; // sent as "type" and kept with each progress entry
    QString titleKey; // the panel's title
    QString actionKey; // the action button's label
    QString name; // the stem of its widgets' object names
};

// In the order of the panels.
const QList<KindInfo>& kinds();
const KindInfo& info(Kind kind);
// The kind of a file-choice number 1 to 4; none for any other.
std::optional<Kind> kindOf(int number);

// IsEnable of a section; a missing section or flag is not enabled.
bool isEnabled(const nlohmann::ordered_json& section);
// The method of the section's FunctionType in the kind's table; empty when the table has none.
QString methodFor(Kind kind, const nlohmann::ordered_json& section);
// Whether the kind's action button shows: both firmware kinds when the printer firmware table gives
// a method for the section's FunctionType, a font unless its FunctionType is 0, a web file always.
bool actionShown(Kind kind, const nlohmann::ordered_json& section);

// The parameters of one printer's download (type and method compared without case). "diy" for one
// of the four types takes the section's five values, download_method plus one; any other method
// sends package size 0, pre-method 0, download method 1 and empty texts. None when "diy" finds a
// value missing or of another type (whole numbers for the three numbers, texts for the two texts).
std::optional<tools_rules::DownloadPlan> downloadPlan(const QString& type, const QString& method,
                                                      const nlohmann::ordered_json& section);

} // namespace molv::advanced_set_rules

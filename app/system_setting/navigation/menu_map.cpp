/*
 * Holds the table of settings pages and picks from it, in order, what the menu shows. menuKeys
 * turns the user's right, the printer count and the model's sections into keys, and updateMenuMap
 * looks these up in a list such as allEntries returns. An entry keeps its table index on the way,
 * so its place in the menu does not tell its page.
 */
#include "app/system_setting/navigation/menu_map.h"

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

// A section or flag that the entry lacks, or that is not a boolean true, counts as not enabled.
bool enabled(const Json& config, std::initializer_list<const char*> path) {
    // For FileParam and WebFileDownloadParam the pointer steps into the first, then into the
    // second, and IsEnable is read there; a flag on the outer section is not consulted.
    const Json* at = &config;
    for (const char* name : path) {
        if (!at->is_object()) return false;
        const auto it = at->find(name);
        if (it == at->end()) return false;
        at = &*it;
    }
    if (!at->is_object()) return false;
    const auto flag = at->find("IsEnable");
    return flag != at->end() && flag->is_boolean() && flag->get<bool>();
}

} // namespace

namespace menu_map {

QList<MenuMap> allEntries(const std::function<std::function<QWidget*()>(const QString& key)>& pageFor) {
    struct Row {
        const char* key;
        const char* icon;
        bool keepAlive;
    } rows[] = {{"deviceList", "home", false},   {"printerInfo", "info", true},  {"basicSet", "set", true},
                {"functionTest", "test", false}, {"portSet", "interface", true}, {"advancedSet", "advance", false},
                {"adminTools", "tool", false},   {"logs", "logs", false},        {"AutoSet", "home", false},
                {"help", "about", false},        {"user", "about", false}};
    QList<MenuMap> entries;
    // The place in the table becomes the index: deviceList gets 0 and user 10. A row inserted in
    // between shifts the index of those after it.
    int index = 0;
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        const QString icon = QStringLiteral("assets/svg/") + QLatin1String(row.icon);
        entries.append(MenuMap{key, icon + QStringLiteral(".svg"), icon + QStringLiteral("_on.svg"), index++,
                               pageFor ? pageFor(key) : std::function<QWidget*()>(), row.keepAlive});
    }
    return entries;
}

QStringList menuKeys(int lastCount, const std::optional<Json>& modelConfig, const std::optional<User>& user) {
    QStringList keys{QStringLiteral("user"), QStringLiteral("deviceList")};
    if (lastCount > 0 && modelConfig && user && user->editFlag == 1) {
        const Json& c = *modelConfig;
        if (lastCount == 1 && (enabled(c, {"PrinterInfoConfig", "PrinterInfoList"}) ||
                               enabled(c, {"PrinterInfoConfig", "PrinterStatusParam"})))
            keys << QStringLiteral("printerInfo");
        if (enabled(c, {"BasicSettingConfig"})) keys << QStringLiteral("basicSet");
        if (enabled(c, {"FunctionParam"})) keys << QStringLiteral("functionTest");
        if (enabled(c, {"ConnectSettingConfig"})) keys << QStringLiteral("portSet");
        if (enabled(c, {"UpdateParam"}) || enabled(c, {"FileParam", "WebFileDownloadParam"}))
            keys << QStringLiteral("advancedSet");
        keys << QStringLiteral("adminTools");
    }
    // With no printer selected the menu is user, deviceList, AutoSet, logs, help.
    keys << QStringLiteral("AutoSet") << QStringLiteral("logs") << QStringLiteral("help");
    return keys;
}

} // namespace menu_map

void updateMenuMap(QList<MenuMap>& shown, const QList<MenuMap>& all, const QStringList& keys) {
    // Cleared first, so `shown` and `all` must be different lists. A key without an entry is
    // skipped.
    shown.clear();
    for (const QString& key : keys)
        for (const MenuMap& entry : all)
            if (entry.key == key) {
                shown.append(entry);
                break;
            }
}

} // namespace molv

// The menu's entries and the rule of which it offers.
#include "app/system_setting/navigation/menu_map.h"

#include <gtest/gtest.h>

using namespace molv;

namespace {

using Json = nlohmann::ordered_json;

// The flag is a real JSON boolean. A string such as "true" counts as off, which the last case of
// the table below relies on.
Json section(bool on) {
    return Json{{"IsEnable", on}};
}

// Every section on, both printer information flags on.
Json fullConfig() {
    return Json{{"ModelName", "ML-420T"},
                {"PrinterInfoConfig", {{"PrinterInfoList", section(true)}, {"PrinterStatusParam", section(true)}}},
                {"BasicSettingConfig", section(true)},
                {"FunctionParam", section(true)},
                {"ConnectSettingConfig", section(true)},
                {"UpdateParam", section(true)},
                {"FileParam", {{"WebFileDownloadParam", section(true)}}}};
}

// The default has the edit right; editor(0) gives the same user without it, so a difference in the
// menu comes from that flag alone.
User editor(std::int64_t editFlag = 1) {
    User u;
    u.id = 1;
    u.userName = "op";
    u.type = 1;
    u.editFlag = editFlag;
    return u;
}

// These five entries are offered without a printer, a configuration or a user. The order is that
// of the menu column, not of the indices: "user" stands first although its index is 10.
const QStringList kBase{"user", "deviceList", "AutoSet", "logs", "help"};
const QStringList kFull{"user",        "deviceList", "printerInfo", "basicSet", "functionTest", "portSet",
                        "advancedSet", "adminTools", "AutoSet",     "logs",     "help"};

} // namespace

// Other code addresses pages by these indices, for example 2 for the basic settings, 7 for the
// logs and 10 for the user page, so moving an entry changes which page a tap opens.
TEST(MenuMap, TheElevenEntriesInIndexOrderWithTheirIcons) {
    const QList<MenuMap> all = menu_map::allEntries();
    ASSERT_EQ(all.size(), 11);
    const QStringList keys{"deviceList", "printerInfo", "basicSet", "functionTest", "portSet", "advancedSet",
                           "adminTools", "logs",        "AutoSet",  "help",         "user"};
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].index, i);
        EXPECT_EQ(all[i].key, keys[i]);
    }
    // AutoSet at index 8 shares its picture with the device list at index 0.
    EXPECT_EQ(all[8].icon, all[0].icon);
    EXPECT_EQ(all[10].activeIcon, "assets/svg/about_on.svg");
    EXPECT_EQ(all[4].icon, "assets/svg/interface.svg");
    QStringList alive;
    // Collected in index order, so the list compared below has to name the keys in that order too.
    for (const MenuMap& e : all)
        if (e.keepAlive) alive << e.key;
    EXPECT_EQ(alive, QStringList({"printerInfo", "basicSet", "portSet"}));
}

TEST(MenuMap, TheOfferedKeysFollowRightsCountAndSections) {
    // The variants build on one another: noInfo starts from noInfoList and so has both information
    // flags off, and neither and noFileParam both start from webOnly, where updates are already
    // off.
    Json noInfoList = fullConfig();
    noInfoList["PrinterInfoConfig"]["PrinterInfoList"] = section(false);
    Json noInfo = noInfoList;
    noInfo["PrinterInfoConfig"]["PrinterStatusParam"] = section(false);
    Json webOnly = fullConfig();
    webOnly["UpdateParam"] = section(false);
    Json neither = webOnly;
    neither["FileParam"]["WebFileDownloadParam"] = section(false);
    Json noFileParam = webOnly;
    // Removes the whole parent object, so the lookup of the nested web file flag has to cope with
    // a missing level, not just with a false value.
    noFileParam.erase("FileParam");
    // One section has no flag, one has a string for a flag, and the others are absent. Of the
    // printer entries only adminTools remains, which shows that it depends on no section.
    Json flagsMissing =
        Json{{"ModelName", "X"}, {"BasicSettingConfig", Json::object()}, {"FunctionParam", {{"IsEnable", "true"}}}};

    // A count of -1 is the state before any count event. An empty config means that no model
    // configuration is chosen, and an empty user that nobody is logged in; either one reduces the
    // menu to the base entries even with one printer.
    struct Case {
        const char* what;
        int count;
        std::optional<Json> config;
        std::optional<User> user;
        QStringList keys;
    } cases[] = {
        {"start", -1, fullConfig(), editor(), kBase},
        {"nothing selected", 0, fullConfig(), editor(), kBase},
        {"one printer", 1, fullConfig(), editor(), kFull},
        {"two printers: no printer information",
         2,
         fullConfig(),
         editor(),
         {"user", "deviceList", "basicSet", "functionTest", "portSet", "advancedSet", "adminTools", "AutoSet", "logs",
          "help"}},
        {"no edit right", 1, fullConfig(), editor(0), kBase},
        {"nobody logged in", 1, fullConfig(), std::nullopt, kBase},
        {"no model configuration", 1, std::nullopt, editor(), kBase},
        {"status flag alone offers printer information", 1, noInfoList, editor(), kFull},
        {"neither information flag",
         1,
         noInfo,
         editor(),
         {"user", "deviceList", "basicSet", "functionTest", "portSet", "advancedSet", "adminTools", "AutoSet", "logs",
          "help"}},
        {"web files without updates offer advanced", 1, webOnly, editor(), kFull},
        {"neither updates nor web files",
         1,
         neither,
         editor(),
         {"user", "deviceList", "printerInfo", "basicSet", "functionTest", "portSet", "adminTools", "AutoSet", "logs",
          "help"}},
        {"no file section",
         1,
         noFileParam,
         editor(),
         {"user", "deviceList", "printerInfo", "basicSet", "functionTest", "portSet", "adminTools", "AutoSet", "logs",
          "help"}},
        {"missing and non-boolean flags are off",
         1,
         flagsMissing,
         editor(),
         {"user", "deviceList", "adminTools", "AutoSet", "logs", "help"}},
    };
    // With two printers and everything switched on, only printerInfo drops out, since it is
    // offered for exactly one printer. With one printer it needs either of its two flags, just as
    // advancedSet needs either updates or web files.
    for (const Case& c : cases) EXPECT_EQ(menu_map::menuKeys(c.count, c.config, c.user), c.keys) << c.what;
}

TEST(MenuMap, UpdateRefillsTheListInKeyOrder) {
    const QList<MenuMap> all = menu_map::allEntries();
    // The list starts with all eleven entries, so a result of five also proves that the former
    // content is removed and not added to.
    QList<MenuMap> shown = all;
    updateMenuMap(shown, all, kBase);
    QStringList keys;
    for (const MenuMap& e : shown) keys << e.key;
    EXPECT_EQ(keys, kBase);
    // The entries keep their own index when they are rearranged: the first row is "user", still
    // with index 10.
    EXPECT_EQ(shown.first().index, 10);
}

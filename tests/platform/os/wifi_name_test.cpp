#include "platform/os/wifi_name.h"

#include <gtest/gtest.h>

using namespace molv::os;

TEST(WifiName, TheActiveLineOfNmcliWithItsEscapesUndone) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {"no:Other\nyes:Office\n", "Office"},
        {"yes:Cafe\\:5G\n", "Cafe:5G"},
        {"yes:back\\\\slash\r\n", "back\\slash"},
        {"yes:a:b\n", "a:b"}, // an unescaped colon still belongs to the name
        {"no:Office\nno:Home\n", std::nullopt},
        {"yes:\n", std::nullopt}, // active, but hidden: no name
        {"", std::nullopt},
    };
    for (const auto& [terse, name] : cases) EXPECT_EQ(parseNmcliActiveWifi(terse), name) << terse;
}

TEST(WifiName, NmcliIsAskedWithoutARescan) {
    const auto args = nmcliWifiArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "nmcli");
    EXPECT_EQ(std::vector<std::string>(args.end() - 2, args.end()), (std::vector<std::string>{"--rescan", "no"}));
    // Whatever this machine has, the question ends: a name or none, never an exception.
    EXPECT_NO_THROW(currentWifiName());
}

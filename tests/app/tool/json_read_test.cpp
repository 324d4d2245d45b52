// The one parse of outside JSON: what nlohmann's own parse gives, member order and repeated members
// included, and nothing for a text that nests deeper than the bound.
#include "app/tool/json_read.h"

#include <gtest/gtest.h>
#include <string>

using namespace molv;
using json_read::Json;

namespace {

std::string nested(std::size_t lists, const std::string& inner = "1") {
    return std::string(lists, '[') + inner + std::string(lists, ']');
}

// An object of `n` members "k0".."k<n-1>", then the members of `tail`.
std::string manyMembers(int n, const std::string& tail = {}) {
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + tail + "}";
}

} // namespace

TEST(JsonReadParse, GivesWhatThePlainParseGives) {
    const std::vector<std::string> texts{
        R"({"b":1,"a":[true,null,"x",-2,3.5,18446744073709551615],"c":{"z":{},"y":[]}})",
        R"({"a":1,"b":2,"a":3})", // a repeated member keeps its first place and takes the last value
        manyMembers(40, R"(,"k3":"again","k39":{"deep":[1]},"k0":null)"), // the same past the indexed size
        R"([{"a":1,"a":{"b":2,"b":3}}])",
        "  \"text\" ",
        "12",
        nested(json_read::kMaxDepth),
        std::string("{\"x\":") + nested(json_read::kMaxDepth - 1) + "}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const Json parsed = json_read::parse(text);
        ASSERT_FALSE(parsed.is_discarded());
        EXPECT_EQ(parsed.dump(), Json::parse(text).dump());
    }
}

TEST(JsonReadParse, RefusesMalformedTextAndTextNestedPastTheBound) {
    const std::vector<std::string> texts{
        "",
        "{\"a\":",
        "[1,]",
        "1e999",
        "{\"a\":1} x",
        nested(json_read::kMaxDepth + 1),
        std::string("{\"x\":") + nested(json_read::kMaxDepth) + "}",
        nested(100000),
        std::string(100000, '['),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_TRUE(json_read::parse(text).is_discarded());
    }
}

TEST(JsonReadParse, AnObjectOfManyMembersKeepsEveryMemberInOrder) {
    const Json parsed = json_read::parse(manyMembers(80000, R"(,"k79999":"last","k0":"first")"));
    ASSERT_TRUE(parsed.is_object());
    ASSERT_EQ(parsed.size(), 80000u);
    EXPECT_EQ(parsed.begin().key(), "k0");
    EXPECT_EQ(parsed.begin().value(), "first");
    EXPECT_EQ(parsed.at("k40000"), 40000);
    EXPECT_EQ(parsed.at("k79999"), "last");
    EXPECT_EQ((--parsed.end()).key(), "k79999");
}

// The redaction of JSON: secrets masked at any depth a value from outside may reach, and a value
// nested past it masked below that depth instead of walked.
#include "app/tool/json_read.h"
#include "app/tool/redact.h"

#include <gtest/gtest.h>

using namespace molv;
using json_read::Json;

TEST(RedactJson, MasksSecretsAtEveryDepthAndKeepsOrder) {
    const Json value = Json::parse(R"({"z":1,"data":"0A","list":[{"password":"p","keep":[{"Token":"t"}]}],"a":2})");
    EXPECT_EQ(redact::json(value).dump(),
              R"({"z":1,"data":"<hidden>","list":[{"password":"<hidden>","keep":[{"Token":"<hidden>"}]}],"a":2})");
    EXPECT_EQ(redact::json(value, {"z"}).at("z"), "<hidden>");
}

TEST(RedactJson, AValueNestedPastTheBoundIsMaskedBelowItWithoutAWalkThroughIt) {
    // Built in the program, not parsed: 100,000 nested lists, a secret at the top.
    Json value = Json::object();
    value["pwd"] = "secret";
    Json* inner = &value["list"];
    for (int i = 0; i < 100000; ++i) {
        *inner = Json::array({Json()});
        inner = &(*inner)[0];
    }
    const Json shown = redact::json(value);
    EXPECT_EQ(shown.at("pwd"), "<hidden>");
    const Json* level = &shown.at("list");
    std::size_t depth = 1;
    while (level->is_array()) {
        level = &(*level)[0];
        ++depth;
    }
    EXPECT_EQ(*level, "<hidden>");
    EXPECT_EQ(depth, json_read::kMaxDepth);
    EXPECT_FALSE(redact::plainText(value).contains(QStringLiteral("secret")));
}

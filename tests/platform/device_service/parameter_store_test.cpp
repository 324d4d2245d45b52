// Every parameter of the sample model configurations can be read from a simulated printer with no
// fixture values, and what is written is read back.
#include "platform/device_service/printer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace molv::sim;
using Json = nlohmann::ordered_json;

namespace {

// Every form item record (an object with a GUID) anywhere in the document.
void collect(const Json& node, std::vector<Json>& out) {
    if (node.is_object()) {
        if (node.contains("GUID") && node.contains("FunctionType")) {
            out.push_back(node);
            return;
        }
        for (const auto& [k, v] : node.items()) collect(v, out);
    } else if (node.is_array()) {
        for (const Json& v : node) collect(v, out);
    }
}

std::vector<Json> sampleItems() {
    std::vector<Json> items;
    for (const char* file : {"label_printers.json", "receipt_printers.json"}) {
        std::ifstream in(std::string(MOLV_TEST_SOURCE_DIR "/assets/config/models/") + file);
        collect(Json::parse(in), items);
    }
    return items;
}

Printer factoryPrinter() {
    Printer p;
    p.id = "p";
    p.name = "Front desk";
    p.sn = "SN-1";
    p.model = "ML-420T";
    p.firmware = "V1";
    p.ip = "10.0.0.7";
    p.mask = "255.255.255.0";
    p.gateway = "10.0.0.1";
    return p;
}

V1Command command(std::string verb, std::vector<std::string> args) {
    V1Command c;
    c.verb = std::move(verb);
    c.args = std::move(args);
    return c;
}

} // namespace

TEST(ParameterStore, EverySampleItemIsReadAndWrittenBack) {
    const std::vector<Json> items = sampleItems();
    ASSERT_GT(items.size(), 60u);
    Printer p = factoryPrinter();
    int checked = 0;
    for (const Json& item : items) {
        const std::string guid = item["GUID"];
        SCOPED_TRACE(guid);
        const int keyId = item["KeyID"];
        if (item["FunctionType"] == 1) {
            if (keyId == 0) continue; // buzzer children live in their master's bytes
            const size_t length = std::max(1, item["KeyLength"].get<int>());
            const KeyAddress address{1, static_cast<uint16_t>(keyId)};
            ASSERT_TRUE(p.readKey(address, length).has_value());

            V1Command set;
            set.verb = "setkey";
            set.hasTail = true;
            set.level = 1;
            set.keyId = static_cast<uint16_t>(keyId);
            set.length = static_cast<uint8_t>(length);
            for (size_t i = 0; i < length; ++i) set.value.push_back(static_cast<uint8_t>(i % 2 ? 2 : 1));
            p.execute(set);
            EXPECT_EQ(p.readKey(address, length), set.value);
        } else {
            const std::string valId = item["ValID"];
            const auto before = p.readValue(valId);
            ASSERT_TRUE(before.has_value());
            EXPECT_GT(before->size(), 1u); // more than the closing 0
            // The printer keeps DHCP as a flag and its resolution as a number.
            const std::string text = valId == "dhcp" ? "1" : valId == "dpi" ? "300" : "w-" + guid;
            p.execute(command("setval", {valId, text}));
            Bytes expected(text.begin(), text.end());
            expected.push_back(0);
            EXPECT_EQ(p.readValue(valId), expected);
        }
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST(ParameterStore, IdentityParametersShowTheFixtureAndFollowWrites) {
    Printer p = factoryPrinter();
    const auto key = [&p](uint16_t id, size_t length) { return *p.readKey({1, id}, length); };
    EXPECT_EQ(key(1, 10), (Bytes{'F', 'r', 'o', 'n', 't', ' ', 'd', 'e', 's', 'k'}));
    EXPECT_EQ(key(131, 4), (Bytes{7, 0, 0, 10})); // address keys keep the bytes last-first

    V1Command ip;
    ip.verb = "setkey";
    ip.hasTail = true;
    ip.level = 1;
    ip.keyId = 131;
    ip.length = 4;
    ip.value = {21, 10, 168, 192};
    p.execute(ip);
    EXPECT_EQ(p.ip, "192.168.10.21");
    p.execute(command("setval", {"gateway", "192.168.10.1"}));
    EXPECT_EQ(p.gateway, "192.168.10.1");
    EXPECT_EQ(key(133, 4), (Bytes{1, 10, 168, 192}));
    // A fixture's own value wins over the factory one.
    p.keys[{1, 100}] = {0x09};
    EXPECT_EQ(key(100, 1), Bytes{0x09});
    EXPECT_FALSE(p.readKey({1, 999}, 1).has_value());
}

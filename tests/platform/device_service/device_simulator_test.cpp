// The simulated device service's operations, answered over HTTP as the console's client sees them.
#include "platform/device_service/device_simulator.h"
#include "tests/platform/device_service/sim_client.h"
#include "tests/support/listen_backlog.h"

#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace molv::sim;
using namespace molv::sim::test;

namespace {
struct SimTest : ::testing::Test {
    SimTest() : sim(testPrinters()), port(sim.start()), client(port) {}

    ordered_json readBack(const std::string& handle, const std::string& hex, bool value = false) {
        return client.call("WriteAndReadData_Value_Key", handle,
                           {{"data", hex}, {"clearbuffer", 1}, {"type", value ? "value" : "key"}});
    }
    ordered_json writeData(const std::string& handle, const std::string& hex) {
        return client.call("WriteData", handle, {{"data", hex}, {"num", hexByteCount(hex)}});
    }

    DeviceSimulator sim;
    int port;
    SimClient client;
};

std::vector<std::string> keysOf(const ordered_json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}
} // namespace

TEST_F(SimTest, EveryReplyHasTheFiveFieldsInOrder) {
    const std::vector<std::string> expected{"code", "data", "msg", "printerid", "custom"};
    const std::string h = client.open(usbOpen("SN-U1"));
    for (const auto& [func, handle] : std::vector<std::pair<std::string, std::string>>{{"GetUseablePrinterList", ""},
                                                                                       {"SetDelayTime", h},
                                                                                       {"GetProcess", h},
                                                                                       {"ReadDataExist", h},
                                                                                       {"BroadcastRecv", ""},
                                                                                       {"SetDelayTime", "stale"},
                                                                                       {"NoSuchFunction", ""}}) {
        const auto r = client.call(func, handle, ordered_json::object());
        ASSERT_TRUE(r.is_object()) << func;
        EXPECT_EQ(keysOf(r), expected) << func;
        EXPECT_TRUE(r["code"].is_number_integer()) << func;
    }
    EXPECT_EQ(client.call("NoSuchFunction")["code"], 604);
    auto res = client.post("{not json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(ordered_json::parse(res->body)["code"], 603);
    EXPECT_TRUE(sim.requests().back().body.is_null()); // recorded all the same
}

TEST_F(SimTest, EachOpenGivesANewHandleAndRetiresTheOldOne) {
    const auto first = client.call("PrinterOpen", {}, usbOpen("SN-U1"));
    EXPECT_EQ(first["code"], 0);
    const std::string h1 = first["printerid"];
    ASSERT_FALSE(h1.empty());
    EXPECT_EQ(sim.handleOf("u1"), h1);

    const auto again = client.call("PrinterOpen", {}, usbOpen("SN-U1"));
    EXPECT_EQ(again["code"], 715);
    EXPECT_EQ(again["msg"], "ERROR_ALREADY_EXIST");
    const std::string h2 = again["printerid"];
    EXPECT_NE(h2, h1);

    EXPECT_EQ(client.call("SetDelayTime", h1, {{"time", 20}})["code"], -308);
    EXPECT_EQ(client.call("SetDelayTime", h2, {{"time", 20}})["code"], 0);
    EXPECT_EQ(client.call("PrinterClose", h2, {{"trytime", 2}})["code"], 0);
    EXPECT_EQ(client.call("PrinterClose", h2, {{"trytime", 2}})["code"], -308);
    EXPECT_EQ(sim.handleOf("u1"), "");
    EXPECT_EQ(client.call("PrinterOpen", {}, usbOpen("SN-U1"))["code"], 0);
}

TEST_F(SimTest, OpenFindsThePrinterByItsConnection) {
    auto with = [](ordered_json p, const char* key, ordered_json v) {
        p[key] = std::move(v);
        return p;
    };
    ordered_json net = with(with(usbOpen(""), "type", "NET"), "ip", "192.168.10.21");
    struct Case {
        ordered_json params;
        int code;
        std::string printer;
    };
    const std::vector<Case> cases = {
        {usbOpen("SN-U2"), 0, "u2"},
        {usbOpen("SN-NONE"), -372, ""},
        {usbOpen("SN-U3"), -372, ""}, // unplugged
        {with(usbOpen(""), "type", "COM3"), 0, "c1"},
        {with(usbOpen(""), "type", "COM9"), -311, ""},
        {with(net, "port", 9100), 0, "n1"},
        {with(with(net, "port", "9100"), "ip", "192.168.10.31"), 0, "p1"},
        {with(net, "port", 9101), -311, ""},
    };
    for (const auto& c : cases) {
        const auto r = client.call("PrinterOpen", {}, c.params);
        EXPECT_EQ(r["code"], c.code) << c.params.dump();
        if (!c.printer.empty()) {
            EXPECT_EQ(sim.handleOf(c.printer), r["printerid"]) << c.params.dump();
        }
    }
}

TEST_F(SimTest, PrinterListsByKind) {
    const auto usb = client.call("GetPrinterList", {}, {{"type", "usb"}, {"timeout", 5000}});
    EXPECT_EQ(usb["code"], 0);
    EXPECT_EQ(usb["custom"]["printerlist"], ordered_json::parse(R"([{"sn":"SN-U1","name":"Label U1"},
        {"sn":"SN-U2","name":"Receipt U2"}])"));

    const auto expectedNet = ordered_json::parse(R"([
        {"name":"KL-610","sn":"SN-N1","ip":"192.168.10.21","port":9100,"fw":"V3.0.1"},
        {"name":"KP-58","sn":"SN-P1","ip":"192.168.10.31","port":9100,"fw":"V1.2.0"}])");
    for (const char* kind : {"net(label);net(pos)", "net(pos)net(label)"})
        EXPECT_EQ(client.call("GetPrinterList", {}, {{"type", kind}, {"timeout", 5000}})["custom"]["printerlist"],
                  expectedNet)
            << kind;
    EXPECT_EQ(client.call("GetPrinterList", {}, {{"type", "net(pos)"}})["custom"]["printerlist"].size(), 1u);

    const std::string h1 = client.open(usbOpen("SN-U1"));
    const std::string h2 = client.open(usbOpen("SN-U2"));
    const auto usable = client.call("GetUseablePrinterList");
    ASSERT_EQ(usable["code"], 0);
    std::vector<std::string> guids;
    for (const auto& e : usable["custom"]["printerlist"]) guids.push_back(e["guid"]);
    EXPECT_EQ(guids, (std::vector<std::string>{h1, h2}));
}

TEST_F(SimTest, KeyParametersRoundTripThroughTheStore) {
    const std::string h = client.open(usbOpen("SN-U1"));
    // Numeric, address and text keys: what setkey stored, getkey reads back at the asked length.
    struct Case {
        int key;
        int length;
        std::string value;
        std::string readBack;
    };
    const std::vector<Case> cases = {
        {100, 1, "ff", "ff"},
        {101, 2, "2c 01", "2c 01"},
        {300, 4, "0A 01 A8 C0", "0a 01 a8 c0"},
        {301, 6, "aa bb cc dd ee ff", "aa bb cc dd ee ff"},
        {312, 4, "41 42", "41 42 00 00"},
    };
    for (const auto& c : cases) {
        const auto w = readBack(h, setKey(c.key, c.length, c.value));
        EXPECT_EQ(w["code"], 0);
        const auto r = readBack(h, getKey(c.key, c.length));
        EXPECT_EQ(r["code"], 0);
        EXPECT_EQ(r["data"], c.readBack) << c.key;
    }
    EXPECT_EQ(sim.printer("u1").keys.at({1, 101}), (Bytes{0x2c, 0x01}));
    // A text key asked with length 32 is padded with zeros; an unknown key gives no answer.
    EXPECT_EQ(readBack(h, getKey(312, 32))["data"].get<std::string>().substr(0, 11), "41 42 00 00");
    EXPECT_EQ(readBack(h, getKey(999, 2))["data"], "");
    // The level-00 model query and the resolution key answer from the printer's identity.
    EXPECT_EQ(readBack(h, getKey(4, 8, 0))["data"], "4b 4c 2d 34 32 30 00 00");
    EXPECT_EQ(readBack(h, getKey(253, 2))["data"], "cb 00");
}

TEST_F(SimTest, TheResolutionTakesWhatFitsAndRefusesTheRest) {
    const std::string h = client.open(usbOpen("SN-U1"));
    struct Case {
        std::string command;
        int code;
        int dpi; // afterwards
    };
    const std::vector<Case> cases{
        {setKey(253, 2, "2c 01"), 0, 300},
        {setKey(253, 3, "70 11 01"), 0, 70000},
        {setKey(253, 4, "00 00 00 01"), -30, 70000}, // would overflow the resolution
        {setKey(253, 5, "cb 00 00 00 00"), -30, 70000},
        {v1("setval \"dpi\" \"600\""), 0, 600},
        {v1("setval \"dpi\" \"99999999999\""), -30, 600},
        {v1("setval \"dpi\" \"-5\""), -30, 600},
        {v1("setval \"dpi\" \"3oo\""), -30, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto reply = readBack(h, c.command);
        EXPECT_EQ(reply["code"], c.code);
        if (c.code != 0) {
            EXPECT_NE(reply["msg"].get<std::string>().find("resolution"), std::string::npos) << reply["msg"];
        }
        EXPECT_EQ(sim.printer("u1").dpi, c.dpi);
    }
    EXPECT_EQ(readBack(h, setKey(253, 3, "70 11 01"))["code"], 0);
    EXPECT_EQ(readBack(h, getKey(253, 3))["data"], "70 11 01");
    EXPECT_EQ(writeData(h, setKey(253, 4, "01 02 03 04"))["code"], -30);
}

TEST_F(SimTest, KeyThreeTwelveNamesTheFixturesCommandLanguage) {
    const std::string h = client.open(usbOpen("SN-U1"));
    for (const char* language : {"00", "01", "02"}) {
        sim.updatePrinter("u1", [&](Printer& p) { p.commandLanguage = parseBytes(language, "language").at(0); });
        // The query as the console sends it: WriteAndReadDataExist with the one-byte getkey.
        const auto r =
            client.call("WriteAndReadDataExist", h, {{"data", getKey(312, 1)}, {"trytime", 3}, {"clearbuffer", 1}});
        EXPECT_EQ(r["data"], language);
        // Asked for more, it answers the language byte padded, not the stored key.
        EXPECT_EQ(readBack(h, getKey(312, 4))["data"], std::string(language) + " 00 00 00");
    }
    EXPECT_EQ(parsePrinters(ordered_json::parse(R"({"printers": [{"id": "p", "commandLanguage": "01"}]})"))
                  .at(0)
                  .commandLanguage,
              std::optional<uint8_t>(1));
    for (const char* bad : {"", "01 02", "zz"})
        EXPECT_THROW(parsePrinters(ordered_json{{"printers", {{{"id", "p"}, {"commandLanguage", bad}}}}}),
                     std::runtime_error)
            << bad;
}

TEST(SimFixture, KeyIdsOutsideTheirRangeAreRefused) {
    const auto withKey = [](const std::string& key) {
        return ordered_json{{"printers", ordered_json::array({{{"id", "p"}, {"keys", {{key, "01"}}}}})}};
    };
    for (const char* good : {"253", "1:253", "0:4", "65535", "255:65535"})
        EXPECT_NO_THROW(parsePrinters(withKey(good))) << good;
    for (const char* bad : {"70000", "1:70000", "256:1", "-1", "12a", "", "1:", "99999999999999999999"}) {
        try {
            parsePrinters(withKey(bad));
            ADD_FAILURE() << bad << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

TEST(SimFixture, NumbersOutsideTheirFieldAreRefusedByName) {
    const auto with = [](const char* field, ordered_json value) {
        return ordered_json{{"printers", ordered_json::array({{{"id", "p"}, {field, value}}})}};
    };
    EXPECT_EQ(parsePrinters(with("port", 9100)).at(0).port, 9100);
    EXPECT_EQ(parsePrinters(with("dpi", 300)).at(0).dpi, 300);
    EXPECT_EQ(parsePrinters(with("downloadPolls", 0)).at(0).downloadPolls, 0);
    struct Case {
        const char* field;
        ordered_json value;
    };
    for (const auto& c : std::vector<Case>{{"port", 1e30},
                                           {"port", 70000},
                                           {"port", -1},
                                           {"port", 80.5},
                                           {"port", "9100"},
                                           {"dpi", 0},
                                           {"dpi", 18446744073709551615ull},
                                           {"dpi", -1e300},
                                           {"downloadPolls", 1e9}}) {
        try {
            parsePrinters(with(c.field, c.value));
            ADD_FAILURE() << c.field << " " << c.value.dump() << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("bad ") + c.field), std::string::npos) << e.what();
        }
    }
}

TEST_F(SimTest, ValuesStatusAndFileListsAnswerGetval) {
    const std::string h = client.open(usbOpen("SN-U1"));
    EXPECT_EQ(writeData(h, v1("setval \"print_mode\" \"transfer\""))["code"], 0);
    EXPECT_EQ(sim.printer("u1").values.at("print_mode"), "transfer");
    struct Case {
        std::string valId;
        std::string data;
    };
    for (const auto& c :
         std::vector<Case>{{"print_mode", "74 72 61 6e 73 66 65 72 00"},
                           {"printer_status", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
                           {"dpi", "32 30 33 00"},
                           {"fw_version", "56 32 2e 31 2e 34 00"},
                           {"bitmaps", "6c 6f 67 6f 2e 62 6d 70 2c 73 65 61 6c 2e 70 6e 67 00"},
                           {"fonts", "00"},
                           {"no_such_value", ""}})
        EXPECT_EQ(readBack(h, v1("getval \"" + c.valId + "\""), true)["data"], c.data) << c.valId;

    writeData(h, v1("do \"delete\" \"bitmaps\" \"logo.bmp\""));
    EXPECT_EQ(sim.printer("u1").files.at("bitmaps"), std::vector<std::string>{"seal.png"});
    writeData(h, v1("do \"unlock_para\""));
    EXPECT_TRUE(sim.printer("u1").unlocked);
    writeData(h, v1("do \"reset_printer\""));
    EXPECT_FALSE(sim.printer("u1").unlocked);

    const std::string h2 = client.open(usbOpen("SN-U2"));
    EXPECT_EQ(readBack(h2, v1("getval \"printer_status\""), true)["data"], "ff ff ff 00 00");
}

TEST_F(SimTest, UnbalancedQuotesAndWideCharactersReachTheStore) {
    const std::string h = client.open(usbOpen("SN-U1"));
    struct Case {
        std::string command;
        std::string stored;
    };
    for (const auto& c : std::vector<Case>{{"setval \"v\" \"a\"b\"", "a\"b"},
                                           {"setval \"v\" \"\"\"", "\""},
                                           {"setval \"v\" \"中文\"", "中文"},
                                           {"setval \"v\" \"x\" \"y\"", "x\" \"y"}}) {
        EXPECT_EQ(writeData(h, v1(c.command))["code"], 0) << c.command;
        EXPECT_EQ(sim.printer("u1").values.at("v"), c.stored) << c.command;
    }
}

TEST_F(SimTest, WriteDataChecksNumByTheHexDigitRule) {
    const std::string h = client.open(usbOpen("SN-U1"));
    const std::string wide = v1("setval \"v\" \"中\""); // 中 is one 4-digit token
    struct Case {
        std::string data;
        ordered_json num;
        int code;
    };
    const std::vector<Case> cases = {
        {"1b 1c 26 ", 3, 0},
        {"1b 1c", 2, 0},
        {"", 0, 0},
        {wide, hexByteCount(wide), 0},
        {wide, static_cast<long long>(parseHexUnits(wide)->size()), -1}, // one per token is wrong here
        {"1b 1c", 3, -1},
        {"1b 1c", "2", -1},
        {"1b 1c", nullptr, -1},
        {"zz", 1, -30},
    };
    for (const auto& c : cases) {
        ordered_json params{{"data", c.data}};
        if (!c.num.is_null()) params["num"] = c.num;
        EXPECT_EQ(client.call("WriteData", h, params)["code"], c.code) << c.data << " num " << c.num.dump();
    }
    const auto records = sim.requests("WriteData");
    ASSERT_EQ(records.size(), cases.size());
    EXPECT_TRUE(records[3].numMatches);
    EXPECT_FALSE(records[4].numMatches);
    // A refused write does not reach the printer.
    EXPECT_EQ(sim.printer("u1").values.count("v"), 1u);
    EXPECT_EQ(sim.printer("u1").values.at("v"), "中");
}

TEST_F(SimTest, OutputWaitsUntilReadAndClearBufferDropsIt) {
    const std::string h = client.open(usbOpen("SN-U1"));
    writeData(h, v1("getval \"dpi\""));
    EXPECT_EQ(client.call("ReadDataExist", h, {{"trytime", 10}})["data"], "32 30 33 00");
    EXPECT_EQ(client.call("ReadDataExist", h, {{"trytime", 10}})["data"], "");

    writeData(h, v1("getval \"dpi\""));
    EXPECT_EQ(client.call("WriteAndReadDataEOF", h, {{"data", ""}, {"trytime", 10}, {"clearbuffer", 0}})["data"],
              "32 30 33 00");
    writeData(h, v1("getval \"dpi\""));
    const auto exist = client.call("WriteAndReadDataExist", h,
                                   {{"data", v1("getval \"print_mode\"")},
                                    {"trytime", 3},
                                    {"clearbuffer", 1},
                                    {"waitbeforereading", 100},
                                    {"customwaittime", 100}});
    EXPECT_EQ(exist["data"], "74 68 65 72 6d 61 6c 00");
}

TEST_F(SimTest, DownloadProgressIsTextAndItsCodeANumber) {
    const std::string h = client.open(usbOpen("SN-U1"));
    ordered_json params{
        {"type", "firmware"}, {"method", "bin"}, {"path", "/nonexistent/fw.bin"}, {"packagesize", 1024}};
    EXPECT_EQ(client.call("FileDownLoad", h, params)["code"], -20);

    QTemporaryDir dir;
    const std::string path = dir.filePath("fw.bin").toStdString();
    std::ofstream(path) << "firmware";
    params["path"] = path;
    EXPECT_EQ(client.call("FileDownLoad", h, params)["code"], 0);
    const auto p1 = client.call("GetProcess", h);
    EXPECT_EQ(p1["code"], 0);
    EXPECT_EQ(p1["custom"], ordered_json::parse(R"({"value":"50","code":702})"));
    EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"100","code":0})"));
    EXPECT_EQ(sim.printer("u1").download.path, path);
}

TEST_F(SimTest, AFinishedDownloadJoinsItsListAndScriptedPollsAnswerInOrder) {
    const std::string h = client.open(usbOpen("SN-U1"));
    QTemporaryDir dir;
    const std::string path = dir.filePath("box.prn").toStdString();
    std::ofstream(path) << "^XA^XZ";
    sim.updatePrinter("u1", [](Printer& p) { p.processSteps = {{"10", 702}, {"-", 705}, {"100", 0}}; });
    EXPECT_EQ(client.call("FileDownLoad", h, {{"type", "template"}, {"method", "diy"}, {"path", path}})["code"], 0);
    EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"10","code":702})"));
    EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"-","code":705})"));
    EXPECT_TRUE(sim.printer("u1").files["labels"].empty()) << "not finished yet";
    EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"100","code":0})"));
    EXPECT_EQ(sim.printer("u1").files.at("labels"), std::vector<std::string>{"box.prn"});
}

TEST_F(SimTest, TheFourAdvancedKindsAreDownloadedAndPolledToTheirEnd) {
    const std::string h = client.open(usbOpen("SN-U1"));
    QTemporaryDir dir;
    for (const char* type : {"firmware", "wifi firmware", "font", "webfile"}) {
        SCOPED_TRACE(type);
        const std::string name = std::string(type) == "wifi firmware" ? "wifi.bin" : std::string(type) + ".bin";
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << type;
        ASSERT_EQ(client.call("FileDownLoad", h, {{"type", type}, {"method", "diy"}, {"path", path}})["code"], 0);
        EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"50","code":702})"));
        EXPECT_EQ(sim.printer("u1").installed.count(type), 0u) << "not finished yet";
        EXPECT_EQ(client.call("GetProcess", h)["custom"], ordered_json::parse(R"({"value":"100","code":0})"));
        EXPECT_EQ(sim.printer("u1").installed.at(type), name);
    }
    EXPECT_TRUE(sim.printer("u1").files["fonts"].empty()) << "a font library is not a stored vector font";
}

TEST_F(SimTest, AReceiptPrinterKeepsItsImagesAsNvGraphicsKeys) {
    const std::string h = client.open(usbOpen("SN-U1"));
    sim.updatePrinter("u1", [](Printer& p) {
        p.nvGraphics = true;
        p.nvImages = {"01", "02"};
    });
    const auto list = [&] {
        return client.call("WriteAndReadDataExist", h,
                           {{"data", "1d 28 4c 04 00 30 40 4b 43"}, {"trytime", 3}, {"clearbuffer", 1}})["data"];
    };
    EXPECT_EQ(list(), "37 72 40 30 31 30 32 00");
    writeData(h, "1b 40 1d 28 4c 04 00 30 42 30 31");
    EXPECT_EQ(list(), "37 72 40 30 32 00");
    EXPECT_NE(toHex(sim.printer("u1").received).find("1b 40 1d 28 4c 04 00 30 42 30 31"), std::string::npos);

    const auto before = sim.printer("u1").files["bitmaps"];
    QTemporaryDir dir;
    const std::string path = dir.filePath("logo.bmp").toStdString();
    std::ofstream(path) << "BM";
    client.call("FileDownLoad", h, {{"type", "image"}, {"method", "common"}, {"path", path}});
    for (int poll = 0; poll < 10 && client.call("GetProcess", h)["custom"]["code"] != 0; ++poll) {
    }
    EXPECT_EQ(list(), "37 72 40 30 32 30 31 00") << "the download took the first free key";
    writeData(h, "1d 28 4c 05 00 30 41 43 4c 52");
    EXPECT_EQ(list(), "37 72 40 00");
    EXPECT_EQ(sim.printer("u1").files["bitmaps"], before) << "a receipt printer keeps no file names";
}

TEST_F(SimTest, BroadcastStaysInMemory) {
    const std::string search = "67 65 74 76 61 6c 20 22 70 72 69 6e 74 65 72 5f 6d 65 73 73 61 67 65 22";
    EXPECT_EQ(client.call("BroadcastSend", {}, {{"data", search}, {"timeout", 3000}})["code"], 0);
    ordered_json recv = request("BroadcastRecv", {}, {{"timeout", 3000}, {"datatype", 1}});
    recv["taskid"] = "007";
    recv.erase("custom");
    const auto res = client.post(recv.dump());
    ASSERT_TRUE(res);
    const auto list = ordered_json::parse(res->body)["custom"]["printerlist"];
    EXPECT_EQ(list, ordered_json::parse(R"([
        {"IP":"192.168.10.21","SN":"SN-N1","port":9100,"mask":"255.255.255.0","gateway":"192.168.10.1",
         "dhcp":"STATIC","type":"ETH"},
        {"IP":"192.168.10.31","SN":"SN-P1","port":9100,"mask":"255.255.255.0","gateway":"",
         "dhcp":"DHCP","type":"WIFI"}])"));

    EXPECT_EQ(client.call("BroadcastSend", {}, {{"data", "63 66 67 01"}, {"timeout", 3000}})["code"], 0);
    sim.queueBroadcastText("cfg ok");
    EXPECT_EQ(client.call("BroadcastRecv", {}, {{"timeout", 3000}, {"datatype", 0}})["data"], "cfg ok");
    EXPECT_EQ(client.call("BroadcastRecv", {}, {{"timeout", 3000}, {"datatype", 0}})["data"], "");
    EXPECT_EQ(sim.requests("BroadcastSend").at(1).units, (Units{0x63, 0x66, 0x67, 0x01}));
    EXPECT_EQ(client.call("BroadcastRecv", {}, {{"timeout", 3000}, {"datatype", 1}})["custom"]["printerlist"],
              ordered_json::array())
        << "only the search is answered with the printers";
}

TEST_F(SimTest, RecordsWhatEachPrinterReceived) {
    const std::string h = client.open(usbOpen("SN-U1"));
    readBack(h, setKey(100, 1, "05"));
    const auto records = sim.requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].funcname, "PrinterOpen");
    EXPECT_EQ(records[0].printer, "u1");
    EXPECT_EQ(records[0].params["sn"], "SN-U1");
    const auto& write = records[1];
    EXPECT_EQ(write.funcname, "WriteAndReadData_Value_Key");
    EXPECT_EQ(write.handle, h);
    EXPECT_EQ(write.printer, "u1");
    EXPECT_EQ(write.body["taskid"], "123");
    ASSERT_EQ(write.commands.size(), 1u);
    EXPECT_EQ(write.commands[0].verb, "setkey");
    EXPECT_EQ(write.commands[0].keyId, 100);
    EXPECT_EQ(write.commands[0].value, Bytes{0x05});
    EXPECT_EQ(write.units.front(), 0x1B);
    sim.clearRequests();
    EXPECT_TRUE(sim.requests().empty());
}

// Connections of a UI and a status worker, plus a batch of five, are served at the same time: requests
// held by a delay do not keep another one waiting.
TEST_F(SimTest, HeldRequestsDoNotBlockOthers) {
    sim.addFault({.kind = Fault::Kind::Delay, .funcname = "GetProcess", .delayMs = 20000});
    std::atomic<int> finished{0};
    std::vector<std::thread> held;
    for (int i = 0; i < 10; ++i)
        held.emplace_back([&] {
            SimClient c(port, 30000);
            c.call("GetProcess", "x");
            ++finished;
        });
    // Wait until all ten are inside the simulator.
    while (sim.requests("GetProcess").size() < 10) std::this_thread::yield();
    SimClient other(port);
    EXPECT_EQ(other.call("GetUseablePrinterList")["code"], 0);
    EXPECT_EQ(finished.load(), 0);
    sim.stop(); // releases the held requests
    for (auto& t : held) t.join();
}

TEST(SimRecords, ALimitKeepsOnlyTheLatestRequests) {
    DeviceSimulator::Options options;
    options.maxRecords = 2;
    DeviceSimulator sim(testPrinters(), options);
    SimClient client(sim.start());
    for (const char* func : {"GetUseablePrinterList", "GetProcess", "ReadDataExist"}) client.call(func);
    const auto records = sim.requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].funcname, "GetProcess");
    EXPECT_EQ(records[1].funcname, "ReadDataExist");
}

// The certificate steps: do names the kind, the next WriteAndReadDataExist carries the PEM text.
TEST_F(SimTest, ACertificateStepKeepsOnlyAPemBlockOfTheArmedKind) {
    const std::string h = client.open(usbOpen("SN-U1"));
    const std::string cert = "junk\n-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n";
    const std::string key = "-----BEGIN PRIVATE KEY-----\nREVG\n-----END PRIVATE KEY-----\n";
    auto step = [&](const std::string& name, const std::string& pem) {
        writeData(h, v1("do \"" + name + "\""));
        return client.call("WriteAndReadDataExist", h,
                           {{"data", unitsHex(pem)},
                            {"trytime", 3},
                            {"clearbuffer", 1},
                            {"waitbeforereading", 100},
                            {"customwaittime", 100}})["code"];
    };
    struct Case {
        std::string name, pem;
        int code;
    } cases[] = {
        {"wifi_client_cert", cert, 0},
        {"wifi_client_key", key, 0},
        {"wifi_root_ca", cert, 0},
        {"wifi_client_key", cert, -30},
        {"wifi_root_ca", key, -30},
        {"wifi_client_cert", "", -30},
        {"wifi_root_ca", "-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n", -30},
    };
    for (const Case& c : cases) EXPECT_EQ(step(c.name, c.pem), c.code) << c.name << " " << c.pem;
    const Printer p = sim.printer("u1");
    EXPECT_EQ(p.certificates.at("wifi_client_cert"), cert);
    EXPECT_EQ(p.certificates.at("wifi_client_key"), key);
    EXPECT_EQ(p.certificates.size(), 3u) << "a refused payload replaces nothing";
    EXPECT_TRUE(p.armedCertificate.empty());
    // Without an armed step the exchange runs commands as always.
    EXPECT_EQ(client.call("WriteAndReadDataExist", h, {{"data", unitsHex(key)}, {"clearbuffer", 1}})["code"], 0);
}

TEST_F(SimTest, ServerSetupKeysAndTheParameterSaveAreKept) {
    const std::string h = client.open(usbOpen("SN-U1"));
    std::string zeros;
    for (int i = 0; i < 32; ++i) zeros += i ? " 00" : "00";
    writeData(h, v1("do \"unlock_para\""));
    for (const int keyId : {160, 125, 161})
        EXPECT_EQ(
            client.call("WriteAndReadDataExist", h, {{"data", setKey(keyId, 32, zeros)}, {"clearbuffer", 1}})["code"],
            0);
    writeData(h, v1("do \"save_param_zone\""));
    const Printer p = sim.printer("u1");
    for (const int keyId : {160, 125, 161})
        EXPECT_EQ(p.keys.at(KeyAddress{1, static_cast<uint16_t>(keyId)}), Bytes(32, 0)) << keyId;
    EXPECT_EQ(p.paramZoneSaves, 1);
}

// A fleet's connect opens every printer at once: the connections it opens together are all taken,
// none left to the kernel's handshake retries.
TEST_F(SimTest, AThousandConnectionsOpenedAtOnceAreAllAnswered) {
    constexpr int kConnections = 1000;
    EXPECT_GE(molv::test::listenBacklog(port), kConnections);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    std::vector<int> fds;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    const std::string body = request("GetUseablePrinterList", "", ordered_json::object()).dump();
    const std::string text = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
                             "application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    int answered = 0;
    for (const int fd : fds) {
        pollfd writable{fd, POLLOUT, 0};
        std::string reply;
        if (::poll(&writable, 1, 60000) == 1 &&
            ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size())) {
            for (;;) {
                pollfd readable{fd, POLLIN, 0};
                char buffer[4096];
                if (::poll(&readable, 1, 60000) != 1) break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                reply.append(buffer, size_t(n));
            }
        }
        if (reply.rfind("HTTP/1.1 200", 0) == 0) ++answered;
        ::close(fd);
    }
    EXPECT_EQ(answered, kConnections);
}

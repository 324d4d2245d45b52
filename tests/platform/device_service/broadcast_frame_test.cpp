// The simulated service's broadcast side: which settings frames it takes, what the addressed printer
// does with them, its echoes (scripted ones too) and the search that lists the printers.
#include "platform/device_service/broadcast_frame.h"
#include "platform/device_service/device_simulator.h"
#include "tests/platform/device_service/sim_client.h"

#include <gtest/gtest.h>

using namespace molv::sim;
using namespace molv::sim::test;

namespace {

const std::string kSearch = "67 65 74 76 61 6c 20 22 70 72 69 6e 74 65 72 5f 6d 65 73 73 61 67 65 22";

// The bytes of "hh hh ..." (any blanks).
Bytes bytesOf(const std::string& hex) {
    return parseBytes(hex, "test");
}

std::string hexOf(const Bytes& bytes) {
    return toHex(bytes);
}

// A frame as the console sends it: tag, packet, the command's bytes and the checksum.
std::string frame(const std::string& sn, int packet, const std::string& commandHex) {
    const std::string head = "cfg\"" + sn + "\"" + std::string(1, static_cast<char>(packet));
    Bytes b;
    for (const char c : head) b.push_back(static_cast<uint8_t>(c));
    for (const uint8_t c : bytesOf(commandHex)) b.push_back(c);
    unsigned sum = 0;
    for (uint8_t x : b) sum += x;
    b.push_back(static_cast<uint8_t>((sum % 256) >> 1));
    return hexOf(b);
}

std::string doCmd(const std::string& name) {
    return v1("do \"" + name + "\"");
}

std::string addressKey(int key, const std::string& valueHex) {
    return setKey(key, 4, valueHex);
}

TEST(BroadcastFrameParse, TakesOnlyStrictFramesWithTheirChecksum) {
    // The worked example: serial number A1, packet 1, unlock, checksum 74.
    const std::string unlock = "63 66 67 22 41 31 22 01 1b 1c 26 20 56 31 20 64 6f 20 22 75 6e 6c 6f 63 6b 5f 70 61 72 "
                               "61 22 0d 0a 74";
    struct Case {
        std::string hex;
        bool taken;
        std::string why;
    };
    std::string upper = unlock;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<Case> cases = {
        {unlock, true, ""},
        {upper, true, ""},
        {unlock.substr(0, unlock.size() - 2) + "75", false, "wrong checksum"},
        {unlock.substr(0, unlock.size() - 3) + "  74", false, "two blanks in a row"},
        {unlock + " ", false, "a blank at the end"},
        {" " + unlock, false, "not two hex digits"},
        {"63 66 67 01", false, "no cfg\" tag"},
        {frame("A1", 2, doCmd("unlock_para") + doCmd("save_param_zone")), false, "not exactly one command"},
        {frame("A1", 2, "41 42"), false, "not exactly one command"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto parsed = parseBroadcastFrame(c.hex, &why);
        EXPECT_EQ(parsed.has_value(), c.taken) << c.hex;
        if (c.taken) {
            EXPECT_EQ(parsed->sn, "A1");
            EXPECT_EQ(parsed->packet, 1);
            EXPECT_EQ(parsed->command.verb, "do");
            EXPECT_EQ(parsed->command.args, std::vector<std::string>{"unlock_para"});
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.hex << ": " << why;
        }
    }
    EXPECT_TRUE(isBroadcastSearch(kSearch));
    EXPECT_FALSE(isBroadcastSearch(kSearch + " 00"));
    EXPECT_FALSE(isBroadcastSearch(v1("getval \"printer_message\"")));
}

struct BroadcastSim : ::testing::Test {
    BroadcastSim() : sim(testPrinters()), port(sim.start()), client(port) {}

    void send(const std::string& hex) {
        ASSERT_EQ(client.call("BroadcastSend", {}, {{"data", hex}, {"timeout", 2000}})["code"], 0);
    }
    std::string echo() {
        const auto r = client.call("BroadcastRecv", {}, {{"timeout", 1000}, {"datatype", 0}});
        return r.value("data", "");
    }
    static std::string expected(int packet, const std::string& sn) { return std::string(1, char(packet)) + sn; }

    DeviceSimulator sim;
    int port;
    SimClient client;
};

TEST_F(BroadcastSim, TheAddressedPrinterTakesItsOwnInterfaceKeysOnlyWhileUnlocked) {
    // Locked: a setkey changes nothing and gets no echo.
    send(frame("SN-N1", 1, addressKey(101, "0a 00 00 07")));
    EXPECT_EQ(echo(), "");
    EXPECT_EQ(sim.printer("n1").ip, "192.168.10.21");

    send(frame("SN-N1", 2, doCmd("unlock_para")));
    EXPECT_EQ(echo(), expected(2, "SN-N1"));
    send(frame("SN-N1", 3, addressKey(101, "c0 a8 01 64")));
    EXPECT_EQ(echo(), expected(3, "SN-N1"));
    send(frame("SN-N1", 4, addressKey(102, "ff ff 00 00")));
    send(frame("SN-N1", 5, addressKey(103, "c0 a8 01 01")));
    send(frame("SN-N1", 6, setKey(100, 1, "01")));
    EXPECT_EQ(echo(), expected(6, "SN-N1")) << "each send drops the echoes still queued";
    EXPECT_EQ(echo(), "");
    // The Wi-Fi keys are not this printer's.
    send(frame("SN-N1", 7, addressKey(129, "0a 0a 0a 0a")));
    EXPECT_EQ(echo(), "");
    send(frame("SN-N1", 8, doCmd("save_param_zone")));
    EXPECT_EQ(echo(), "");
    send(frame("SN-N1", 9, doCmd("reset_printer")));
    EXPECT_EQ(echo(), "");

    const Printer n1 = sim.printer("n1");
    EXPECT_EQ(n1.ip, "192.168.1.100");
    EXPECT_EQ(n1.mask, "255.255.0.0");
    EXPECT_EQ(n1.gateway, "192.168.1.1");
    EXPECT_TRUE(n1.dhcp);
    EXPECT_EQ(n1.paramZoneSaves, 1);
    EXPECT_FALSE(n1.unlocked);
    EXPECT_EQ(sim.printer("p1").ip, "192.168.10.31") << "the other printer was not addressed";

    // The Wi-Fi printer takes 129/130/133/134.
    send(frame("SN-P1", 1, doCmd("unlock_para")));
    send(frame("SN-P1", 2, addressKey(129, "0a 00 00 05")));
    EXPECT_EQ(echo(), expected(2, "SN-P1"));
    send(frame("SN-P1", 3, setKey(130, 1, "00")));
    EXPECT_EQ(echo(), expected(3, "SN-P1"));
    EXPECT_EQ(sim.printer("p1").ip, "10.0.0.5");
    EXPECT_FALSE(sim.printer("p1").dhcp);
}

TEST_F(BroadcastSim, MalformedFramesAreRecordedAndNotAnswered) {
    const std::string good = frame("SN-N1", 1, doCmd("unlock_para"));
    for (const std::string& bad : {good.substr(0, good.size() - 1) + "0", good + " ",
                                   frame("SN-N1", 1,
                                         "1b 1c 26 20 56 31 20 64 6f 20 22 75 6e 6c 6f 63 6b 5f 70 61 72 61 "
                                         "22 0d 0a")
                                       .insert(8, " ")}) {
        send(bad);
        EXPECT_EQ(echo(), "") << bad;
    }
    EXPECT_FALSE(sim.printer("n1").unlocked);
    const auto frames = sim.broadcastFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) {
        EXPECT_FALSE(f.frame.has_value()) << f.data;
        EXPECT_FALSE(f.malformed.empty());
    }
}

TEST_F(BroadcastSim, ScriptedEchoesAreMissingOrStaleOnce) {
    sim.scriptEcho(1, DeviceSimulator::EchoScript::None);
    sim.scriptEcho(2, DeviceSimulator::EchoScript::Stale);
    send(frame("SN-N1", 1, doCmd("unlock_para")));
    EXPECT_EQ(echo(), "");
    send(frame("SN-N1", 2, doCmd("unlock_para")));
    EXPECT_EQ(echo(), expected(1, "SN-N1"));
    send(frame("SN-N1", 1, doCmd("unlock_para")));
    EXPECT_EQ(echo(), expected(1, "SN-N1")) << "a script is used once";
    send(frame("SN-NONE", 3, doCmd("unlock_para")));
    EXPECT_EQ(echo(), "") << "no printer of that serial number";
}

TEST_F(BroadcastSim, OnlyTheSearchListsThePrinters) {
    auto listed = [&] {
        return client.call("BroadcastRecv", {}, {{"timeout", 5000}, {"datatype", 1}})["custom"]["printerlist"].size();
    };
    EXPECT_EQ(listed(), 0u);
    send(kSearch);
    EXPECT_EQ(listed(), 2u);
    EXPECT_EQ(listed(), 0u) << "one search, one answer";
    send(kSearch.substr(0, kSearch.size() - 3));
    EXPECT_EQ(listed(), 0u);
    EXPECT_TRUE(sim.broadcastFrames().size() == 1u) << "the search is no frame";
}

TEST_F(BroadcastSim, SelfTestPageAnswersTheFixtureBytes) {
    sim.updatePrinter("u1", [](Printer& p) { p.selfTest = Bytes{0x41, 0x42, 0x0d, 0x0a, 0xe4}; });
    const std::string h = client.open(usbOpen("SN-U1"));
    const auto r = client.call("WriteAndReadData_Value_Key", h,
                               {{"data", doCmd("disp_configuration")}, {"clearbuffer", 1}, {"type", "value"}});
    EXPECT_EQ(r["data"], "41 42 0d 0a e4");
    const std::string h2 = client.open(usbOpen("SN-U2"));
    const auto page = client.call("WriteAndReadData_Value_Key", h2,
                                  {{"data", doCmd("disp_configuration")}, {"clearbuffer", 1}, {"type", "value"}});
    EXPECT_EQ(page["data"], toHex(sim.printer("u2").selfTestPage()));
    EXPECT_FALSE(sim.printer("u2").selfTestPage().empty());
}

} // namespace

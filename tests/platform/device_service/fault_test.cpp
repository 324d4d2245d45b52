// Failures the simulator produces on demand, through its C++ API and its control endpoint.
#include "platform/device_service/device_simulator.h"
#include "tests/platform/device_service/sim_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace molv::sim;
using namespace molv::sim::test;

namespace {
struct FaultTest : ::testing::Test {
    // The client gets a 500 ms limit, so a reply held back longer reaches the tests as a failed
    // exchange instead of stalling them.
    FaultTest() : sim(testPrinters()), port(sim.start()), client(port, 500) {}

    // Returns the raw result, not a parsed code, so callers can tell a failed transport from an
    // HTTP error. The default handle "h" was never opened, so an unfaulted call gets HTTP 200 with
    // code -308 in the body.
    httplib::Result getProcess(const std::string& handle = "h") {
        return client.post(request("GetProcess", handle, ordered_json::object()).dump());
    }

    // Members initialise in declaration order, whatever the constructor's list says: sim must
    // exist before start() yields the port, and port must be set before the client is built with
    // it.
    DeviceSimulator sim;
    int port;
    SimClient client;
};

// Posts the request on a connection of its own and reads until the simulator closes it: every byte
// that came back, or nullopt when the connection was still open after five seconds.
std::optional<std::string> rawExchange(int port, const ordered_json& object) {
    // Serialised once, so the Content-Length below matches the bytes sent.
    const std::string body = object.dump();
    const std::string bytes =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // A plain socket shows how many bytes came before the close; an HTTP client would report both
    // an empty and a cut reply as a failed exchange.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The limit applies to each recv call, so every chunk that arrives starts a new wait.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::optional<std::string> received;
    // A short send counts as failure and leaves the result nullopt, as a refused connection does.
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        std::string got;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
                continue;
            }
            // Zero means the peer closed in an orderly way, and only then is the text handed over,
            // so an empty string means "closed without a byte". A negative result, such as a
            // timeout or a reset, drops whatever was collected and leaves nullopt.
            if (n == 0) received = got;
            break;
        }
    }
    ::close(fd);
    return received;
}
} // namespace

TEST_F(FaultTest, EachKindFailsTheExchangeItsOwnWay) {
    struct Case {
        Fault fault;
        bool transportFails; // no complete HTTP reply at all
        // Compared only when a reply arrived; rows with transportFails set carry 0 and false as
        // fillers.
        int status;
        bool json;
    };
    const std::vector<Case> cases = {
        {{.kind = Fault::Kind::HttpStatus, .httpStatus = 401}, false, 401, false},
        {{.kind = Fault::Kind::HttpStatus, .httpStatus = 500}, false, 500, false},
        {{.kind = Fault::Kind::HttpStatus, .httpStatus = 302}, false, 302, false},
        {{.kind = Fault::Kind::NonJson, .body = "<html>busy</html>"}, false, 200, false},
        {{.kind = Fault::Kind::Code, .code = 601, .msg = "bad"}, false, 200, true},
        {{.kind = Fault::Kind::CutOff}, true, 0, false},
        {{.kind = Fault::Kind::Drop}, true, 0, false},
        // Held well past the client's 500 ms; stopping the simulator releases it.
        {{.kind = Fault::Kind::NoReply, .delayMs = 20000}, true, 0, false},
        {{.kind = Fault::Kind::Delay, .delayMs = 10}, false, 200, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A rule without a count stays in force after it hits, so without this the previous row's
        // rule would still be there for the next one.
        sim.clearFaults();
        sim.addFault(cases[i].fault);
        auto res = getProcess();
        EXPECT_EQ(!res, cases[i].transportFails) << i;
        // Nothing to dereference after a transport failure, and going on lets the remaining rows
        // run.
        if (!res) continue;
        EXPECT_EQ(res->status, cases[i].status) << i;
        // With exceptions switched off, a body that is not JSON parses to a discarded value, for
        // which is_object() is false. "<html>busy</html>" therefore compares equal to json = false
        // instead of throwing.
        const auto body = ordered_json::parse(res->body, nullptr, false);
        EXPECT_EQ(body.is_object(), cases[i].json) << i << " " << res->body;
    }
    // Requests are recorded even when no reply got back: nine rows give nine entries, including
    // the cut, dropped and unanswered ones.
    EXPECT_EQ(sim.requests("GetProcess").size(), cases.size());
    EXPECT_TRUE(sim.requests("GetProcess").front().faulted);
    EXPECT_FALSE(sim.requests("GetProcess").back().faulted); // a delay still answers
}

TEST_F(FaultTest, AChosenCodeAnswersInsteadOfTheOperation) {
    sim.addFault({.kind = Fault::Kind::Code, .funcname = "PrinterOpen", .code = 715, .msg = "ERROR_ALREADY_EXIST"});
    const auto r = client.call("PrinterOpen", {}, usbOpen("SN-U1"));
    EXPECT_EQ(r["code"], 715);
    EXPECT_EQ(r["msg"], "ERROR_ALREADY_EXIST");
    // An empty handle shows that the code took the place of the open and did not merely overwrite
    // its answer.
    EXPECT_EQ(sim.handleOf("u1"), "");
}

TEST_F(FaultTest, FirstNRequestsOfOneOperationAndOnePrinter) {
    const std::string h1 = client.open(usbOpen("SN-U1"));
    const std::string h2 = client.open(usbOpen("SN-U2"));
    // Both filters must match for a hit. The two requests that miss come first, to show that they
    // do not use up the count: it is still 2 when h1's SetDelayTime calls begin, which then get
    // 500, 500 and 200.
    sim.addFault({.kind = Fault::Kind::HttpStatus, .funcname = "SetDelayTime", .printer = "u1", .count = 2});
    auto status = [&](const std::string& func, const std::string& h) {
        auto res = client.post(request(func, h, {{"time", 20}}).dump());
        // -1 marks a failed exchange, a value no HTTP status can take.
        return res ? res->status : -1;
    };
    EXPECT_EQ(status("SetDelayTime", h2), 200); // another printer
    EXPECT_EQ(status("GetProcess", h1), 200); // another operation
    EXPECT_EQ(status("SetDelayTime", h1), 500);
    EXPECT_EQ(status("SetDelayTime", h1), 500);
    EXPECT_EQ(status("SetDelayTime", h1), 200); // the rule is used up
}

TEST_F(FaultTest, ControlEndpointSetsAndClearsRules) {
    auto control = [&](const std::string& body) {
        auto res = client.post(body, "/_sim/fault");
        return res ? res->status : -1;
    };
    EXPECT_EQ(control(R"({"kind":"http_status","status":401,"funcname":"GetProcess"})"), 200);
    // This takes one hit from the rule and the next line takes another: with no count given, it
    // keeps answering.
    ASSERT_TRUE(getProcess());
    EXPECT_EQ(getProcess()->status, 401);
    EXPECT_EQ(control(R"({"clear":true})"), 200);
    EXPECT_EQ(getProcess()->status, 200);

    // With a count of 1 the first request gets 601, and the second falls through to the
    // simulator's own -308 for the unopened handle.
    EXPECT_EQ(control(R"({"kind":"code","code":601,"msg":"parFailure","count":1})"), 200);
    EXPECT_EQ(ordered_json::parse(getProcess()->body)["code"], 601);
    EXPECT_EQ(ordered_json::parse(getProcess()->body)["code"], -308);

    EXPECT_EQ(control(R"({"kind":"nonsense"})"), 400);
    EXPECT_EQ(control("not json"), 400);
    // The control endpoint's own requests are not printer traffic.
    for (const auto& r : sim.requests()) EXPECT_EQ(r.funcname, "GetProcess");
}

TEST_F(FaultTest, PrinterEndpointChangesStatusAndUnplugs) {
    const std::string h1 = client.open(usbOpen("SN-U1"));
    auto change = [&](const std::string& body) {
        auto res = client.post(body, "/_sim/printer");
        return res ? res->status : -1;
    };
    // The status is given as hex pairs separated by spaces, one per byte, so this text becomes
    // five bytes.
    EXPECT_EQ(change(R"({"id":"u1","status":"ff fe ff 00 00"})"), 200);
    EXPECT_EQ(sim.printer("u1").status, (Bytes{0xff, 0xfe, 0xff, 0x00, 0x00}));
    EXPECT_EQ(change(R"({"id":"u1","attached":false})"), 200);
    // Unplugged: nothing answers but the close, and it is not opened again.
    auto code = [&](const std::string& func) {
        auto res = client.post(request(func, h1, {{"time", 20}}).dump());
        return res ? ordered_json::parse(res->body)["code"].get<int>() : 0;
    };
    EXPECT_EQ(code("SetDelayTime"), -311);
    EXPECT_EQ(code("PrinterClose"), 0);
    // Plugging the printer back in is enough for a new open to succeed and return a handle.
    EXPECT_EQ(change(R"({"id":"u1","attached":true})"), 200);
    EXPECT_FALSE(client.open(usbOpen("SN-U1")).empty());
    // In turn: an unknown id, a status that is not hex, a missing id, and a body that is not JSON.
    for (const char* bad :
         {R"({"id":"nobody","attached":false})", R"({"id":"u1","status":"zz"})", R"({"status":"00"})", "x"})
        EXPECT_EQ(change(bad), 400) << bad;
}

TEST_F(FaultTest, ARuleForACertificateStepHitsOnlyThatStepsPayload) {
    const std::string h = client.open(usbOpen("SN-U1"));
    // The values are positional and follow the declaration order in Fault, so a field inserted
    // there would shift them. The armed filter is set by name afterwards.
    Fault keyRefused{Fault::Kind::Code, "WriteAndReadDataExist", "u1", -1, 0, 500, 601, "keyRefused"};
    keyRefused.armed = "wifi_client_key";
    sim.addFault(keyRefused);
    // Plays one certificate step in two requests: WriteData sends the command that arms the named
    // step, then WriteAndReadDataExist delivers the payload for it. An empty name skips the
    // arming, so the payload arrives with no step waiting.
    auto call = [&](const std::string& name) {
        if (!name.empty())
            client.call("WriteData", h,
                        {{"data", v1("do \"" + name + "\"")}, {"num", hexByteCount(v1("do \"" + name + "\""))}});
        return client.call("WriteAndReadDataExist", h, {{"data", unitsHex("x")}, {"clearbuffer", 1}});
    };
    EXPECT_EQ(call("")["code"], 0) << "no step armed";
    EXPECT_EQ(call("wifi_client_cert")["code"], -30) << "another step: the printer's own answer";
    const auto refused = call("wifi_client_key");
    EXPECT_EQ(refused["code"], 601);
    EXPECT_EQ(refused["msg"], "keyRefused");
    EXPECT_TRUE(sim.printer("u1").armedCertificate.empty()) << "the refused payload is used up";
    // If the key step were still armed, the rule would match again and give 601; the 0 shows that
    // the refusal consumed the arming.
    EXPECT_EQ(call("")["code"], 0);

    // The control endpoint's form names the step the same way.
    sim.clearFaults();
    // No funcname or printer is given here, so the armed step alone selects the request.
    auto res = client.post(R"({"kind":"code","code":602,"armed":"wifi_root_ca"})", "/_sim/fault");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(call("wifi_client_key")["code"], -30);
    EXPECT_EQ(call("wifi_root_ca")["code"], 602);
}

// A garbled reply comes after the operation ran: the printer is open, the caller cannot tell.
TEST_F(FaultTest, AGarbledReplyFollowsTheOperation) {
    sim.addFault({.kind = Fault::Kind::Garbled, .funcname = "PrinterOpen", .count = 1, .body = "{\"code\":0,"});
    auto res = client.post(request("PrinterOpen", "", usbOpen("SN-U1")).dump());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{\"code\":0,");
    EXPECT_NE(sim.handleOf("u1"), "");
    // As with a delay, faulted stays false because the operation itself ran; only the reply text
    // was replaced.
    EXPECT_FALSE(sim.requests("PrinterOpen").front().faulted);

    // The control endpoint's form names it too.
    res = client.post(R"({"kind":"garbled","funcname":"GetProcess","body":"x"})", "/_sim/fault");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(getProcess()->body, "x");
}

TEST_F(FaultTest, ARuleForACommandHitsOnlyTheRequestsCarryingIt) {
    const std::string h = client.open(usbOpen("SN-U1"));
    auto read = [&](const std::string& command) {
        return client.call("WriteAndReadData_Value_Key", h,
                           {{"data", v1(command)}, {"clearbuffer", 1}, {"type", "value"}});
    };
    Fault statusRefused{Fault::Kind::Code, "WriteAndReadData_Value_Key", "u1", -1, 0, 500, 601, "busy"};
    // The rule names the command without the quotes that the request carries around
    // printer_status, so the match does not depend on the literal text sent.
    statusRefused.command = "getval printer_status";
    sim.addFault(statusRefused);
    // Same function and same printer as the rule, so the command is the one thing that lets this
    // request through.
    EXPECT_EQ(read("getval \"version\"")["code"], 0);
    EXPECT_EQ(read("getval \"printer_status\"")["code"], 601);

    // A key command by its key id, through the control endpoint.
    sim.clearFaults();
    auto res = client.post(R"({"kind":"code","code":602,"command":"getkey 3"})", "/_sim/fault");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The rule gives just the key id, while the request also carries the other getKey arguments.
    // Id 4 passes and id 3 is refused.
    const auto key = [&](int id) {
        return client.call("WriteAndReadData_Value_Key", h,
                           {{"data", getKey(id, 32, 0)}, {"clearbuffer", 1}, {"type", "key"}});
    };
    EXPECT_EQ(key(4)["code"], 0);
    EXPECT_EQ(key(3)["code"], 602);
}

// A service that takes a request in and goes away before answering: the request is on record, the
// client reads not one byte before the close (a cut reply sends its headers first), and the
// operation did not run.
TEST_F(FaultTest, ADropClosesTheConnectionWithoutAByteAndKeepsTheRequestOnRecord) {
    ASSERT_TRUE(client.post(R"({"kind":"drop","funcname":"PrinterOpen","count":1})", "/_sim/fault"));
    const auto dropped = rawExchange(port, request("PrinterOpen", {}, usbOpen("SN-U1")));
    // Told apart from the empty string checked next: nullopt would mean that no orderly close was
    // seen.
    ASSERT_TRUE(dropped) << "the connection stayed open";
    EXPECT_EQ(*dropped, "");
    EXPECT_EQ(sim.handleOf("u1"), "");
    sim.addFault({.kind = Fault::Kind::CutOff, .funcname = "PrinterOpen", .count = 1});
    const auto cut = rawExchange(port, request("PrinterOpen", {}, usbOpen("SN-U1")));
    ASSERT_TRUE(cut);
    EXPECT_NE(*cut, "");
    // The rules are used up: the next open answers.
    EXPECT_FALSE(client.open(usbOpen("SN-U1")).empty());
    const auto opens = sim.requests("PrinterOpen");
    // Must hold before the indexing below: one dropped, one cut and one answered open, in that
    // order.
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_TRUE(opens[0].dropped);
    EXPECT_TRUE(opens[0].faulted);
    // The request had no handle, yet the record names the printer that its serial number belongs
    // to.
    EXPECT_EQ(opens[0].printer, "u1");
    EXPECT_EQ(opens[0].params["sn"], "SN-U1");
    // A cut reply is marked as faulted but not as dropped, so the record keeps the two failures
    // apart.
    EXPECT_FALSE(opens[1].dropped);
    EXPECT_TRUE(opens[1].faulted);
    EXPECT_FALSE(opens[2].faulted);
    // Arrival order is checked with "less or equal", so requests recorded with equal values still
    // pass.
    EXPECT_LE(opens[0].received, opens[1].received);
    EXPECT_LE(opens[1].received, opens[2].received);
}

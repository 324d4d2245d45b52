// The device link against the simulated device service: the production client, operations, codec and
// parameter read/write talking to simulated printers over real loopback HTTP.
#include "app/request/dynamic_form.h"
#include "app/request/promise.h"
#include "app/request/read_device_info.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/read_data.h"
#include "platform/core/translator.h"
#include "platform/device_service/device_simulator.h"
#include "platform/device_service/printer_fixture.h"
#include "tests/app/request/device_link_fixture.h"

#include <QFile>

using namespace molv;
using Json = nlohmann::ordered_json;
using sim::Fault;

namespace {

constexpr const char* kLabelSn = "LU2301000001";
constexpr const char* kReceiptSn = "RU2302000007";

std::vector<sim::Printer> printers() {
    return sim::parsePrinters(Json::parse(R"j({"printers": [
        {"id": "label-usb", "kind": "usb", "name": "Label printer (USB)", "sn": "LU2301000001",
         "model": "KL-420", "firmware": "V2.1.4", "dpi": 203,
         "status": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "keys": {"101": "2c 01", "300": "0a 0a a8 c0", "312": "4c 41 42 45 4c 00 00 00"},
         "values": {"print_mode": "thermal"}},
        {"id": "receipt-usb", "kind": "usb", "name": "Receipt printer (USB)", "sn": "RU2302000007",
         "model": "KP-80", "firmware": "V1.0.9", "dpi": 203, "status": "ff ff ff 00 00",
         "keys": {"219": "01 03 02"}},
        {"id": "label-net", "kind": "net(label)", "name": "KL-610", "sn": "LN2303000015",
         "ip": "192.168.10.21", "port": 9100, "model": "KL-610", "firmware": "V3.0.1", "dpi": 300,
         "status": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}
    ]})j"));
}

Json usbRecord(const char* sn) {
    return Json{{"interface", 0}, {"sn", sn}};
}

QString text(const Json& reply, const char* key) {
    return QString::fromStdString(reply.at(key).get<std::string>());
}

struct SimulatorTest : test::DeviceLinkTest {
    SimulatorTest() {
        service.stop(); // the scripted fake is not used here
        sim.start();
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), sim.port());
    }
    ~SimulatorTest() override { sim.stop(); }

    QString open(const char* sn) {
        const Json reply = test::await(promise::printerOpen(usbRecord(sn)));
        if (!reply.is_object() || reply.value("code", -1) != 0 || !reply.contains("printerid")) {
            ADD_FAILURE() << "open failed: " << reply.dump();
            return {};
        }
        return text(reply, "printerid");
    }
    std::string storedKey(const std::string& printer, uint16_t keyId) const {
        const auto keys = sim.printer(printer).keys;
        const auto it = keys.find(sim::KeyAddress{1, keyId});
        return it == keys.end() ? std::string("<none>") : sim::toHex(it->second);
    }

    sim::DeviceSimulator sim{printers()};
};

} // namespace

TEST_F(SimulatorTest, OpenReopenAndCloseFollowThePrintersHandle) {
    const QString first = open(kLabelSn);
    EXPECT_EQ(first.toStdString(), sim.handleOf("label-usb"));

    // Opening an open printer answers 715 with a new handle; the old one is gone.
    const Json again = test::await(promise::printerOpen(usbRecord(kLabelSn)));
    EXPECT_EQ(again["code"], 715);
    EXPECT_EQ(again["msg"], "ERROR_ALREADY_EXIST");
    const QString second = text(again, "printerid");
    EXPECT_NE(second, first);
    EXPECT_EQ(second.toStdString(), sim.handleOf("label-usb"));
    EXPECT_EQ(test::await(promise::setDelayTime(first))["code"], -308);
    EXPECT_EQ(test::await(promise::setDelayTime(second))["code"], 0);

    const Json network =
        test::await(promise::printerOpen(Json{{"interface", 3}, {"ip", "192.168.10.21"}, {"port", 9100}}));
    EXPECT_EQ(network["code"], 0);
    EXPECT_EQ(network["printerid"].get<std::string>(), sim.handleOf("label-net"));

    EXPECT_EQ(test::await(promise::printerOpen(usbRecord("NO-SUCH-SN")))["code"], -372);

    const Json closed = test::await(promise::printerClose(second));
    EXPECT_EQ(closed["code"], 0);
    EXPECT_EQ(sim.handleOf("label-usb"), "");
    EXPECT_EQ(test::await(promise::printerClose(second))["code"], -308);
}

TEST_F(SimulatorTest, ListsHaveTheShapeTheClientReads) {
    const QString label = open(kLabelSn);
    const Json usable = test::await(promise::getUsablePrinterList());
    ASSERT_TRUE(usable.is_array()) << usable.dump();
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0]["guid"].get<std::string>(), label.toStdString());

    const Json usb = test::await(promise::getPrinterList(QStringLiteral("usb")));
    ASSERT_FALSE(usb.is_null());
    const Json usbList = usb["custom"]["printerlist"];
    ASSERT_EQ(usbList.size(), 2u);
    EXPECT_EQ(usbList[0], (Json{{"sn", kLabelSn}, {"name", "Label printer (USB)"}}));
    EXPECT_EQ(usbList[1]["sn"], kReceiptSn);

    const Json net = test::await(promise::getPrinterList(QStringLiteral("net(label);net(pos)")));
    ASSERT_FALSE(net.is_null());
    EXPECT_EQ(
        net["custom"]["printerlist"],
        Json::array({Json{
            {"name", "KL-610"}, {"sn", "LN2303000015"}, {"ip", "192.168.10.21"}, {"port", 9100}, {"fw", "V3.0.1"}}}));
    // A type the service does not know is a reply with a code, which this routine turns into nothing.
    EXPECT_TRUE(test::await(promise::getPrinterList(QStringLiteral("bluetooth"))).is_null());
}

TEST_F(SimulatorTest, WriteAndReadOperationsReachThePrinter) {
    const QString h = open(kLabelSn);

    const Json written = test::await(
        promise::getWriteData(h, custom_instruction::setVal(QStringLiteral("language"), QStringLiteral("epl"))));
    EXPECT_EQ(written["code"], 0);
    ASSERT_EQ(sim.requests("WriteData").size(), 1u);
    EXPECT_TRUE(sim.requests("WriteData")[0].numMatches);
    EXPECT_EQ(sim.printer("label-usb").values.at("language"), "epl");

    const Json value =
        test::await(promise::getResponseData(h, custom_instruction::getVal(QStringLiteral("dpi")), true, 1));
    EXPECT_EQ(value["code"], 0);
    EXPECT_EQ(read_data::readValData(text(value, "data")), QStringLiteral("203"));

    const Json key = test::await(promise::getResponseData(h, custom_instruction::getKey(101, 103, 2), false, 1));
    EXPECT_EQ(key["data"], "2c 01");
    EXPECT_EQ(read_data::readKeyData(103, text(key, "data"), 0, 0), QStringLiteral("300"));

    // The model the printer reports to the level-00 query, and its firmware through the value read.
    EXPECT_EQ(test::await(read_data::getDeviceModelTypeInfo(h)), QStringLiteral("KL-420"));
    const Json old =
        test::await(promise::getResponseDataOld(h, custom_instruction::getVal(QStringLiteral("fw_version"))));
    EXPECT_EQ(read_data::readValData(text(old, "data")), QStringLiteral("V2.1.4"));
}

TEST_F(SimulatorTest, DownloadProgressAndBroadcast) {
    const QString h = open(kLabelSn);
    const QString file = dir.file(QStringLiteral("font.bin"));
    test::writeFile(file, QByteArray(64, 'x'));
    const Json started = test::await(promise::downLoadFile(h, QStringLiteral("font"), QStringLiteral("bin"), file, 1024,
                                                           0, 0, 0, QString(), QString()));
    EXPECT_EQ(started["code"], 0);
    const Json missing =
        test::await(promise::downLoadFile(h, QStringLiteral("font"), QStringLiteral("bin"),
                                          dir.file(QStringLiteral("none.bin")), 1024, 0, 0, 0, QString(), QString()));
    EXPECT_EQ(missing["code"], -20);

    // Progress is text, the download's own state a number; the fixture's download takes two polls.
    const Json half = test::await(promise::getProcess(h));
    ASSERT_FALSE(half.is_null());
    EXPECT_EQ(half["custom"], (Json{{"value", "50"}, {"code", 702}}));
    const Json done = test::await(promise::getProcess(h));
    EXPECT_EQ(done["custom"], (Json{{"value", "100"}, {"code", 0}}));

    const QString search = QStringLiteral("67 65 74 76 61 6c 20 22 70 72 69 6e 74 65 72 5f 6d 65 73 73 61 67 65 22");
    EXPECT_EQ(test::await(promise::broadcastSend(search, 500))["code"], 0);
    EXPECT_EQ(sim.requests("BroadcastSend").at(0).units.size(), 24u);
    const Json found = test::await(promise::broadcastRec(1, 500));
    ASSERT_EQ(found["custom"]["printerlist"].size(), 1u);
    EXPECT_EQ(found["custom"]["printerlist"][0]["IP"], "192.168.10.21");
    EXPECT_EQ(test::await(promise::broadcastSend(QStringLiteral("63 66 67 01"), 500))["code"], 0);
    EXPECT_EQ(sim.requests("BroadcastSend").at(1).units, (sim::Units{0x63, 0x66, 0x67, 0x01}));
    sim.queueBroadcastText("hello");
    EXPECT_EQ(test::await(promise::broadcastRec(0, 500))["data"], "hello");
}

namespace {
struct ParamCase {
    const char* name;
    FormItemConfig config;
    const char* written;
    const char* read; // what the form shows afterwards
    const char* stored; // the key's bytes as the printer holds them, or the value's text
};

FormItemConfig key(int id, int type, int length = 0, int scaler = 0, int param = 0) {
    FormItemConfig c;
    c.functionType = 1;
    c.keyID = id;
    c.keyType = type;
    c.keyLength = length;
    c.keyScalerType = scaler;
    c.keyScalerParam = param;
    return c;
}
FormItemConfig value(const char* valID) {
    FormItemConfig c;
    c.functionType = 2;
    c.valID = QString::fromUtf8(valID);
    return c;
}
} // namespace

// Every key type and scaler, written through the form's routine and read back from the printer.
TEST_F(SimulatorTest, ParametersRoundTripThroughThePrintersStore) {
    const std::vector<ParamCase> cases{
        {"text", key(312, 1, 8), "KL-02", "KL-02", "4b 4c 2d 30 32 00 00 00"},
        {"address reversed", key(300, 2), "192.168.10.21", "192.168.10.21", "15 0a a8 c0"},
        {"address in order", key(302, 108), "10.0.0.7", "10.0.0.7", "0a 00 00 07"},
        {"mac", key(301, 3), "00:1c:42:aa:01:02", "00:1c:42:aa:01:02", "00 1c 42 aa 01 02"},
        {"mac 4", key(303, 4), "aa:bb:cc:dd:ee:ff", "aa:bb:cc:dd:ee:ff", "aa bb cc dd ee ff"},
        {"signed 8", key(110, 101), "-1", "-1", "ff"},
        {"unsigned 8", key(111, 102), "255", "255", "ff"},
        {"signed 16", key(101, 103), "-2", "-2", "fe ff"},
        {"unsigned 16", key(112, 104), "65535", "65535", "ff ff"},
        {"signed 32", key(113, 105), "-100000", "-100000", "60 79 fe ff"},
        {"unsigned 32", key(114, 106), "4000000000", "4000000000", "00 28 6b ee"},
        {"scaler 1", key(115, 103, 0, 1, 5), "25", "25", "14 00"},
        {"scaler 2", key(116, 103, 0, 2, 5), "15", "15", "14 00"},
        {"scaler 3", key(117, 103, 0, 3, 10), "25", "25", "fa 00"},
        {"scaler 3 negative", key(118, 103, 0, 3, 10), "-25", "-25", "06 ff"},
        {"scaler 4 truncates", key(119, 104, 0, 4, 10), "35", "30", "03 00"},
        {"scaler 4 negative", key(120, 103, 0, 4, 10), "-35", "-30", "fd ff"},
        {"value", value("print_mode"), "direct", "direct", "direct"},
        {"value beyond Latin-1", value("label_name"), "标签 1", "标签 1", "标签 1"},
    };
    const QString h = open(kLabelSn);
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString item = QString::fromUtf8(c.name);
        const Result w =
            test::awaitOrThrow(dynamic_form::sendData(h, item, c.config, 0, Type::write, QString::fromUtf8(c.written)));
        EXPECT_EQ(w, (Result{item, true, QString(), QStringLiteral("success"), QStringLiteral("0")}));
        // Value writes travel as plain writes, key writes as a write with read-back.
        const auto last = sim.requests().back();
        EXPECT_EQ(last.funcname, c.config.functionType == 2 ? "WriteData" : "WriteAndReadData_Value_Key");
        if (c.config.functionType == 2)
            EXPECT_EQ(sim.printer("label-usb").values.at(c.config.valID.toStdString()), c.stored);
        else
            EXPECT_EQ(storedKey("label-usb", static_cast<uint16_t>(c.config.keyID)), c.stored);

        const Result r = test::awaitOrThrow(dynamic_form::sendData(h, item, c.config, 1, Type::read, QString()));
        EXPECT_TRUE(r.succeeded) << r.message.toStdString();
        EXPECT_EQ(r.data, QString::fromUtf8(c.read));
    }
}

TEST_F(SimulatorTest, BuzzerKeyAndUnknownParametersRead) {
    const QString h = open(kReceiptSn);
    // The buzzer's reply reaches the form as the printer's bytes.
    const Result buzzer = test::awaitOrThrow(
        dynamic_form::sendData(h, QStringLiteral("buzzer"), key(219, 1, 3), 1, Type::read, QString()));
    EXPECT_TRUE(buzzer.succeeded);
    EXPECT_EQ(buzzer.data, QStringLiteral("01 03 02"));
    // A parameter the printer does not hold answers nothing: an empty value, not a failure.
    const Result unknown =
        test::awaitOrThrow(dynamic_form::sendData(h, QStringLiteral("x"), value("no_such"), 1, Type::read, QString()));
    EXPECT_TRUE(unknown.succeeded);
    EXPECT_EQ(unknown.data, QString());
}

namespace {
const QString kRepeatStart = QStringLiteral("*** tryRequest ***  meet exception,try time start");
}

// A failed exchange is sent three times at once; the caller sees no reply. Where the fault clears
// before the third send, that send's reply is the result.
TEST_F(SimulatorTest, FailedExchangesAreSentThreeTimes) {
    setTimeouts(300);
    struct Case {
        const char* name;
        Fault fault;
    };
    const std::vector<Case> cases{
        {"cut off", Fault{.kind = Fault::Kind::CutOff, .funcname = "WriteAndReadData_Value_Key"}},
        // Closed before any reply byte, also on a kept-alive connection: each send is one delivery.
        {"dropped", Fault{.kind = Fault::Kind::Drop, .funcname = "WriteAndReadData_Value_Key"}},
        {"no reply", Fault{.kind = Fault::Kind::NoReply, .funcname = "WriteAndReadData_Value_Key", .delayMs = 1500}},
        {"http 500",
         Fault{.kind = Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key", .httpStatus = 500}},
        {"http 401",
         Fault{.kind = Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key", .httpStatus = 401}},
        {"redirect",
         Fault{.kind = Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key", .httpStatus = 302}},
    };
    const QString h = open(kLabelSn);
    const QString command = custom_instruction::getKey(101, 103, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int failing : {-1, 2}) {
            SCOPED_TRACE(failing);
            sim.clearFaults();
            sim.clearRequests();
            LogUtils::resetForTests();
            LogUtils::init();
            QFile::remove(LogUtils::logFilePath());
            Fault f = c.fault;
            f.count = failing;
            sim.addFault(f);

            const Json reply = test::await(promise::getResponseData(h, command, false, 1));
            const auto sent = sim.requests("WriteAndReadData_Value_Key");
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[0].body, sent[2].body);
            EXPECT_EQ(logLines().count(kRepeatStart), 2);
            if (failing < 0) {
                EXPECT_TRUE(reply.is_null()) << reply.dump();
            } else {
                EXPECT_EQ(reply["data"], "2c 01");
            }
        }
    }
    // Through the form, the failure is the form's failure text.
    sim.addFault(Fault{.kind = Fault::Kind::HttpStatus, .funcname = "WriteAndReadData_Value_Key", .httpStatus = 500});
    const Result read =
        test::awaitOrThrow(dynamic_form::sendData(h, QStringLiteral("k"), key(101, 103), 1, Type::read, QString()));
    EXPECT_EQ(read, (Result{QStringLiteral("k"), false, QString(), QStringLiteral("失败"), QString()}));
}

// A reply that arrived whole is never repeated: one that is not JSON gives no reply at once.
TEST_F(SimulatorTest, AWholeReplyThatIsNotJsonIsSentOnce) {
    const QString h = open(kLabelSn);
    sim.clearRequests();
    sim.addFault(Fault{.kind = Fault::Kind::NonJson, .funcname = "WriteAndReadData_Value_Key", .count = 1});
    const Json reply = test::await(promise::getResponseData(h, custom_instruction::getKey(101, 103, 2), false, 1));
    EXPECT_TRUE(reply.is_null()) << reply.dump();
    EXPECT_EQ(sim.requests("WriteAndReadData_Value_Key").size(), 1u);
    EXPECT_EQ(logLines().count(kRepeatStart), 0);
}

// A reply with a failure code arrived: it is passed on once, never repeated.
TEST_F(SimulatorTest, FailureCodeIsPassedOnOnce) {
    test::useBuiltTranslations();
    const QString h = open(kLabelSn);
    sim.clearRequests();
    sim.addFault(
        Fault{.kind = Fault::Kind::Code, .funcname = "WriteAndReadData_Value_Key", .code = 601, .msg = "busy"});

    const Json reply = test::await(promise::getResponseData(h, custom_instruction::getKey(101, 103, 2), false, 1));
    EXPECT_EQ(reply["code"], 601);
    EXPECT_EQ(reply["msg"], "busy");
    EXPECT_EQ(sim.requests().size(), 1u);
    EXPECT_EQ(logLines().count(kRepeatStart), 0);

    // A failed read shows the service's message, a failed write the error table's text; neither
    // changed the printer.
    const Result read =
        test::awaitOrThrow(dynamic_form::sendData(h, QStringLiteral("k"), key(101, 103), 1, Type::read, QString()));
    EXPECT_EQ(read, (Result{QStringLiteral("k"), false, QString(), QStringLiteral("busy"), QString()}));
    const Result write = test::awaitOrThrow(
        dynamic_form::sendData(h, QStringLiteral("k"), key(101, 103), 0, Type::write, QStringLiteral("7")));
    EXPECT_FALSE(write.succeeded);
    EXPECT_EQ(write.message, Translator::instance().tr(QStringLiteral("parFailure")));
    EXPECT_EQ(sim.requests().size(), 3u);
    EXPECT_EQ(storedKey("label-usb", 101), "2c 01");
}

// The service ends a kept-alive connection after 100 requests; the link follows it onto a new one
// without losing or repeating a request.
TEST_F(SimulatorTest, ManyRequestsInARowOutlastTheServicesConnectionLimit) {
    const QString h = open(kLabelSn);
    const size_t before = sim.requests().size();
    int answered = 0;
    for (int i = 0; i < 230; ++i) answered += test::await(promise::setDelayTime(h)).value("code", -1) == 0;
    EXPECT_EQ(answered, 230);
    EXPECT_EQ(sim.requests().size() - before, 230u);
}

/*
 * Checks the promise routines against a fake device service that records requests and answers with
 * canned replies. A test sets the reply, awaits a routine, and then compares the recorded body,
 * the value handed back or the lines left in the log. The two text helpers, strToHexStr and
 * byteCount, are tested without the service.
 */
#include "app/request/promise.h"
#include "app/tool/json_read.h"
#include "tests/app/request/device_link_fixture.h"

#include <functional>

using namespace molv;
using Json = nlohmann::ordered_json;
using Answer = test::FakeDeviceService::Answer;

namespace {
struct PromiseTest : test::DeviceLinkTest {};

struct RequestCase {
    const char* name;
    // Held as a callable so that the request starts inside the loop, one case at a time;
    // lastBody() then belongs to the case being checked.
    std::function<QCoro::Task<Json>()> call;
    const char* body;
    bool nothing = false; // completes with nothing for the fake's default reply {"code":0,"msg":"ok"}
};
} // namespace

// The exact wire form of every operation: key order, fixed values, taskid and custom.
TEST_F(PromiseTest, EveryOperationSendsItsRequest) {
    // Bodies are compared as text, so a reordered key or a number turned into a string fails. In
    // getWriteData num is derived from the data: "1b 1c " has four digits, hence 2. The flag of
    // getResponseData picks the type, false for key and true for value. broadcastRec and
    // downLoadPosImageFile go out with taskid 007 and no custom object.
    const std::vector<RequestCase> cases{
        {"printerClose", [] { return promise::printerClose(QStringLiteral("h1")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"PrinterClose","params":{"trytime":2},"custom":{}})j"},
        {"setDelayTime", [] { return promise::setDelayTime(QStringLiteral("h1")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"SetDelayTime","params":{"time":20},"custom":{}})j"},
        {"getWriteData", [] { return promise::getWriteData(QStringLiteral("h1"), QStringLiteral("1b 1c ")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteData","params":{"data":"1b 1c ","num":2},"custom":{}})j"},
        {"getWriteData empty", [] { return promise::getWriteData(QStringLiteral("h1"), QString()); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteData","params":{"data":"","num":0},"custom":{}})j"},
        {"getResponseData key",
         [] { return promise::getResponseData(QStringLiteral("h1"), QStringLiteral("01"), false, 0); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteAndReadData_Value_Key","params":{"data":"01","clearbuffer":0,"type":"key"},"custom":{}})j"},
        {"getResponseData value",
         [] { return promise::getResponseData(QStringLiteral("h1"), QStringLiteral("01"), true, 1); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteAndReadData_Value_Key","params":{"data":"01","clearbuffer":1,"type":"value"},"custom":{}})j"},
        {"getResponseDataOld", [] { return promise::getResponseDataOld(QStringLiteral("h1"), QStringLiteral("01")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteAndReadDataExist","params":{"data":"01","trytime":3,"clearbuffer":1,"waitbeforereading":100,"customwaittime":100},"custom":{}})j"},
        {"getResponseDataEOF", [] { return promise::getResponseDataEOF(QStringLiteral("h1")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"WriteAndReadDataEOF","params":{"data":"","trytime":10,"clearbuffer":1},"custom":{}})j"},
        {"getReadData", [] { return promise::getReadData(QStringLiteral("h1")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"ReadDataExist","params":{"trytime":10},"custom":{}})j"},
        {"getProcess", [] { return promise::getProcess(QStringLiteral("h1")); },
         R"j({"taskid":"123","printerid":"h1","funcname":"GetProcess","params":{},"custom":{}})j"},
        {"getUsablePrinterList", [] { return promise::getUsablePrinterList(); },
         R"j({"taskid":"123","printerid":"","funcname":"GetUseablePrinterList","params":{},"custom":{}})j", true},
        {"getPrinterList", [] { return promise::getPrinterList(QStringLiteral("net(label);net(pos)")); },
         R"j({"taskid":"123","printerid":"","funcname":"GetPrinterList","params":{"type":"net(label);net(pos)","timeout":5000},"custom":{}})j"},
        {"broadcastSend", [] { return promise::broadcastSend(QStringLiteral("aa bb"), 3000); },
         R"j({"taskid":"123","printerid":"","funcname":"BroadcastSend","params":{"data":"aa bb","timeout":3000},"custom":{}})j"},
        {"broadcastRec", [] { return promise::broadcastRec(1, 3000); },
         R"j({"taskid":"007","printerid":"","funcname":"BroadcastRecv","params":{"timeout":3000,"datatype":1}})j"},
        {"downLoadFile",
         [] {
             // 1024 goes out as the number packagesize, and the last two texts as bin_param and
             // after_cmd. Keys without an argument, such as checkspace and halign, are sent with
             // fixed values.
             return promise::downLoadFile(QStringLiteral("h1"), QStringLiteral("font"), QStringLiteral("bin"),
                                          QStringLiteral("/f.bin"), 1024, 1, 2, 3, QStringLiteral("bp"),
                                          QStringLiteral("ac"));
         },
         R"j({"taskid":"123","printerid":"h1","funcname":"FileDownLoad","params":{"type":"font","method":"bin","path":"/f.bin","packagesize":1024,"checkspace":0,"desc":"","dfu":"","mixedwhite":0,"halfton":0,"reserve":0,"walign":0,"halign":0,"prefixEnable":1,"predownload_order":0,"reconnectype":2,"pre_method":2,"download_method":3,"bin_param":"bp","after_cmd":"ac"},"custom":{}})j"},
        {"downLoadPosImageFile",
         [] { return promise::downLoadPosImageFile(QStringLiteral("h1"), QStringLiteral("/i.bmp")); },
         R"j({"taskid":"007","printerid":"h1","funcname":"FileDownLoad","params":{"type":"image","method":"common","desc":"USB","path":"/i.bmp","packagesize":"1k","checkspace":1}})j"},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = test::await(c.call());
        EXPECT_EQ(service.lastBody(), c.body);
        // getUsablePrinterList looks for a list inside the reply and finds none although the code
        // is 0, so its result is null; the other cases hand back a value.
        EXPECT_EQ(reply.is_null(), c.nothing);
    }
}

// The interface number decides the type: 0 gives USB, 1 gives the serial number itself, here COM3,
// and 3 gives NET. Both baud_rate and baudRate end up as baunrate.
TEST_F(PromiseTest, PrinterOpenTakesEitherKeyStyle) {
    // The store's row of a serial printer: snake-case keys, numbers stay numbers.
    test::await(promise::printerOpen(Json{{"interface", 1},
                                          {"serial_number", "COM3"},
                                          {"baud_rate", 9600},
                                          {"parity_check", "N"},
                                          {"stop_bit", 1},
                                          {"sn", "S1"}}));
    // Absent fields such as ip and databit are sent as empty text rather than left out.
    EXPECT_EQ(
        service.lastBody(),
        R"j({"taskid":"123","printerid":"","funcname":"PrinterOpen","params":{"model":"ANY","desc":"","type":"COM3","baunrate":9600,"party":"N","databit":"","stopbit":1,"control":"","sn":"S1","ip":"","port":""},"custom":{}})j");
    // The dialog's map of a network printer: camel-case keys.
    test::await(promise::printerOpen(
        Json{{"interface", 3}, {"serialNumber", "x"}, {"baudRate", 115200}, {"ip", "10.0.0.5"}, {"port", 9100}}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Equality of ordered_json objects takes key order into account, so the order is
    // checked here too.
    EXPECT_EQ(service.lastRequest()["params"], (Json{{"model", "ANY"},
                                                     {"desc", ""},
                                                     {"type", "NET"},
                                                     {"baunrate", 115200},
                                                     {"party", ""},
                                                     {"databit", ""},
                                                     {"stopbit", ""},
                                                     {"control", ""},
                                                     {"sn", ""},
                                                     {"ip", "10.0.0.5"},
                                                     {"port", 9100}}));
    test::await(promise::printerOpen(Json{{"interface", 0}}));
    EXPECT_EQ(service.lastRequest()["params"]["type"], "USB");
}

TEST_F(PromiseTest, PrinterOpenRefusesRecordsItCannotAddress) {
    // In turn: an interface number that has no type, the number given as text, no interface at
    // all, a serial record without its serial number, and one whose serial number is empty.
    for (const Json& record : {Json{{"interface", 4}}, Json{{"interface", "0"}}, Json::object(), Json{{"interface", 1}},
                               Json{{"interface", 1}, {"serialNumber", ""}}}) {
        SCOPED_TRACE(record.dump());
        EXPECT_THROW(test::awaitOrThrow(promise::printerOpen(record)), std::invalid_argument);
    }
    // The refusal has to come before anything is sent, so not one of the five records may reach
    // the service.
    EXPECT_EQ(service.count(), 0);
}

// Only three operations judge code; the number 0 is the only success.
TEST_F(PromiseTest, CodeIsJudgedOnlyWhereTheOperationSaysSo) {
    struct Case {
        Json reply;
        bool zero;
    };
    // Text "0", a null code, a missing code and a reply that is an array count as not zero, and
    // none of them may throw.
    const std::vector<Case> cases{
        {Json{{"code", 0}}, true},   {Json{{"code", "0"}}, false}, {Json{{"code", 5}}, false},
        {Json{{"msg", "x"}}, false}, {Json::array({0}), false},    {Json{{"code", nullptr}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        EXPECT_EQ(promise::isCodeZero(c.reply), c.zero);
        // One default reply serves all three calls below. getUsablePrinterList also judges the
        // code but has its own test, because it gives null for a bare code 0 as well.
        service.setDefault(test::FakeDeviceService::json(c.reply));
        EXPECT_EQ(test::await(promise::getProcess(QStringLiteral("h"))).is_null(), !c.zero);
        EXPECT_EQ(test::await(promise::getPrinterList(QStringLiteral("usb"))).is_null(), !c.zero);
        // Every other routine hands the reply on whatever its code.
        EXPECT_EQ(test::await(promise::setDelayTime(QStringLiteral("h"))), c.reply);
    }
}

TEST_F(PromiseTest, UsablePrinterListIsTheListUnderCustom) {
    const Json list = Json::array({Json{{"guid", "g1"}}});
    service.queue(test::FakeDeviceService::json(Json{{"code", 0}, {"custom", Json{{"printerlist", list}}}}));
    EXPECT_EQ(test::await(promise::getUsablePrinterList()), list);
    // Code 0 without custom has no list to give, so the result is null and not an empty array. In
    // the last case code 1 withholds a list that is present.
    service.queue(test::FakeDeviceService::json(Json{{"code", 0}}));
    EXPECT_TRUE(test::await(promise::getUsablePrinterList()).is_null());
    service.queue(test::FakeDeviceService::json(Json{{"code", 1}, {"custom", Json{{"printerlist", list}}}}));
    EXPECT_TRUE(test::await(promise::getUsablePrinterList()).is_null());
}

TEST_F(PromiseTest, LogLinesOfAFailedAndAnAnsweredRoutine) {
    // The exchange itself works, so the reply is logged as a success even though code 5 makes the
    // routine return nothing.
    service.setDefault(test::FakeDeviceService::json(Json{{"code", 5}}));
    test::await(promise::getPrinterList(QStringLiteral("usb")));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("***getPrinterList*** Start read getPrinterList"),
                                       QStringLiteral("HttpResponse.success: {\"code\":5}"),
                                       QStringLiteral("***getPrinterList*** End read getPrinterList")}));

    // Starts the log afresh, or the lines of getPrinterList would still sit at the front, where
    // the first three lines are compared below.
    QFile::remove(LogUtils::logFilePath());
    service.setDefault(Answer(500, "{}"));
    const Json reply = test::await(promise::getResponseData(QStringLiteral("h7"), QStringLiteral("1b 1c "), false, 1));
    EXPECT_TRUE(reply.is_null());
    const QStringList lines = logLines();
    // Three opening and two closing lines are pinned; what the failed exchange logs between them
    // is left open. The assert stops the test before the two slices could overlap.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(
        lines.mid(0, 3),
        (QStringList{QStringLiteral("requestTime is 3"),
                     QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key begin"),
                     QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key printerId h7 params{taskid: "
                                    "123, printerid: h7, funcname: WriteAndReadData_Value_Key, params: {data: "
                                    "<hidden>, clearbuffer: 1, type: key}, custom: {}}")}));
    // A null reply gets a line of its own, and the end line still follows it.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key response data is null"),
                           QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key printerId h7 end")}));
}

// Bytes come out as lower-case hex pairs parted by single spaces, with none at the end. Without a
// second argument the text is encoded in GBK, so 中 becomes two bytes; the upper-case name GBK
// yields the three UTF-8 bytes, so passing it differs from leaving it out. The emoji is a
// surrogate pair in a QString, yet gives one 3f.
TEST(StrToHexStr, EncodesInGbkOrUtf8) {
    EXPECT_EQ(promise::strToHexStr(QStringLiteral("AB")), QStringLiteral("41 42"));
    EXPECT_EQ(promise::strToHexStr(QStringLiteral("中")), QStringLiteral("d6 d0"));
    EXPECT_EQ(promise::strToHexStr(QStringLiteral("中"), QStringLiteral("utf8")), QStringLiteral("e4 b8 ad"));
    EXPECT_EQ(promise::strToHexStr(QStringLiteral("中"), QStringLiteral("GBK")), QStringLiteral("e4 b8 ad"));
    EXPECT_EQ(promise::strToHexStr(QString()), QString());
    // A character GBK cannot hold is replaced, and the rest survives.
    EXPECT_EQ(promise::strToHexStr(QStringLiteral("A\U0001F600B")), QStringLiteral("41 3f 42"));
}

// An odd digit left over is dropped: the second text holds five digits, and 5 / 2 gives 2. Tabs
// and line breaks are skipped like blanks.
TEST(ByteCount, HalvesTheDigitsWithoutWhiteSpace) {
    EXPECT_EQ(promise::byteCount(QStringLiteral("1b 1c 26 ")), 3);
    EXPECT_EQ(promise::byteCount(QStringLiteral("1b\t1c\n2")), 2);
    EXPECT_EQ(promise::byteCount(QString()), 0);
}

// A reply nested past the bound of outside JSON is a failed exchange, however it would be logged or
// read; one nested to the bound, or holding very many members, is handed on whole.
TEST_F(PromiseTest, AReplyNestedTooDeeplyFailsAndAWideOneIsHandedOn) {
    // Builds n nested lists, for example [[]] for 2. The object around them in the bodies below
    // adds one level, so kMaxDepth - 1 lists reach the bound exactly and kMaxDepth lists pass it
    // by one.
    const auto lists = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    struct Case {
        std::string body;
        bool handedOn;
    };
    // Grows to 80002 members on a single level, to show that the bound is on depth and not on
    // size.
    std::string wide = R"({"code":0,"msg":"ok")";
    for (int i = 0; i < 80000; ++i) wide += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    wide += "}";
    const std::vector<Case> cases{
        {R"({"code":0,"data":)" + lists(json_read::kMaxDepth - 1) + "}", true},
        {R"({"code":0,"data":)" + lists(json_read::kMaxDepth) + "}", false},
        {R"({"code":0,"data":)" + lists(60000) + "}", false},
        {wide, true},
    };
    for (const Case& c : cases) {
        // Only the start and the size are traced, as the wide body runs to over a million
        // characters.
        SCOPED_TRACE(c.body.substr(0, 60) + " (" + std::to_string(c.body.size()) + " bytes)");
        // The status is 200 throughout, so a reply that fails does so for its nesting alone.
        service.setDefault(Answer{200, c.body});
        const Json reply = test::await(promise::setDelayTime(QStringLiteral("h")));
        EXPECT_EQ(reply.is_object(), c.handedOn);
        if (c.handedOn) {
            // Equal dumps show that no member was lost, changed or moved.
            EXPECT_EQ(reply.dump(), json_read::parse(c.body).dump());
        }
    }
}

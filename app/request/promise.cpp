/*
 * Builds the requests for the device service, sends them and hands back the decoded replies as
 * JSON. An operation fills a params object, wraps it with makeRequest and awaits exchange or
 * exchangeReportingRecord; both go through tryRequest, which decides whether to send again. A
 * failed exchange comes back as a null Json, so a caller tests for that before reading the reply.
 * The handle that openedHandle takes from the reply to printerOpen is what later operations send
 * as "printerid". No state is kept here between calls.
 */
#include "app/request/promise.h"

#include "app/request/http_client.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/os/gbk.h"

#include <stdexcept>

namespace molv::promise {
namespace {

// Gives UTF-8, the encoding the JSON library expects in its strings.
std::string text(const QString& s) {
    return s.toStdString();
}

// The receipt form differs in two ways that go together: the taskid is "007" instead of "123", and
// there is no "custom" object. The handle is empty for operations that address no opened printer,
// such as the list requests and broadcasts.
Json makeRequest(const QString& handle, const char* funcname, Json params, bool receiptTask = false) {
    Json request = Json::object();
    request["taskid"] = receiptTask ? "007" : "123";
    request["printerid"] = text(handle);
    request["funcname"] = funcname;
    request["params"] = std::move(params);
    if (!receiptTask) request["custom"] = Json::object();
    return request;
}

// The plain text form of a request or reply, "data" and other secrets masked; "null" for none.
QString plain(const Json& value) {
    return redact::plainText(value);
}

QString now() {
    return LogUtils::timestampText();
}

// The reply of one operation, or null when the exchange failed.
QCoro::Task<Json> exchange(Json request) {
    // The service's own "code" is not looked at here: a 2xx reply with a non-zero code is returned
    // as it came, and the caller has to check it.
    HttpResponse response = co_await tryRequest(std::move(request));
    co_return response.result ? std::move(response.data) : Json();
}

// Sends and writes "<label>null" when no reply came, else "<label>" and the result record.
QCoro::Task<Json> exchangeReportingRecord(Json request, QString label) {
    HttpResponse response = co_await tryRequest(std::move(request));
    // A 2xx reply whose body is the JSON literal null is treated like a failed exchange, so the
    // caller sees null in both cases.
    if (!response.result || response.data.is_null()) {
        LogUtils::d(label + QStringLiteral("null"));
        co_return Json();
    }
    LogUtils::d(label + toString(response));
    co_return std::move(response.data);
}

// A value of the device record, copied with its own type; a missing one is the empty text.
Json field(const Json& record, const char* key, const char* fallbackKey = nullptr) {
    // A null value counts as missing, so {"baudRate": null, "baud_rate": 9600} gives the number
    // 9600. An empty text counts as present and stops the search before the fallback key. A record
    // that is not an object gives the empty text too.
    if (record.is_object()) {
        if (auto it = record.find(key); it != record.end() && !it->is_null()) return *it;
        if (fallbackKey)
            if (auto it = record.find(fallbackKey); it != record.end() && !it->is_null()) return *it;
    }
    return "";
}

// A one-entry params object (brace lists inside co_await expressions trip the compiler).
Json single(const char* key, Json value) {
    Json params = Json::object();
    params[key] = std::move(value);
    return params;
}

// Gives null for a missing key where field gives the empty text, so the caller can tell a missing
// value from an empty one.
Json member(const Json& record, const char* key) {
    if (record.is_object())
        if (auto it = record.find(key); it != record.end()) return *it;
    return nullptr;
}

// Turns the record's interface number into the "type" of the open request: 0 gives "USB", 2 and 3
// give "NET", and 1 gives the port name itself, for example "COM3". Anything else throws, so no
// request goes out with a made-up type.
Json portType(const Json& record) {
    const Json interface = member(record, "interface");
    const std::optional<int> kind = json_read::int32(interface);
    if (!kind) throw std::invalid_argument("the device record has no interface 0 to 3");
    switch (*kind) {
    case 0: return "USB";
    case 1: {
        // field copies the value with its own type, so a port stored as a number arrives as a
        // number. The is_string test has to come first, since get_ref throws its own type error on
        // a value that is not text.
        Json port = field(record, "serialNumber", "serial_number");
        if (!port.is_string() || port.get_ref<const std::string&>().empty())
            throw std::invalid_argument("a serial printer needs its port name");
        return port;
    }
    case 2:
    case 3: return "NET";
    default: throw std::invalid_argument("the device record has no interface 0 to 3");
    }
}

} // namespace

QCoro::Task<HttpResponse> tryRequest(Json request) {
    // The request is passed without a move, because the loop below may need to send it again.
    HttpResponse response = co_await HttpClient::instance().request(request);
    // The first send is already done, so the loop adds at most kMaxSends - 1: with a limit of 3,
    // repeats runs through 0 and 1. Testing arrived as well as result matters for a 2xx reply that
    // could not be decoded: result is false, yet the operation has run and must not be repeated.
    for (int repeats = 0; !response.result && !response.arrived && repeats < kMaxSends - 1; ++repeats) {
        LogUtils::d(QStringLiteral("*** tryRequest ***  meet exception,try time start"));
        LogUtils::d(QStringLiteral("*** tryRequest ***meet exception，try count:") + QString::number(repeats));
        response = co_await HttpClient::instance().request(request);
        LogUtils::d(QStringLiteral("*** tryRequest *** meet exception,try time end"));
    }
    co_return response;
}

// Accepts a null reply and answers false, so the result of exchange can be passed in unchecked.
// Only a JSON number counts: the text "0" is not a zero code.
bool isCodeZero(const Json& reply) {
    if (!reply.is_object()) return false;
    const auto it = reply.find("code");
    return it != reply.end() && it->is_number() && *it == 0;
}

// Codes 0 and 715 both count as opened, but only together with a handle: {"code": 715,
// "printerid": "A1"} gives A1, while code 0 with an empty printerid gives nothing.
std::optional<QString> openedHandle(const Json& reply) {
    const std::optional<int> code = json_read::int32(reply, "code");
    if (!code || (*code != 0 && *code != 715)) return std::nullopt;
    std::optional<QString> handle = json_read::text(reply, "printerid");
    if (!handle || handle->isEmpty()) return std::nullopt;
    return handle;
}

// Two digits make a byte and white space is skipped, so "1B 40 0A" has 6 digits and gives 3. The
// characters are not checked for being hex digits.
int byteCount(const QString& hex) {
    int digits = 0;
    for (const QChar c : hex)
        if (!c.isSpace()) ++digits;
    return digits / 2;
}

QCoro::Task<Json> printerOpen(Json record) {
    LogUtils::d(QStringLiteral("*** printerOpen ***  打印机连接获取的数据 ") + plain(record));
    console::print(QStringLiteral("desc -> ") + plain(member(record, "interface")));
    console::print(QStringLiteral("serialNumber -> ") + plain(member(record, "serialNumber")));
    // May throw std::invalid_argument. This happens before the request is built, so nothing has
    // been sent, and the exception reaches whoever awaits the task.
    const Json type = portType(record);
    Json params = Json::object();
    params["model"] = "ANY";
    params["desc"] = "";
    params["type"] = type;
    // The keys on the left are what the service receives, so their spelling is part of the
    // request. The record is read under either of two spellings, and its values keep their type: a
    // numeric baud rate is sent as a number.
    params["baunrate"] = field(record, "baudRate", "baud_rate");
    params["party"] = field(record, "parityCheck", "parity_check");
    params["databit"] = "";
    params["stopbit"] = field(record, "stopBit", "stop_bit");
    params["control"] = field(record, "control");
    params["sn"] = field(record, "sn");
    params["ip"] = field(record, "ip");
    params["port"] = field(record, "port");
    // There is no handle yet, so "printerid" goes out empty; the reply brings the one to use from
    // here on.
    Json request = makeRequest(QString(), "PrinterOpen", std::move(params));
    LogUtils::d(QStringLiteral("desc:") + plain(type));
    LogUtils::d(QStringLiteral("*** printerOpen ***  params:") + plain(request));
    Json reply = co_await exchange(std::move(request));
    LogUtils::d(QStringLiteral("*** printerOpen ***  end"));
    co_return reply;
}

// The handle is taken by value because the task can outlive the caller's variables, as when
// getConnectPrinterList detaches it inside its loop.
QCoro::Task<Json> printerClose(QString handle) {
    LogUtils::d(QStringLiteral("*** printerClose ***  Start priter close. printerId is:") + handle);
    Json reply = co_await exchange(makeRequest(handle, "PrinterClose", single("trytime", 2)));
    LogUtils::d(QStringLiteral("*** printerClose ***  end .printer close response:") + plain(reply));
    co_return reply;
}

QCoro::Task<Json> setDelayTime(QString handle) {
    LogUtils::d(QStringLiteral("SetDelayTime ---> Start printer id") + handle);
    Json reply = co_await exchange(makeRequest(handle, "SetDelayTime", single("time", 20)));
    if (reply.is_null()) LogUtils::d(QStringLiteral("SetDelayTime ---> null"));
    // Written after a failed exchange as well, so this line does not show that the setting was
    // accepted.
    LogUtils::d(QStringLiteral("SetDelayTime ---> end printer id") + handle);
    co_return reply;
}

QCoro::Task<Json> getWriteData(QString handle, QString hex) {
    Json params = Json::object();
    params["data"] = text(hex);
    // Counts the bytes the hex text stands for, not its characters: "1D 61 01" is sent with its
    // spaces and a num of 3.
    params["num"] = byteCount(hex);
    co_return co_await exchangeReportingRecord(makeRequest(handle, "WriteData", std::move(params)),
                                               QStringLiteral("*** WriteData ***  ---> "));
}

QCoro::Task<Json> getResponseData(QString handle, QString command, bool isValue, int clearBuffer) {
    Json params = Json::object();
    params["data"] = text(command);
    params["clearbuffer"] = clearBuffer;
    params["type"] = isValue ? "value" : "key";
    Json request = makeRequest(handle, "WriteAndReadData_Value_Key", std::move(params));
    // The 3 is fixed log text; how often a request is sent is governed by kMaxSends in tryRequest.
    LogUtils::d(QStringList{QStringLiteral("requestTime is 3"),
                            QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key begin"),
                            QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key printerId ") + handle +
                                QStringLiteral(" params") + plain(request)});
    Json reply = co_await exchange(std::move(request));
    if (reply.is_null())
        LogUtils::d(QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key response data is null"));
    LogUtils::d(QStringLiteral("*** getResponseData ***   WriteAndReadData_Value_Key printerId ") + handle +
                QStringLiteral(" end"));
    co_return reply;
}

QCoro::Task<Json> getResponseDataOld(QString handle, QString command, int tryTime) {
    Json params = Json::object();
    params["data"] = text(command);
    params["trytime"] = tryTime;
    params["clearbuffer"] = 1;
    // The log line below repeats this 100 as fixed text, so a change here has to be made there
    // too.
    params["waitbeforereading"] = 100;
    params["customwaittime"] = 100;
    Json request = makeRequest(handle, "WriteAndReadDataExist", std::move(params));
    console::print(QStringLiteral("配置文档重复请求次数3"));
    console::print(QStringLiteral("param") + plain(request));
    // The command stands alone here, outside the params object whose "data" plain masks, so it has
    // to be hidden explicitly.
    console::print(QStringLiteral("读取机型printerId") + handle + QStringLiteral(",funCode") + redact::hidden(command) +
                   QStringLiteral(",num") + QString::number(tryTime) + QStringLiteral(",waitBeforeReading") +
                   QStringLiteral("100"));
    console::print(now() + QStringLiteral(":WriteAndReadDataExist begin}"));
    Json reply = co_await exchange(std::move(request));
    if (reply.is_null()) console::print(QStringLiteral("1111"));
    console::print(QStringLiteral("WriteAndReadDataExist end：") + now());
    co_return reply;
}

QCoro::Task<Json> getResponseDataEOF(QString handle) {
    Json params = Json::object();
    params["data"] = "";
    params["trytime"] = 10;
    params["clearbuffer"] = 1;
    co_return co_await exchangeReportingRecord(makeRequest(handle, "WriteAndReadDataEOF", std::move(params)),
                                               QStringLiteral("WriteAndReadDataEOF ---> "));
}

QCoro::Task<Json> getReadData(QString handle, int tryTime) {
    co_return co_await exchangeReportingRecord(makeRequest(handle, "ReadDataExist", single("trytime", tryTime)),
                                               QStringLiteral("getReadData ---> "));
}

QCoro::Task<Json> getProcess(QString handle) {
    Json reply = co_await exchange(makeRequest(handle, "GetProcess", Json::object()));
    if (reply.is_null()) LogUtils::d(QStringLiteral("GetProcess ---> null"));
    // A reply with a non-zero code becomes null, just like a failed exchange; only the failed
    // exchange leaves the log line above.
    co_return isCodeZero(reply) ? reply : Json();
}

QCoro::Task<Json> getUsablePrinterList() {
    Json reply = co_await exchange(makeRequest(QString(), "GetUseablePrinterList", Json::object()));
    if (reply.is_null()) LogUtils::d(QStringLiteral("GetUseablePrinterList ---> null"));
    // Also stops a null reply and one that is not an object, which the lookup below relies on.
    if (!isCodeZero(reply)) co_return Json();
    const auto custom = reply.find("custom");
    if (custom == reply.end() || !custom->is_object()) co_return Json();
    // The value call throws on anything but an object, hence the test before it. A missing
    // "printerlist" gives null, and the type of a present one is not checked, so the caller tests
    // for an array itself.
    co_return custom->value("printerlist", Json());
}

QCoro::Task<Json> getPrinterList(QString type) {
    Json params = Json::object();
    params["type"] = text(type);
    params["timeout"] = 5000;
    LogUtils::d(QStringLiteral("***getPrinterList*** Start read getPrinterList"));
    Json reply = co_await exchange(makeRequest(QString(), "GetPrinterList", std::move(params)));
    if (reply.is_null()) LogUtils::d(QStringLiteral("GetPrinterList ---> null"));
    if (!isCodeZero(reply)) {
        LogUtils::d(QStringLiteral("***getPrinterList*** End read getPrinterList"));
        co_return Json();
    }
    // Returns the whole reply, unlike getUsablePrinterList, which hands out only the list inside
    // "custom".
    co_return reply;
}

QCoro::Task<Json> broadcastSend(QString frame, int timeoutMs) {
    Json params = Json::object();
    params["data"] = text(frame);
    // Travels to the service as a parameter of the operation; nothing here applies it to the HTTP
    // exchange itself.
    params["timeout"] = timeoutMs;
    Json request = makeRequest(QString(), "BroadcastSend", std::move(params));
    LogUtils::d(QStringLiteral("param") + plain(request));
    // The frame is what to keep out of the log; the other values in this line are fixed text and
    // do not reflect the arguments.
    LogUtils::d(QStringLiteral("funCode") + redact::hidden(frame) + QStringLiteral(",num") + QStringLiteral("num") +
                QStringLiteral(",waitBeforeReading") + QStringLiteral("100"));
    LogUtils::d(QStringLiteral("broadcastSend WriteAndReadDataExist begin：") + now());
    Json reply = co_await exchange(std::move(request));
    if (reply.is_null()) LogUtils::d(QStringLiteral("response.data == null"));
    LogUtils::d(QStringLiteral("broadcastSend WriteAndReadDataExist end：") + now());
    co_return reply;
}

QCoro::Task<Json> broadcastRec(int dataType, int timeoutMs) {
    Json params = Json::object();
    params["timeout"] = timeoutMs;
    params["datatype"] = dataType;
    LogUtils::d(QStringLiteral("broadcastRec WriteAndReadDataExist begin：") + now());
    // Uses the receipt form, while broadcastSend uses the ordinary one, so the two requests differ
    // in taskid and in having "custom".
    Json reply = co_await exchange(makeRequest(QString(), "BroadcastRecv", std::move(params), true));
    if (reply.is_null()) LogUtils::d(QStringLiteral("response.data == null"));
    LogUtils::d(QStringLiteral("broadcastRec WriteAndReadDataExist end：") + now());
    co_return reply;
}

QCoro::Task<Json> downLoadFile(QString handle, QString type, QString method, QString path, int packageSize,
                               int prefixEnable, int preMethod, int downloadMethod, QString binParam,
                               QString afterCmd) {
    Json params = Json::object();
    params["type"] = text(type);
    params["method"] = text(method);
    // Only the path is sent; the file is neither opened nor checked here.
    params["path"] = text(path);
    // A number here, while downLoadPosImageFile sends the text "1k" under the same key.
    params["packagesize"] = packageSize;
    params["checkspace"] = 0;
    params["desc"] = "";
    params["dfu"] = "";
    params["mixedwhite"] = 0;
    params["halfton"] = 0;
    params["reserve"] = 0;
    params["walign"] = 0;
    params["halign"] = 0;
    params["prefixEnable"] = prefixEnable;
    params["predownload_order"] = 0;
    params["reconnectype"] = 2;
    params["pre_method"] = preMethod;
    params["download_method"] = downloadMethod;
    params["bin_param"] = text(binParam);
    params["after_cmd"] = text(afterCmd);
    Json request = makeRequest(handle, "FileDownLoad", std::move(params));
    LogUtils::d(QStringLiteral("download params -> ") + plain(request));
    Json reply = co_await exchange(std::move(request));
    if (reply.is_null()) LogUtils::d(QStringLiteral("FileDownLoad ---> null"));
    // Prints "null" after a failed exchange, so the console gets a line either way.
    console::print(plain(reply));
    co_return reply;
}

// Calls the same service function as downLoadFile, but with a shorter set of params, the receipt
// form and "checkspace" on. A change to one request does not carry over to the other.
QCoro::Task<Json> downLoadPosImageFile(QString handle, QString path) {
    Json params = Json::object();
    params["type"] = "image";
    params["method"] = "common";
    params["desc"] = "USB";
    params["path"] = text(path);
    params["packagesize"] = "1k";
    params["checkspace"] = 1;
    Json request = makeRequest(handle, "FileDownLoad", std::move(params), true);
    LogUtils::d(QStringLiteral("downLoadPosImageFile params -> ") + plain(request));
    Json reply = co_await exchange(std::move(request));
    if (reply.is_null()) LogUtils::d(QStringLiteral("downLoadPosImageFile ---> null"));
    console::print(QStringLiteral("downLoadPosImageFile data is") + plain(reply));
    co_return reply;
}

QString strToHexStr(const QString& text, const QString& charset) {
    const QByteArray utf8 = text.toUtf8();
    // Every charset but the exact lower-case "gbk" ends here, so "GBK" gives UTF-8 bytes too. The
    // character 中 becomes the three bytes E4 B8 AD here and the two bytes D6 D0 in GBK.
    if (charset != QLatin1String("gbk")) return hex_transfer::bytesToHex(utf8);
    // The view only points into utf8, which therefore has to stay alive for the call. Passing the
    // size keeps text after an embedded zero character from being cut off in the view.
    const std::string gbk = os::utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return hex_transfer::bytesToHex(QByteArray::fromStdString(gbk));
}

} // namespace molv::promise

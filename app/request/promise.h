// The operations of the local device service: one routine per function. Each builds its request
// (taskid, printerid, funcname, params, custom, in this order), writes its log lines with every
// secret masked, sends it through tryRequest and completes with the reply, a part of it, or null
// when no usable reply came.
#pragma once
#include "app/request/http_response.h"

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::promise {

using Json = nlohmann::ordered_json;

inline constexpr int kMaxSends = 3;

// At most kMaxSends sends of the same object (the service receives it no more often), at once, only
// while the exchange failed; a reply that arrived whole with a 2xx status is never sent again,
// whatever its code, and one whose body is not JSON gives a failed result at once.
QCoro::Task<HttpResponse> tryRequest(Json request);

// True only when the reply's `code` is the JSON number 0 (the text "0" does not count).
bool isCodeZero(const Json& reply);

// The handle that a PrinterOpen reply opened the printer with: only a reply whose `code` is the
// whole number 0 or 715 and whose `printerid` is a text that is not empty gives one. Any other
// reply is a failed open: nothing may be sent with the empty handle it would give.
std::optional<QString> openedHandle(const Json& reply);

// Throws std::invalid_argument, before anything is sent, for an `interface` other than 0 to 3 or a
// serial printer without a port name.
QCoro::Task<Json> printerOpen(Json deviceRecord);
QCoro::Task<Json> printerClose(QString handle);
QCoro::Task<Json> setDelayTime(QString handle);
QCoro::Task<Json> getWriteData(QString handle, QString hex);
QCoro::Task<Json> getResponseData(QString handle, QString command, bool isValue, int clearBuffer);
QCoro::Task<Json> getResponseDataOld(QString handle, QString command, int tryTime = 3);
QCoro::Task<Json> getResponseDataEOF(QString handle);
QCoro::Task<Json> getReadData(QString handle, int tryTime = 10);
// The reply only when its code is 0.
QCoro::Task<Json> getProcess(QString handle);
// custom.printerlist only when the code is 0 and custom is present.
QCoro::Task<Json> getUsablePrinterList();
// The reply only when its code is 0.
QCoro::Task<Json> getPrinterList(QString type);
QCoro::Task<Json> broadcastSend(QString frame, int timeoutMs);
QCoro::Task<Json> broadcastRec(int dataType, int timeoutMs);
QCoro::Task<Json> downLoadFile(QString handle, QString type, QString method, QString path, int packageSize,
                               int prefixEnable, int preMethod, int downloadMethod, QString binParam, QString afterCmd);
QCoro::Task<Json> downLoadPosImageFile(QString handle, QString path);

// The text as byte hex: GBK when the character set is exactly "gbk", UTF-8 otherwise.
QString strToHexStr(const QString& text, const QString& charset = QStringLiteral("gbk"));

// The WriteData byte count: hex digits without white space, halved.
int byteCount(const QString& hex);

} // namespace molv::promise

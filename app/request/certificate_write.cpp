/*
 * Sends the certificate in two awaited steps, the command first and then the PEM text as hex. The
 * first reply is only printed; the second is printed too and goes back to the caller whole.
 */
#include "app/request/certificate_write.h"

#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/hex_transfer.h"
#include "app/tool/console.h"
#include "app/tool/redact.h"

namespace molv::certificate {

namespace {
// A reply for the console without its data: for a write that data may echo the key material.
QString replyWithoutData(nlohmann::ordered_json reply) {
    // The parameter is a copy, so erasing here leaves the caller's reply its data; erase by key
    // needs an object, hence the check.
    if (reply.is_object()) reply.erase("data");
    return redact::plainText(reply);
}
} // namespace

QCoro::Task<nlohmann::ordered_json> writeCertificateFileData(QString handle, QString command, QString pem) {
    console::print(QStringLiteral("-----------下发证书数据start---------------"));
    const nlohmann::ordered_json announce =
        co_await promise::getWriteData(handle, custom_instruction::doCommand(command));
    console::print(QStringLiteral("do -> ") + replyWithoutData(announce));
    nlohmann::ordered_json reply = co_await promise::getResponseDataOld(handle, hex_transfer::strToHexString(pem));
    console::print(QStringLiteral("getWriteData -> ") + replyWithoutData(reply));
    console::print(QStringLiteral("-----------下发证书数据 end---------------"));
    co_return reply;
}

} // namespace molv::certificate

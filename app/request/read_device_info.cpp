/*
 * Reads a printer's information items, firmware version and model name, sending one query per
 * value and decoding the text data of the reply. getDeviceInfo makes the exchange for a configured
 * item: the item's fields pick the command, and the same branch picks the matching decoder. Both
 * version readers go through firmwareVersion, which fetches the item from the model's
 * configuration entry and hands it on to getDeviceInfo. The two model-name functions stand apart:
 * one sends a fixed query, the other consults only the configuration and sends nothing. No state
 * is kept here between calls.
 */
#include "app/request/read_device_info.h"

#include "app/request/promise.h"
#include "app/tool/codec/custom_instruction.h"
#include "app/tool/codec/read_data.h"
#include "app/tool/console.h"
#include "app/tool/device/model_config_lookup.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"

#include <stdexcept>
#include <vector>

namespace molv::read_data {
namespace {

using Json = nlohmann::ordered_json;

// Missing or non-text data throws instead of giving an empty text, because getDeviceInfo uses the
// empty text for a read that was refused or not answered.
QString replyText(const Json& reply) {
    if (reply.is_object())
        if (const auto it = reply.find("data"); it != reply.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    throw std::runtime_error("the reply carries no text data");
}

// A key holding JSON null counts as absent, and an item that is not an object fails the same way
// as one lacking the key. The value is returned as a copy.
Json required(const Json& item, const char* key) {
    if (item.is_object())
        if (const auto it = item.find(key); it != item.end() && !it->is_null()) return *it;
    throw std::invalid_argument(std::string("the information item lacks ") + key);
}

// Two failures are told apart by their message: an absent key throws inside required, while a
// value that is present but that int32 cannot read throws here.
int requiredInt(const Json& item, const char* key) {
    if (const std::optional<int> n = json_read::int32(required(item, key))) return *n;
    throw std::invalid_argument(std::string("the information item has no whole number ") + key);
}

// The PrinterVersion item of the one entry of ModelList named exactly so (null where it has none),
// or nothing when the model has no entry. Two entries of one name are an error.
std::optional<Json> versionItem(std::vector<Json> itemOfEachEntry) {
    if (itemOfEachEntry.size() > 1) throw std::runtime_error("two model entries of one ModelName");
    // No entry is kept apart from an entry without the item. The second comes back as a JSON null,
    // on which the first required call of getDeviceInfo throws.
    if (itemOfEachEntry.empty()) return std::nullopt;
    return std::move(itemOfEachEntry.front());
}

} // namespace

// Both parameters are taken by value so that they live in the coroutine while it waits for the
// reply; a reference could outlive the caller's object.
QCoro::Task<std::optional<QString>> getDeviceInfo(Json item, QString handle) {
    LogUtils::d(QStringLiteral("*** getDeviceInfo ***  get Device Info Start"));
    // These keys are checked before IsEnable or FunctionType is acted on, so even a disabled item,
    // or one of FunctionType 2 that uses only ValID, must carry all of them.
    const int keyID = requiredInt(item, "KeyID");
    const int keyType = requiredInt(item, "KeyType");
    const int keyLength = requiredInt(item, "KeyLength");
    const std::optional<QString> valText = json_read::text(required(item, "ValID"));
    const std::optional<bool> enabledFlag = json_read::boolean(required(item, "IsEnable"));
    if (!valText || !enabledFlag)
        throw std::invalid_argument("the information item has no text ValID or flag IsEnable");
    const QString valID = *valText;
    const bool enabled = *enabledFlag;
    // FunctionType alone is optional. Absent, it becomes null, which equals neither 1 nor 2, so
    // the item ends as nothing; the text "1" matches neither branch as well. The calls above have
    // already thrown for an item that is not an object, on which value() would fail.
    const Json functionType = item.value("FunctionType", Json());
    if (enabled && functionType == 1) {
        const QString command = custom_instruction::getKey(keyID, keyType, keyLength);
        const Json reply = co_await promise::getResponseData(handle, command, false, 1);
        LogUtils::d(QStringLiteral("********getDeviceInfo1********:") + redact::plainText(reply) +
                    QStringLiteral(" printerId >") + handle);
        // A refused read may still carry data; it is not the printer's value.
        if (!promise::isCodeZero(reply)) co_return QString();
        // keyType serves twice, in the command and here in the decoder, so both must get the same
        // value.
        co_return readKeyData(keyType, replyText(reply));
    }
    if (enabled && functionType == 2) {
        const QString command = custom_instruction::getVal(valID);
        console::print(QStringLiteral("getVal device Version code") + command);
        const Json reply = co_await promise::getResponseData(handle, command, true, 1);
        LogUtils::d(QStringLiteral("********getDeviceInfo2******** getDeviceInfo2:") + redact::plainText(reply) +
                    QStringLiteral(" printerId >") + handle);
        // This also catches a missing reply: null has no code 0, so replyText is reached only with
        // a reply that the service marked as good.
        if (!promise::isCodeZero(reply)) co_return QString();
        co_return readValData(replyText(reply));
    }
    LogUtils::d(QStringLiteral("*** getDeviceInfo ***  get Device Info end"));
    // Nothing means the printer was not asked, whereas the empty text means it was asked and gave
    // no value.
    co_return std::nullopt;
}

namespace {
// The firmware version through the model's PrinterVersion item; nothing when the model has no
// entry. `name` and `banner` are the two spellings of the caller in its log lines.
QCoro::Task<std::optional<QString>> firmwareVersion(QString modelName, QString handle, QString name, QString banner) {
    LogUtils::d(name + QStringLiteral("  Start. Param model is ") + modelName);
    // Only the item is copied out of the model's entry, once per printer of a connect.
    std::vector<std::string> path{"PrinterInfoConfig", "PrinterVersion"};
    // The lookup and the check for duplicates finish before the printer is asked, so a doubled
    // model name throws with nothing sent.
    const std::optional<Json> item =
        versionItem(co_await modelConfigLookup().modelEntryParts(modelName, std::move(path)));
    if (!item) {
        LogUtils::d(banner + QStringLiteral(" no ") + modelName +
                    QStringLiteral(" in configAll.read sn fail then return "));
        co_return std::nullopt;
    }
    LogUtils::d(name + QStringLiteral("  Start read Version printerId ") + handle);
    // A disabled item and a refused read both become the empty text here. What is left of the
    // distinction is that nothing, returned above, means the model has no entry.
    const QString version = (co_await getDeviceInfo(*item, handle)).value_or(QString());
    LogUtils::d(banner + QStringLiteral("End read Version. version > ") + version + QStringLiteral(" printerId > ") +
                handle);
    co_return version;
}
} // namespace

// The first member of the result stays empty, since only the version is read. A model without an
// entry gives an empty version too.
QCoro::Task<SnVersion> getSnVersion(QString modelName, QString handle) {
    const auto version = co_await firmwareVersion(modelName, handle, QStringLiteral("*** getSnVersion ***"),
                                                  QStringLiteral("********getSnVersion********"));
    co_return SnVersion{QString(), version.value_or(QString())};
}

QCoro::Task<QString> readVersion(QString modelName, QString handle) {
    const auto version = co_await firmwareVersion(modelName, handle, QStringLiteral("***getVersion***"),
                                                  QStringLiteral("********getVersion********"));
    co_return version.value_or(QString());
}

QCoro::Task<QString> getDeviceModelTypeInfo(QString handle) {
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** Start"));
    // A getkey of key 4, 32 bytes, at level 00: the model query every printer answers.
    static const QString query = QStringLiteral("1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 00 04 00 20");
    const Json reply = co_await promise::getResponseData(handle, query, false, 1);
    // Null is the one reply turned into the empty text without decoding; any other goes to
    // replyText, which throws when the text data is missing.
    const QString name = reply.is_null() ? QString() : readKeyData(1, replyText(reply));
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** analysis device model data is:") + name);
    LogUtils::d(QStringLiteral("*** getDeviceModelTypeInfo *** end"));
    co_return name;
}

QCoro::Task<QString> getShowVersionTag(QString modelName) {
    // One entry or several count as listed; unlike in versionItem, a doubled name is no error
    // here.
    const bool listed = !(co_await modelConfigLookup().modelEntries(modelName)).empty();
    LogUtils::d(QStringLiteral("***getShowVersionTag*** match with configAll Start "));
    console::print(QStringLiteral("测试 把机器返回的名字 和本地文件比对"));
    if (listed) {
        LogUtils::d(QStringLiteral("********getShowVersionTag******** end.There has specified model configuration ") +
                    modelName);
        co_return modelName;
    }
    // This second lookup is awaited only for a model without an entry of its own, and its answer
    // is returned as it comes.
    const QString generic = co_await modelConfigLookup().commonConfigName(modelName);
    LogUtils::d(QStringLiteral("********getShowVersionTag******** There is no specified model configuration ") +
                modelName);
    LogUtils::d(QStringLiteral("********getShowVersionTag******** match with configAll end.  Read the generic "
                               "configuration document named-> ") +
                generic);
    co_return generic;
}

} // namespace molv::read_data

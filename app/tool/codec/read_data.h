// Decoding of printer replies (getval and getkey answers as hex text) and the readers built on them.
// Decoded texts of value replies and text keys can be passwords: they are never logged.
#pragma once
#include "app/models/sn_version.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::read_data {

// A signed reading of an unsigned reply number: it may need all 64 bits and a sign.
struct SignedNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;
    QString toString() const;
    bool operator==(const SignedNumber&) const = default;
};

// The text of a getval reply: control characters (U+0000-U+0019, U+007F) removed, one leading "_"
// dropped.
QString readValData(const QString& hex);
// The text of a getkey reply by key type; the numeric types need both scaler arguments. Throws
// CodecError on the numeric path for a missing scaler parameter, a scaler type outside 0-4, scaler 3
// with parameter 0, or pieces that do not form one hexadecimal number of at most 64 bits.
QString readKeyData(int keyType, const QString& hex, std::optional<int> keyScalerType = std::nullopt,
                    std::optional<int> keyScalerParam = std::nullopt);
// The signed reading of n by key type.
SignedNumber countDataSum(int keyType, std::uint64_t n);

// One information item of a model read from the printer; nothing for a disabled item or an unknown
// FunctionType. Throws when the item lacks a key it reads or the reply carries no text data.
QCoro::Task<std::optional<QString>> getDeviceInfo(nlohmann::ordered_json item, QString handle);
QCoro::Task<SnVersion> getSnVersion(QString modelName, QString handle);
QCoro::Task<QString> readVersion(QString modelName, QString handle);
// The model name the printer reports, or the empty text when it does not answer.
QCoro::Task<QString> getDeviceModelTypeInfo(QString handle);
// The ModelName under which the model's configuration is found.
QCoro::Task<QString> getShowVersionTag(QString modelName);

} // namespace molv::read_data

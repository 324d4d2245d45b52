// Decoding of printer replies (getval and getkey answers as hex text); the readers that ask the
// printer are app/request/read_device_info.h.
// Decoded texts of value replies and text keys can be passwords: they are never logged.
#pragma once
#include <QString>
#include <cstdint>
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

} // namespace molv::read_data

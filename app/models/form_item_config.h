// How one printer parameter is addressed: a key (getkey/setkey) or a value (getval/setval).
#pragma once
#include <QString>
#include <optional>

namespace molv {

struct FormItemConfig {
    int functionType = 0; // 1 key parameter, 2 value parameter; anything else cannot be sent
    int keyID = 0;
    int keyLength = 0;
    int keyType = 0;
    QString valID;
    // A record without a scaler leaves these empty; decoding a numeric key then fails.
    std::optional<int> keyScalerType;
    std::optional<int> keyScalerParam;
    QString keyEncoding; // carried for the settings form
    int getDPIType = 0;
    int rangeType = 0;

    // "FormItemConfig{functionType:1, keyID:…, …, rangeType:…}"; the key encoding is not shown.
    QString toString() const;
    // A scaler as toString() and the request log show it: "null" when there is none.
    static QString optionalText(const std::optional<int>& v);
};

} // namespace molv

// The buzzer parameter: one printer key whose bytes carry the master's setting (byte 0) and one
// byte per child field. Unpacking a printer's answer and packing the fields' values for a write.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace molv::dynamic_form {

struct BuzzerValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value of part index of the answer ("01 02 0a 04") as decimal text: bytes 0 to 3 are read as
// hexadecimal; any other index reads byte 0 as decimal. Throws BuzzerValueError for a missing byte
// or one that does not parse.
QString getBuzzerData(const QString& value, int index);

// Lower-case hexadecimal of a decimal text, at least two digits; the empty text counts as "0".
// Throws BuzzerValueError for a text that is not a decimal whole number.
QString decimalToHex(const QString& value);

// The master's value to write, as decimal text: the masters' values of the items, then each
// child's value in formData, one byte each (lowest byte first). Throws BuzzerValueError for a
// part that is not a whole number from 0 to 255 and for a result beyond 64 bits.
QString saveBuzzer(const QStringList& childKeys, const QList<nlohmann::ordered_json>& items,
                   const QMap<QString, nlohmann::ordered_json>& formData);

// A form value as text: texts as they are, numbers in decimal, none as the empty text.
QString valueText(const nlohmann::ordered_json& value);

} // namespace molv::dynamic_form

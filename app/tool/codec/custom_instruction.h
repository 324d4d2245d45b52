// The "& V1" printer commands as command hex: one number per UTF-16 code unit, each followed by a
// blank, and for getkey/setkey a byte tail (level, key id, length, value bytes).
#pragma once
#include <QString>
#include <cstdint>

namespace molv::custom_instruction {

// The level byte of every key tail.
inline constexpr const char* byteParaLevel = "01";

// The command hex of a command text written with character references.
QString dataProcess(const QString& text);

// A value that the text commands cannot carry as one argument: arguments are quoted without escaping
// and the whole command is decoded, so a double quote, a control character or a character reference
// ("&#013;", "&quot;") in a value could end the argument and add a command of its own.
bool isSendableArgument(const QString& value);

// The text commands throw ArgumentError (a CodecError) for an argument that isSendableArgument refuses;
// callers that pass outside values check them first and tell the operator which field was refused.
QString getVal(const QString& valID);
QString setVal(const QString& valID, const QString& value);
QString doCommand(const QString& name);
QString doSpecialCommand(const QString& first, const QString& second, const QString& third);
QString getKey(int keyID, int keyType, int keyLength);
// Throws CodecError when the value cannot be encoded for the key type and scaler, or a text key's
// length does not fit its byte (0-255).
QString setKey(int keyID, int keyLength, int keyType, int keyScalerType, int keyScalerParam, const QString& value);

} // namespace molv::custom_instruction

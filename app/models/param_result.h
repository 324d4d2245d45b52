// The outcome of reading or writing one printer parameter, and the kinds of both.
#pragma once
#include <QString>

namespace molv {

enum class Status { success, fail, errorFunctionType };
enum class Type { read, write };

// "成功", "失败", "非法的 FunctionType": the message when no other is known.
QString statusText(Status status);
// "Status.success" and "Type.read" style names.
QString toString(Status status);
QString toString(Type type);

struct Result {
    QString itemKey;
    bool succeeded = false;
    QString data; // the value read (raw hex for the buzzer keys); empty after a write
    QString message; // never empty
    QString mark; // empty after a read, "0" after a write
    bool operator==(const Result&) const = default;
};

} // namespace molv

// The errors of the store client: a failure with the message that reaches the caller, the type
// error of a value that does not fit its record field, and a request that got no answer in time.
#pragma once
#include <QString>
#include <stdexcept>

namespace molv {

class PrismaError : public std::runtime_error {
public:
    explicit PrismaError(const QString& message, QString code = {})
        : std::runtime_error(message.toStdString()), message_(message), code_(std::move(code)) {}
    QString message() const { return message_; }
    // The engine's error code (such as P2002) when the engine reported one.
    QString code() const { return code_; }

private:
    QString message_;
    QString code_;
};

class PrismaTypeError : public PrismaError {
public:
    using PrismaError::PrismaError;
};

// The engine took the request but gave no answer in time; whether it acted on it is unknown.
class PrismaTimeoutError : public PrismaError {
public:
    using PrismaError::PrismaError;
};

} // namespace molv

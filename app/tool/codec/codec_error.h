// The error of the printer command codec: a value that cannot be encoded or a reply that cannot be
// decoded. It reaches the caller of the parameter read or write.
#pragma once
#include <stdexcept>
#include <string>

namespace molv {

class CodecError : public std::runtime_error {
public:
    explicit CodecError(const std::string& what) : std::runtime_error(what) {}
};

// A value that a text command cannot carry as one argument (custom_instruction::isSendableArgument).
class ArgumentError : public CodecError {
public:
    using CodecError::CodecError;
};

} // namespace molv

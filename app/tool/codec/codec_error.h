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

} // namespace molv

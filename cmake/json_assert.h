// Included ahead of every C++ file of the build: a read that the JSON library would leave
// undefined (the const subscript of a member that is not there, a wrong iterator) throws a clear
// error instead. Outside JSON is read through checked accessors; this is the net under a missed one.
#pragma once
#include <stdexcept>
#include <string>

namespace molv_json_assert {
// Out of line from the library's noexcept functions, so that only a broken value ends the program
// there; everywhere else the error travels as any other.
[[noreturn]] inline void failed(const char* condition) {
    throw std::logic_error(std::string("a JSON value was read as something it does not hold (") + condition + ")");
}
} // namespace molv_json_assert

#define JSON_ASSERT(condition) ((condition) ? static_cast<void>(0) : ::molv_json_assert::failed(#condition))

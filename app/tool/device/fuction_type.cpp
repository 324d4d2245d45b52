/*
 * Turns the numeric method codes of four download sections into names: each public function passes
 * its own ordered list to one shared lookup, so a name's position is its code.
 */
#include "app/tool/device/fuction_type.h"

#include <initializer_list>

namespace molv::fuction_type {
namespace {

// Methods for the values 1, 2, 3, ... in order.
QString lookUp(const nlohmann::ordered_json& value, std::initializer_list<const char*> methods) {
    if (!value.is_number_integer()) return {};
    const auto n = value.get<long long>();
    // Tested before the subtraction below: with {"bin", "diy"}, 2 gives "diy", while 0 and 3 give
    // the empty text.
    if (n < 1 || n > static_cast<long long>(methods.size())) return {};
    return QString::fromLatin1(*(methods.begin() + (n - 1)));
}

} // namespace

QString functionType(const nlohmann::ordered_json& value) {
    return lookUp(value,
                  {"bin", "dfu-standard", "ymodem", "dfu-img", "ext4", "ext4_extend", "binota", "diy", "posPrinter"});
}

QString wifiFunctionType(const nlohmann::ordered_json& value) {
    return lookUp(value, {"bin", "diy"});
}

QString fontFunctionType(const nlohmann::ordered_json& value) {
    // The repeats keep "diy" at 5.
    return lookUp(value, {"bin", "bin", "bin", "bin", "diy"});
}

QString webFunctionType(const nlohmann::ordered_json& value) {
    return lookUp(value, {"diy"});
}

} // namespace molv::fuction_type

/*
 * Both directions run through crypt, which hands the bytes to DPAPI and copies the result into a
 * string; a refused call gives nullopt.
 */
#include "platform/os/data_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace molv::os {
namespace {
std::optional<std::string> crypt(std::string_view in, bool protect) {
    DATA_BLOB input{static_cast<DWORD>(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.data()))};
    DATA_BLOB output{};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise show a prompt.
    const BOOL ok =
        protect ? CryptProtectData(&input, L"molv", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok) return std::nullopt;
    std::string result(reinterpret_cast<const char*>(output.pbData), output.cbData);
    // DPAPI allocated this buffer, and after unprotecting it holds the clear text, so it is wiped
    // before it is freed.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}
} // namespace

std::optional<std::string> protectData(std::string_view clear) {
    return crypt(clear, true);
}
std::optional<std::string> unprotectData(std::string_view protectedBytes) {
    return crypt(protectedBytes, false);
}

} // namespace molv::os

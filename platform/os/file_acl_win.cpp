/*
 * Limits a file or folder to the account the process runs as, by replacing its access list with a
 * single entry for that account. createOwnerOnlyFile creates the file first and then passes it to
 * restrictToOwner, so its result for a new file also tells whether the list was applied.
 */
#include "platform/os/file_acl.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace molv::os {
namespace {

std::wstring widen(const std::string& utf8) {
    // The count includes the terminator: "abc" gives 4 and a string of 3. A failed conversion
    // gives an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
    return w;
}

// The SID of the account this process runs as.
std::unique_ptr<BYTE[]> currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    // This call only asks for the size. The buffer has to hold the TOKEN_USER and, behind it, the
    // SID that it points to.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<BYTE[]>(size);
    const BOOL ok = GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
    CloseHandle(token);
    return ok ? std::move(buffer) : nullptr;
}

} // namespace

bool restrictToOwner(const std::string& path, bool isFolder) {
    auto user = currentUserSid();
    if (!user) return false;
    // The SID lies inside the buffer of user, which must therefore outlive the building of the
    // list.
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid;
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    // A folder's entry passes on to the files and folders created in it.
    access.grfInheritance = isFolder ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    PACL acl = nullptr;
    if (SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) return false;
    std::wstring wide = widen(path);
    // A protected DACL drops the inherited entries, so only the owner keeps access.
    const DWORD rc = SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, acl, nullptr);
    LocalFree(acl);
    return rc == ERROR_SUCCESS;
}

bool createOwnerOnlyFile(const std::string& path) {
    std::wstring wide = widen(path);
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW never opens a file that is already there; that case counts as success and skips
    // restrictToOwner.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return restrictToOwner(path, false);
}

bool makeExecutable(const std::string&) {
    return true;
}

} // namespace molv::os

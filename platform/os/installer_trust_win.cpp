/*
 * Holds an installer open without write sharing, has WinVerifyTrust check it through that same
 * handle, and starts it through the shell by its path. A verification opens a state from which the
 * signer's name is read, and a second WinVerifyTrust call closes that state whatever the outcome.
 * launch tests only that the file is held, not an earlier verdict, so callers must verify first on
 * the same object and keep it alive through the start.
 */
#include "platform/os/installer_trust.h"

#include <windows.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace molv::os {
namespace {

std::wstring wideFromUtf8(const std::string& utf8) {
    // Length -1 makes the count include the terminator: "abc" gives n = 4, a string of 3, and a
    // second call whose fourth unit lands on the string's own terminator. A failed conversion
    // gives n = 0 and an empty result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
    return w;
}

std::string utf8FromWide(const std::wstring& wide) {
    // Sized like wideFromUtf8; the last two arguments must be null for CP_UTF8.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), n, nullptr, nullptr);
    return s;
}

// The signer's subject common name, read while the verification state is still open.
std::string signerName(HANDLE state) {
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(state);
    if (!data) return {};
    // Asks for signer 0 itself, not a countersigner such as a timestamp. The pointers belong to
    // the verification state, so the name has to be copied before it is closed.
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(data, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert) return {};
    // Element 0 of the chain is the signing certificate; its issuers follow.
    PCCERT_CONTEXT cert = signer->pasCertChain[0].pCert;
    void* commonName = const_cast<char*>(szOID_COMMON_NAME);
    // The count includes the terminator, so a missing name gives 1 and a two-letter name gives 3.
    const DWORD n = CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, commonName, nullptr, 0);
    if (n <= 1) return {};
    std::vector<wchar_t> buffer(n);
    CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, commonName, buffer.data(), n);
    return utf8FromWide(std::wstring(buffer.data()));
}

} // namespace

HeldInstaller::HeldInstaller(std::string utf8Path) : path_(std::move(utf8Path)) {
    // Readers may share it (the started process maps it); writers may not until it is released.
    const HANDLE file = CreateFileW(wideFromUtf8(path_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null; mapping it to null
    // leaves one value for isOpen and the destructor to test.
    handle_ = file == INVALID_HANDLE_VALUE ? nullptr : file;
}

HeldInstaller::~HeldInstaller() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool HeldInstaller::isOpen() const {
    return handle_ != nullptr;
}

SignatureVerdict HeldInstaller::verify(const std::string&, int) const {
    SignatureVerdict verdict;
    if (!isOpen()) {
        verdict.reason = "the file cannot be opened";
        return verdict;
    }
    // The trust structures keep pointers to this text, so it must outlive both WinVerifyTrust
    // calls.
    const std::wstring wide = wideFromUtf8(path_);
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    file.hFile = static_cast<HANDLE>(handle_);
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof trust;
    trust.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for the whole chain, which may need the network and is one reason the
    // call can block.
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &file;
    // This action leaves the state in hWVTStateData for signerName, and obliges the code to make
    // the closing call below, even after a refusal.
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // An invalid handle instead of a null one tells WinVerifyTrust that no user is there to be
    // asked.
    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG status = WinVerifyTrust(noWindow, &action, &trust);
    if (status == ERROR_SUCCESS) {
        verdict.signer = signerName(trust.hWVTStateData);
        verdict.valid = !verdict.signer.empty();
        if (!verdict.valid) verdict.reason = "the signer has no common name";
    } else {
        // The cast prints the code as a positive decimal: 0x800B0100, an unsigned file, appears as
        // 2148204800.
        verdict.reason = "WinVerifyTrust refused the file (" + std::to_string(static_cast<unsigned long>(status)) + ")";
    }
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &trust);
    return verdict;
}

std::string HeldInstaller::launch() const {
    if (!isOpen()) return "the file is not held";
    const std::wstring wide = wideFromUtf8(path_);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Errors show no dialog and come back as text. SEE_MASK_NOASYNC makes the call complete its
    // work before returning, so it suits a thread without a message loop.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.lpParameters = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return {};
    return "ShellExecuteExW failed (" + std::to_string(GetLastError()) + ")";
}

std::string signerCommonName(const std::string&) {
    // Windows reads the signer from the verification state; no PKCS#7 text is handed around.
    return {};
}

} // namespace molv::os

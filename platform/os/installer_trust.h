// A downloaded installer held open from its signature check to its start, so that the started bytes
// are the checked ones. Windows: WinVerifyTrust on the held handle and ShellExecuteExW; Linux:
// osslsigncode with a CA bundle and libcrypto for the signer, and installers are never started.
#pragma once
#include <string>

namespace molv::os {

struct SignatureVerdict {
    bool valid = false;
    std::string signer; // UTF-8 subject common name of the signing certificate
    std::string reason; // why not valid
};

class HeldInstaller {
public:
    // Opens the file for reading; while it is held nobody may write it where the system allows that
    // (Windows: no write sharing).
    explicit HeldInstaller(std::string utf8Path);
    ~HeldInstaller();
    HeldInstaller(const HeldInstaller&) = delete;
    HeldInstaller& operator=(const HeldInstaller&) = delete;

    bool isOpen() const;
    const std::string& path() const { return path_; }

    // Blocking: callers run it off the UI thread. caFile is the trusted bundle (Linux only);
    // timeoutMs bounds each program it runs (Linux only).
    SignatureVerdict verify(const std::string& caFile, int timeoutMs) const;
    // Starts the exact path with no arguments, never through a command shell. Empty when it started.
    std::string launch() const;

private:
    std::string path_;
    void* handle_ = nullptr; // Windows: the file handle
    int fd_ = -1; // Linux: the file descriptor
};

// The first signer's subject common name in a PEM PKCS#7 signature (Linux); empty when none.
std::string signerCommonName(const std::string& pkcs7Pem);

} // namespace molv::os

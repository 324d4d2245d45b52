// The Windows installer check on an unsigned program and on a signed one whose code was changed after
// signing. Whether a signed, untouched program passes is not asked here: wine's WinVerifyTrust does not
// build the certificate chain, so trust itself can only be tested on Windows.
#include "platform/os/installer_trust.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace molv::os;

namespace {

std::wstring ownFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring own(path);
    return own.substr(0, own.find_last_of(L"\\/"));
}

std::string utf8(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), n, nullptr, nullptr);
    return s;
}

std::vector<char> readAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file offset of the middle of the code section: inside what the signature's image hash covers,
// unlike the checksum field, the certificate table entry and the signature itself.
size_t middleOfCode(const std::vector<char>& image) {
    IMAGE_DOS_HEADER dos;
    if (image.size() < sizeof dos) return 0;
    std::memcpy(&dos, image.data(), sizeof dos);
    const size_t ntAt = static_cast<size_t>(dos.e_lfanew);
    IMAGE_NT_HEADERS64 nt;
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || image.size() < ntAt + sizeof nt) return 0;
    std::memcpy(&nt, image.data() + ntAt, sizeof nt);
    size_t sectionAt = ntAt + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i, sectionAt += sizeof(IMAGE_SECTION_HEADER)) {
        IMAGE_SECTION_HEADER section;
        if (image.size() < sectionAt + sizeof section) return 0;
        std::memcpy(&section, image.data() + sectionAt, sizeof section);
        if ((section.Characteristics & IMAGE_SCN_CNT_CODE) && section.SizeOfRawData > 0)
            return section.PointerToRawData + section.SizeOfRawData / 2;
    }
    return 0;
}

class InstallerTrustWin : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder = std::wstring(temp) + L"molv_installer_trust";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::wstring& file : made) DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring place(const std::wstring& name, const std::vector<char>& bytes) {
        const std::wstring path = folder + L"\\" + name;
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        made.push_back(path);
        return out.good() ? path : std::wstring();
    }
    static void expectRefused(const std::wstring& path) {
        const HeldInstaller held(utf8(path));
        ASSERT_TRUE(held.isOpen());
        const SignatureVerdict verdict = held.verify({}, 30000);
        EXPECT_FALSE(verdict.valid) << "signer " << verdict.signer;
        EXPECT_TRUE(verdict.signer.empty());
        // Refused by the signature check itself, not only for want of a signer name.
        EXPECT_EQ(verdict.reason.rfind("WinVerifyTrust refused the file", 0), 0u) << verdict.reason;
    }

    std::wstring folder;
    std::vector<std::wstring> made;
};

TEST_F(InstallerTrustWin, RefusesAnUnsignedProgram) {
    const std::vector<char> unsigned_ = readAll(ownFolder() + L"\\trust_probe.exe");
    ASSERT_FALSE(unsigned_.empty()) << "trust_probe.exe is missing next to the test program";
    expectRefused(place(L"unsigned.exe", unsigned_));
}

TEST_F(InstallerTrustWin, RefusesASignedProgramChangedAfterSigning) {
    std::vector<char> image = readAll(ownFolder() + L"\\trust_probe_signed.exe");
    if (image.empty()) GTEST_SKIP() << "trust_probe_signed.exe was not made (the build needs osslsigncode and openssl)";
    const size_t at = middleOfCode(image);
    ASSERT_GT(at, 0u) << "no code section in trust_probe_signed.exe";
    ASSERT_LT(at, image.size());
    image[at] = static_cast<char>(~image[at]);
    expectRefused(place(L"tampered.exe", image));
}

} // namespace

// The runner's resource script, compiled into this test program: manifest, icon and version.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string manifest() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}

std::vector<char> versionInfo() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) data.clear();
    return data;
}

std::wstring versionText(std::vector<char>& data, const wchar_t* key) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return {};
    return std::wstring(value, length > 0 ? length - 1 : 0);
}
} // namespace

TEST(RunnerResources, ManifestAsksNoElevationAndIsPerMonitorDpiAware) {
    const std::string text = manifest();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2<"), std::string::npos);
}

TEST(RunnerResources, HasTheIcon101) {
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(RunnerResources, CarriesTheVersion) {
    auto data = versionInfo();
    ASSERT_FALSE(data.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(versionText(data, L"FileVersion"), L"1.0.0+1");
    EXPECT_EQ(versionText(data, L"ProductVersion"), L"1.0.0+1");
    EXPECT_EQ(versionText(data, L"ProductName"), L"molv_console");
    EXPECT_EQ(versionText(data, L"FileDescription"), L"molv_console");
    EXPECT_EQ(versionText(data, L"InternalName"), L"molv_console");
    EXPECT_EQ(versionText(data, L"OriginalFilename"), L"molv_console.exe");
}

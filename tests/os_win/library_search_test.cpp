// Libraries are never taken from the working folder once the search is restricted.
#include "platform/os/library_search.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {
std::wstring folderOf(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}
std::wstring ownFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return folderOf(path);
}
} // namespace

TEST(LibrarySearch, SkipsTheWorkingFolder) {
    // The probe library lies in a folder that is only the working folder, not the program's.
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"molv_library_search";
    CreateDirectoryW(folder.c_str(), nullptr);
    // A name that exists nowhere but in the working folder.
    const std::wstring copy = folder + L"\\molv_probe_in_working_folder.dll";
    ASSERT_TRUE(CopyFileW((ownFolder() + L"\\probe_library.dll").c_str(), copy.c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

    ASSERT_TRUE(molv::os::restrictLibrarySearch());
    HMODULE byName = LoadLibraryW(L"molv_probe_in_working_folder.dll");
    EXPECT_EQ(byName, nullptr);
    if (byName) FreeLibrary(byName);
    // An absolute path still loads.
    HMODULE byPath = LoadLibraryW(copy.c_str());
    EXPECT_NE(byPath, nullptr);
    if (byPath) FreeLibrary(byPath);

    SetCurrentDirectoryW(previous);
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

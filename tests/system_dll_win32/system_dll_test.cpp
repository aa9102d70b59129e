// System DLLs from the system folder only: the loads by name, the refused names, and the
// restricted search of the entry point against a DLL planted beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "platform/system_dll_win32.h"

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring FolderOf(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring text(path, length);
    return Lower(text.substr(0, text.find_last_of(L'\\')));
}

std::wstring SystemFolder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return Lower(std::wstring(path, length));
}

// Windows path of a file of the build (the build gives a Unix path).
std::wstring BuildPath(const char* unixPath)
{
    std::wstring path;
    for (const char* c = unixPath; *c != '\0'; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path[0] == L'\\' ? L"Z:" + path : path;
}

TEST(SystemDll, LoadsRunTimeDllsFromTheSystemFolder)
{
    for (const wchar_t* name : {L"riched32.dll", L"wininet.dll", L"User32.DLL"}) {
        HMODULE module = LoadSystemLibrary(name);
        ASSERT_NE(module, nullptr) << "LoadSystemLibrary " << static_cast<int>(name[0]);
        EXPECT_EQ(FolderOf(module), SystemFolder());
        FreeLibrary(module);
        module = LoadSystemLibraryByPath(name);  // the way of a system without the loader update
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(FolderOf(module), SystemFolder());
        FreeLibrary(module);
    }
}

TEST(SystemDll, RefusesNamesThatAreNotBareFileNames)
{
    const wchar_t* refused[] = {nullptr,          L"",         L".",         L"..",
                                L"..\\user32.dll", L"a/b.dll", L"C:user32.dll", L"C:\\Windows\\System32\\user32.dll",
                                L"\\\\server\\share\\x.dll"};
    for (const wchar_t* name : refused) {
        EXPECT_FALSE(IsBareDllName(name));
        EXPECT_EQ(LoadSystemLibrary(name), nullptr);
        EXPECT_EQ(LoadSystemLibraryByPath(name), nullptr);
    }
    EXPECT_EQ(LoadSystemLibrary(L"stardust-no-such-system.dll"), nullptr);
}

// Undoes what the planting test below did, however it ends: the default DLL search back for
// whatever runs after it in the process, the planted DLL and its decoy's marker file deleted.
struct PlantedDllCleanup {
    std::wstring dll;
    ~PlantedDllCleanup()
    {
        const SetDefaultDllDirectoriesFn setDefaultDirs = SetDefaultDllDirectoriesOrNull();
        if (setDefaultDirs != nullptr) setDefaultDirs(0x00001000);  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
        DeleteFileW(dll.c_str());
        DeleteFileW((dll + L".loaded").c_str());  // the decoy adds a line to it on each load
    }
};

// A DLL left beside the program is found by a plain load until the entry point restricts the
// search; then neither a plain load nor LoadSystemLibrary takes it.
TEST(SystemDll, RestrictedSearchIgnoresADllBesideTheProgram)
{
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring beside(self, length);
    const std::wstring name = L"stardust-planted-probe.dll";
    beside = beside.substr(0, beside.find_last_of(L'\\') + 1) + name;
    ASSERT_TRUE(CopyFileW(BuildPath(STARDUST_DLL_DECOY).c_str(), beside.c_str(), FALSE));
    const PlantedDllCleanup cleanup{beside};

    HMODULE planted = LoadLibraryW(name.c_str());
    EXPECT_NE(planted, nullptr) << "the planted DLL must be findable for this test to mean anything";
    if (planted != nullptr) FreeLibrary(planted);

    RestrictDllSearchToSystemFolder();
    planted = LoadLibraryW(name.c_str());
    EXPECT_EQ(planted, nullptr);
    if (planted != nullptr) FreeLibrary(planted);
    EXPECT_EQ(LoadSystemLibrary(name.c_str()), nullptr);
    HMODULE system = LoadLibraryW(L"riched32.dll");  // a system DLL still loads, from its folder
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(FolderOf(system), SystemFolder());
    FreeLibrary(system);
}

}  // namespace

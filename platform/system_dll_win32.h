// System DLLs from the system folder only. Windows looks for a DLL that is not on its KnownDLLs
// list in the program's own folder first: a file of that name left beside the program (in a
// Downloads folder, say) would otherwise run with the user's rights. Header only, so that every
// part that loads a system DLL at run time can use it without a link dependency.
#pragma once

#include <windows.h>

#include <cwchar>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// True where the loader takes the LOAD_LIBRARY_SEARCH_* flags: Windows 8 and later, and
// Windows 7 with its loader update (which adds AddDllDirectory, the documented sign of it).
inline bool SystemFolderSearchAvailable()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
}

// SetDefaultDllDirectories where the loader has it (Windows 8 and later, Windows 7 with its
// loader update); null elsewhere.
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
inline SetDefaultDllDirectoriesFn SetDefaultDllDirectoriesOrNull()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                   reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                             : nullptr;
}

// The first thing the entry point does: from here on the default search for DLLs (also for the
// imports and delayed loads of system DLLs) is the system folder only. Without the loader
// update, the current folder at least leaves the search; the program's own loads then go by
// full path (LoadSystemLibrary).
inline void RestrictDllSearchToSystemFolder()
{
    const SetDefaultDllDirectoriesFn setDefaultDirs = SetDefaultDllDirectoriesOrNull();
    if (setDefaultDirs == nullptr || !setDefaultDirs(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetDllDirectoryW(L"");
    }
}

// A bare file name: no folder, no drive, nothing that could lead out of the system folder.
inline bool IsBareDllName(const wchar_t* name)
{
    return name != nullptr && name[0] != L'\0' && std::wcspbrk(name, L"\\/:") == nullptr &&
           std::wcscmp(name, L".") != 0 && std::wcscmp(name, L"..") != 0;
}

// Loads NAME by its full path in the system folder; its own imports are looked for beside it
// (the altered search path), not in the program's folder. For systems without the loader update.
inline HMODULE LoadSystemLibraryByPath(const wchar_t* name)
{
    if (!IsBareDllName(name)) return nullptr;
    wchar_t path[MAX_PATH];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t length = std::wcslen(name);
    if (folder == 0 || folder >= MAX_PATH || folder + 1 + length >= MAX_PATH) return nullptr;
    path[folder] = L'\\';
    std::wmemcpy(path + folder + 1, name, length + 1);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Loads the system DLL NAME ("riched32.dll") from the system folder and nowhere else. Null when
// the name is not a bare file name or the system has no such DLL.
inline HMODULE LoadSystemLibrary(const wchar_t* name)
{
    if (!IsBareDllName(name)) return nullptr;
    if (SystemFolderSearchAvailable()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadSystemLibraryByPath(name);
}

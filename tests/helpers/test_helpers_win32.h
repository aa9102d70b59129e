#pragma once
// What the Windows tests share: the test program's folder, child processes, waiting for a
// condition (with or without dispatching this thread's messages), fresh temporary folders.
#include <windows.h>

#include <functional>
#include <string>

// The directory of the running test program (with its trailing separator).
inline std::string TestProgramDir()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of("\\/") + 1);
    return dir;
}

// Starts a command line in `directory` (null: the test's own); its process handle, or null.
inline HANDLE StartProcess(std::string commandLine, const char* directory = nullptr)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// Waits for a process to end: its exit code, or STILL_ACTIVE when it did not end in time.
inline DWORD WaitProcess(HANDLE process, DWORD milliseconds)
{
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    return code;
}

// Polls `done` every `step` ms until it holds or `milliseconds` have passed; whether it held.
// No messages are pumped: for conditions that other processes bring about.
inline bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds, DWORD step = 50)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(step);
    }
    return true;
}

// Dispatches this thread's messages for about `milliseconds`.
inline void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// Pumps until `done` holds or the time is up; returns whether it held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 10000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) {
            return false;
        }
        Pump(20);
    }
    return true;
}

// A fresh folder under the temporary folder; removed with the files in it at the end.
class TempDir {
public:
    explicit TempDir(const char* prefix = "sdtest")
    {
        char base[MAX_PATH] = {};
        GetTempPathA(sizeof base, base);
        static int serial = 0;
        m_path = std::string(base) + prefix + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(GetTickCount()) + "_" + std::to_string(++serial) + "\\";
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~TempDir()
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_path + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((m_path + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

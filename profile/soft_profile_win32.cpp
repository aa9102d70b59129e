/*
 * Implements ProfilePlatform with Win32 calls and builds the program's settings object
 * g_softProfile on it. Shell opening goes through a replaceable function held in an atomic:
 * ShellExecuteOpen by default, swapped by SetShellOpenFunction. The log lock is a named mutex,
 * created on the first LockLog and kept open. Other processes that open a mutex of the same name
 * wait on the same lock.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <atomic>
#include <mutex>

#include "profile/identity.h"
#include "profile/profile_win32.h"

namespace {

void ShellExecuteOpen(const char* file, const char* parameters)
{
    ShellExecuteA(nullptr, "open", file, parameters, nullptr, SW_SHOWNORMAL);
}

std::atomic<ShellOpenFunction> g_shellOpen{ShellExecuteOpen};

class Win32Platform final : public ProfilePlatform {
public:
    void ModuleFileName(char* buffer, std::size_t capacity) override
    {
        const DWORD size = static_cast<DWORD>(capacity);
        const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
        // Older systems leave a cut name without its NUL.
        buffer[length < size ? length : size - 1] = '\0';
    }

    bool FileExists(const char* path) override { return PathFileExistsA(path) != FALSE; }

    void ReadIniString(const char* path, const char* section, const char* key, char* buffer,
                       std::size_t capacity) override
    {
        GetPrivateProfileStringA(section, key, "", buffer, static_cast<DWORD>(capacity), path);
    }

    bool WriteIniString(const char* path, const char* section, const char* key, const char* value) override
    {
        return WritePrivateProfileStringA(section, key, value, path) != FALSE;
    }

    void LockLog() override
    {
        // call_once makes one mutex even when several threads lock for the first time together. If
        // creation fails, m_mutex stays null, so LockLog and UnlockLog do nothing and log writes
        // are not serialised.
        std::call_once(m_mutexOnce, [this] { m_mutex = CreateMutexA(nullptr, FALSE, kLogFileName); });
        if (m_mutex != nullptr) {
            WaitForSingleObject(m_mutex, INFINITE);  // an abandoned mutex is owned all the same
        }
    }

    void UnlockLog() override
    {
        if (m_mutex != nullptr) {
            ReleaseMutex(m_mutex);
        }
    }

    bool AppendToFile(const char* path, const char* data, std::size_t length) override
    {
        // With share mode 0, an open made by another writer while this handle is held fails and
        // returns false. OPEN_ALWAYS creates a missing file.
        HANDLE file = CreateFileA(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        SetFilePointer(file, 0, nullptr, FILE_END);
        DWORD written = 0;
        const BOOL ok = WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
        // A short write counts as a failure, just like a failed WriteFile.
        return ok != FALSE && written == length;
    }

    SoftTime UtcNow() override
    {
        SYSTEMTIME now;
        GetSystemTime(&now);
        return {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds};
    }

    void ShellOpen(const char* file, const char* parameters) override { g_shellOpen.load()(file, parameters); }

    void SleepMs(unsigned milliseconds) override { Sleep(milliseconds); }

private:
    std::once_flag m_mutexOnce;
    HANDLE m_mutex = nullptr;  // open for the life of the program
};

}  // namespace

ShellOpenFunction SetShellOpenFunction(ShellOpenFunction function)
{
    // A null function restores ShellExecuteOpen. The previous function is returned, so a caller
    // can put it back later.
    return g_shellOpen.exchange(function != nullptr ? function : ShellExecuteOpen);
}

ProfilePlatform& Win32ProfilePlatform()
{
    // The function-local static is built on the first call. The initialiser of g_softProfile
    // therefore always receives a constructed platform, whatever order the statics are initialised
    // in.
    static Win32Platform platform;
    return platform;
}

CSoftProfile g_softProfile(Win32ProfilePlatform());

#pragma once
// Starts the simulated game as its own process and steers it through its --send channel.
#include <windows.h>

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

// The simulated game lies beside the tests' build directory.
inline std::string SimGamePath()
{
    return TestProgramDir() + "..\\tools\\simgame\\stardust-simgame.exe";
}

// Runs the simulated game with arguments; with wait, returns its exit code (0xFFFF when it
// cannot be started), otherwise STILL_ACTIVE and, when asked, its process handle.
inline DWORD RunSimGame(const std::string& arguments, bool wait, HANDLE* process = nullptr)
{
    std::string command = "\"" + SimGamePath() + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFF;
    DWORD code = STILL_ACTIVE;
    if (wait) {
        WaitForSingleObject(pi.hProcess, 20000);
        GetExitCodeProcess(pi.hProcess, &code);
    }
    CloseHandle(pi.hThread);
    if (process != nullptr)
        *process = pi.hProcess;
    else
        CloseHandle(pi.hProcess);
    return code;
}

// One running simulated game; closed (or killed) when the object goes.
class SimGameProcess {
public:
    SimGameProcess() = default;
    SimGameProcess(const SimGameProcess&) = delete;
    SimGameProcess& operator=(const SimGameProcess&) = delete;
    ~SimGameProcess() { Close(); }

    // Starts the game with a script and returns once its window exists.
    bool Start(const std::string& script)
    {
        RunSimGame("\"" + script + "\"", false, &m_process);
        return m_process != nullptr && RunSimGame("--send \"\"", true) == 0;
    }
    // Sends commands; the exit code of the sender (0 taken, 1 refused, 2 no game).
    DWORD Send(const std::string& script) { return RunSimGame("--send \"" + script + "\"", true); }
    // Asks the game to close; true when its process has ended.
    bool Close()
    {
        if (m_process == nullptr) return true;
        Send("close");
        const bool ended = WaitForSingleObject(m_process, 5000) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(m_process, 1);
        CloseHandle(m_process);
        m_process = nullptr;
        return ended;
    }

private:
    HANDLE m_process = nullptr;
};

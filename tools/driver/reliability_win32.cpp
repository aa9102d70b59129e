#include "tools/driver/reliability_win32.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel_rules.h"
#include "tools/driver/assistant_windows_win32.h"

namespace {

constexpr int kStart = IDC_START, kStop = IDC_STOP, kLog = IDC_MESSAGE_LOG, kMouseLabel = IDC_MOUSE_LABEL;
constexpr char kLockLine[] = "-:锁定";

int ThreadCount(DWORD processId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Where the system keeps no per-process counts (Wine answers neither GetProcessHandleCount nor
// GetGuiResources), the same figures are read from what it does keep: its list of all open
// handles, the process's own table of GDI handles, and the windows of the process.

// Handles of `processId` in the system's handle list; -1 when the list cannot be read.
long long HandlesInSystemList(DWORD processId)
{
    struct Entry {  // SYSTEM_HANDLE_TABLE_ENTRY_INFO
        ULONG processId;
        UCHAR objectType, flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    struct List {  // SYSTEM_HANDLE_INFORMATION
        ULONG count;
        Entry entries[1];
    };
    constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                         static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch && buffer.size() < (64u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return -1;
        break;
    }
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    const std::size_t first = offsetof(List, entries);
    if (count > (buffer.size() - first) / sizeof(Entry)) return -1;
    long long mine = 0;
    for (ULONG i = 0; i < count; ++i) {
        Entry entry;
        std::memcpy(&entry, buffer.data() + first + i * sizeof(Entry), sizeof entry);
        if (entry.processId == processId) ++mine;
    }
    return mine;
}

// One entry of the GDI handle table as Wine lays it out (the same for 32- and 64-bit code).
struct GdiTableEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type, flags;
    std::uint64_t userPointer;
};
constexpr std::size_t kGdiTableEntries = 65536;
#ifdef _WIN64
constexpr std::size_t kPebGdiTableOffset = 0xF8;
#else
constexpr std::size_t kPebGdiTableOffset = 0x94;
#endif

// Reads a value of type T at `address` of `process`; false when it cannot be read.
template <class T>
bool ReadValue(HANDLE process, std::uintptr_t address, T* value)
{
    SIZE_T read = 0;
    return address != 0 && ReadProcessMemory(process, reinterpret_cast<const void*>(address), value, sizeof *value, &read) &&
           read == sizeof *value;
}

#ifndef _WIN64
// The address of a thread's environment block; 0 when it cannot be asked.
std::uintptr_t ThreadEnvironmentBlock(DWORD threadId)
{
    struct ThreadBasicInformation {  // THREAD_BASIC_INFORMATION
        NTSTATUS exitStatus;
        PVOID teb;
        CLIENT_ID clientId;
        ULONG_PTR affinity;
        LONG priority, basePriority;
    } info = {};
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (thread == nullptr) return 0;
    const NTSTATUS status =
        NtQueryInformationThread(thread, static_cast<THREADINFOCLASS>(0), &info, sizeof info, nullptr);
    CloseHandle(thread);
    return status == 0 ? reinterpret_cast<std::uintptr_t>(info.teb) : 0;
}
#endif

// Where `process` (one of its threads: `threadId`) keeps its GDI handle table; 0 when unknown.
// The environment block of the process's own kind names it. A 32-bit program that Wine runs
// on a 64-bit system is the exception: Wine names the table only in the 64-bit process block it
// keeps beside the 32-bit one. That one is reached from a thread's 32-bit block, whose field
// at 0xF70 holds the 64-bit thread block's address, whose field at 0x60 holds the 64-bit
// process block's; the table's address is at 0xF8 there (all of it below 4 GB).
std::uintptr_t GdiTableAddress(HANDLE process, DWORD threadId)
{
    PROCESS_BASIC_INFORMATION basic = {};
    std::uintptr_t table = 0;
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
        ReadValue(process, reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress) + kPebGdiTableOffset, &table) &&
        table != 0) {
        return table;
    }
#ifndef _WIN64
    std::uint32_t teb64 = 0, peb64 = 0;
    std::uint64_t table64 = 0;
    const std::uintptr_t teb = ThreadEnvironmentBlock(threadId);
    if (teb != 0 && ReadValue(process, teb + 0xF70, &teb64) && ReadValue(process, std::uintptr_t{teb64} + 0x60, &peb64) &&
        ReadValue(process, std::uintptr_t{peb64} + 0xF8, &table64) && table64 != 0 && table64 < (1ull << 32)) {
        return static_cast<std::uintptr_t>(table64);
    }
#else
    (void)threadId;
#endif
    return 0;
}

// Objects in use in the GDI handle table of `process`; -1 when it cannot be read.
long long GdiObjectsInTable(HANDLE process, DWORD threadId)
{
    const std::uintptr_t table = GdiTableAddress(process, threadId);
    if (table == 0) return -1;
    std::vector<GdiTableEntry> entries(kGdiTableEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                           entries.size() * sizeof(GdiTableEntry), nullptr)) {
        return -1;
    }
    long long used = 0;
    for (const GdiTableEntry& entry : entries) used += entry.type != 0;
    return used;
}

// The table is read only where this process sees its own objects in it the same way, found
// the same way as another process's: ten new pens make ten more entries, and deleting them
// takes them away again.
bool GdiTableReadable()
{
    const DWORD thread = GetCurrentThreadId();
    const long long before = GdiObjectsInTable(GetCurrentProcess(), thread);
    if (before < 0) return false;
    HPEN pens[10];
    for (HPEN& pen : pens) pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    const long long with = GdiObjectsInTable(GetCurrentProcess(), thread);
    for (HPEN pen : pens) DeleteObject(pen);
    return with == before + 10 && GdiObjectsInTable(GetCurrentProcess(), thread) == before;
}

// Counting the windows of one process: its id and the count so far.
using WindowCount = std::pair<DWORD, long long>;

bool CountIfOfProcess(HWND window, LPARAM context)
{
    auto* counting = reinterpret_cast<WindowCount*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != counting->first) return false;
    ++counting->second;
    return true;
}

BOOL CALLBACK CountWindowOfProcess(HWND window, LPARAM context)
{
    CountIfOfProcess(window, context);
    return TRUE;
}

// A top-level window of the process counts, and so do all its descendants.
BOOL CALLBACK CountTopLevelOfProcess(HWND window, LPARAM context)
{
    if (CountIfOfProcess(window, context)) EnumChildWindows(window, CountWindowOfProcess, context);
    return TRUE;
}

// Windows (top-level and child) of `processId`: the bulk of a program's USER objects.
long long WindowsOfProcess(DWORD processId)
{
    WindowCount counting(processId, 0);
    EnumWindows(CountTopLevelOfProcess, reinterpret_cast<LPARAM>(&counting));
    return counting.second;
}

// Committed private memory of `process`, summed over its address space.
long long CommittedPrivateBytes(HANDLE process)
{
    long long total = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr;
         VirtualQueryEx(process, at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return total;
}

void PrintCounter(const char* name, bool answered, unsigned long long value)
{
    if (answered) {
        std::printf(" %s=%llu", name, value);
    } else {
        std::printf(" %s=n/a", name);
    }
}

void Click(HWND main, int id)
{
    HWND control = FindControlById(main, id);
    PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool WaitEnabled(HWND main, int id, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (!IsWindowEnabled(FindControlById(main, id))) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(5);
    }
    return true;
}

// Waits until the pointer read-out shows (or no longer shows) the stopped text, which Stop
// writes as its very last step (it enables Start first).
bool WaitMouseLabelStopped(HWND main, bool stopped, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while ((ReadWindowText(FindControlById(main, kMouseLabel)) == kMouseLabelStopped) != stopped) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(5);
    }
    return true;
}

// The last line of the message log (line ends as the control gives them back).
std::string LastLine(const std::string& log)
{
    std::size_t end = log.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    const std::size_t begin = log.find_last_of("\r\n", end);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

}  // namespace

int PrintProcessCounters(HWND main)
{
    DWORD processId = 0;
    const DWORD mainThread = GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) {
        std::fprintf(stderr, "stardust-driver: cannot open the assistant's process\n");
        return 2;
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    const bool memoryAnswered =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) != FALSE;
    DWORD handles = 0;
    // A running process always holds handles: a count of 0 is a system that does not count them.
    const bool handlesAnswered = GetProcessHandleCount(process, &handles) != FALSE && handles > 0;
    SetLastError(0);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const bool gdiAnswered = gdi != 0 || GetLastError() == 0;
    SetLastError(0);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    const bool userAnswered = user != 0 || GetLastError() == 0;
    const int threads = ThreadCount(processId);
    std::printf("pid=%lu", processId);
    PrintCounter("working_set", memoryAnswered, memory.WorkingSetSize);
    PrintCounter("private", memoryAnswered && memory.PrivateUsage != 0, memory.PrivateUsage);
    const long long committed = CommittedPrivateBytes(process);
    PrintCounter("committed_private", committed > 0, static_cast<unsigned long long>(committed));
    PrintCounter("handles", handlesAnswered, handles);
    if (!handlesAnswered) {
        const long long listed = HandlesInSystemList(processId);
        PrintCounter("handles_listed", listed > 0, static_cast<unsigned long long>(listed));
    }
    PrintCounter("gdi", gdiAnswered, gdi);
    if (!gdiAnswered) {
        const long long inTable = GdiTableReadable() ? GdiObjectsInTable(process, mainThread) : -1;
        PrintCounter("gdi_in_table", inTable > 0, static_cast<unsigned long long>(inTable));
    }
    PrintCounter("user", userAnswered, user);
    PrintCounter("windows", true, static_cast<unsigned long long>(WindowsOfProcess(processId)));
    PrintCounter("threads", threads >= 0, static_cast<unsigned long long>(threads));
    std::printf("\n");
    CloseHandle(process);
    return 0;
}

int RunStartStopStress(HWND main, int cycles, const POINT* points, int pointCount)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    if (!IsWindowEnabled(FindControlById(main, kStart))) {
        std::fprintf(stderr, "stardust-driver: the robot must be stopped before the stress run\n");
        return 2;
    }
    // The online thread ends by itself once its fetch is over: count from a settled state.
    int threadsBefore = ThreadCount(processId);
    for (int stable = 0, waited = 0; stable < 50 && waited < 600; ++waited) {
        Sleep(100);
        const int now = ThreadCount(processId);
        stable = now == threadsBefore ? stable + 1 : 0;
        threadsBefore = now;
    }
    std::srand(12345);
    const DWORD started = GetTickCount();
    int hangs = 0, linesAfterStop = 0, cyclesWithLock = 0;
    std::string afterStop = ReadWindowText(FindControlById(main, kLog));
    for (int i = 0; i < cycles && hangs == 0; ++i) {
        const POINT at = points[i % pointCount];
        SetCursorPos(at.x, at.y);
        // What the log held when the previous Stop had returned must still be all it holds.
        const std::string before = ReadWindowText(FindControlById(main, kLog));
        if (before != afterStop) {
            ++linesAfterStop;
            std::printf("stress: cycle %d: after Stop the log grew by [%s]\n", i,
                        before.size() > afterStop.size() ? before.substr(afterStop.size()).c_str() : "(other)");
        }
        Click(main, kStart);
        // Running once the pointer timer has written the read-out; stopped once Stop has
        // written it back (its last step).
        if (!WaitEnabled(main, kStop, 10000) || !WaitMouseLabelStopped(main, false, 10000)) {
            ++hangs;
            break;
        }
        Sleep(static_cast<DWORD>(std::rand() % 1200));
        Click(main, kStop);
        if (!WaitEnabled(main, kStart, 10000) || !WaitMouseLabelStopped(main, true, 10000)) {
            ++hangs;
            break;
        }
        afterStop = ReadWindowText(FindControlById(main, kLog));
        const std::string last = LastLine(afterStop);
        if (last != LastLine(before) && last.rfind(kLockLine, 0) == 0) ++cyclesWithLock;
        Sleep(100);
        if ((i + 1) % 100 == 0) {
            std::printf("stress: %d cycles, %d with a new lock line, %.0f s\n", i + 1, cyclesWithLock,
                        (GetTickCount() - started) / 1000.0);
            std::fflush(stdout);
        }
    }
    const double seconds = (GetTickCount() - started) / 1000.0;
    if (ReadWindowText(FindControlById(main, kLog)) != afterStop) ++linesAfterStop;
    Sleep(500);
    const int threadsAfter = ThreadCount(processId);
    // Afterwards the robot still locks a ball: a fresh lock line within 10 s of Start.
    bool locksAfterwards = false;
    if (hangs == 0) {
        SetCursorPos(points[0].x, points[0].y);
        Sleep(50);
        SetCursorPos(points[pointCount > 1 ? 1 : 0].x, points[pointCount > 1 ? 1 : 0].y);
        const std::string before = ReadWindowText(FindControlById(main, kLog));
        Click(main, kStart);
        for (int wait = 0; wait < 100 && !locksAfterwards; ++wait) {
            Sleep(100);
            const std::string now = ReadWindowText(FindControlById(main, kLog));
            locksAfterwards = now != before && LastLine(now).rfind(kLockLine, 0) == 0;
        }
        Click(main, kStop);
        WaitMouseLabelStopped(main, true, 10000);
    }
    std::printf("stress: cycles=%d seconds=%.1f hangs=%d lines_after_stop=%d cycles_with_new_lock_line=%d "
                "threads_before=%d threads_after=%d locks_afterwards=%d\n",
                cycles, seconds, hangs, linesAfterStop, cyclesWithLock, threadsBefore, threadsAfter,
                locksAfterwards ? 1 : 0);
    return hangs == 0 && linesAfterStop == 0 && threadsBefore == threadsAfter && locksAfterwards ? 0 : 1;
}

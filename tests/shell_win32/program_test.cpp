// The shipped program as real processes: start-up, single instance, ini and log file beside
// the executable, and its embedded resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/helpers/test_helpers_win32.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

// Windows path of the program built beside the tests (the build gives a Unix path).
std::string ProgramPath()
{
    std::string path = STARDUST_EXE;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

// A run of the program, ended (killed if need be) when the object goes.
struct Process {
    HANDLE handle = nullptr;
    bool Start(const std::string& exe) { return (handle = StartProcess("\"" + exe + "\"")) != nullptr; }
    bool WaitEnd(DWORD milliseconds) const { return WaitProcess(handle, milliseconds) != STILL_ACTIVE; }
    DWORD ExitCode() const { return WaitProcess(handle, 0); }
    ~Process()
    {
        if (handle == nullptr) return;
        if (!WaitEnd(0)) TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
};

struct MarkedSearch {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectMarked(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<MarkedSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (GetPropA(window, STARDUST_INSTANCE_PROPERTY) == reinterpret_cast<HANDLE>(1) &&
        (search->process == 0 || owner == search->process)) {
        search->found.push_back(window);
    }
    return TRUE;
}

// Top-level windows carrying the instance marker, of one process (0: of any).
std::vector<HWND> MarkedWindows(DWORD process)
{
    MarkedSearch search{process, {}};
    EnumWindows(CollectMarked, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForMainWindow(DWORD process)
{
    HWND window = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> found = MarkedWindows(process);
            window = found.empty() ? nullptr : found.front();
            return window != nullptr && IsWindowVisible(window);
        },
        20000);
    return window;
}

TEST(Program, StartsDockedAndSecondStartRestoresTheHiddenFirstWindow)
{
    ASSERT_TRUE(MarkedWindows(0).empty()) << "no instance may run before the test";
    Process first;
    ASSERT_TRUE(first.Start(ProgramPath())) << ProgramPath();
    const HWND window = WaitForMainWindow(GetProcessId(first.handle));
    ASSERT_NE(window, nullptr);
    // The caption is set late in the initialisation.
    EXPECT_TRUE(PumpUntil([&] { return WindowText(window) == "星尘助手3.52"; }, 10000)) << WindowText(window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_CYSCREEN) / 10);
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    ShowWindow(window, SW_HIDE);  // as ALT+W hides it
    ASSERT_FALSE(IsWindowVisible(window));
    Process second;
    ASSERT_TRUE(second.Start(ProgramPath()));
    ASSERT_TRUE(second.WaitEnd(20000)) << "the second start ends by itself";
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(IsWindowVisible(window)) << "the first window was restored";
    EXPECT_EQ(MarkedWindows(0).size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return !first.WaitEnd(0); }, 100)) << "the first instance still runs";

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.WaitEnd(20000));
    EXPECT_TRUE(MarkedWindows(0).empty());
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Program, IniAndLogFileBesideTheExecutable)
{
    const TempDir folder("sdprog");
    const std::string& dir = folder.Path();
    const std::string exe = dir + "stardust.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), exe.c_str(), FALSE));
    {
        std::ofstream ini(dir + "qv.ini", std::ios::binary);
        ini << "[config]\r\nver=4.10\r\ntitle=" << "银河" << "\r\nstudio=" << "工作室"
            << "\r\nemail=me@example.org\r\nweb=www.example.org\r\nflog=on\r\n";
    }
    {
        Process program;
        ASSERT_TRUE(program.Start(exe));
        const HWND window = WaitForMainWindow(GetProcessId(program.handle));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return WindowText(window) == "银河4.10"; }, 10000))
            << "the valid ini names the caption";
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(program.WaitEnd(20000));
    }
    const std::string log = ReadAll(dir + "qvKrLog.txt");
    for (const char* text : {"]:logflag=1\r\n", "]:iver 4.10\r\n", "]:iniOk is 1\r\n", "]:n_wopenflag off 0\r\n"}) {
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
}

TEST(Program, GuiExecutableWithManifestAndVersion)
{
    const std::string exe = ProgramPath();
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)), nullptr) << "version";
    for (int id : {100, 140, 175, 193, 264}) {
        EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)), nullptr) << id;
    }
    FreeLibrary(module);

    // Windows GUI subsystem in the PE header.
    const std::string image = ReadAll(exe);
    ASSERT_GT(image.size(), 0x200u);
    const std::uint32_t peOffset = *reinterpret_cast<const std::uint32_t*>(image.data() + 0x3C);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.data() + peOffset);
    EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace

// The vision thread against the simulated game: status lines, overlay placement and
// repaints, and stopping without killing the thread.
#include "robot/vision_thread_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tests/simgame_win32/sim_game_process.h"
#include "vision/status_texts.h"

namespace {

// Stands in for the overlay and the message log of the user-interface thread: status lines
// are handed over with SendMessage, as the message log does across threads.
constexpr UINT kStatusMessage = WM_APP + 7;
constexpr COLORREF kKeyColour = RGB(1, 2, 3);
std::mutex g_linesLock;
std::vector<std::string> g_lines;
std::atomic<int> g_paints{0};
std::atomic<int> g_refreshes{0};

LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        HBRUSH key = CreateSolidBrush(kKeyColour);  // all transparent, like the real overlay
        FillRect(dc, &r, key);
        DeleteObject(key);
        EndPaint(window, &ps);
        ++g_paints;
        return 0;
    }
    if (message == OverlayRefreshMessage()) {
        ++g_refreshes;
        return 0;
    }
    if (message == kStatusMessage) {
        std::lock_guard<std::mutex> lock(g_linesLock);
        g_lines.emplace_back(reinterpret_cast<const char*>(lParam));
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> Lines()
{
    std::lock_guard<std::mutex> lock(g_linesLock);
    return g_lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

class VisionThreadTest : public testing::Test {
protected:
    SimGameProcess game;
    HWND overlay = nullptr;
    TableSnapshot table;
    SharedValue<std::int32_t> interval{100};
    VisionThreadConfig config;

    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OverlayProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TestOverlay";
        RegisterClassA(&wc);
        overlay = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT, "TestOverlay", "", WS_POPUP,
                                  0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(overlay, nullptr);
        SetLayeredWindowAttributes(overlay, kKeyColour, 0, LWA_COLORKEY);
        {
            std::lock_guard<std::mutex> lock(g_linesLock);
            g_lines.clear();
        }
        config.table = &table;
        config.overlay = overlay;
        config.recognitionInterval = &interval;
        HWND target = overlay;
        config.putEditStatus = [target](const char* text) {
            SendMessageA(target, kStatusMessage, 0, reinterpret_cast<LPARAM>(text));
        };
    }
    void TearDown() override
    {
        game.Close();
        DestroyWindow(overlay);
    }
    void StartGame(const std::string& script) { ASSERT_TRUE(game.Start(script)); }
};

TEST_F(VisionThreadTest, LocksTheBallAtThePointerAndStopsCleanly)
{
    StartGame("pos 0 0;layout 1;ball 400 300");
    SetCursorPos(400, 300);
    const int refreshesBefore = g_refreshes.load();
    VisionThread thread;
    ASSERT_TRUE(thread.Start(config));
    char locked[256];
    snprintf(locked, sizeof locked, kFmtTargetLocked, 401, 300, 27, 27);
    PumpUntil([&] { return Contains(Lines(), locked); }, 5000);
    const std::vector<std::string> lines = Lines();
    ASSERT_TRUE(Contains(lines, kMsgGameNormal));
    ASSERT_TRUE(Contains(lines, locked));
    EXPECT_EQ(table.targetLocked.Get(), 1);
    EXPECT_GT(g_paints.load(), 0);
    // The pass that locks the ball asks the overlay to refresh; the passes after it change
    // nothing that the overlay shows, and ask nothing more.
    PumpUntil([&] { return g_refreshes.load() - refreshesBefore >= 1; }, 5000);
    const int afterLock = g_refreshes.load();
    EXPECT_GE(afterLock - refreshesBefore, 1);
    Pump(1000);  // two passes more
    EXPECT_EQ(g_refreshes.load(), afterLock);
    EXPECT_GE(table.passes.Get(), 3);
    RECT r;
    GetWindowRect(overlay, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(IsWindowVisible(overlay));

    thread.Stop();
    EXPECT_FALSE(thread.Running());
    // After the stop nothing more happens: the pointer leaves the ball, no pass sees it.
    const std::size_t count = Lines().size();
    Pump(0);  // requests posted before the stop
    const int refreshes = g_refreshes.load();
    SetCursorPos(900, 100);
    Pump(800);
    EXPECT_EQ(Lines().size(), count);
    EXPECT_EQ(g_refreshes.load(), refreshes);
    EXPECT_EQ(table.targetLocked.Get(), 1);
}

TEST_F(VisionThreadTest, ManyStartsAndStopsWithStatusLinesInFlight)
{
    // No game: every start logs its first line through the user-interface thread.
    interval = 1;
    VisionThread thread;
    for (int cycle = 0; cycle < 60; ++cycle) {
        ASSERT_TRUE(thread.Start(config)) << cycle;
        Pump(cycle % 3 == 0 ? 0 : 480 + (cycle * 37) % 120u);  // stop before, around and after the first pass
        thread.Stop();
        ASSERT_FALSE(thread.Running());
    }
    const std::size_t count = Lines().size();
    EXPECT_GT(count, 0u);
    for (const std::string& line : Lines()) EXPECT_EQ(line, kMsgOpenGame);
    Pump(600);
    EXPECT_EQ(Lines().size(), count);
}

}  // namespace

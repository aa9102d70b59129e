// The main window with real windows: start-up state, docking, status label, keys, the
// close sequence with the random page, and the About box with its link.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "shell/about_box_win32.h"
#include "shell/robot_list_dlg_win32.h"
#include "shell/upgrade_notice_win32.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // The flags are reset so that no upgrade notice counts as shown. An empty open flag means no
    // random page opens at exit unless a test sets it.
    void SetUp() override
    {
        LoadShellControls();
        g_softProfile.m_upgradeShown = 0;
        g_softProfile.m_srvOpenFlag[0] = '\0';
    }
};

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

TEST_F(MainWindowTest, StartsDockedTopmostWithCaptionMenuStatusAndLog)
{
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // Pump lets the start-up messages run before the state is read.
    Pump(200);
    const HWND window = dialog.m_hWnd;
    EXPECT_EQ(g_hMainWnd, window);
    EXPECT_EQ(WindowText(window), "星尘助手3.52");
    // The property is set to 1 while the window lives and removed on destroy, as checked after
    // DestroyWindow.
    EXPECT_EQ(GetPropA(window, "qvkorv"), reinterpret_cast<HANDLE>(1));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN)) << "docked at the right edge";
    // This follows the DockPosition rule: right edge on the screen's right edge, top at a tenth of
    // the screen height.
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_CYSCREEN) / 10);

    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    char item[16] = {};
    GetMenuStringA(menu, 0, item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "关于");

    EXPECT_EQ(g_hStatusLabel, GetDlgItem(window, IDC_ROBOT_STATUS));
    EXPECT_EQ(WindowText(g_hStatusLabel), "当前启动的机器人");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_PANEL_FRAME)));
    EXPECT_EQ(g_pLogCtrl, &dialog.m_log);
    EXPECT_EQ(dialog.m_log.m_hWnd, GetDlgItem(window, IDC_MESSAGE_LOG));
    EXPECT_TRUE(dialog.m_log.m_bReadOnly);
    EXPECT_NE(GetWindowLongPtrA(dialog.m_log.m_hWnd, GWL_STYLE) & ES_READONLY, 0);
    // The log is read-only and limited to 32767 characters. That is the limit the trimming rule
    // stays below.
    EXPECT_EQ(SendMessageA(dialog.m_log.m_hWnd, EM_GETLIMITTEXT, 0, 0), 32767);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_FOCUS_EDIT));
    // Until a robot is started, the stop callback points at NoRobotStop rather than being null.
    EXPECT_EQ(g_pfnStopRobot, &NoRobotStop);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0)), dialog.m_hIcon);
    EXPECT_NE(dialog.m_hIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window, WM_QUERYDRAGICON, 0, 0)), dialog.m_hIcon);

    dialog.DestroyWindow();
    // Destroying the window must clear g_pLogCtrl. Otherwise later appends would reach a control
    // that no longer exists.
    EXPECT_EQ(GetPropA(window, "qvkorv"), nullptr);
    EXPECT_EQ(g_pLogCtrl, nullptr);
    EXPECT_FALSE(IsWindow(window));
}

std::atomic<int> g_showMessages{0};

// A WH_CALLWNDPROC hook sees sent messages before the window procedure does. Only WM_SHOWWINDOW to
// the main window is counted.
LRESULT CALLBACK CountShows(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_SHOWWINDOW && call->hwnd == g_hMainWnd) {
        ++g_showMessages;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// WM_SHOWWINDOW messages the main window gets during one DockMainWindow call.
int ShowsDuringDock(int mode)
{
    // The hook is limited to this thread and installed only around the one call, so only that
    // call's show messages are counted.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountShows, nullptr, GetCurrentThreadId());
    g_showMessages = 0;
    DockMainWindow(mode);
    UnhookWindowsHookEx(hook);
    return g_showMessages.load();
}

TEST_F(MainWindowTest, DockingModes)
{
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND window = dialog.m_hWnd;
    const RECT docked = WindowRect(window);
    // The window is moved away from its docked place so the modes below have something to restore.
    MoveWindow(window, 10, 20, docked.right - docked.left, docked.bottom - docked.top, TRUE);

    // Mode 1 matches no branch, so the moved position and the topmost style both stay.
    DockMainWindow(1);  // not a mode: nothing changes, not even the Z-order
    EXPECT_EQ(WindowRect(window).left, 10);
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // Mode 2 puts the window back by hiding and showing it (two WM_SHOWWINDOW), and it also drops
    // the topmost style.
    EXPECT_EQ(ShowsDuringDock(2), 2) << "moved back by hiding and showing";
    EXPECT_EQ(WindowRect(window).left, docked.left);
    EXPECT_EQ(WindowRect(window).top, docked.top);
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(window));

    // This first call restores the topmost style. The measured call that follows finds the window
    // already in place and sends no show messages.
    DockMainWindow(0);
    EXPECT_EQ(ShowsDuringDock(0), 0) << "already in place: neither hidden nor moved";
    EXPECT_EQ(WindowRect(window).left, docked.left);
    EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    dialog.DestroyWindow();
}

std::atomic<int> g_moveLoops{0};

// The default SC_MOVE handling sends WM_ENTERSIZEMOVE when it starts its modal move loop, so any
// count above zero means the command got through.
LRESULT CALLBACK SeeMoveLoop(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_ENTERSIZEMOVE) {
        ++g_moveLoops;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MainWindowTest, SystemMenuMoveIsIgnored)
{
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND window = dialog.m_hWnd;
    const RECT before = WindowRect(window);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, SeeMoveLoop, nullptr, GetCurrentThreadId());
    // Should the command reach the default handling, its move loop is ended by Esc.
    std::thread watchdog([window] {
        Sleep(1500);
        PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    g_moveLoops = 0;
    SendMessageA(window, WM_SYSCOMMAND, SC_MOVE, 0);
    const int loops = g_moveLoops.load();
    // The count is read before the join, so only what happened inside SendMessageA is measured.
    watchdog.join();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(loops, 0) << "no move loop for the system menu's Move item";
    EXPECT_EQ(WindowRect(window).left, before.left);
    EXPECT_EQ(WindowRect(window).top, before.top);
    dialog.DestroyWindow();
}

// Background colour the label's text is drawn on, as the colour handler sets it.
COLORREF StatusBackground(HWND window)
{
    // The label's own DC goes to the colour handler, and GetBkColor reads back whatever background
    // that handler set on it.
    HDC dc = GetDC(g_hStatusLabel);
    SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(g_hStatusLabel));
    const COLORREF colour = GetBkColor(dc);
    ReleaseDC(g_hStatusLabel, dc);
    return colour;
}

TEST_F(MainWindowTest, RobotStatusTextsAndColours)
{
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    struct Case {
        int kind;
        const char* text;
        COLORREF background;
    };
    // Started kinds (4 and 5) and not-started kinds (999, 0, -1) get different backgrounds. Kind 4
    // repeats after 999 to show the colour switches back each time rather than sticking.
    const Case cases[] = {{4, "星尘机器人已经启动", 0x2FFFAD},   {5, "星尘插件列表已经启动", 0x2FFFAD},
                          {999, "zoviv没有启动", 0x32CD68},       {4, "星尘机器人已经启动", 0x2FFFAD},
                          {0, "zoviv没有启动", 0x32CD68},         {-1, "zoviv没有启动", 0x32CD68}};
    for (const Case& c : cases) {
        PutRobotStatus(c.kind);
        EXPECT_EQ(WindowText(g_hStatusLabel), c.text) << c.kind;
        EXPECT_EQ(StatusBackground(dialog.m_hWnd), c.background) << c.kind;
    }
    dialog.DestroyWindow();
}

// Runs the main window modally; the steps run one per timer tick inside its own message
// loop (so queued keys pass its PreTranslateMessage), 300 ms apart.
struct ModalRun {
    std::vector<std::function<bool(HWND)>> steps;  // a step that returns false runs again
    // This index advances only when a step returns true, so a step that waits for a window is
    // retried on the next tick.
    std::size_t next = 0;
    INT_PTR result = 0;
};
// The thread timer's callback has no user data, so the current run is reached through this global.
ModalRun* g_run = nullptr;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // At most one step runs per tick, and only while the main window exists.
    if (g_run != nullptr && g_run->next < g_run->steps.size() && g_hMainWnd != nullptr &&
        g_run->steps[g_run->next](g_hMainWnd)) {
        ++g_run->next;
    }
}

INT_PTR RunModal(ModalRun& run)
{
    g_run = &run;
    CRobotListDlg dialog;
    // A timer without a window belongs to this thread, so DoModal's own loop dispatches its ticks
    // to StepTimer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, StepTimer);
    run.result = dialog.DoModal();
    // The timer is killed and g_run cleared after DoModal returns, so a late tick finds no run.
    KillTimer(nullptr, timer);
    g_run = nullptr;
    return run.result;
}

TEST_F(MainWindowTest, EnterAndEscapeDoNotCloseAndCancelClosesWithARandomPage)
{
    ShellRecorder shell;
    TestLogFile log;
    std::strcpy(g_softProfile.m_srvOpenFlag, "on");
    g_softProfile.m_pageList.clear();
    g_softProfile.AddPage("http://one.example/");
    g_softProfile.AddPage("http://two.example/");
    bool stillOpen = false;
    ModalRun run;
    run.steps.push_back([](HWND window) {
        const HWND focus = GetDlgItem(window, IDC_FOCUS_EDIT);  // the tab stop that holds the focus
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            // Enter and Escape go to the focused edit as real queued key messages, so they pass
            // through the dialog's message filtering as a user's keys would.
            PostMessageA(focus, WM_KEYDOWN, key, 0);
            PostMessageA(focus, WM_KEYUP, key, 0);
        }
        PostMessageA(GetDlgItem(window, IDC_MESSAGE_LOG), WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    });
    run.steps.push_back([&](HWND window) {
        stillOpen = IsWindow(window) && IsWindowVisible(window);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(RunModal(run), IDCANCEL);
    // Step 2 running at all shows the keys from step 1 did not end the modal loop.
    EXPECT_EQ(run.next, 2u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(g_hMainWnd, nullptr);
    // One page of the list, in both browsers, at exit.
    const std::vector<std::string> calls = shell.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // With the open flag "on", closing opens exactly one page from the two-page list, first
    // plainly and then in the quoted second form. The log's last record names the list size.
    EXPECT_TRUE(calls[0] == "http://one.example/" || calls[0] == "http://two.example/") << calls[0];
    EXPECT_EQ(calls[1], "iexplore.exe | \"" + calls[0] + "\"");
    const std::vector<std::string> records = log.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().rfind("OpenUrlList size 2 id ", 0), 0u) << records.back();
    // The page list is global profile state, so it is emptied for the tests that follow.
    g_softProfile.m_pageList.clear();
}

TEST_F(MainWindowTest, CloseBoxEndsTheWindow)
{
    ShellRecorder shell;
    ModalRun run;
    run.steps.push_back([](HWND window) { return PostMessageA(window, WM_CLOSE, 0, 0) != FALSE; });
    // SetUp left the open flag empty, so WM_CLOSE ends the dialog with IDCANCEL and opens nothing.
    EXPECT_EQ(RunModal(run), IDCANCEL);
    EXPECT_TRUE(shell.Calls().empty()) << "page opening is off";
}

// ---- Upgrade notice ----

enum class Closer { Confirm, Escape, CloseBox };

TEST_F(MainWindowTest, UpgradeNoticeClosedEachWayEndsTheProgramWithoutARandomPage)
{
    // Each way of closing the upgrade notice must end the main window the same way. Each pass gets
    // a fresh recorder and log file.
    for (Closer closer : {Closer::Confirm, Closer::Escape, Closer::CloseBox}) {
        ShellRecorder shell;
        TestLogFile log;
        g_softProfile.m_upgradeShown = 0;
        std::strcpy(g_softProfile.m_srvSoftPage, "http://dl.example/new.htm");
        std::strcpy(g_softProfile.m_srvOpenFlag, "on");
        g_softProfile.m_pageList.clear();
        g_softProfile.AddPage("http://random.example/");
        std::thread online;
        std::string notice, address, linkText, screenLog;
        bool linkAttached = false;
        ModalRun run;
        run.steps.push_back([&](HWND) {
            // The notice is shown from another thread while the main window's loop keeps running
            // on this one.
            online = std::thread([] { g_softProfile.ShowUpgradeNotice(); });
            return true;
        });
        run.steps.push_back([&](HWND window) {
            const HWND upgrade = FindWindowA("#32770", "升级提示");
            if (upgrade == nullptr) {
                // Returning false repeats this step on the next tick until the notice's dialog
                // exists.
                return false;
            }
            notice = WindowText(GetDlgItem(upgrade, IDC_UPGRADE_NOTICE));
            address = WindowText(GetDlgItem(upgrade, IDC_UPGRADE_ADDRESS));
            linkAttached = g_pUpgradeLink != nullptr && g_pUpgradeLink->m_hWnd == GetDlgItem(upgrade, IDC_UPGRADE_LINK);
            linkText = g_pUpgradeLink != nullptr ? g_pUpgradeLink->m_szText : "";
            screenLog = WindowText(GetDlgItem(window, IDC_MESSAGE_LOG));
            switch (closer) {
            case Closer::Confirm:
                PostMessageA(GetDlgItem(upgrade, IDOK), BM_CLICK, 0, 0);
                break;
            case Closer::Escape:
                PostMessageA(GetDlgItem(upgrade, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case Closer::CloseBox:
                PostMessageA(upgrade, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            return true;
        });
        EXPECT_EQ(RunModal(run), IDCANCEL) << static_cast<int>(closer);
        // The thread must be joined before the object is destroyed at the end of the pass, or
        // std::thread would call std::terminate.
        if (online.joinable()) {
            online.join();
        }
        EXPECT_EQ(run.next, 2u);
        EXPECT_EQ(notice, kUpgradeNoticeText);
        EXPECT_EQ(address, std::string(kUpgradeAddressCaption) + "http://dl.example/new.htm\r\n");
        EXPECT_TRUE(linkAttached);
        EXPECT_EQ(linkText, "http://dl.example/new.htm");
        EXPECT_NE(screenLog.find("最新版软件下载地址"), std::string::npos);
        const std::vector<std::string> opened = {"http://dl.example/new.htm",
                                                 "iexplore.exe | \"http://dl.example/new.htm\""};
        // The notice opens the download page in both call forms. The exit path then skips the
        // random page even though the open flag is "on".
        EXPECT_EQ(shell.Calls(), opened) << "the download page only, no random page at exit";
        const std::vector<std::string> records = log.Records();
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front(), std::string(kUpgradeLogText) + kUpgradeAddressCaption +
                                       "http://dl.example/new.htm\r\n");
        EXPECT_EQ(records.back(), "updata true so no open \r\n");
    }
    // Profile fields changed by the loop are reset so later tests start from the SetUp state.
    g_softProfile.m_upgradeShown = 0;
    g_softProfile.m_srvOpenFlag[0] = '\0';
    g_softProfile.m_srvSoftPage[0] = '\0';
    g_softProfile.m_pageList.clear();
}

// ---- About box ----

struct AboutCheck {
    std::string name, rights, email, homepage;
    CHyperLinkStatic* link = nullptr;
    bool attached = false;
    // -1 marks a hover state that was never read, so a skipped check cannot pass by accident.
    int hoverOn = -1, hoverOff = -1;
    int redPixelsHovered = 0, bluePixelsHovered = 0, redPixelsIdle = 0, bluePixelsIdle = 0;
    std::vector<std::string> clickCalls, leaveCalls;
    bool closed = false;
};

void CountLinkColours(HWND control, int& red, int& blue)
{
    // The control is repainted at once so the screen pixels show its current hover state. The
    // control must be visible and uncovered for the reading to mean anything.
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT rect;
    GetWindowRect(control, &rect);
    HDC screen = GetDC(nullptr);
    red = blue = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            // Strongly red and strongly blue pixels are counted separately. The test expects red
            // only while hovered and blue only while idle.
            red += r > 180 && g < 90 && b < 90;
            blue += b > 180 && r < 90 && g < 90;
        }
    }
    ReleaseDC(nullptr, screen);
}

void CentreCursorOn(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// The timer callback has no user data, so each round hands its record and recorder over through
// these globals.
AboutCheck* g_about = nullptr;
ShellRecorder* g_aboutShell = nullptr;

// This callback polls until the About box exists, then kills its own timer so the checks run once
// per round inside the box's modal loop.
void CALLBACK AboutTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND about = FindWindowA("#32770", "关于");
    if (about == nullptr) {
        return;  // not up yet
    }
    KillTimer(nullptr, id);
    AboutCheck& check = *g_about;
    check.name = WindowText(GetDlgItem(about, IDC_ABOUT_NAME));
    check.rights = WindowText(GetDlgItem(about, IDC_ABOUT_RIGHTS));
    check.email = WindowText(GetDlgItem(about, IDC_ABOUT_EMAIL));
    const HWND link = GetDlgItem(about, IDC_ABOUT_HOMEPAGE);
    check.homepage = WindowText(link);
    check.link = g_pAboutLink;
    check.attached = g_pAboutLink != nullptr && g_pAboutLink->m_hWnd == link;

    CentreCursorOn(link);
    // lParam stays 0 both here and when leaving. Hover still flips with SetCursorPos, so the link
    // goes by the real cursor position.
    SendMessageA(link, WM_MOUSEMOVE, 0, 0);
    check.hoverOn = g_pAboutLink->m_bHover;
    CountLinkColours(link, check.redPixelsHovered, check.bluePixelsHovered);
    // Press and release on the link: opened (default browser, then the second one).
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(link, WM_LBUTTONUP, 0, 0);
    check.clickCalls = g_aboutShell->Calls();
    // Leave the link: idle again, capture released.
    SetCursorPos(5, 5);
    SendMessageA(link, WM_MOUSEMOVE, 0, 0);
    check.hoverOff = g_pAboutLink->m_bHover;
    CountLinkColours(link, check.redPixelsIdle, check.bluePixelsIdle);
    // Press, leave, release outside: nothing opens.
    CentreCursorOn(link);
    SendMessageA(link, WM_MOUSEMOVE, 0, 0);
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCursorPos(5, 5);
    SendMessageA(link, WM_MOUSEMOVE, 0, 0);
    // Pressing on the link, leaving it and releasing outside must open nothing, so leaveCalls
    // equal clickCalls.
    SendMessageA(link, WM_LBUTTONUP, 0, 0);
    check.leaveCalls = g_aboutShell->Calls();
    // The close is posted so this callback returns before the box's loop ends.
    PostMessageA(about, WM_COMMAND, IDCANCEL, 0);
    check.closed = true;
}

TEST_F(MainWindowTest, AboutBoxTwiceWithItsLink)
{
    ShellRecorder shell;
    g_aboutShell = &shell;
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    SYSTEMTIME now;
    GetLocalTime(&now);
    CHyperLinkStatic* firstLink = nullptr;
    for (int round = 0; round < 2; ++round) {
        AboutCheck check;
        g_about = &check;
        SetTimer(nullptr, 0, 200, AboutTimer);
        // SendMessageA blocks while the box runs its modal loop, and that loop dispatches the
        // thread timer to AboutTimer.
        SendMessageA(dialog.m_hWnd, WM_COMMAND, IDM_ABOUT, 0);  // returns when the box is closed
        ASSERT_TRUE(check.closed) << "round " << round;
        EXPECT_EQ(check.name, "星尘助手 3.52");
        // The year comes from the local clock, so the expected line is built the same way.
        EXPECT_EQ(check.rights, "版权所有 (C) " + std::to_string(now.wYear) + " 翠岭软件工作室");
        EXPECT_EQ(check.email, g_softProfile.m_email);
        EXPECT_EQ(check.homepage, g_softProfile.m_homepage);
        EXPECT_TRUE(check.attached) << "round " << round;
        if (round == 0) {
            firstLink = check.link;
        } else {
            EXPECT_EQ(check.link, firstLink) << "the same link object is attached again";
        }
        EXPECT_EQ(check.hoverOn, 1);
        EXPECT_EQ(check.hoverOff, 0);
        EXPECT_GT(check.redPixelsHovered, 0);
        EXPECT_EQ(check.bluePixelsHovered, 0);
        EXPECT_GT(check.bluePixelsIdle, 0);
        EXPECT_EQ(check.redPixelsIdle, 0);
        const std::string home = g_softProfile.m_homepage;
        const std::vector<std::string> opened = {home, "iexplore.exe | \"" + home + "\""};
        std::vector<std::string> expected = opened;
        // One recorder spans both rounds, so round 1 expects round 0's two calls in front of its
        // own.
        if (round == 1) {
            expected.insert(expected.begin(), opened.begin(), opened.end());
        }
        EXPECT_EQ(check.clickCalls, expected);
        EXPECT_EQ(check.leaveCalls, expected) << "press, leave, release opens nothing";
        // Closing the box must detach the shared link object so the next round can attach it to
        // the new box.
        EXPECT_EQ(g_pAboutLink->m_hWnd, nullptr) << "closing the box detached the link";
    }
    dialog.DestroyWindow();
    g_aboutShell = nullptr;
}

}  // namespace

// Drives the running assistant from test scripts and the demo, as a player's clicks would:
//   stardust-driver wait-main [seconds]   waits until the main window exists
//   stardust-driver click ID              clicks the button or check box with control id ID
//   stardust-driver text ID               prints the text of control ID (GBK bytes)
//   stardust-driver log                   prints the message log (GBK bytes)
//   stardust-driver checked ID            prints 1 when check box ID is checked, else 0
//   stardust-driver tick ID 0|1           sets check box ID as a click would and sends the click
//   stardust-driver message-box           prints the text of an open message box of the program
//   stardust-driver close-message-box     presses OK on it
//   stardust-driver visible               prints 1 when the main window is visible, else 0
//   stardust-driver menu ID               chooses the main window's menu item ID (as a click
//                                         on it would; a box it opens does not block us)
//   stardust-driver settings S W C        in the open settings window, chooses entry S of the
//                                         schemes, entry W of the widths, click-through C (0 or
//                                         1), and presses 确定
//   stardust-driver enabled ID            prints 1 when control ID is enabled, else 0
//   stardust-driver hold-alt-d SECONDS    holds the ALT+D hotkey (as another program would)
//   stardust-driver counters              prints the assistant's process counters (memory,
//                                         handles, GDI and USER objects, threads)
//   stardust-driver paints                prints how often the overlay has painted, how many
//                                         refresh requests it has handled, and the robot's
//                                         passes and quick locks so far
//   stardust-driver stress CYCLES X,Y...  Start/Stop stress through the panel, the pointer
//                                         moved among the given points (balls)
//   stardust-driver follow-latency MOVES A B
//                                         the pointer moved (as a mouse moves it) between two
//                                         balls MOVES times: milliseconds until the overlay
//                                         shows the new ball's guide, median, 95th percentile
//   stardust-driver altd-after TRIES DIAMETER A B DELAY...
//                                         the pointer rests on one ball, is moved to the other
//                                         and ALT+D pressed DELAY ms later, TRIES times a
//                                         delay: on which ball's aim point the pointer lands
//                                         (A and B: CENTRE_X,CENTRE_Y,POINTER_X,POINTER_Y)
// Exit code 0 on success, 2 when the window or control is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "res/resource.h"
#include "tools/driver/assistant_windows_win32.h"
#include "tools/driver/pointer_latency_win32.h"
#include "tools/driver/reliability_win32.h"

#include <vector>

namespace {

int Fail(const char* why)
{
    std::fprintf(stderr, "stardust-driver: %s\n", why);
    return 2;
}

bool ParseBall(const char* text, pointer_latency::Ball* ball)
{
    return std::sscanf(text, "%ld,%ld,%ld,%ld", &ball->centre.x, &ball->centre.y, &ball->pointer.x,
                       &ball->pointer.y) == 4;
}

int FollowLatency(int moves, const pointer_latency::Ball (&balls)[2])
{
    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < moves; ++i) {
        const double ms = pointer_latency::GuideLatency(balls[i % 2], balls[(i + 1) % 2]);
        if (ms < 0) {
            ++failed;
            continue;
        }
        times.push_back(ms);
        std::printf("move %d: %.1f ms\n", i + 1, ms);
    }
    std::printf("follow-latency: %zu moves, median %.1f ms, 95th percentile %.1f ms, max %.1f ms, %d not shown\n",
                times.size(), pointer_latency::Percentile(times, 0.5), pointer_latency::Percentile(times, 0.95),
                pointer_latency::Percentile(times, 1.0), failed);
    return failed == 0 ? 0 : 1;
}

int AltDAfter(int tries, double diameter, const pointer_latency::Ball (&balls)[2], const std::vector<int>& delays)
{
    for (const int delay : delays) {
        int counts[3] = {0, 0, 0};
        for (int i = 0; i < tries; ++i) {
            const pointer_latency::Ball& from = balls[i % 2];
            const pointer_latency::Ball& to = balls[(i + 1) % 2];
            const POINT landed = pointer_latency::AltDAfterMove(from, to, delay);
            ++counts[static_cast<int>(pointer_latency::LandingOf(landed, from, to, diameter))];
        }
        std::printf("altd-after %d ms: %d tries, new ball %d, old ball %d, elsewhere %d\n", delay, tries, counts[0],
                    counts[1], counts[2]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Fail("usage: stardust-driver COMMAND [ARGS]");
    const std::string command = argv[1];
    if (command == "wait-main") {
        const int seconds = argc >= 3 ? std::atoi(argv[2]) : 20;
        for (int i = 0; i < seconds * 10; ++i) {
            if (HWND main = FindAssistantMainWindow(); main != nullptr && IsWindowVisible(main)) return 0;
            Sleep(100);
        }
        return Fail("the main window did not appear");
    }
    if (command == "hold-alt-d") {
        if (!RegisterHotKey(nullptr, 1, MOD_ALT, 'D')) return Fail("ALT+D is taken already");
        std::printf("held\n");
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(argc >= 3 ? std::atoi(argv[2]) : 60) * 1000);
        return 0;
    }
    HWND main = FindAssistantMainWindow();
    if (main == nullptr) return Fail("the assistant is not running");
    if (command == "log") {
        const std::string text = ReadWindowText(FindControlById(main, IDC_MESSAGE_LOG));
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (command == "counters") return PrintProcessCounters(main);
    if (command == "paints") {
        RobotCounts c;
        if (!ReadOverlayCounts(FindAssistantOverlay(main), &c)) return Fail("the overlay does not answer");
        std::printf("paints=%lld refreshes=%lld passes=%lld quicklocks=%lld\n", c.paints, c.refreshes, c.passes,
                    c.quickLocks);
        return 0;
    }
    if (command == "stress") {
        std::vector<POINT> points;
        for (int i = 3; i < argc; ++i) {
            POINT p = {};
            if (std::sscanf(argv[i], "%ld,%ld", &p.x, &p.y) == 2) points.push_back(p);
        }
        if (argc < 4 || points.empty()) return Fail("usage: stardust-driver stress CYCLES X,Y [X,Y...]");
        return RunStartStopStress(main, std::atoi(argv[2]), points.data(), static_cast<int>(points.size()));
    }
    if (command == "follow-latency" || command == "altd-after") {
        const bool follow = command == "follow-latency";
        pointer_latency::Ball balls[2];
        const int first = follow ? 3 : 4;
        if (argc < first + 2 || !ParseBall(argv[first], &balls[0]) || !ParseBall(argv[first + 1], &balls[1]))
            return Fail("usage: stardust-driver follow-latency MOVES A B | altd-after TRIES DIAMETER A B DELAY...");
        if (follow) return FollowLatency(std::atoi(argv[2]), balls);
        std::vector<int> delays;
        for (int i = first + 2; i < argc; ++i) delays.push_back(std::atoi(argv[i]));
        return AltDAfter(std::atoi(argv[2]), std::atof(argv[3]), balls, delays);
    }
    if (command == "visible") {
        std::printf("%d\n", IsWindowVisible(main) ? 1 : 0);
        return 0;
    }
    if (command == "menu") {
        if (argc < 3) return Fail("a menu item id is needed");
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(std::atoi(argv[2]), 0), 0);
        return 0;
    }
    if (command == "message-box") {
        const std::string text = ReadMessageBox(main);
        if (text.empty()) return Fail("no message box");
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (command == "settings") {
        HWND box = FindOwnedMessageBox(main);
        if (box == nullptr || GetDlgItem(box, IDC_SCHEME) == nullptr) return Fail("no settings window");
        if (argc < 5) return Fail("a scheme, a width and a click-through switch are needed");
        SendDlgItemMessageA(box, IDC_SCHEME, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[2])), 0);
        SendDlgItemMessageA(box, IDC_LINE_WIDTH, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[3])), 0);
        CheckDlgButton(box, IDC_CLICK_THROUGH, std::atoi(argv[4]) ? BST_CHECKED : BST_UNCHECKED);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return 0;
    }
    if (command == "close-message-box") {
        HWND box = FindOwnedMessageBox(main);
        if (box == nullptr) return Fail("no message box");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return 0;
    }
    if (argc < 3) return Fail("a control id is needed");
    HWND control = FindControlById(main, std::atoi(argv[2]));
    if (control == nullptr) return Fail("no such control");
    if (command == "click") {
        // The click's notification, posted to the control's dialog: a message box it opens
        // must not block us, and a simulated press and release can be broken up by a busy desktop.
        PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
        return 0;
    }
    if (command == "tick") {
        SendMessageTimeoutA(control, BM_SETCHECK, argc >= 4 && std::atoi(argv[3]) ? BST_CHECKED : BST_UNCHECKED, 0,
                            SMTO_ABORTIFHUNG, 3000, nullptr);
        PostMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
        return 0;
    }
    if (command == "enabled") {
        std::printf("%d\n", IsWindowEnabled(control) ? 1 : 0);
        return 0;
    }
    if (command == "text") {
        const std::string text = ReadWindowText(control);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (command == "checked") {
        DWORD_PTR state = 0;
        SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 3000, &state);
        std::printf("%d\n", state == BST_CHECKED ? 1 : 0);
        return 0;
    }
    return Fail("unknown command");
}

// The assistant end to end under a real desktop: the simulated game, stardust.exe, its panel
// clicked, the pointer moved and hotkeys pressed as a player would, the screen read back.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/gdi_canvas_win32.h"
#include "overlay/hotkeys.h"
#include "overlay/overlay_dlg_win32.h"
#include "panel/panel_rules.h"
#include "res/resource.h"
#include "tests/e2e_win32/assistant_process.h"
#include "tests/e2e_win32/screen_checks.h"
#include "vision/recognition.h"
#include "vision/screen_capture_win32.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"

namespace {

using namespace e2e;

constexpr int kStart = IDC_START, kStop = IDC_STOP, kHideLines = IDC_HIDE_LINES, kAimLabel = IDC_AIM_LABEL,
              kMouseLabel = IDC_MOUSE_LABEL, kSlider = IDC_SLIDER, kSpeedLabel = IDC_SPEED_LABEL;

struct RoadCase {
    int layout;
    double ballX, ballY;
    int pointerX, pointerY;
};

// What the assistant should find with the pointer at (x, y), from a clean copy of the game once
// it has painted: that copy and the snapshot with the aim points; false when nothing locks.
bool SeeCleanLock(int x, int y, PixelImage* clean, TableSnapshot* expected, PassVerdict* verdict)
{
    expected->gameWindow = 1;
    const bool locked = WaitUntil(
        [&] {
            *clean = GrabTable();
            *verdict = RecognizeCapture(*expected, clean->View(), x, y);
            return verdict->locked;
        },
        5000);
    if (locked) ComputeAimPoints(*expected);
    return locked;
}

class RoadOfOneAim : public AssistantE2E, public testing::WithParamInterface<RoadCase> {};

TEST_P(RoadOfOneAim, LockDrawPlaceAndMarkTheAimPoint)
{
    const RoadCase c = GetParam();
    char script[160];
    std::snprintf(script, sizeof script, "pos 0 0;layout %d;ball %g %g", c.layout, c.ballX, c.ballY);
    ASSERT_TRUE(game.Start(script));
    SetCursorPos(c.pointerX, c.pointerY);

    PixelImage clean;
    TableSnapshot expected;
    PassVerdict verdict;
    ASSERT_TRUE(SeeCleanLock(c.pointerX, c.pointerY, &clean, &expected, &verdict));

    ASSERT_TRUE(app.Start());
    app.Click(kStart);
    const std::size_t normal = app.WaitLog(kMsgGameNormal);
    ASSERT_NE(normal, std::string::npos) << app.Log();
    ASSERT_NE(app.WaitLog(LockLine(verdict.lock), normal), std::string::npos) << app.Log();

    std::string label;
    const PixelImage guide = ExpectedGuide(expected, c.pointerX, c.pointerY, &label);
    EXPECT_EQ(WaitForExactPicture(clean, guide), 0);
    WaitUntil([&] { return app.Text(kAimLabel) == label; }, 5000);
    EXPECT_EQ(app.Text(kAimLabel), label);

    // ALT+D: the pointer on the rounded aim point of the label; the line turns 250, 0, 250.
    POINT p = {};
    ASSERT_NO_FATAL_FAILURE(PressAltDOntoAim(app, expected, c.pointerX, c.pointerY, &p));
    const PixelImage onAim = ExpectedGuide(expected, p.x, p.y, &label);
    EXPECT_TRUE(HasColour(onAim, kGuideOnAim));
    EXPECT_EQ(WaitForExactPicture(clean, onAim), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoadOfOneAim,
                         testing::Values(RoadCase{1, 400, 300, 420, 310}, RoadCase{2, 600.5, 250.5, 575, 240}));

// Paints and refresh requests of the running overlay, passes and quick locks of the robot so far.
RobotCounts ReadCounts(HWND main)
{
    RobotCounts c;
    EXPECT_TRUE(ReadOverlayCounts(FindAssistantOverlay(main), &c));
    return c;
}

// With the pointer held still on a locked ball nothing the overlay shows changes: once the
// guide is drawn, the passes go on, the overlay is asked for nothing, nothing is painted and
// no quick lock is made. The pointer put on the aim point is painted at once, exactly, and
// then the overlay is still again.
TEST_F(AssistantE2E, NoRepaintWhileThePointerIsStillOnALockedBall)
{
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 400 300"));
    const int pointerX = 420, pointerY = 310;
    SetCursorPos(pointerX, pointerY);
    PixelImage clean;
    TableSnapshot expected;
    PassVerdict verdict;
    ASSERT_TRUE(SeeCleanLock(pointerX, pointerY, &clean, &expected, &verdict));

    ASSERT_TRUE(app.Start());
    app.Click(kStart);
    ASSERT_NE(app.WaitLog(LockLine(verdict.lock)), std::string::npos) << app.Log();
    std::string label;
    EXPECT_EQ(WaitForExactPicture(clean, ExpectedGuide(expected, pointerX, pointerY, &label)), 0);
    Sleep(1000);  // the passes that follow the first drawing

    const RobotCounts drawn = ReadCounts(app.Main());
    EXPECT_GT(drawn.paints, 0);
    Sleep(5000);
    const RobotCounts still = ReadCounts(app.Main());
    // A pass takes the 200 ms interval, the work and the 200 ms pause: about ten in 5 s.
    EXPECT_GE(still.passes - drawn.passes, 6) << "the passes went on";
    EXPECT_EQ(still.refreshes, drawn.refreshes) << "asked to refresh although nothing changed";
    EXPECT_EQ(still.quickLocks, drawn.quickLocks) << "a quick lock although the pointer stood still";
    EXPECT_EQ(still.paints, drawn.paints) << "painted although nothing changed";
    EXPECT_EQ(WaitForExactPicture(clean, ExpectedGuide(expected, pointerX, pointerY, &label), 1), 0);

    const int k = NearestAimPoint(expected, pointerX, pointerY) - 1;
    const AimPoint aim = expected.aimPoints[k].Load();
    PressAlt('D');
    POINT p = {};
    ASSERT_TRUE(
        WaitUntil([&] { return GetCursorPos(&p) && p.x == RoundCoord(aim.x) && p.y == RoundCoord(aim.y); }, 3000));
    const PixelImage onAim = ExpectedGuide(expected, p.x, p.y, &label);
    ASSERT_TRUE(HasColour(onAim, kGuideOnAim));
    EXPECT_EQ(WaitForExactPicture(clean, onAim), 0);
    Sleep(1000);
    const RobotCounts onAimDrawn = ReadCounts(app.Main());
    EXPECT_GT(onAimDrawn.paints, still.paints);
    Sleep(3000);
    const RobotCounts onAimStill = ReadCounts(app.Main());
    EXPECT_GE(onAimStill.passes - onAimDrawn.passes, 3);
    EXPECT_EQ(onAimStill.paints, onAimDrawn.paints);
}

TEST_F(AssistantE2E, ValidationMessagesInOrder)
{
    ASSERT_TRUE(app.Start());
    app.Click(kStart);
    std::size_t at = app.WaitLog(kMsgOpenGame);
    ASSERT_NE(at, std::string::npos) << app.Log();

    ASSERT_TRUE(game.Start("pos 0 0;size 800 600;layout 1"));
    ASSERT_NE(at = app.WaitLog(kMsgEnlargeWindow, at), std::string::npos) << app.Log();
    ASSERT_EQ(game.Send("size 1024 738;hide"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgNotMinimised, at), std::string::npos) << app.Log();
    ASSERT_EQ(game.Send("show;layout 0"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgGreenBackground, at), std::string::npos) << app.Log();
    ASSERT_EQ(game.Send("layout 1;cover 900 0 1024 580"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgTableHidden, at), std::string::npos) << app.Log();
    ASSERT_EQ(game.Send("uncover"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgGameNormal, at), std::string::npos) << app.Log();
    ASSERT_TRUE(game.Close());
    ASSERT_NE(at = app.WaitLog(kMsgWindowInvalid, at), std::string::npos) << app.Log();
    ASSERT_NE(app.WaitLog(kMsgOpenGame, at), std::string::npos) << app.Log();
}

TEST_F(AssistantE2E, HotkeysWithoutTableOrTargetAndShowHide)
{
    ASSERT_TRUE(app.Start());
    app.Click(kStart);
    ASSERT_NE(app.WaitLog(kMsgOpenGame), std::string::npos) << app.Log();
    SetCursorPos(700, 500);
    std::size_t before = app.Log().size();
    PressAlt('D');
    std::size_t at = app.WaitLog(kMsgPlacePointer, before);
    ASSERT_NE(at, std::string::npos) << app.Log();
    EXPECT_NE(app.WaitLog(kMsgNoTable, at), std::string::npos);

    ASSERT_TRUE(game.Start("pos 0 0;layout 1"));
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos);
    before = app.Log().size();
    PressAlt('F');
    at = app.WaitLog(kMsgPlacePointer, before);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(app.WaitLog(kMsgNoTarget, at), std::string::npos);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 500);

    PressAlt('W');
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(app.Main()); }, 3000));
    PressAlt('W');
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));
}

TEST_F(AssistantE2E, HotkeyTakenByAnotherProgramIsLoggedAndTheOthersWork)
{
    // Another program holds ALT+D before the assistant starts.
    const HANDLE holder =
        StartProcess("\"" + AssistantDir() + "..\\tools\\driver\\stardust-driver.exe\" hold-alt-d 120");
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(WaitUntil(
        [] {
            if (!RegisterHotKey(nullptr, 1, MOD_ALT, 'D')) return true;  // held by the other program
            UnregisterHotKey(nullptr, 1);
            return false;
        },
        10000));

    ASSERT_TRUE(app.Start());
    EXPECT_NE(app.WaitLog(kMsgRegisterAltDFailed), std::string::npos) << app.Log();
    EXPECT_EQ(app.Log().find(kMsgRegisterAltFFailed), std::string::npos);
    EXPECT_EQ(app.Log().find(kMsgRegisterAltWFailed), std::string::npos);
    app.Click(kStart);
    ASSERT_NE(app.WaitLog(kMsgOpenGame), std::string::npos);
    const std::size_t before = app.Log().size();
    PressAlt('F');
    EXPECT_NE(app.WaitLog(kMsgPlacePointer, before), std::string::npos);

    TerminateProcess(holder, 0);
    CloseHandle(holder);
}

TEST_F(AssistantE2E, ClickOnTheGuideIsLoggedOnlyWhenReleasedWhereItWasPressed)
{
    ASSERT_TRUE(game.Start("pos 0 0;layout 1"));
    ASSERT_TRUE(app.Start());
    app.Click(kStart);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos);
    const int frameX = 20, frameY = 300;  // on the left side of the table frame (layout 1)
    // The frame is drawn after the first pass.
    ASSERT_TRUE(WaitUntil([&] { return GrabTable().Pixel(frameX, frameY) == kGuideBlue; }, 5000));
    std::size_t before = app.Log().size();
    SetCursorPos(frameX, frameY);
    Sleep(100);
    LeftButton(true);
    Sleep(100);
    LeftButton(false);
    EXPECT_NE(app.WaitLog(kMsgClickOnGuide, before), std::string::npos) << app.Log().substr(before);

    before = app.Log().size();
    SetCursorPos(frameX, frameY);
    Sleep(100);
    LeftButton(true);
    Sleep(100);
    SetCursorPos(frameX, frameY + 20);
    Sleep(100);
    LeftButton(false);
    EXPECT_EQ(app.WaitLog(kMsgClickOnGuide, before, 1500), std::string::npos);
}

TEST_F(AssistantE2E, PanelSliderHideBoxAndStartStopAgain)
{
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 400 300"));
    SetCursorPos(420, 310);
    ASSERT_TRUE(app.Start());
    const struct {
        int position;
        const char* text;
    } slider[] = {{100, "0.1"}, {250, "0.3"}, {2000, "2.0"}, {200, "0.2"}};
    for (const auto& s : slider) {
        SendMessageA(app.Control(kSlider), TBM_SETPOS, TRUE, s.position);
        InvalidateRect(app.Control(kSlider), nullptr, TRUE);
        const std::string want = SliderText(s.position);
        WaitUntil([&] { return app.Text(kSpeedLabel) == want; }, 3000);
        EXPECT_EQ(app.Text(kSpeedLabel), want) << s.position << " should read " << s.text;
    }

    // The hide box ticked while stopped does nothing for the next run. The clicks are posted,
    // so the box's is handled before Start's.
    SendMessageA(app.Control(kHideLines), BM_SETCHECK, BST_CHECKED, 0);
    app.Click(kHideLines);
    app.Click(kStart);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return app.Text(kAimLabel) != kAimLabelNotStarted; }, 5000));
    const std::string mouse = app.Text(kMouseLabel);
    EXPECT_EQ(mouse, MouseLabelText(420, 310));

    app.Click(kStop);
    EXPECT_TRUE(WaitUntil([&] { return app.Text(kMouseLabel) == kMouseLabelStopped; }, 3000));
    EXPECT_TRUE(IsWindowEnabled(app.Control(kStart)));
    EXPECT_FALSE(IsWindowEnabled(app.Control(kStop)));

    // Start again at once: a fresh thread reports the game again.
    const std::size_t before = app.Log().size();
    app.Click(kStart);
    EXPECT_NE(app.WaitLog(kMsgGameNormal, before), std::string::npos) << app.Log().substr(before);
}

TEST_F(AssistantE2E, ManyStartsAndStopsLeaveNothingRunning)
{
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 400 300"));
    ASSERT_TRUE(app.Start());
    SetCursorPos(420, 310);  // the log stays busy with lock lines while the threads come and go
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(app.ClickAndWait(kStart, kStop)) << i << " start " << IsWindowEnabled(app.Control(kStart))
                                                      << " box: " << app.MessageBoxText() << "\nlog: " << app.Log();
        Sleep(i % 4 == 0 ? 700 : 40);
        ASSERT_TRUE(app.ClickAndWait(kStop, kStart)) << i;
    }
    ASSERT_TRUE(IsWindowEnabled(app.Control(kStart)));
    ASSERT_EQ(app.Text(kMouseLabel), kMouseLabelStopped);
    const std::size_t settled = app.Log().size();
    Sleep(1500);
    EXPECT_EQ(app.Log().size(), settled);  // no line from a thread after Stop
    // Still responsive, and it still works.
    const std::size_t before = app.Log().size();
    SetCursorPos(420, 310);
    app.Click(kStart);
    EXPECT_NE(app.WaitLog(kMsgGameNormal, before), std::string::npos);
}

}  // namespace

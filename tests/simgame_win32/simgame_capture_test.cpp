// The simulated game as a separate process, found, captured and recognised through the
// real window finder and screen capture.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "aim/aim_geometry.h"
#include "vision/recognition.h"
#include "tests/simgame_win32/sim_game_process.h"
#include "vision/screen_capture_win32.h"
#include "vision/table_layout.h"

namespace {

class SimGame : public testing::Test {
protected:
    SimGameProcess game;

    void Start(const std::string& script) { ASSERT_TRUE(game.Start(script)); }
    void Send(const std::string& script) { ASSERT_EQ(game.Send(script), 0u) << script; }

    // One pass of the vision thread without its waits: find, check, capture, recognise.
    PassVerdict Recognise(TableSnapshot& table, int pointerX, int pointerY, WindowCheck* check)
    {
        Win32WindowService windows;
        *check = FindAndCheckGameWindow(windows, table);
        if (*check != WindowCheck::Ok) return {};
        ScreenCapture capture;
        if (!capture.Take(table.windowLeft, table.windowTop, kCaptureWidth, kCaptureHeight)) return {};
        return RecognizeCapture(table, capture.Image(), pointerX, pointerY);
    }

    // Repeats the pass until `until` holds for its outcome (the game paints a moment after a
    // command), for at most 5 s; the last outcome.
    template <class Until>
    PassVerdict RecogniseUntil(TableSnapshot& table, int pointerX, int pointerY, WindowCheck* check, Until until)
    {
        PassVerdict v;
        WaitUntil(
            [&] {
                v = Recognise(table, pointerX, pointerY, check);
                return until(v, *check);
            },
            5000);
        return v;
    }
};

TEST_F(SimGame, IsFoundCapturedAndItsBallLocked)
{
    Start("pos 40 30;layout 1;ball 400 300");
    TableSnapshot table;
    WindowCheck check;
    PassVerdict v = RecogniseUntil(table, 40 + 400, 30 + 300, &check, [](const PassVerdict& r, WindowCheck) { return r.locked; });
    ASSERT_EQ(check, WindowCheck::Ok);
    EXPECT_EQ(table.windowLeft.Get(), 40);
    EXPECT_EQ(table.windowTop.Get(), 30);
    EXPECT_TRUE(v.tableFound);
    EXPECT_EQ(table.layout.Get(), 1);
    EXPECT_TRUE(v.visible);
    ASSERT_TRUE(v.locked);
    EXPECT_EQ(v.lock.width, 27);
    EXPECT_EQ(table.targetX.Get(), 440.0f);
    EXPECT_EQ(table.targetY.Get(), 330.0f);

    // Layout 2 with a moved ball, then a table that is not green, then the small window.
    Send("layout 2;clear;ball 600.5 200.5 16");
    v = RecogniseUntil(table, 40 + 600, 30 + 200, &check,
                       [&](const PassVerdict& r, WindowCheck) { return r.locked && table.layout.Get() == 2; });
    EXPECT_EQ(table.layout.Get(), 2);
    ASSERT_TRUE(v.locked);
    EXPECT_EQ(v.lock.width, 32);

    Send("layout 0");
    v = RecogniseUntil(table, 0, 0, &check, [](const PassVerdict& r, WindowCheck) { return !r.tableFound; });
    EXPECT_EQ(check, WindowCheck::Ok);
    EXPECT_FALSE(v.tableFound);

    Send("size 800 600");
    RecogniseUntil(table, 0, 0, &check, [](const PassVerdict&, WindowCheck c) { return c == WindowCheck::WrongSize; });
    EXPECT_EQ(check, WindowCheck::WrongSize);

    Send("size 1024 738;hide");
    RecogniseUntil(table, 0, 0, &check, [](const PassVerdict&, WindowCheck c) { return c == WindowCheck::Minimised; });
    EXPECT_EQ(check, WindowCheck::Minimised);
}

TEST_F(SimGame, CoverHidesTheCornerButTheBallIsStillLocked)
{
    Start("pos 0 0;layout 1;ball 300 300;cover 900 0 1024 580");
    TableSnapshot table;
    WindowCheck check;
    const PassVerdict v = RecogniseUntil(table, 300, 300, &check,
                                         [](const PassVerdict& r, WindowCheck) { return r.tableFound && r.locked; });
    ASSERT_EQ(check, WindowCheck::Ok);
    EXPECT_TRUE(v.tableFound);
    EXPECT_FALSE(v.visible);
    EXPECT_TRUE(v.locked);
}

TEST_F(SimGame, RefusesBadCommandsAndClosesOnRequest)
{
    Start("layout 1");
    EXPECT_EQ(game.Send("jump 3"), 1u);
    EXPECT_TRUE(game.Close());
    TableSnapshot table;
    Win32WindowService windows;
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::NotFound);
}

}  // namespace

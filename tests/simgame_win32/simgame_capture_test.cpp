// The simulated game as a separate process, found, captured and recognised through the
// real window finder and screen capture.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "aim/aim_geometry.h"
#include "tools/painter/table_painter.h"
#include "aim/screen_mapping.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "tests/simgame_win32/sim_game_process.h"
#include "vision/screen_capture_win32.h"
#include "vision/table_layout.h"

namespace {

class SimGame : public testing::Test {
protected:
    SimGameProcess game;

    void Start(const std::string& script) { ASSERT_TRUE(game.Start(script)); }
    void Send(const std::string& script) { ASSERT_EQ(game.Send(script), 0u) << script; }

    // One pass of the vision thread without its waits: find, check, capture (averaged back to
    // the game's pixels when the game is stretched), recognise; the pointer on the screen.
    PassVerdict Recognise(TableSnapshot& table, int pointerX, int pointerY, WindowCheck* check)
    {
        Win32WindowService windows;
        *check = FindAndCheckGameWindow(windows, table);
        if (*check != WindowCheck::Ok) return {};
        const ScreenMapping screen = ScreenMapping::Of(table);
        ScreenCapture capture;
        if (!capture.Take(table.windowLeft, table.windowTop, ScreenSpan(kCaptureWidth, screen.scale),
                          ScreenSpan(kCaptureHeight, screen.scale)))
            return {};
        PixelImage game;
        if (screen.Scaled() && !ResampleAreaAverage(capture.Image(), kCaptureWidth, kCaptureHeight, &game)) return {};
        return RecognizeCapture(table, screen.Scaled() ? game.View() : capture.Image(), screen.GamePixelX(pointerX),
                                screen.GamePixelY(pointerY));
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

TEST_F(SimGame, ScaledItShowsTheGameStretchedAsTheSystemDoes)
{
    // 125 %: 1280 x 923 screen pixels at the origin, the 1024 x 738 picture stretched bilinearly.
    Start("pos 0 0;scale 1.25;layout 1;ball 400 300");
    TableSnapshot table;
    WindowCheck check;
    // The pointer on the screen pixel over game pixel (380, 300).
    const PassVerdict v = RecogniseUntil(table, 475, 375, &check, [](const PassVerdict& r, WindowCheck) { return r.locked; });
    ASSERT_EQ(check, WindowCheck::Ok);
    EXPECT_EQ(table.displayScale.Get(), 3000);
    EXPECT_EQ(table.windowRight.Get(), 1280);
    EXPECT_EQ(table.windowBottom.Get(), 923);
    EXPECT_TRUE(v.visible);
    ASSERT_TRUE(v.locked);
    EXPECT_NEAR(table.targetX.Get(), 400.0f, 0.5f);
    EXPECT_NEAR(table.targetY.Get(), 300.0f, 0.5f);

    // Pixel for pixel the system's stretch of the game's picture.
    PixelImage picture(1024, 738, MakeColour(60, 30, 15));
    const PixelImage painted = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    for (int y = 0; y < painted.height; ++y)
        for (int x = 0; x < painted.width; ++x) picture.SetPixel(x, y, painted.Pixel(x, y));
    const PixelImage expected = StretchBilinear(picture, 1280, 923);
    ScreenCapture capture;
    ASSERT_TRUE(capture.Take(0, 0, 1280, 923));
    int wrong = 0;
    for (int y = 0; y < 923; ++y)
        for (int x = 0; x < 1280; ++x) wrong += (GetCapturePixel(capture.Image(), x, y) & 0xFFFFFF) != expected.Pixel(x, y);
    EXPECT_EQ(wrong, 0);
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

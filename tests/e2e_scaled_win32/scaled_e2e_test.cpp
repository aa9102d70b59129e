// The assistant end to end on scaled displays: the real stardust.exe against the simulated
// game stretched as a display at 125 %, 150 % and 200 % stretches a program that declares no
// DPI awareness (Wine does not, so the simulated game does it itself). Runs on an X screen
// large enough for the game at 200 % (run_scaled.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "aim/aim_geometry.h"
#include "overlay/guide_renderer.h"
#include "overlay/hotkeys.h"
#include "res/resource.h"
#include "tests/e2e_win32/assistant_process.h"
#include "tests/e2e_win32/screen_checks.h"
#include "tools/painter/table_painter.h"
#include "vision/display_scale.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "vision/screen_capture_win32.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"

namespace {

struct ScaleCase {
    const char* text;  // for the simulated game's command
    double factor;
};

// The screen over the stretched table, at the window's corner (0, 0); empty when the copy fails.
PixelImage GrabStretchedTable(double s)
{
    return GrabScreen(0, 0, static_cast<int>(std::floor(kCaptureWidth * s + 0.5)),
                      static_cast<int>(std::floor(kCaptureHeight * s + 0.5)));
}

// Whether the screen shows the guide's blue within one pixel of `at` along a line across an
// edge: a row (for a left or right edge) or a column (for a top or bottom edge).
bool BlueWithinOnePixel(const PixelImage& shot, bool acrossRow, int line, double at)
{
    for (int p = static_cast<int>(std::ceil(at - 1.0)); p <= static_cast<int>(std::floor(at + 1.0)); ++p) {
        if ((acrossRow ? shot.Pixel(p, line) : shot.Pixel(line, p)) == kGuideBlue) return true;
    }
    return false;
}

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << "scale " << c.text; }

class ScaledDisplay : public WithGameAndAssistant<testing::TestWithParam<ScaleCase>> {};

TEST_P(ScaledDisplay, GameFoundLockedFramedAimedAndItsConditionsReported)
{
    const double s = GetParam().factor;
    ASSERT_TRUE(game.Start(std::string("pos 0 0;scale ") + GetParam().text + ";layout 1;ball 400 300"));
    // The pointer on the screen pixel over game pixel (380, 300), 20 left of the ball.
    const int pointerX = static_cast<int>(380 * s + s / 2), pointerY = static_cast<int>(300 * s + s / 2);
    SetCursorPos(pointerX, pointerY);

    // The unscaled geometry: the game's own picture recognised as on a display at 100 %.
    TableSnapshot unscaled;
    const PixelImage painted = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    ASSERT_TRUE(RecognizeCapture(unscaled, painted.View(), 380, 300).locked);
    ComputeAimPoints(unscaled);

    // The lock line the assistant writes: its copy of the stretched table, averaged back.
    PassVerdict verdict;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const PixelImage shot = GrabStretchedTable(s);
            PixelImage back;
            TableSnapshot seen;
            if (!ResampleAreaAverage(shot.View(), kCaptureWidth, kCaptureHeight, &back)) return false;
            verdict = RecognizeCapture(seen, back.View(), 380, 300);
            return verdict.locked;
        },
        5000));

    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    const std::size_t normal = app.WaitLog(kMsgGameNormal);
    ASSERT_NE(normal, std::string::npos) << app.Log();
    ASSERT_NE(app.WaitLog(LockLine(verdict.lock), normal), std::string::npos) << app.Log();

    // The overlay's frame on the stretched table: each side within one pixel of where the
    // stretched game shows layout 1's frame (20, 44, 1006, 567 from the corner; the right and
    // bottom sides are drawn on the last column and row inside).
    bool framed = false;
    WaitUntil(
        [&] {
            const PixelImage shot = GrabStretchedTable(s);
            framed = true;
            for (const int game : {150, 300, 450}) {
                const int row = static_cast<int>(game * s), column = static_cast<int>(2 * game * s);
                framed = framed && BlueWithinOnePixel(shot, true, row, 20 * s) &&
                         BlueWithinOnePixel(shot, true, row, 1006 * s - 1) &&
                         BlueWithinOnePixel(shot, false, column, 44 * s) &&
                         BlueWithinOnePixel(shot, false, column, 567 * s - 1);
            }
            return framed;
        },
        5000);
    EXPECT_TRUE(framed);

    // ALT+D: the pointer within one pixel of the aim point of the unscaled geometry, stretched;
    // the aim line turns 250, 0, 250 and the label shows the pointer's screen position.
    const AimPoint aim = unscaled.aimPoints[NearestAimPoint(unscaled, 380, 300) - 1].Load();
    const std::size_t before = app.Log().size();
    POINT p = {};
    const auto onAim = [&] {
        return GetCursorPos(&p) && std::fabs(p.x - s * aim.x) <= 1.0 && std::fabs(p.y - s * aim.y) <= 1.0;
    };
    e2e::PressAltDUntil(app, onAim);
    EXPECT_TRUE(onAim()) << p.x << "," << p.y << " for " << s * aim.x << "," << s * aim.y;
    EXPECT_TRUE(WaitUntil([&] { return HasColour(GrabStretchedTable(s), kGuideOnAim); }, 5000));
    char label[64];
    std::snprintf(label, sizeof label, kFmtAimLabel, static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_TRUE(WaitUntil([&] { return app.Text(IDC_AIM_LABEL) == label; }, 5000)) << app.Text(IDC_AIM_LABEL);

    // The conditions of the game at this scale, each in the game's own terms.
    char cover[96];
    std::snprintf(cover, sizeof cover, "cover %d 0 %d %d", static_cast<int>(900 * s), static_cast<int>(1024 * s),
                  static_cast<int>(580 * s));
    std::size_t at = app.Log().size();
    ASSERT_EQ(game.Send(cover), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgTableHidden, at), std::string::npos) << app.Log().substr(before);
    ASSERT_EQ(game.Send("uncover;layout 0"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgGreenBackground, at), std::string::npos) << app.Log().substr(before);
    ASSERT_EQ(game.Send("layout 1;size 800 600"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgEnlargeWindow, at), std::string::npos) << app.Log().substr(before);
    ASSERT_EQ(game.Send("size 1024 738;hide"), 0u);
    ASSERT_NE(at = app.WaitLog(kMsgNotMinimised, at), std::string::npos) << app.Log().substr(before);
    ASSERT_EQ(game.Send("show"), 0u);
    EXPECT_NE(app.WaitLog(kMsgGameNormal, at), std::string::npos) << app.Log().substr(before);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDisplay,
                         testing::Values(ScaleCase{"1.25", 1.25}, ScaleCase{"1.5", 1.5}, ScaleCase{"2", 2.0}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return "Percent" + std::to_string(static_cast<int>(info.param.factor * 100));
                         });

class ScaledDisplaySizes : public WithGameAndAssistant<> {};

TEST_F(ScaledDisplaySizes, AWindowOfNoScaleOfEitherSizeIsNotTheGame)
{
    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgOpenGame), std::string::npos) << app.Log();
    // 1650 x 1050 on the screen: neither 1024 x 738 nor 800 x 600 at any scale.
    ASSERT_TRUE(game.Start("pos 0 0;scale 1.5;size 1100 700;layout 1"));
    Win32WindowService windows;
    TableSnapshot probe;
    EXPECT_EQ(FindAndCheckGameWindow(windows, probe), WindowCheck::NotFound);
    // The assistant looks every 1.2 s while no game is open: a few looks, and nothing new said.
    const std::size_t said = app.Log().size();
    Sleep(4000);
    EXPECT_EQ(app.Log().size(), said) << app.Log().substr(said);
    // The same window at the game's size, stretched: the game.
    ASSERT_EQ(game.Send("size 1024 738"), 0u);
    EXPECT_NE(app.WaitLog(kMsgGameNormal, said), std::string::npos) << app.Log().substr(said);
}

}  // namespace

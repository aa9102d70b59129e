// The assistant following the pointer, end to end: the real stardust.exe against the simulated
// game, the pointer moved as a mouse moves it. ALT+D pressed right after a move to another ball
// must put the pointer on that ball's aim point, exactly; the new ball's guide must show soon
// after the move (the time is printed for the benchmark notes; the bound here is generous).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "res/resource.h"
#include "tests/e2e_win32/assistant_process.h"
#include "tests/e2e_win32/screen_checks.h"
#include "tools/driver/pointer_latency_win32.h"
#include "vision/recognition.h"
#include "vision/status_texts.h"

namespace {

using namespace e2e;
using pointer_latency::Ball;

// Two balls far apart; each aimed at from beside it, the guide of each going away from the other.
const Ball kA{{300, 300}, {310, 300}};
const Ball kB{{700, 400}, {690, 400}};
constexpr char kScene[] = "pos 0 0;layout 1;ball 300 300;ball 700 400";

class FollowPointer : public AssistantE2E {
protected:
    void StartRobot()
    {
        ASSERT_TRUE(app.Start());
        app.Click(IDC_START);
        ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    }
};

// The aim point ALT+D must choose for the pointer beside `ball`, from a clean copy of the game.
POINT AimPointFor(const Ball& ball)
{
    PixelImage clean;
    TableSnapshot expected;
    PassVerdict verdict;
    expected.gameWindow = 1;
    const bool locked = WaitUntil(
        [&] {
            clean = GrabTable();
            verdict = RecognizeCapture(expected, clean.View(), ball.pointer.x, ball.pointer.y);
            return verdict.locked;
        },
        5000);
    EXPECT_TRUE(locked);
    ComputeAimPoints(expected);
    const AimPoint aim = expected.aimPoints[NearestAimPoint(expected, ball.pointer.x, ball.pointer.y) - 1].Load();
    return POINT{RoundCoord(aim.x), RoundCoord(aim.y)};
}

// The player rests on one ball, moves to the other and presses ALT+D a moment later: the
// pointer lands on the new ball's aim point every time, in both directions. Before the robot
// followed the pointer it landed on the old ball's whenever ALT+D came before the next pass.
TEST_F(FollowPointer, AltDRightAfterAMoveLandsOnTheNewBallsAimPoint)
{
    // The guide hidden: the copies of the screen are then clean (under Wine a copy of the
    // screen holds the overlay's own drawing), so the aim points are exactly those of a clean
    // copy. The hotkeys work the same.
    ASSERT_TRUE(game.Start(kScene));
    const POINT aimA = AimPointFor(kA), aimB = AimPointFor(kB);
    StartRobot();
    SendMessageA(app.Control(IDC_HIDE_LINES), BM_SETCHECK, BST_CHECKED, 0);
    app.Click(IDC_HIDE_LINES);
    for (const int delay : {0, 30, 60, 100, 200}) {
        for (int direction = 0; direction < 2; ++direction) {
            const Ball& from = direction == 0 ? kA : kB;
            const Ball& to = direction == 0 ? kB : kA;
            const POINT want = direction == 0 ? aimB : aimA;
            const std::size_t before = app.Log().size();
            const POINT landed = pointer_latency::AltDAfterMove(from, to, delay, 600);
            EXPECT_EQ(landed.x, want.x) << "ALT+D " << delay << " ms after the move to " << to.centre.x;
            EXPECT_EQ(landed.y, want.y) << "ALT+D " << delay << " ms after the move to " << to.centre.x;
            // The press is logged once, as designed, and nothing else is said of it.
            const std::string said = app.Log().substr(before);
            std::size_t lines = 0;
            for (std::size_t at = said.find(kMsgPlacePointer); at != std::string::npos;
                 at = said.find(kMsgPlacePointer, at + 1))
                ++lines;
            EXPECT_EQ(lines, 1u) << said;
            EXPECT_EQ(said.find(kMsgNoTarget), std::string::npos) << said;
        }
    }
}

// The new ball's guide shows soon after the move: 30 moves, the time of each printed with the
// median and the 95th percentile (the figures of the benchmark notes); the bound is generous
// (the passes alone took about 0.4 s).
TEST_F(FollowPointer, TheGuideOfTheNewBallShowsSoonAfterTheMove)
{
    ASSERT_TRUE(game.Start(kScene));
    StartRobot();
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        const double ms = pointer_latency::GuideLatency(i % 2 == 0 ? kA : kB, i % 2 == 0 ? kB : kA);
        ASSERT_GE(ms, 0.0) << "move " << i << ": the new ball's guide did not show";
        times.push_back(ms);
    }
    const double median = pointer_latency::Percentile(times, 0.5), p95 = pointer_latency::Percentile(times, 0.95);
    std::printf("pointer moved to another ball -> its guide shown: median %.1f ms, 95th percentile %.1f ms, "
                "max %.1f ms (30 moves)\n",
                median, p95, pointer_latency::Percentile(times, 1.0));
    EXPECT_LT(median, 250.0);
    EXPECT_LT(p95, 500.0);
}

}  // namespace

// The vision loop against a scripted desktop, capture, pointer and message log.
#include "robot/vision_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "overlay/guide_renderer.h"
#include "overlay/hotkeys.h"
#include "tests/overlay/pointer_platform.h"
#include "tests/robot/fake_vision_services.h"
#include "tests/vision/fake_desktop.h"
#include "vision/recognition.h"
#include "vision/status_texts.h"
#include "tools/painter/table_painter.h"

namespace {

using namespace robot_test;

class VisionLoopTest : public testing::Test {
protected:
    TableSnapshot table;
    FakeServices services;
    VisionLoop loop{table, services};

    void Passes(int count, int interval = 200)
    {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(loop.RunPass(interval));
    }
};

TEST_F(VisionLoopTest, BeginResetsFlagsAndTakesTheScreenSize)
{
    table.tableFound = 1;
    table.targetLocked = 1;
    table.layout = 2;
    loop.Begin();
    EXPECT_EQ(table.tableFound.Get(), 0);
    EXPECT_EQ(table.targetLocked.Get(), 0);
    EXPECT_EQ(table.layout.Get(), 2);  // the layout found before is tried first again
    EXPECT_EQ(table.captureWidth.Get(), 1280);
    EXPECT_EQ(table.captureHeight.Get(), 1024);
    EXPECT_EQ(loop.LastStatus(), "no");
}

TEST_F(VisionLoopTest, NoGameIsReportedOnceAndWaitsLonger)
{
    loop.Begin();
    Passes(3, 150);
    EXPECT_EQ(services.log, std::vector<std::string>{kMsgOpenGame});
    EXPECT_EQ(services.waits, (std::vector<int>{150, 1000, 150, 1000, 150, 1000}));
    EXPECT_EQ(services.captures, 0);
    EXPECT_EQ(services.repaints, 1);  // the first reset clears the overlay; the others change nothing
}

TEST_F(VisionLoopTest, RoadOfOneAim)
{
    services.OpenGame(100, 50);
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    services.pointerX = 100 + 400;
    services.pointerY = 50 + 300;
    loop.Begin();
    Passes(2);
    EXPECT_EQ(services.log, (std::vector<std::string>{kMsgGameNormal, Locked(401, 300, 27, 27)}));
    EXPECT_EQ(table.tableFound.Get(), 1);
    EXPECT_EQ(table.targetLocked.Get(), 1);
    EXPECT_EQ(table.targetX.Get(), 500.0f);
    EXPECT_EQ(table.targetY.Get(), 350.0f);
    // Aim points were computed: each one diameter from the centre.
    for (const SharedAimPoint& p : table.aimPoints) {
        const AimPoint a = p.Load();
        EXPECT_NEAR((a.x - 500.0f) * (a.x - 500.0f) + (a.y - 350.0f) * (a.y - 350.0f), 27.0f * 27.0f, 0.01f);
    }
    EXPECT_EQ(table.captureWidth.Get(), 1024);
    EXPECT_EQ(table.captureHeight.Get(), 580);
    EXPECT_EQ(services.waits, (std::vector<int>{200, 200, 200, 200}));
    EXPECT_EQ(services.captures, 2);
    EXPECT_EQ(services.releases, 2);
    EXPECT_EQ(services.repaints, 1);  // once the lock is published; the second pass changed nothing

    // The pointer moves to another seed: a new lock line; moving away: nothing logged.
    services.pointerX += 5;
    Passes(1);
    EXPECT_EQ(services.log.size(), 3u);
    services.pointerX = 100 + 900;
    Passes(1);
    EXPECT_EQ(services.log.size(), 3u);
    EXPECT_EQ(table.targetLocked.Get(), 0);
}

TEST_F(VisionLoopTest, ConditionsAreReportedAtEachChangeAndNormalAfterEachFailure)
{
    services.screen = PaintTable(TableScene{2, 0, {}});
    loop.Begin();
    Passes(1);  // no game
    services.OpenGame();
    Passes(2);  // normal, once
    services.desktop.windows[0].shown = false;
    Passes(2);  // minimised
    services.desktop.windows[0].shown = true;
    Passes(1);  // normal again
    services.desktop.windows[0].rect = WindowRect{0, 0, 800, 600};
    Passes(1);  // still found (800 x 600 qualifies) but too small
    services.desktop.windows[0].rect = WindowRect{0, 0, 1024, 738};
    services.screen = PaintTable(TableScene{0, 0, {}});
    Passes(2);  // not green
    services.desktop.Close(kGame);
    Passes(2);  // closed: invalid first, then not found
    EXPECT_EQ(services.log, (std::vector<std::string>{kMsgOpenGame, kMsgGameNormal, kMsgNotMinimised, kMsgGameNormal,
                                                      kMsgEnlargeWindow, kMsgGreenBackground, kMsgWindowInvalid,
                                                      kMsgOpenGame}));
    EXPECT_EQ(table.gameWindow.Get(), 0u);
    EXPECT_EQ(table.tableFound.Get(), 0);
}

TEST_F(VisionLoopTest, CoveredTableStillLocksAndNormalIsNotRepeated)
{
    services.OpenGame();
    PixelImage open = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, kWhiteBall}}});
    PixelImage covered = open;
    covered.FillRect(900, 0, 1024, 580, MakeColour(240, 240, 240));
    services.pointerX = 300;
    services.pointerY = 300;
    loop.Begin();
    services.screen = open;
    Passes(1);
    services.screen = covered;
    Passes(2);
    services.screen = open;
    Passes(1);
    // The hidden line and the lock line alternate, so the filter lets both through on every
    // covered pass; once uncovered, the lock line equals the last one and "normal" was said.
    const std::string lock = Locked(301, 300, 27, 27);
    EXPECT_EQ(services.log, (std::vector<std::string>{kMsgGameNormal, lock, kMsgTableHidden, lock, kMsgTableHidden, lock}));
    EXPECT_EQ(table.targetLocked.Get(), 1);
}

TEST_F(VisionLoopTest, FailedCaptureSkipsThePassAndIsReportedOnce)
{
    services.OpenGame();
    loop.Begin();
    table.tableFound = 1;
    Passes(3);
    EXPECT_EQ(services.log, std::vector<std::string>{kMsgCaptureFailed});
    EXPECT_EQ(services.releases, 0);
    EXPECT_EQ(table.tableFound.Get(), 0);
    services.screen = PaintTable(TableScene{1, 0, {}});
    Passes(1);
    EXPECT_EQ(services.log.back(), kMsgGameNormal);
}

TEST_F(VisionLoopTest, StopRequestEndsTheLoopWithTheCaptureReleased)
{
    services.OpenGame();
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, kWhiteBall}}});
    services.pointerX = 300;
    services.pointerY = 300;
    services.stopAtWait = 2;  // 0: thread start, 1: top of pass 1, 2: after pass 1's lock
    SharedValue<std::int32_t> interval{200};
    loop.Run(interval);
    EXPECT_EQ(services.waits, (std::vector<int>{500, 200, 200}));
    EXPECT_EQ(services.captures, 1);
    EXPECT_EQ(services.releases, 1);
    const std::size_t lines = services.log.size();
    const int repaints = services.repaints;

    // A stop at the top of a pass does nothing at all.
    services.stopAtWait = static_cast<int>(services.waits.size());
    EXPECT_FALSE(loop.RunPass(100));
    EXPECT_EQ(services.log.size(), lines);
    EXPECT_EQ(services.repaints, repaints);
    EXPECT_EQ(services.captures, 1);
}

TEST_F(VisionLoopTest, StopDuringTheNoGameWaitEndsTheLoop)
{
    services.stopAtWait = 2;  // thread start, top of pass, the 1000 ms after "no game"
    SharedValue<std::int32_t> interval{100};
    loop.Run(interval);
    EXPECT_EQ(services.waits, (std::vector<int>{500, 100, 1000}));
}

// The game open on a red ball at (300, 300) and the cue ball at (600, 400).
void OpenRedAndCueBall(FakeServices& services)
{
    services.OpenGame();
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, MakeColour(230, 40, 40)},
                                                  PaintedBall{600, 400, 13.5, kWhiteBall}}});
}

TEST_F(VisionLoopTest, PlannerPublishesOnlyWhileSwitchedOnAndATableStands)
{
    SharedShotPlan plans;
    SharedValue<std::int32_t> on{0};
    loop.EnablePlanner(&plans, &on);
    OpenRedAndCueBall(services);
    services.pointerX = 305;
    services.pointerY = 305;
    ShotPlan plan;
    Passes(1);
    EXPECT_FALSE(plans.Read(&plan)) << "switched off: no plan";

    on = 1;
    Passes(1);
    ASSERT_TRUE(plans.Read(&plan));
    EXPECT_EQ(plan.status, PlanStatus::Planned);
    EXPECT_EQ(plan.cue, CueBallState::Found);
    EXPECT_EQ(plan.target.x, table.targetX.Get());
    EXPECT_EQ(plan.target.y, table.targetY.Get());

    services.pointerX = 900;  // no ball near the pointer: the lock fails, the table is still ranked
    services.pointerY = 100;
    Passes(1);
    ASSERT_TRUE(plans.Read(&plan));
    EXPECT_EQ(plan.status, PlanStatus::NoTarget);
    EXPECT_EQ(plan.cue, CueBallState::Found);
    ASSERT_GT(plan.tableShotCount, 0);
    EXPECT_EQ(plan.areas[plan.tableShots[0].ball].centreX, 300.0f) << "the red ball, from the white one";
    EXPECT_EQ(plan.rankedFrom.x, 600.0f);

    services.pointerX = 305;
    services.pointerY = 305;
    Passes(1);
    EXPECT_TRUE(plans.Read(&plan));
    services.screen = PaintTable(TableScene{0, 0, {}});  // the table goes
    Passes(1);
    EXPECT_FALSE(plans.Read(&plan));

    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, MakeColour(230, 40, 40)}}});
    Passes(1);
    EXPECT_TRUE(plans.Read(&plan));
    on = 0;
    Passes(1);
    EXPECT_FALSE(plans.Read(&plan)) << "switched off again";
}

TEST_F(VisionLoopTest, TheBestShotsFollowThePlayersChoices)
{
    SharedShotPlan plans;
    SharedValue<std::int32_t> on{1}, legal{0}, sigma{0};
    loop.EnablePlanner(&plans, &on, &legal, &sigma);
    OpenRedAndCueBall(services);
    services.pointerX = 900;
    services.pointerY = 100;
    ShotPlan plan;
    const auto best = [&](std::int32_t choice, std::int32_t milliDegrees) {
        legal = choice;
        sigma = milliDegrees;
        Passes(1);
        EXPECT_TRUE(plans.Read(&plan));
        return plan.tableShotCount > 0 ? plan.tableShots[0].chance : -1.0f;
    };
    // Out of range or not given: every ball, the skilled spread.
    const float skilled = best(99, 0);
    EXPECT_FLOAT_EQ(plan.sigmaDegrees, 0.5f);
    EXPECT_GT(skilled, 0.0f);
    EXPECT_EQ(best(-1, -5), skilled);
    // The red ball is the solid 3: legal among the solids, not among the stripes.
    EXPECT_EQ(best(static_cast<std::int32_t>(LegalChoice::Solids), 500), skilled);
    EXPECT_EQ(best(static_cast<std::int32_t>(LegalChoice::Stripes), 500), -1.0f);
    EXPECT_EQ(plan.tableShotCandidates, 0);
    // A steadier player: a higher chance of the same shot.
    EXPECT_GT(best(0, 250), skilled);
    EXPECT_FLOAT_EQ(plan.sigmaDegrees, 0.25f);
}

TEST_F(VisionLoopTest, TheLockByShapeTakesAFrozenBallOnlyWhileSwitchedOn)
{
    SharedValue<std::int32_t> on{0};
    loop.EnableShapeLock(&on);
    services.OpenGame();
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{300.3, 300.6, 13.5, MakeColour(230, 40, 40)},
                                                  PaintedBall{327.3, 300.6, 13.5, kWhiteBall}}});
    services.pointerX = 280;
    services.pointerY = 300;
    loop.Begin();
    Passes(1);
    EXPECT_EQ(table.targetLocked.Get(), 0) << "switched off: the designed lock alone";
    const std::size_t lines = services.log.size();

    on = 1;
    Passes(1);
    ASSERT_EQ(table.targetLocked.Get(), 1);
    EXPECT_NEAR(table.targetX.Get(), 300.3, 0.5);
    EXPECT_NEAR(table.targetY.Get(), 300.6, 0.5);
    // The aim points of the ball found: two radii from its centre, away from each pocket.
    const AimPoint aim = table.aimPoints[0].Load();
    EXPECT_NEAR(std::hypot(aim.x - table.targetX.Get(), aim.y - table.targetY.Get()), 27.0, 1.0);
    // The designed log line, with the seed and the fitted diameter.
    ASSERT_GT(services.log.size(), lines);
    int seedX = 0, seedY = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(services.log.back().c_str(), kFmtTargetLocked, &seedX, &seedY, &width, &height), 4)
        << services.log.back();
    EXPECT_EQ(width, 27);
    EXPECT_EQ(height, 27);
    EXPECT_LT(std::hypot(seedX - 300.3, seedY - 300.6), 13.5);

    on = 0;
    Passes(1);
    EXPECT_EQ(table.targetLocked.Get(), 0) << "switched off again";
}

TEST_F(VisionLoopTest, StretchedGameIsCopiedAtItsScreenSizeAndRecognisedInItsOwnPixels)
{
    const struct {
        int percent;
        int windowWidth, windowHeight;  // as the system stretches 1024 x 738
        int copyWidth, copyHeight;      // its upper 580 rows
    } cases[] = {
        {100, 1024, 738, 1024, 580},
        {125, 1280, 923, 1280, 725},
        {150, 1536, 1107, 1536, 870},
        {200, 2048, 1476, 2048, 1160},
    };
    const PixelImage game = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        TableSnapshot table;
        FakeServices services;
        VisionLoop loop{table, services};
        services.OpenGame(100, 50, c.windowWidth, c.windowHeight);
        services.screen = StretchBilinear(game, c.copyWidth, c.copyHeight);
        // The pointer on the screen pixel over game pixel (380, 300), 20 left of the ball's centre.
        const double s = c.percent / 100.0;
        services.pointerX = 100 + static_cast<int>(380 * s + s / 2);
        services.pointerY = 50 + static_cast<int>(300 * s + s / 2);
        loop.Begin();
        ASSERT_TRUE(loop.RunPass(200));

        EXPECT_EQ(table.displayScale.Get(), c.percent * kScaleOne / 100);
        EXPECT_EQ(services.copied.left, 100);
        EXPECT_EQ(services.copied.top, 50);
        EXPECT_EQ(services.copied.right - services.copied.left, c.copyWidth);
        EXPECT_EQ(services.copied.bottom - services.copied.top, c.copyHeight);
        // Recognised in the game's frame: the window's corner, then game pixels.
        EXPECT_EQ(table.captureWidth.Get(), 1024);
        EXPECT_EQ(table.tableLeft.Get(), 100 + 20);
        EXPECT_EQ(table.pocketBottomY.Get(), 50 + 546);
        ASSERT_EQ(table.targetLocked.Get(), 1);
        EXPECT_NEAR(table.targetX.Get(), 500.0f, 0.5f);
        EXPECT_NEAR(table.targetY.Get(), 350.0f, 0.5f);
        ASSERT_EQ(services.log.size(), 2u);
        EXPECT_EQ(services.log[0], kMsgGameNormal);
        int seedX = 0, seedY = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(services.log[1].c_str(), "-:%*[^0-9]%d,%d,%d,%d", &seedX, &seedY, &width, &height), 4)
            << services.log[1];
        EXPECT_NEAR(seedX, 390, 2);  // the seed in game pixels, 10 left of the centre
        EXPECT_EQ(seedY, 300);
        EXPECT_TRUE(FitsBallSize(27.0f, width) && FitsBallSize(27.0f, height)) << width << " x " << height;
        const AimPoint a = table.aimPoints[0].Load();
        EXPECT_NEAR(std::hypot(a.x - table.targetX.Get(), a.y - table.targetY.Get()), 27.0, 0.01);
    }
}

// Two monitors of 1920 x 1080: the primary at the origin, the second left of it (x < 0), as
// the system lists them. Where the overlay goes as the game moves, closes and the displays change.
class TwoMonitors : public VisionLoopTest {
protected:
    static constexpr ScreenRect kPrimary{0, 0, 1920, 1080};
    static constexpr ScreenRect kLeft{-1920, 0, 0, 1080};

    void SetUp() override
    {
        services.monitors.Add(kLeft, false);
        services.monitors.Add(kPrimary, true);
        services.screen = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    }
    void MoveGame(int left, int top, int width = 1024, int height = 738)
    {
        services.desktop.windows.clear();
        services.OpenGame(left, top, width, height);
        services.pointerX = left + 400;
        services.pointerY = top + 300;
    }
};

TEST_F(TwoMonitors, TheOverlayFollowsTheGameAndIsLaidOnlyWhenItsMonitorChanges)
{
    loop.Begin();
    EXPECT_EQ(loop.OverlayArea(), (ScreenRect{0, 0, 1280, 1024}));  // the screen, as designed
    MoveGame(-1500, 100);
    Passes(3);
    EXPECT_EQ(services.laid, std::vector<ScreenRect>{kLeft});
    EXPECT_EQ(loop.OverlayArea(), kLeft);
    ASSERT_EQ(table.targetLocked.Get(), 1);
    EXPECT_EQ(table.targetX.Get(), -1100.0f);  // recognised where it stands, left of the primary

    MoveGame(300, 100);  // dragged onto the primary monitor
    Passes(2);
    EXPECT_EQ(services.laid, (std::vector<ScreenRect>{kLeft, kPrimary}));
    MoveGame(-1024, 0);  // and back, its right edge on the monitors' border
    Passes(1);
    EXPECT_EQ(services.laid, (std::vector<ScreenRect>{kLeft, kPrimary, kLeft}));
}

TEST_F(TwoMonitors, AStraddlingGameGetsTheGuideOnTheMonitorWithTheLargerPartOfItsTable)
{
    const struct {
        int left;
        ScreenRect expected;
    } cases[] = {
        {-600, kLeft},     // 600 of the table's 1024 columns on the left monitor
        {-513, kLeft},     // 513 against 511
        {-511, kPrimary},  // 511 against 513
        {-400, kPrimary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        TableSnapshot t;
        FakeServices s;
        s.monitors = services.monitors;
        s.screen = services.screen;
        s.OpenGame(c.left, 0);
        VisionLoop l{t, s};
        l.Begin();
        ASSERT_TRUE(l.RunPass(200));
        EXPECT_EQ(l.OverlayArea(), c.expected);
    }
}

TEST_F(TwoMonitors, WithoutAGameTheOverlayGoesBackToThePrimaryMonitor)
{
    loop.Begin();
    MoveGame(-1500, 100);
    Passes(1);
    services.desktop.windows.clear();  // the game closed
    Passes(2);
    EXPECT_EQ(services.laid, (std::vector<ScreenRect>{kLeft, kPrimary}));
    // A game covered or minimised is still the game: the overlay stays where it is.
    MoveGame(-1500, 100);
    Passes(1);
    services.desktop.windows[0].shown = false;
    Passes(2);
    EXPECT_EQ(services.laid, (std::vector<ScreenRect>{kLeft, kPrimary, kLeft}));
}

TEST_F(TwoMonitors, ADisplayChangeOrAMonitorThatGoesAwayLaysTheOverlayAgain)
{
    loop.Begin();
    MoveGame(-1500, 100);
    Passes(1);
    // The left monitor's resolution changes to 1280 x 1024 (it now spans -1280..0).
    services.monitors = MonitorList();
    services.monitors.Add(ScreenRect{-1280, 0, 0, 1024}, false);
    services.monitors.Add(kPrimary, true);
    MoveGame(-1200, 0);
    Passes(1);
    ASSERT_EQ(services.laid.size(), 2u);
    EXPECT_EQ(services.laid[1], (ScreenRect{-1280, 0, 0, 1024}));
    // The left monitor is unplugged while the window still stands where it was: the nearest.
    services.monitors = MonitorList();
    services.monitors.Add(kPrimary, true);
    Passes(1);
    ASSERT_EQ(services.laid.size(), 3u);
    EXPECT_EQ(services.laid[2], kPrimary);
}

TEST_F(TwoMonitors, AGameStretchedOnItsMonitorIsPlacedByItsStretchedTable)
{
    // At 150 % the table covers 1536 x 870 screen pixels: at x = -700 that is 700 columns on the
    // left monitor and 836 on the primary one, though the game's own 1024 would be mostly left.
    services.screen = StretchBilinear(*services.screen, 1536, 870);
    MoveGame(-700, 0, 1536, 1107);
    loop.Begin();
    Passes(1);
    EXPECT_EQ(table.displayScale.Get(), kScaleOne * 3 / 2);
    EXPECT_EQ(loop.OverlayArea(), kPrimary);
}

TEST_F(VisionLoopTest, OnOneMonitorTheOverlayStaysOverTheWholeScreen)
{
    services.monitors.Add(ScreenRect{0, 0, 1280, 1024}, true);
    services.OpenGame(100, 50);
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    loop.Begin();
    Passes(3);
    services.desktop.windows.clear();
    Passes(2);
    EXPECT_TRUE(services.laid.empty());
    EXPECT_EQ(services.repaints, 1 + 1);  // as without monitors: once for the table, once as it goes
}

// ALT+D pressed (or the overlay painted) while the vision thread hands over a lock line: the
// lock, its centre and its aim points are read as one pass wrote them — at the first lock the
// aim points were still 0, 0, at a new ball those of the old one.
TEST_F(VisionLoopTest, TheLockAndItsAimPointsAreReadTogetherWhenALockIsReported)
{
    services.OpenGame(100, 50);
    services.screen = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}, PaintedBall{700, 400, 13.5, kWhiteBall}}});
    int checked = 0;
    services.onStatus = [&](const std::string& line) {
        if (line.rfind("-:", 0) != 0 || line.find(',') == std::string::npos) return;  // lock lines only
        const GuideFrame frame = GuideFrame::Read(table);
        ASSERT_TRUE(frame.targetLocked);
        for (const AimPoint& a : frame.aimPoints)
            EXPECT_NEAR(std::hypot(a.x - frame.targetX, a.y - frame.targetY), 27.0, 0.01) << line;
        PointerPlatform pointer;
        pointer.x = services.pointerX;
        pointer.y = services.pointerY;
        AimPlacement().Press(table, pointer);
        EXPECT_NEAR(std::hypot(pointer.x - frame.targetX, pointer.y - frame.targetY), 27.0, 1.0) << line;
        ++checked;
    };
    loop.Begin();
    services.pointerX = 100 + 380;  // beside the first ball: its first lock
    services.pointerY = 50 + 300;
    Passes(1);
    services.pointerX = 100 + 720;  // beside the second ball
    services.pointerY = 50 + 400;
    Passes(1);
    EXPECT_EQ(checked, 2);
}

}  // namespace

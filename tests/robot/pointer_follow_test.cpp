// The vision loop following the pointer between its passes: quick locks when the pointer moves,
// their pace, what they copy again and publish, the hotkeys' requests, and the refresh requests
// that only a change brings. The designed passes (their timing and every line of the log) are
// compared with the same loop that is never told of a move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "aim/screen_mapping.h"
#include "robot/vision_loop.h"
#include "tests/robot/fake_vision_services.h"
#include "tools/painter/table_painter.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "vision/status_texts.h"

namespace {

using namespace robot_test;

constexpr int kLeft = 100, kTop = 50;  // the game window's corner on the screen
// Two balls far apart (game frame), and a point of bare cloth.
constexpr double kAx = 300, kAy = 300, kBx = 700, kBy = 400;
const PaintedBall kBallA{kAx, kAy, 13.5, kWhiteBall};
const PaintedBall kBallB{kBx, kBy, 13.5, MakeColour(200, 30, 30)};

// Screen pixel of a game-frame point on an unscaled display.
int ScreenX(double x) { return kLeft + static_cast<int>(x); }
int ScreenY(double y) { return kTop + static_cast<int>(y); }

// What a pass of the design locks on `image` with the pointer at screen (x, y): the centre, or
// nothing.
struct Expected {
    bool locked = false;
    float x = 0, y = 0;
};
Expected LockOf(const PixelImage& image, int x, int y, int left = kLeft, int top = kTop)
{
    TableSnapshot t;
    t.windowLeft = left;
    t.windowTop = top;
    Expected e;
    e.locked = RecognizeCapture(t, image.View(), x, y).locked;
    e.x = t.targetX;
    e.y = t.targetY;
    return e;
}

// A rectangle as text, for comparing and for the failure message.
std::string Text(const WindowRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct Published {
    std::int64_t at;
    bool locked;
    float x, y;
};

class Follow : public testing::Test {
protected:
    TableSnapshot table;
    FakeServices services;
    VisionLoop loop{table, services};
    std::vector<Published> refreshes;  // what the snapshot held at each refresh request

    void SetUp() override
    {
        services.OpenGame(kLeft, kTop);
        services.screen = PaintTable(TableScene{1, 0, {kBallA, kBallB}});
        services.pointerX = ScreenX(kAx + 10);
        services.pointerY = ScreenY(kAy);
        services.onRepaint = [this] {
            refreshes.push_back(
                Published{services.now, table.targetLocked.Get() != 0, table.targetX.Get(), table.targetY.Get()});
        };
    }
    void Move(std::int64_t at, int x, int y) { services.events.push_back(FakeServices::Event{at, x, y}); }
    void Ask(std::int64_t at) { services.events.push_back(FakeServices::Event{at, 0, 0, true}); }
    void Passes(int count)
    {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(loop.RunPass(200));
    }
    // The next pass, stopped at its n-th wait from now (0: its first), as a Stop would: what
    // the waits before it did stays to be seen.
    void PassStoppingAt(int n)
    {
        services.stopAtWait = static_cast<int>(services.waits.size()) + n;
        EXPECT_FALSE(loop.RunPass(200));
        services.stopAtWait = -1;
    }
    // The next pass, stopped at time t.
    void PassUntil(std::int64_t t)
    {
        services.stopAtTime = t;
        EXPECT_FALSE(loop.RunPass(200));
        services.stopAtTime = -1;
    }
};

// Passes start at t = 1000: interval to 1200 (copy and lock), pause to 1400, interval to 1600 ...
TEST(PointerPaths, TheLogAndTheTimingOfThePassesStayAsDesigned)
{
    const PixelImage scene = PaintTable(TableScene{1, 0, {kBallA, kBallB}});
    const PixelImage bare = PaintTable(TableScene{0, 0, {}});
    struct Step {
        std::int64_t at;
        int x, y;
    };
    std::vector<Step> sweep;  // from beside A to beside B, a move every 4 ms
    for (int i = 0; i <= 45; ++i)
        sweep.push_back(Step{1210 + 4 * i, ScreenX(kAx + 10 + (kBx - kAx - 20) * i / 45.0), ScreenY(kAy + (kBy - kAy) * i / 45.0)});
    const struct {
        const char* why;
        const PixelImage* screen;
        std::vector<Step> path;
        int minQuick, maxQuick;
        bool endsOnB;  // the last lock published is ball B's
    } cases[] = {
        {"still beside A", &scene, {}, 0, 0, false},
        {"to B in the pause after the first pass", &scene, {{1300, ScreenX(kBx + 8), ScreenY(kBy)}}, 1, 1, true},
        {"to B and straight back", &scene,
         {{1250, ScreenX(kBx + 8), ScreenY(kBy)}, {1260, ScreenX(kAx + 10), ScreenY(kAy)}}, 2, 2, false},
        {"a sweep from A to B", &scene, sweep, 3, 7, true},
        {"to B before the first pass: the pass locks it", &scene, {{1100, ScreenX(kBx + 8), ScreenY(kBy)}}, 0, 0, true},
        {"away from every ball", &scene, {{1300, ScreenX(900), ScreenY(100)}}, 1, 1, false},
        {"off the game altogether", &scene, {{1300, 1270, 1010}}, 1, 1, false},
        {"moving while no table is seen", &bare, {{1300, ScreenX(kBx), ScreenY(kBy)}, {1450, ScreenX(kAx), ScreenY(kAy)}}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The loop as it runs, and the same loop never told of a move: the design's.
        TableSnapshot followed, designed;
        FakeServices f, d;
        for (FakeServices* s : {&f, &d}) {
            s->OpenGame(kLeft, kTop);
            s->screen = *c.screen;
            s->pointerX = ScreenX(kAx + 10);
            s->pointerY = ScreenY(kAy);
            for (const Step& step : c.path) s->events.push_back(FakeServices::Event{step.at, step.x, step.y});
        }
        d.reportMoves = false;
        VisionLoop a{followed, f}, b{designed, d};
        a.Begin();
        b.Begin();
        for (int pass = 0; pass < 4; ++pass) {
            ASSERT_TRUE(a.RunPass(200));
            ASSERT_TRUE(b.RunPass(200));
        }
        EXPECT_EQ(f.log, d.log) << "a quick lock wrote a line, or the passes' lines changed";
        EXPECT_EQ(f.now, d.now) << "the passes' timing changed";
        EXPECT_EQ(f.captures, d.captures);
        EXPECT_GE(followed.quickLocks.Get(), c.minQuick);
        EXPECT_LE(followed.quickLocks.Get(), c.maxQuick);
        EXPECT_EQ(static_cast<int>(f.retaken.size()), followed.quickLocks.Get());
        // Quick locks keep their distance.
        for (std::size_t i = 1; i < f.retakenAt.size(); ++i)
            EXPECT_GE(f.retakenAt[i] - f.retakenAt[i - 1], kQuickLockGapMs) << i;
        // The pass after the last move locks what the last quick lock locked.
        if (c.endsOnB) {
            EXPECT_EQ(followed.targetLocked.Get(), 1);
            EXPECT_NEAR(followed.targetX.Get(), kLeft + kBx, 1.0f);
        }
    }
}

TEST_F(Follow, AMoveIsLockedAtOnceAndOnlyThePartAroundThePointerIsCopiedAgain)
{
    loop.Begin();
    Passes(1);  // A locked at 1200; the pass ends at 1400
    ASSERT_EQ(table.targetLocked.Get(), 1);
    ASSERT_NEAR(table.targetX.Get(), kLeft + kAx, 1.0f);
    // Meanwhile ball B rolled to a new place, and a third ball came to rest far from it.
    const PaintedBall movedB{kBx - 100, kBy + 50, 13.5, kBallB.colour};
    const PaintedBall farC{150, 120, 13.5, MakeColour(30, 30, 200)};
    services.screen = PaintTable(TableScene{1, 0, {kBallA, movedB, farC}});
    const int px = ScreenX(movedB.centreX + 8), py = ScreenY(movedB.centreY);
    Move(1450, px, py);  // during the next pass's interval
    refreshes.clear();
    PassStoppingAt(1);   // after the wait that the move ended

    ASSERT_FALSE(refreshes.empty());
    const Expected want = LockOf(*services.screen, px, py);
    ASSERT_TRUE(want.locked);
    EXPECT_EQ(refreshes[0].at, 1450) << "published at the move, not at the next pass";
    EXPECT_TRUE(refreshes[0].locked);
    EXPECT_EQ(refreshes[0].x, want.x);
    EXPECT_EQ(refreshes[0].y, want.y);
    // Three ball diameters and four pixels around the pointer (27 * 3 + 4 = 85), in the game.
    ASSERT_EQ(services.retaken.size(), 1u);
    EXPECT_EQ(Text(services.retaken[0]), Text(WindowRect{px - 85, py - 85, px + 86, py + 86}));
    // The far ball is not in the kept copy until the next pass copies everything.
    EXPECT_EQ(services.kept.Pixel(150, 120), PaintTable(TableScene{1, 0, {}}).Pixel(150, 120));
    // The lock, its aim points and where it was made, together.
    EXPECT_EQ(table.lockPointerX.Get(), px);
    EXPECT_EQ(table.lockPointerY.Get(), py);
    for (const SharedAimPoint& p : table.aimPoints)
        EXPECT_NEAR(std::hypot(p.x.Get() - want.x, p.y.Get() - want.y), 27.0, 0.01);
}

TEST_F(Follow, NearTheTableEdgeTheCopyIsCutToTheGame)
{
    loop.Begin();
    Passes(1);
    Move(1450, kLeft + 5, kTop + 570);  // bottom-left corner of the capture
    PassStoppingAt(1);
    ASSERT_EQ(services.retaken.size(), 1u);
    EXPECT_EQ(Text(services.retaken[0]), Text(WindowRect{kLeft, kTop + 570 - 85, kLeft + 5 + 86, kTop + 580}));
}

// On a display at 150 % with the game on a monitor left of the primary one (negative x), the
// quick lock copies the stretched screen pixels that the part's game pixels average, and locks
// exactly what a whole pass would lock there.
TEST(FollowScaled, AQuickLockOnAStretchedGameMatchesAWholePass)
{
    const int left = -1600, top = 100;
    const PixelImage game = PaintTable(TableScene{1, 0, {kBallA, kBallB}});
    const PixelImage stretched = StretchBilinear(game, 1536, 870);
    TableSnapshot table;
    FakeServices services;
    services.monitors.Add(ScreenRect{-1920, 0, 0, 1080}, false);
    services.monitors.Add(ScreenRect{0, 0, 1920, 1080}, true);
    services.OpenGame(left, top, 1536, 1107);
    services.screen = stretched;
    const ScreenMapping screen{left, top, kScaleOne * 3 / 2};
    services.pointerX = left + static_cast<int>((kAx + 10) * 1.5);
    services.pointerY = top + static_cast<int>(kAy * 1.5);
    const int px = left + static_cast<int>((kBx + 8) * 1.5), py = top + static_cast<int>(kBy * 1.5);
    services.events.push_back(FakeServices::Event{1300, px, py});
    VisionLoop loop{table, services};
    loop.Begin();
    ASSERT_TRUE(loop.RunPass(200));
    ASSERT_EQ(table.quickLocks.Get(), 1);

    // The same pointer in a pass of its own.
    TableSnapshot whole;
    FakeServices alone;
    alone.monitors = services.monitors;
    alone.OpenGame(left, top, 1536, 1107);
    alone.screen = stretched;
    alone.pointerX = px;
    alone.pointerY = py;
    VisionLoop reference{whole, alone};
    reference.Begin();
    ASSERT_TRUE(reference.RunPass(200));
    ASSERT_EQ(whole.targetLocked.Get(), 1);
    EXPECT_EQ(table.targetLocked.Get(), 1);
    EXPECT_EQ(table.targetX.Get(), whole.targetX.Get());
    EXPECT_EQ(table.targetY.Get(), whole.targetY.Get());
    EXPECT_NEAR(table.targetX.Get(), left + kBx, 1.0f);  // in the game frame: corner + game pixels

    // The stretched pixels of the game pixels within 85 of the pointer's game pixel.
    const int gx = screen.GamePixelX(px) - left, gy = screen.GamePixelY(py) - top;
    const PixelSpan part{gx - 85, gy - 85, gx + 85, gy + 85};
    const PixelSpan source = SourcePixelsOf(part, 1536, 870, 1024, 580);
    ASSERT_EQ(services.retaken.size(), 1u);
    EXPECT_EQ(Text(services.retaken[0]), Text(WindowRect{left + source.left, top + source.top, left + source.right + 1,
                                               top + source.bottom + 1}));
    EXPECT_LT(services.retaken[0].left, 0);
}

TEST_F(Follow, AConstantMotionIsLockedAtABoundedPaceAndItsRestingPlaceAtTheEnd)
{
    loop.Begin();
    Passes(1);
    // In the next pass's interval (1400..1600): every 2 ms for 150 ms round ball A, then at rest
    // beside B.
    for (int i = 0; i < 75; ++i) {
        const double angle = i * 0.2;
        Move(1410 + 2 * i, ScreenX(kAx + 20 * std::cos(angle)), ScreenY(kAy + 20 * std::sin(angle)));
    }
    const int restX = ScreenX(kBx + 8), restY = ScreenY(kBy);
    Move(1562, restX, restY);
    PassUntil(1595);  // well after the motion, before the pass copies the screen
    // 152 ms of motion: a lock at its start and then at most one every 30 ms.
    EXPECT_GE(table.quickLocks.Get(), 4);
    EXPECT_LE(table.quickLocks.Get(), 1 + 152 / kQuickLockGapMs + 1);
    ASSERT_FALSE(services.retakenAt.empty());
    EXPECT_LE(services.retakenAt.back() - 1562, kQuickLockGapMs) << "the resting place locked within the gap";
    // The last quick lock was made at the resting place.
    ASSERT_FALSE(refreshes.empty());
    EXPECT_TRUE(refreshes.back().locked);
    EXPECT_NEAR(refreshes.back().x, kLeft + kBx, 1.0f);
    EXPECT_EQ(table.lockPointerX.Get(), restX);
}

TEST_F(Follow, TheHotkeysRequestsAreAnsweredAtOnceEvenWithinTheGap)
{
    loop.Begin();
    Passes(1);
    // The pointer put beside B by a program (no mouse moved), then ALT+D twice, 5 ms apart.
    services.pointerX = ScreenX(kBx + 8);
    services.pointerY = ScreenY(kBy);
    Ask(1450);
    Ask(1455);
    refreshes.clear();
    PassStoppingAt(2);
    EXPECT_EQ(table.quickLocks.Get(), 2) << "a request is not held back by the pace of moves";
    EXPECT_EQ(table.lockAnswered.Get(), 2);
    ASSERT_EQ(refreshes.size(), 2u) << "each answer is told to the overlay, changed or not";
    EXPECT_EQ(refreshes[0].at, 1450);
    EXPECT_EQ(refreshes[1].at, 1455);
    EXPECT_NEAR(refreshes[0].x, kLeft + kBx, 1.0f);
}

TEST_F(Follow, ARequestWithoutATableIsAnsweredWithoutALock)
{
    services.screen = PaintTable(TableScene{0, 0, {}});
    loop.Begin();
    Passes(1);  // ends at 1200: a pass without a table has no pause
    Ask(1250);
    const int before = services.repaints;
    Passes(1);
    EXPECT_EQ(table.lockAnswered.Get(), 1);
    EXPECT_EQ(table.quickLocks.Get(), 0);
    EXPECT_TRUE(services.retaken.empty());
    EXPECT_EQ(services.repaints, before + 1);

    // Nor with no game at all, during the long wait that follows "no game" (the pass after the
    // window went says it is invalid; the one after that finds none and waits 1000 ms).
    services.desktop.windows.clear();
    Ask(services.now + 600);
    Passes(2);
    EXPECT_EQ(table.lockAnswered.Get(), 2);
}

TEST_F(Follow, ACopyThatFailsStopsTheQuickLocksUntilThePassCopiesAgain)
{
    loop.Begin();
    Passes(1);
    services.retakeFails = true;
    Move(1450, ScreenX(kBx + 8), ScreenY(kBy));
    Move(1500, ScreenX(kBx + 9), ScreenY(kBy));
    Passes(1);
    EXPECT_EQ(services.retaken.size(), 1u) << "no second copy from a capture that is not to be read";
    EXPECT_EQ(table.quickLocks.Get(), 0);
    // The next pass copies everything and locks B where the pointer is.
    services.retakeFails = false;
    EXPECT_EQ(table.targetLocked.Get(), 1);
    EXPECT_NEAR(table.targetX.Get(), kLeft + kBx, 1.0f);
    Move(1900, ScreenX(kAx + 10), ScreenY(kAy));
    Passes(1);
    EXPECT_EQ(table.quickLocks.Get(), 1);
}

TEST_F(Follow, TheOverlayIsAskedToRefreshOnlyWhenWhatItShowsChanges)
{
    loop.Begin();
    Passes(1);
    EXPECT_EQ(services.repaints, 1);
    Passes(4);
    EXPECT_EQ(services.repaints, 1) << "nothing changed while the pointer stood still";

    // Round ball A, nearer the same aim point each time: the same lock and guide line.
    const AimPoint aim = table.aimPoints[NearestAimPoint(table, services.pointerX, services.pointerY) - 1].Load();
    const int ax = RoundCoord(aim.x), ay = RoundCoord(aim.y);
    Move(services.now + 10, ax + 3, ay);
    Move(services.now + 50, ax + 2, ay + 1);
    Passes(1);
    EXPECT_EQ(table.quickLocks.Get(), 2);
    EXPECT_EQ(services.repaints, 1) << "the pointer moved, but the picture stays";
    // The pointer on the aim point itself: the line changes colour.
    Move(services.now + 10, ax, ay);
    Passes(1);
    EXPECT_EQ(services.repaints, 2);
    // Another ball: the whole guide changes.
    Move(services.now + 10, ScreenX(kBx + 8), ScreenY(kBy));
    Passes(1);
    EXPECT_EQ(services.repaints, 3);
}

TEST_F(Follow, WithThePlannerOnAQuickLockPlansTheNewBall)
{
    SharedShotPlan plans;
    SharedValue<std::int32_t> on{1};
    loop.EnablePlanner(&plans, &on);
    // The first pass locks nothing (the pointer on bare cloth) but maps the balls: a plan
    // without a target.
    services.pointerX = ScreenX(500);
    services.pointerY = ScreenY(150);
    loop.Begin();
    Passes(1);
    ShotPlan plan;
    ASSERT_TRUE(plans.Read(&plan));
    EXPECT_EQ(plan.status, PlanStatus::NoTarget);
    Move(1450, ScreenX(kBx + 8), ScreenY(kBy));
    PassStoppingAt(1);
    ASSERT_TRUE(plans.Read(&plan)) << "planned from the pass's map";
    EXPECT_EQ(plan.status, PlanStatus::Planned);
    EXPECT_EQ(plan.target.x, table.targetX.Get());
    EXPECT_EQ(plan.cue, CueBallState::Found);  // A, the white one, is mapped too

    // A pass maps the balls again; the next quick lock plans from that map.
    Passes(1);
    Move(services.now + 10, ScreenX(kAx + 10), ScreenY(kAy));
    PassStoppingAt(1);
    ASSERT_TRUE(plans.Read(&plan));
    EXPECT_NEAR(plan.target.x, kLeft + kAx, 1.0f);
    EXPECT_EQ(plan.cue, CueBallState::TargetIsCueBall);
}

}  // namespace

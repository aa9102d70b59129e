// The shot planner on painted captures: blocked pockets, banks, the cue ball's lines and
// the reasons for no plan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "aim/aim_geometry.h"
#include "aim/shot_planner.h"
#include "tests/vision/ball_fixtures.h"
#include "vision/ball_map.h"

namespace {

using namespace ball_fixtures;

// One pass as the planner sees it: table search, map, lock at the pointer, plan.
struct Pass {
    PixelImage image;
    TableSnapshot table;
    BallMap map;
    ShotPlan plan;
    // Offset of the capture inside table coordinates: Run adds it to the pointer and
    // PocketInCapture subtracts it, so with left 130 a pointer at x 500 is locked at x 630.
    int left = 0, top = 0;

    // Pointer in capture pixels; false when no table was found.
    bool Run(double pointerX, double pointerY)
    {
        // When no table is found the map and plan keep whatever an earlier Run left in them.
        if (!FindTable(table, image, left, top)) return false;
        // The map is rebuilt from the current image on every Run, so balls painted between two
        // runs are seen by the next plan.
        map.Build(table, image.View());
        // The pointer is rounded to the nearest pixel and then shifted into table coordinates
        // before the lock looks for a ball under it.
        LockTargetBall(table, image.View(), static_cast<int>(std::lround(pointerX)) + left,
                       static_cast<int>(std::lround(pointerY)) + top, nullptr);
        // The plan reads the lock that LockTargetBall left in the table and the map built just
        // above, so these three calls must stay in this order.
        PlanShots(table, map, &plan);
        return true;
    }

    // Pocket reference point in capture pixels.
    PlanPoint PocketInCapture(int k) const
    {
        // Pocket points come back in table coordinates and are shifted back into capture pixels,
        // so paint can be placed relative to them.
        PlanPoint p[kPockets];
        PlanPocketPoints(table, p);
        return {p[k].x - left, p[k].y - top};
    }
};

// Linear interpolation from a to b: share 0 gives a and 1 gives b, so a (0, 0), b (100, 200) and
// share 0.45 give (45, 90).
PlanPoint Between(PlanPoint a, PlanPoint b, double share)
{
    return {static_cast<float>(a.x + (b.x - a.x) * share), static_cast<float>(a.y + (b.y - a.y) * share)};
}

// Each layout is run with window offsets, including a negative one, to show that the offset only
// shifts coordinates and never changes which pocket is blocked.
TEST(ShotPlan, BlockerInFrontOfOnePocketBlocksExactlyThatPocket)
{
    const struct {
        int layout, left, top;
    } tables[] = {{1, 0, 0}, {1, 130, 70}, {2, 0, 0}, {2, -60, 20}};
    for (const auto& t : tables) {
        for (int blocked = 0; blocked <= kPockets; ++blocked) {  // 0: nothing in the way
            const double r = RadiusOf(t.layout);
            const PlanPoint target{500, 300};
            Pass pass;
            pass.left = t.left;
            pass.top = t.top;
            // A fresh image for each case, so a blocker from an earlier pass never carries over.
            pass.image = PaintTable(TableScene{t.layout, 0, {}});
            PaintShadedBall(pass.image, target.x, target.y, r, kRed);
            // The first run is needed to find the table, because the blocker is placed relative to
            // a pocket point that only a found table can give.
            ASSERT_TRUE(pass.Run(target.x, target.y));
            PlanPoint blocker{};
            if (blocked > 0) {
                // The blocker sits 45 percent of the way from the target to the chosen pocket, on
                // that pocket's line and clear of every other pocket's line.
                blocker = Between(target, pass.PocketInCapture(blocked - 1), 0.45);
                PaintShadedBall(pass.image, blocker.x, blocker.y, r, kBlue);
                // Running again rebuilds the map with the blocker and replans from the same lock
                // point.
                ASSERT_TRUE(pass.Run(target.x, target.y));
            }
            const ShotPlan& plan = pass.plan;
            ASSERT_EQ(plan.status, PlanStatus::Planned);
            // The plan reports the target in table coordinates, that is the painted centre plus
            // the window offset.
            EXPECT_EQ(plan.target.x, target.x + t.left);
            EXPECT_EQ(plan.target.y, target.y + t.top);
            for (int k = 1; k <= kPockets; ++k) {
                const PocketShot& shot = plan.pockets[k - 1];
                // Exactly one pocket is blocked when a blocker is painted, and none when blocked
                // is 0.
                EXPECT_EQ(shot.blocked, k == blocked)
                    << "layout " << t.layout << " window " << t.left << " blocker before " << blocked
                    << ", pocket " << k;
                // The reported blocker must be the map area under the blocker's centre, looked up
                // in table coordinates.
                if (k == blocked)
                    EXPECT_EQ(shot.blocker,
                              pass.map.AreaAt(std::lround(blocker.x) + t.left, std::lround(blocker.y) + t.top));
                else
                    EXPECT_EQ(shot.blocker, BallMap::kNoArea);
            }
        }
    }
}

// The plan's pocket aim points must agree with the aim points the lock geometry computes for the
// same locked target.
TEST(ShotPlan, AimPointsAreTheLocksAimPoints)
{
    Pass pass;
    pass.left = 40;
    pass.top = 30;
    pass.image = PaintTable(TableScene{1, 0, {PaintedBall{333, 222, 13.5, kYellow}}});
    ASSERT_TRUE(pass.Run(333, 222));
    ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
    // Called after Run so that ComputeAimPoints works from the target the lock stored in the
    // table.
    ComputeAimPoints(pass.table);
    for (int k = 0; k < kPockets; ++k) {
        EXPECT_NEAR(pass.plan.pockets[k].aim.x, pass.table.aimPoints[k].x.Get(), 1e-3) << k + 1;
        EXPECT_NEAR(pass.plan.pockets[k].aim.y, pass.table.aimPoints[k].y.Get(), 1e-3) << k + 1;
    }
}

// Checks the blocking limit at exactly one radius, first for a ball and then for a thin bar beside
// a diagonal path.
TEST(ShotPlan, PathIsBlockedByAPixelExactlyOneRadiusAway)
{
    // Layout 2 (radius 16): the blue ball's top pixel lies at y = centre - 16.
    for (const auto& [ballY, blocked] : {std::pair{332.0, true}, std::pair{333.0, false}}) {
        Pass pass;
        pass.image = PaintTable(TableScene{2, 0, {PaintedBall{400, ballY, 16.0, kBlue}}});
        ASSERT_TRUE(pass.Run(400, ballY));
        // The ball's area id is read at its centre pixel, so that it can be compared with the
        // reported blocker and passed as an exclusion.
        const int ball = pass.map.AreaAt(400, static_cast<int>(ballY));
        ASSERT_GE(ball, 0);
        // The blocker starts at 99 to show that PathBlocked overwrites it in both outcomes, with
        // kNoArea when the path is clear.
        int blocker = 99;
        // The path runs along row 300 with radius 16: centre 332 puts the top pixel at 316,
        // exactly 16 away, which blocks; centre 333 puts it at 317, which does not.
        EXPECT_EQ(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, BallMap::kNoArea, BallMap::kNoArea, &blocker),
                  blocked)
            << ballY;
        EXPECT_EQ(blocker, blocked ? ball : BallMap::kNoArea);
        // Its own pixels never block.
        EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, ball, BallMap::kNoArea, nullptr));
        EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, BallMap::kNoArea, ball, nullptr));
    }

    // A 3-4-5 diagonal from (200, 100) to (500, 500): pixel (x, 300) lies |4x - 1400| / 5
    // from it, so 330 and 370 are exactly 16 away on either side. A bar on row 300 reaching
    // towards the path from either side.
    const struct {
        int from, to;  // columns of the bar, inclusive
        bool blocked;
    } bars[] = {{280, 330, true}, {280, 329, false}, {370, 420, true}, {371, 420, false}};
    for (const auto& b : bars) {
        Pass pass;
        pass.image = PaintTable(TableScene{2, 0, {}});
        pass.image.FillRect(b.from, 300, b.to + 1, 301, kBlack);
        // The pointer at (0, 0) is on no ball; only the map matters here, and it must hold the bar
        // as its only area.
        ASSERT_TRUE(pass.Run(0, 0));
        ASSERT_EQ(pass.map.AreaCount(), 1);
        // The same answer in both directions shows that the test does not depend on which end of
        // the path is the start.
        EXPECT_EQ(PathBlocked(pass.map, {200, 100}, {500, 500}, 16.0f, -1, -1, nullptr), b.blocked) << b.from;
        EXPECT_EQ(PathBlocked(pass.map, {500, 500}, {200, 100}, 16.0f, -1, -1, nullptr), b.blocked) << b.from;
    }
}

TEST(ShotPlan, SpecksDoNotBlockButObstaclesAndUncountedAreasDo)
{
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {}});
    // Pointer (0, 0) again: no target is needed because PathBlocked is called directly on the map.
    pass.image.FillRect(300, 298, 305, 303, kBlack);  // a speck on the path
    ASSERT_TRUE(pass.Run(0, 0));
    EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 13.5f, -1, -1, nullptr));
    // A bar 100 rows tall but only two columns wide is recorded as an obstacle rather than dropped
    // as a speck.
    pass.image.FillRect(450, 250, 452, 350, kBlack);  // a thin long bar: an obstacle
    ASSERT_TRUE(pass.Run(0, 0));
    int blocker = 99;
    EXPECT_TRUE(PathBlocked(pass.map, {200, 300}, {600, 300}, 13.5f, -1, -1, &blocker));
    // The reported blocker is the bar's area, read from a pixel that lies inside it.
    EXPECT_EQ(blocker, pass.map.AreaAt(451, 300));
    EXPECT_EQ(pass.map.Area(blocker).kind, MapAreaKind::Obstacle);

    // Beyond the recorded areas: squares all over the table.
    // The table is found on the clean frame; the squares then cover its cloth.
    Pass full;
    full.image = PaintTable(TableScene{1, 0, {}});
    // Run must succeed on the clean frame so that the table is known before the cloth is covered.
    ASSERT_TRUE(full.Run(0, 0));
    for (int y = 60; y + 27 < 558; y += 29)
        for (int x = 40; x + 27 < 997; x += 29) full.image.FillRect(x, y, x + 27, y + 27, kRed);
    // Build is called directly rather than through Run, so the table found on the clean frame is
    // kept while the map is built from the covered image.
    ASSERT_TRUE(full.map.Build(full.table, full.image.View()));
    // A path near the lower right corner meets only squares past the recorded areas, which are
    // reported as kUncountedArea.
    EXPECT_TRUE(PathBlocked(full.map, {900, 520}, {960, 540}, 13.5f, -1, -1, &blocker));
    EXPECT_EQ(blocker, BallMap::kUncountedArea);
    // Coordinates that are no coordinates count as blocked rather than as clear.
    EXPECT_TRUE(PathBlocked(pass.map, {NAN, 300}, {600, 300}, 13.5f, -1, -1, &blocker));
    // An infinite radius is handled like the NaN coordinate above: the path counts as blocked.
    EXPECT_TRUE(PathBlocked(pass.map, {200, 300}, {600, 300}, INFINITY, -1, -1, &blocker));
}

// Every valid bank of the plan's target, found with the public geometry.
struct FoundBank {
    // Cushion and pocket are 1-based numbers; length is the sum of both legs and cut is 0 when no
    // cue ball is used.
    int cushion, pocket;
    double length, cut;
};
// Recounts the target's banks using only public geometry: pockets on the cushion's own side and
// contacts outside the span are skipped, and each leg must be clear of every ball except the
// target.
std::vector<FoundBank> EveryValidBank(const Pass& pass, bool withCue)
{
    std::vector<FoundBank> banks;
    Cushion cushions[kCushions];
    CushionsOf(pass.table, cushions);
    PlanPoint p[kPockets];
    PlanPocketPoints(pass.table, p);
    const ShotPlan& plan = pass.plan;
    for (const Cushion& c : cushions) {
        for (int k = 1; k <= kPockets; ++k) {
            PlanPoint contact;
            if (PocketOnSide(c, k) || !BankContact(c, plan.target, p[k - 1], &contact)) continue;
            // The target's own area is excluded on both legs so that the ball being banked never
            // blocks itself.
            if (PathBlocked(pass.map, plan.target, contact, plan.ballRadius, plan.targetArea, -1, nullptr) ||
                PathBlocked(pass.map, contact, p[k - 1], plan.ballRadius, plan.targetArea, -1, nullptr, &p[k - 1]))
                continue;
            const double length = std::hypot(contact.x - plan.target.x, contact.y - plan.target.y) +
                                  std::hypot(p[k - 1].x - contact.x, p[k - 1].y - contact.y);
            // The aim point is the ghost ball, one diameter behind the target on the side away
            // from the contact.
            const PlanPoint aim = GhostBallAim(plan.target, contact, 2 * plan.ballRadius);
            const double cut = withCue ? CutAngleDegrees(plan.cueBall, aim, plan.target, contact) : 0.0;
            banks.push_back({c.number, k, length, cut});
        }
    }
    return banks;
}

// With every straight pocket blocked the plan has to bank; banks are ranked by path length without
// a cue ball and by cut angle with one.
TEST(ShotPlan, BanksWhenEveryPocketIsBlocked)
{
    for (bool withCue : {false, true}) {
        const PlanPoint target{300, 400};
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {}});
        PaintShadedBall(pass.image, target.x, target.y, 13.5, kRed);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        // A black ball on each pocket line, 45 percent of the way from the target, blocks every
        // straight shot.
        for (int k = 0; k < kPockets; ++k) {
            const PlanPoint b = Between(target, pass.PocketInCapture(k), 0.45);
            PaintShadedBall(pass.image, b.x, b.y, 13.5, kBlack);
        }
        // In the second round a white ball at (700, 300) gives the plan a cue ball to measure cut
        // angles from.
        if (withCue) PaintShadedBall(pass.image, 700, 300, 13.5, kWhiteBall);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        const ShotPlan& plan = pass.plan;
        ASSERT_EQ(plan.status, PlanStatus::Planned);
        ASSERT_EQ(plan.cue, withCue ? CueBallState::Found : CueBallState::NoWhiteBall);
        for (int k = 0; k < kPockets; ++k) EXPECT_TRUE(plan.pockets[k].blocked) << "pocket " << k + 1;

        const std::vector<FoundBank> all = EveryValidBank(pass, withCue);
        ASSERT_GE(all.size(), 2u);
        // validBanks counts every valid bank, while in this scene the plan keeps only two of them
        // in banks.
        EXPECT_EQ(plan.validBanks, static_cast<int>(all.size()));
        ASSERT_EQ(plan.bankCount, 2);
        double best = 1e9;
        // The ranking key is the smallest cut with a cue ball and the shortest path without one.
        for (const FoundBank& b : all) best = std::min(best, withCue ? b.cut : b.length);
        const BankShot& first = plan.banks[0];
        const BankShot& second = plan.banks[1];
        const auto key = [withCue](const BankShot& b) { return withCue ? b.cue.cutDegrees : b.pathLength; };
        // The first kept bank carries the best key and the second is no better, so the kept banks
        // are in ascending order.
        EXPECT_NEAR(key(first), best, 1e-3);
        EXPECT_LE(key(first), key(second));

        Cushion cushions[kCushions];
        CushionsOf(pass.table, cushions);
        PlanPoint p[kPockets];
        PlanPocketPoints(pass.table, p);
        for (int i = 0; i < plan.bankCount; ++i) {
            const BankShot& bank = plan.banks[i];
            // Cushion and pocket numbers in a bank are 1-based, so one is subtracted to index the
            // arrays.
            const Cushion& c = cushions[bank.cushion - 1];
            const PlanPoint pocket = p[bank.pocket - 1];
            EXPECT_FALSE(PocketOnSide(c, bank.pocket));
            const PlanPoint mirrored = MirrorAcross(c, pocket);
            EXPECT_EQ(bank.mirroredPocket.x, mirrored.x);
            EXPECT_EQ(bank.mirroredPocket.y, mirrored.y);
            const bool horizontal = c.side == CushionSide::Top || c.side == CushionSide::Bottom;
            // The contact lies on the cushion line and strictly inside its span, as BankContact
            // requires.
            EXPECT_EQ(horizontal ? bank.contact.y : bank.contact.x, c.line);
            const float along = horizontal ? bank.contact.x : bank.contact.y;
            EXPECT_GT(along, c.spanFrom);
            EXPECT_LT(along, c.spanTo);
            // The first leg runs from the target to the contact and the second from the contact to
            // the pocket point.
            EXPECT_EQ(bank.toCushion.from.x, plan.target.x);
            EXPECT_EQ(bank.toCushion.to.x, bank.contact.x);
            EXPECT_EQ(bank.toPocket.from.y, bank.contact.y);
            EXPECT_EQ(bank.toPocket.to.x, pocket.x);
            EXPECT_EQ(bank.toPocket.to.y, pocket.y);
            // The aim point is one ball diameter, 27 for radius 13.5, from the target centre.
            EXPECT_NEAR(std::hypot(bank.aim.x - plan.target.x, bank.aim.y - plan.target.y), 27.0, 1e-3);
            // The aim point lies on the far side of the target from the contact.
            EXPECT_GT(std::hypot(bank.aim.x - bank.contact.x, bank.aim.y - bank.contact.y),
                      std::hypot(plan.target.x - bank.contact.x, plan.target.y - bank.contact.y));
            if (withCue) {
                char label[kCutLabelSize];
                // With a cue ball each bank's label is the same text that FormatCutLabel gives for
                // its cut.
                FormatCutLabel(bank.cue.cutDegrees, label, sizeof label);
                EXPECT_STREQ(bank.cue.label, label);
            } else {
                // Without a cue ball there is no cue line and the label stays empty.
                EXPECT_STREQ(bank.cue.label, "");
            }
        }

        // A ball on the best bank's first leg takes that bank away.
        const PlanPoint middle{(first.toCushion.from.x + first.toCushion.to.x) / 2 - pass.left,
                               (first.toCushion.from.y + first.toCushion.to.y) / 2 - pass.top};
        // Saved before the next Run, which overwrites the plan.
        const int cushion = first.cushion, pocket = first.pocket, before = plan.validBanks;
        PaintShadedBall(pass.image, middle.x, middle.y, 13.5, kYellow);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        // The new ball must remove at least one bank, and neither the recount nor the kept banks
        // may still contain the one it blocks.
        EXPECT_LT(pass.plan.validBanks, before);
        for (const FoundBank& b : EveryValidBank(pass, withCue))
            EXPECT_FALSE(b.cushion == cushion && b.pocket == pocket);
        for (int i = 0; i < pass.plan.bankCount; ++i)
            EXPECT_FALSE(pass.plan.banks[i].cushion == cushion && pass.plan.banks[i].pocket == pocket);
    }
}

// Places the cue ball relative to the ghost ball for pocket 2 and checks cut angles, the cue
// ball's own path and the labels of every pocket.
TEST(ShotPlan, CueBallCutAnglesAndItsOwnPath)
{
    // The cue ball straight behind the target as seen from pocket 2 (top right), then 45
    // degrees off that line; then a ball across the cue ball's path.
    const double r = 13.5;
    const PlanPoint target{500, 300};
    Pass probe;
    probe.image = PaintTable(TableScene{1, 0, {}});
    // A run with no ball only finds the table, so that pocket 2's point is known before the scene
    // is painted.
    ASSERT_TRUE(probe.Run(0, 0));
    const PlanPoint pocket2 = probe.PocketInCapture(1);
    const double length = std::hypot(target.x - pocket2.x, target.y - pocket2.y);
    // Unit vector from the pocket to the target, pointing away from the pocket.
    const double ux = (target.x - pocket2.x) / length, uy = (target.y - pocket2.y) / length;  // away from the pocket
    // Ghost ball aim point for pocket 2: two radii past the target on the far side from the
    // pocket.
    const PlanPoint aim{static_cast<float>(target.x + 2 * r * ux), static_cast<float>(target.y + 2 * r * uy)};

    const struct {
        double degrees;  // of the cue ball's line off the pocket line
        bool blocker;
    } cases[] = {{0, false}, {45, false}, {0, true}};
    for (const auto& c : cases) {
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        // Rotates the unit vector by the given angle, so at 0 degrees the cue ball lies straight
        // back along the pocket line.
        const double vx = ux * std::cos(a) - uy * std::sin(a), vy = ux * std::sin(a) + uy * std::cos(a);
        // The cue ball sits 140 pixels from the aim point along the rotated direction.
        const PlanPoint cue{static_cast<float>(aim.x + 140 * vx), static_cast<float>(aim.y + 140 * vy)};
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {}});
        PaintShadedBall(pass.image, target.x, target.y, r, kRed);
        PaintShadedBall(pass.image, cue.x, cue.y, r, kWhiteBall);
        // The optional blocker is painted halfway between the aim point and the cue ball, across
        // the cue ball's path.
        const PlanPoint across = Between(aim, cue, 0.5);
        if (c.blocker) PaintShadedBall(pass.image, across.x, across.y, r, kPurple);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        const ShotPlan& plan = pass.plan;
        ASSERT_EQ(plan.status, PlanStatus::Planned);
        ASSERT_EQ(plan.cue, CueBallState::Found);
        EXPECT_EQ(plan.cueArea, pass.map.CueBall());
        // The measured cue ball centre must be within half a pixel of where it was painted.
        EXPECT_NEAR(plan.cueBall.x, cue.x, 0.5);
        EXPECT_NEAR(plan.cueBall.y, cue.y, 0.5);

        const PocketShot& shot = plan.pockets[1];
        EXPECT_FALSE(shot.blocked);
        EXPECT_NEAR(shot.cue.cutDegrees, c.degrees, 0.5);  // measured centres are on half pixels
        EXPECT_TRUE(shot.cue.makeable);
        // A ball across the cue ball's path blocks the cue line only, while the target's own path
        // to pocket 2 stays clear.
        EXPECT_EQ(shot.cue.blocked, c.blocker);
        // The cue line's blocker is the map area under the middle ball's centre, or kNoArea when
        // none is painted.
        EXPECT_EQ(shot.cue.blocker, c.blocker ? pass.map.AreaAt(std::lround(across.x), std::lround(across.y))
                                              : BallMap::kNoArea);
        if (c.degrees == 0) {
            EXPECT_STREQ(shot.cue.label, "切角 0°");
        }
        // Pocket 3 (bottom left) lies almost behind the cue ball's line: no way in.
        EXPECT_FALSE(plan.pockets[2].cue.makeable);
        EXPECT_STREQ(plan.pockets[2].cue.label, "无法打进");
        for (int k = 0; k < kPockets; ++k) {
            const PocketShot& s = plan.pockets[k];
            // Every pocket's cut is measured from the cue ball through its ghost ball aim point to
            // the target and on to the pocket point.
            const double expected = CutAngleDegrees(plan.cueBall, s.aim, plan.target, s.pocket);
            EXPECT_NEAR(s.cue.cutDegrees, expected, 1e-4) << k + 1;
            // A cut counts as makeable only below 85 degrees.
            EXPECT_EQ(s.cue.makeable, expected < 85.0) << k + 1;
            char label[kCutLabelSize];
            FormatCutLabel(s.cue.cutDegrees, label, sizeof label);
            EXPECT_STREQ(s.cue.label, label) << k + 1;
        }
    }
}

// Each reason for having no plan, and each cue ball state that gives or withholds cue lines.
TEST(ShotPlan, ReasonsForNoPlanOrNoCueLine)
{
    // No table at all.
    {
        Pass pass;
        // Layout 0 paints no table, so the table search fails and Run returns false.
        pass.image = PaintTable(TableScene{0, 0, {PaintedBall{400, 300, 13.5, kRed}}});
        EXPECT_FALSE(pass.Run(400, 300));
        EXPECT_FALSE(pass.map.Build(pass.table, pass.image.View()));
        // Even with a lock forced on, a table that was never found gives NoTable and hands on no
        // areas.
        pass.table.targetLocked = 1;
        PlanShots(pass.table, pass.map, &pass.plan);
        EXPECT_EQ(pass.plan.status, PlanStatus::NoTable);
        EXPECT_EQ(pass.plan.areaCount, 0);
    }
    // A table, but the pointer far from every ball: the map is still handed on.
    {
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kRed}}});
        // The pointer at (800, 100) is on no ball, so no target is locked.
        ASSERT_TRUE(pass.Run(800, 100));
        EXPECT_EQ(pass.plan.status, PlanStatus::NoTarget);
        EXPECT_EQ(pass.plan.areaCount, 1);
        // The map still reaches the plan: its single area is the red ball centred at x 400.
        EXPECT_EQ(pass.plan.areas[0].centreX, 400.0f);
    }
    // A lock on a ball that touches another: the map holds no ball there.
    {
        Pass pass;
        // Centres 27 apart make the two balls of radius 13.5 touch, so the map records no ball at
        // the left one's position.
        pass.image = PaintTable(
            TableScene{1, 0, {PaintedBall{400, 300, 13.5, kRed}, PaintedBall{427, 300, 13.5, kBlue}}});
        ASSERT_TRUE(pass.Run(0, 0));
        // The lock is set by hand because the pointer at (0, 0) locked nothing.
        pass.table.targetLocked = 1;  // as if the lock had measured the left one alone
        pass.table.targetX = 400;
        pass.table.targetY = 300;
        PlanShots(pass.table, pass.map, &pass.plan);
        EXPECT_EQ(pass.plan.status, PlanStatus::TargetNotInMap);
    }
    // The cue ball locked as the target; two white balls; no white ball.
    const struct {
        std::vector<PaintedBall> balls;
        CueBallState cue;
    } cases[] = {
        {{{400, 300, 13.5, kWhiteBall}, {600, 300, 13.5, kRed}}, CueBallState::TargetIsCueBall},
        {{{400, 300, 13.5, kRed}, {600, 300, 13.5, kWhiteBall}, {600, 400, 13.5, kWhiteBall}},
         CueBallState::SeveralWhiteBalls},
        {{{400, 300, 13.5, kRed}, {600, 300, 13.5, kYellow}}, CueBallState::NoWhiteBall},
        {{{400, 300, 13.5, kRed}, {600, 300, 13.5, kWhiteBall}}, CueBallState::Found},
    };
    for (const auto& c : cases) {
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, c.balls});
        // The pointer locks the ball at (400, 300), which is the cue ball itself in the first
        // case.
        ASSERT_TRUE(pass.Run(400, 300));
        ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
        EXPECT_EQ(pass.plan.cue, c.cue);
        EXPECT_EQ(pass.plan.targetArea, pass.map.AreaAt(400, 300));
        const bool lines = c.cue == CueBallState::Found;
        // The cue ball's area is reported only in the Found state and is kNoArea otherwise.
        EXPECT_EQ(pass.plan.cueArea, lines ? pass.map.AreaAt(600, 300) : BallMap::kNoArea);
        // Cut labels are filled for every pocket only in the Found state and stay empty otherwise.
        for (const PocketShot& shot : pass.plan.pockets) EXPECT_EQ(shot.cue.label[0] != '\0', lines);
    }
}

// Dark holes painted at the pocket points must not block their own pockets, while a ball three
// radii before a pocket point must.
TEST(ShotPlan, APocketsHoleDoesNotBlockItButABallBeforeItsMouthDoes)
{
    for (int layout : {1, 2}) {
        const double r = RadiusOf(layout);
        const PlanPoint target{500, 300};
        Pass pass;
        pass.image = PaintTable(TableScene{layout, 0, {}});
        PaintShadedBall(pass.image, target.x, target.y, r, kRed);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        // Dark holes at every pocket point, as large as the game draws them and more.
        for (int k = 0; k < kPockets; ++k) {
            const PlanPoint p = pass.PocketInCapture(k);
            // Each hole is painted flat, not shaded, with a radius of 1.5 ball radii around the
            // pocket point.
            PaintBall(pass.image, PaintedBall{p.x, p.y, 1.5 * r, kBlack});
        }
        ASSERT_TRUE(pass.Run(target.x, target.y));
        for (int k = 0; k < kPockets; ++k) EXPECT_FALSE(pass.plan.pockets[k].blocked) << "layout " << layout << " pocket " << k + 1;

        // A ball on the way to pocket 1, its centre three radii before the pocket point.
        const PlanPoint pocket = pass.PocketInCapture(0);
        const double length = std::hypot(target.x - pocket.x, target.y - pocket.y);
        // The share that puts the blue ball's centre three radii from the pocket point towards the
        // target, 40.5 pixels for radius 13.5.
        const double share = 3.0 * r / length;
        PaintShadedBall(pass.image, pocket.x + (target.x - pocket.x) * share, pocket.y + (target.y - pocket.y) * share, r,
                        kBlue);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        // Only pocket 1 is checked: the blue ball lies on its line.
        EXPECT_TRUE(pass.plan.pockets[0].blocked) << "layout " << layout;
    }
}

}  // namespace

// The shot planner on painted captures: blocked pockets, banks, the cue ball's lines and
// the reasons for no plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "aim/aim_geometry.h"
#include "planner/shot_planner.h"
#include "tests/vision/ball_fixtures.h"
#include "vision/ball_map.h"

namespace {

using namespace ball_fixtures;

// The stun shot's path: along the tangent line.
constexpr int kStun = static_cast<int>(CueStroke::Stun);

// One pass as the planner sees it: table search, map, lock at the pointer, plan.
struct Pass {
    PixelImage image;
    TableSnapshot table;
    BallMap map;
    ShotPlan plan;
    int left = 0, top = 0;

    // Pointer in capture pixels; false when no table was found.
    bool Run(double pointerX, double pointerY)
    {
        if (!FindTable(table, image, left, top)) return false;
        map.Build(table, image.View());
        LockTargetBall(table, image.View(), static_cast<int>(std::lround(pointerX)) + left,
                       static_cast<int>(std::lround(pointerY)) + top, nullptr);
        PlanShots(table, map, &plan);
        return true;
    }

    // Pocket reference point in capture pixels.
    PlanPoint PocketInCapture(int k) const
    {
        PlanPoint p[kPockets];
        PlanPocketPoints(table, p);
        return {p[k].x - left, p[k].y - top};
    }
};

PlanPoint Between(PlanPoint a, PlanPoint b, double share)
{
    return {static_cast<float>(a.x + (b.x - a.x) * share), static_cast<float>(a.y + (b.y - a.y) * share)};
}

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
            pass.image = PaintTable(TableScene{t.layout, 0, {}});
            PaintShadedBall(pass.image, target.x, target.y, r, kRed);
            ASSERT_TRUE(pass.Run(target.x, target.y));
            PlanPoint blocker{};
            if (blocked > 0) {
                blocker = Between(target, pass.PocketInCapture(blocked - 1), 0.45);
                PaintShadedBall(pass.image, blocker.x, blocker.y, r, kBlue);
                ASSERT_TRUE(pass.Run(target.x, target.y));
            }
            const ShotPlan& plan = pass.plan;
            ASSERT_EQ(plan.status, PlanStatus::Planned);
            EXPECT_EQ(plan.target.x, target.x + t.left);
            EXPECT_EQ(plan.target.y, target.y + t.top);
            for (int k = 1; k <= kPockets; ++k) {
                const PocketShot& shot = plan.pockets[k - 1];
                EXPECT_EQ(shot.blocked, k == blocked)
                    << "layout " << t.layout << " window " << t.left << " blocker before " << blocked
                    << ", pocket " << k;
                if (k == blocked)
                    EXPECT_EQ(shot.blocker,
                              pass.map.AreaAt(std::lround(blocker.x) + t.left, std::lround(blocker.y) + t.top));
                else
                    EXPECT_EQ(shot.blocker, BallMap::kNoArea);
            }
        }
    }
}

TEST(ShotPlan, AimPointsAreTheLocksAimPoints)
{
    Pass pass;
    pass.left = 40;
    pass.top = 30;
    pass.image = PaintTable(TableScene{1, 0, {PaintedBall{333, 222, 13.5, kYellow}}});
    ASSERT_TRUE(pass.Run(333, 222));
    ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
    ComputeAimPoints(pass.table);
    for (int k = 0; k < kPockets; ++k) {
        EXPECT_NEAR(pass.plan.pockets[k].aim.x, pass.table.aimPoints[k].x.Get(), 1e-3) << k + 1;
        EXPECT_NEAR(pass.plan.pockets[k].aim.y, pass.table.aimPoints[k].y.Get(), 1e-3) << k + 1;
    }
}

TEST(ShotPlan, PathIsBlockedByAPixelExactlyOneRadiusAway)
{
    // Layout 2 (radius 16): the blue ball's top pixel lies at y = centre - 16.
    for (const auto& [ballY, blocked] : {std::pair{332.0, true}, std::pair{333.0, false}}) {
        Pass pass;
        pass.image = PaintTable(TableScene{2, 0, {PaintedBall{400, ballY, 16.0, kBlue}}});
        ASSERT_TRUE(pass.Run(400, ballY));
        const int ball = pass.map.AreaAt(400, static_cast<int>(ballY));
        ASSERT_GE(ball, 0);
        int blocker = 99;
        EXPECT_EQ(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, BallMap::kNoArea, BallMap::kNoArea, &blocker),
                  blocked)
            << ballY;
        EXPECT_EQ(blocker, blocked ? ball : BallMap::kNoArea);
        // Its own pixels never block.
        EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, ball, BallMap::kNoArea, nullptr));
        EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 16.0f, BallMap::kNoArea, ball, nullptr));
    }

    // A 3-4-5 diagonal from (200, 100) to (500, 500): pixel (x, y) lies |4x - 3y - 500| / 5
    // from it, so (330, 300) and (370, 300) are exactly 16 away on either side. A thick bar
    // (an obstacle; a one-pixel line would be a thin thing) whose corner on row 300 reaches
    // towards the path from either side, its other pixels farther: below row 300 on the left,
    // above it on the right.
    const struct {
        int from, to;  // columns of the bar, inclusive
        bool blocked;
    } bars[] = {{280, 330, true}, {280, 329, false}, {370, 420, true}, {371, 420, false}};
    for (const auto& b : bars) {
        Pass pass;
        pass.image = PaintTable(TableScene{2, 0, {}});
        const bool left = b.from < 350;
        pass.image.FillRect(b.from, left ? 300 : 281, b.to + 1, left ? 320 : 301, kBlack);
        ASSERT_TRUE(pass.Run(0, 0));
        ASSERT_EQ(pass.map.AreaCount(), 1);
        EXPECT_EQ(PathBlocked(pass.map, {200, 100}, {500, 500}, 16.0f, -1, -1, nullptr), b.blocked) << b.from;
        EXPECT_EQ(PathBlocked(pass.map, {500, 500}, {200, 100}, 16.0f, -1, -1, nullptr), b.blocked) << b.from;
    }
}

TEST(ShotPlan, SpecksDoNotBlockButObstaclesAndUncountedAreasDo)
{
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {}});
    pass.image.FillRect(300, 298, 305, 303, kBlack);  // a speck on the path
    ASSERT_TRUE(pass.Run(0, 0));
    EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 13.5f, -1, -1, nullptr));
    pass.image.FillRect(450, 250, 452, 350, kBlack);  // a thin long bar: a line, nothing
    ASSERT_TRUE(pass.Run(0, 0));
    EXPECT_FALSE(PathBlocked(pass.map, {200, 300}, {600, 300}, 13.5f, -1, -1, nullptr));
    pass.image.FillRect(500, 250, 520, 350, kBlack);  // a thick bar: an obstacle
    ASSERT_TRUE(pass.Run(0, 0));
    int blocker = 99;
    EXPECT_TRUE(PathBlocked(pass.map, {200, 300}, {600, 300}, 13.5f, -1, -1, &blocker));
    EXPECT_EQ(blocker, pass.map.AreaAt(510, 300));
    EXPECT_EQ(pass.map.Area(blocker).kind, MapAreaKind::Obstacle);

    // Beyond the recorded areas: squares all over the table.
    // The table is found on the clean frame; the squares then cover its cloth.
    Pass full;
    full.image = PaintTable(TableScene{1, 0, {}});
    ASSERT_TRUE(full.Run(0, 0));
    for (int y = 60; y + 27 < 558; y += 29)
        for (int x = 40; x + 27 < 997; x += 29) full.image.FillRect(x, y, x + 27, y + 27, kRed);
    ASSERT_TRUE(full.map.Build(full.table, full.image.View()));
    EXPECT_TRUE(PathBlocked(full.map, {900, 520}, {960, 540}, 13.5f, -1, -1, &blocker));
    EXPECT_EQ(blocker, BallMap::kUncountedArea);
    // Coordinates that are no coordinates count as blocked rather than as clear.
    EXPECT_TRUE(PathBlocked(pass.map, {NAN, 300}, {600, 300}, 13.5f, -1, -1, &blocker));
    EXPECT_TRUE(PathBlocked(pass.map, {200, 300}, {600, 300}, INFINITY, -1, -1, &blocker));
}

// Every valid bank of the plan's target, found with the public geometry.
struct FoundBank {
    int cushion, pocket;
    double length, cut;
    bool playable;  // with a cue ball: its line to the aim point clear and the cut makeable
};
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
            if (PathBlocked(pass.map, plan.target, contact, plan.ballRadius, plan.targetArea, -1, nullptr) ||
                PathBlocked(pass.map, contact, p[k - 1], plan.ballRadius, plan.targetArea, -1, nullptr, &p[k - 1]))
                continue;
            const double length = std::hypot(contact.x - plan.target.x, contact.y - plan.target.y) +
                                  std::hypot(p[k - 1].x - contact.x, p[k - 1].y - contact.y);
            const PlanPoint aim = GhostBallAim(plan.target, contact, 2 * plan.ballRadius);
            const double cut = withCue ? CutAngleDegrees(plan.cueBall, aim, plan.target, contact) : 0.0;
            const bool playable =
                !withCue || (cut < 85.0 && !PathBlocked(pass.map, plan.cueBall, aim, plan.ballRadius, plan.targetArea,
                                                        plan.cueArea, nullptr));
            banks.push_back({c.number, k, length, cut, playable});
        }
    }
    return banks;
}

TEST(ShotPlan, BanksWhenEveryPocketIsBlocked)
{
    for (bool withCue : {false, true}) {
        const PlanPoint target{300, 400};
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {}});
        PaintShadedBall(pass.image, target.x, target.y, 13.5, kRed);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        for (int k = 0; k < kPockets; ++k) {
            const PlanPoint b = Between(target, pass.PocketInCapture(k), 0.45);
            PaintShadedBall(pass.image, b.x, b.y, 13.5, kBlack);
        }
        if (withCue) PaintShadedBall(pass.image, 700, 300, 13.5, kWhiteBall);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        const ShotPlan& plan = pass.plan;
        ASSERT_EQ(plan.status, PlanStatus::Planned);
        ASSERT_EQ(plan.cue, withCue ? CueBallState::Found : CueBallState::NoWhiteBall);
        for (int k = 0; k < kPockets; ++k) EXPECT_TRUE(plan.pockets[k].blocked) << "pocket " << k + 1;

        const std::vector<FoundBank> all = EveryValidBank(pass, withCue);
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(plan.validBanks, static_cast<int>(all.size()));
        ASSERT_EQ(plan.bankCount, 2);
        // The best playable one-cushion bank first; the second no better by the ranking rule
        // (playable, then one cushion before two, then the key).
        double best = 1e9;
        for (const FoundBank& b : all)
            if (b.playable) best = std::min(best, withCue ? b.cut : b.length);
        ASSERT_LT(best, 1e9) << "some one-cushion bank can be played";
        const BankShot& first = plan.banks[0];
        const BankShot& second = plan.banks[1];
        const auto key = [withCue](const BankShot& b) { return withCue ? b.cue.cutDegrees : b.pathLength; };
        const auto playable = [withCue](const BankShot& b) { return !withCue || (b.cue.makeable && !b.cue.blocked); };
        EXPECT_EQ(first.cushionCount, 1);
        EXPECT_TRUE(playable(first));
        EXPECT_NEAR(key(first), best, 1e-3);
        EXPECT_LE(std::make_tuple(!playable(first), first.cushionCount, key(first)),
                  std::make_tuple(!playable(second), second.cushionCount, key(second)));

        Cushion cushions[kCushions];
        CushionsOf(pass.table, cushions);
        PlanPoint p[kPockets];
        PlanPocketPoints(pass.table, p);
        for (int i = 0; i < plan.bankCount; ++i) {
            const BankShot& bank = plan.banks[i];
            if (bank.cushionCount == 2) continue;  // the two-cushion banks' own test checks them
            const Cushion& c = cushions[bank.cushion - 1];
            const PlanPoint pocket = p[bank.pocket - 1];
            EXPECT_FALSE(PocketOnSide(c, bank.pocket));
            const PlanPoint mirrored = MirrorAcross(c, pocket);
            EXPECT_EQ(bank.mirroredPocket.x, mirrored.x);
            EXPECT_EQ(bank.mirroredPocket.y, mirrored.y);
            const bool horizontal = c.side == CushionSide::Top || c.side == CushionSide::Bottom;
            EXPECT_EQ(horizontal ? bank.contact.y : bank.contact.x, c.line);
            const float along = horizontal ? bank.contact.x : bank.contact.y;
            EXPECT_GT(along, c.spanFrom);
            EXPECT_LT(along, c.spanTo);
            EXPECT_EQ(bank.toCushion.from.x, plan.target.x);
            EXPECT_EQ(bank.toCushion.to.x, bank.contact.x);
            EXPECT_EQ(bank.toPocket.from.y, bank.contact.y);
            EXPECT_EQ(bank.toPocket.to.x, pocket.x);
            EXPECT_EQ(bank.toPocket.to.y, pocket.y);
            EXPECT_NEAR(std::hypot(bank.aim.x - plan.target.x, bank.aim.y - plan.target.y), 27.0, 1e-3);
            // The aim point lies on the far side of the target from the contact.
            EXPECT_GT(std::hypot(bank.aim.x - bank.contact.x, bank.aim.y - bank.contact.y),
                      std::hypot(plan.target.x - bank.contact.x, plan.target.y - bank.contact.y));
            if (withCue) {
                char label[kCutLabelSize];
                FormatCutLabel(bank.cue.cutDegrees, label, sizeof label);
                EXPECT_STREQ(bank.cue.label, label);
            } else {
                EXPECT_STREQ(bank.cue.label, "");
            }
        }

        // A ball on the best bank's first leg takes that bank away.
        const PlanPoint middle{(first.toCushion.from.x + first.toCushion.to.x) / 2 - pass.left,
                               (first.toCushion.from.y + first.toCushion.to.y) / 2 - pass.top};
        const int cushion = first.cushion, pocket = first.pocket, before = plan.validBanks;
        PaintShadedBall(pass.image, middle.x, middle.y, 13.5, kYellow);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        EXPECT_LT(pass.plan.validBanks, before);
        for (const FoundBank& b : EveryValidBank(pass, withCue))
            EXPECT_FALSE(b.cushion == cushion && b.pocket == pocket);
        for (int i = 0; i < pass.plan.bankCount; ++i)
            EXPECT_FALSE(pass.plan.banks[i].cushion == cushion && pass.plan.banks[i].pocket == pocket);
    }
}

TEST(ShotPlan, CueBallCutAnglesAndItsOwnPath)
{
    // The cue ball straight behind the target as seen from pocket 2 (top right), then 45
    // degrees off that line; then a ball across the cue ball's path.
    const double r = 13.5;
    const PlanPoint target{500, 300};
    Pass probe;
    probe.image = PaintTable(TableScene{1, 0, {}});
    ASSERT_TRUE(probe.Run(0, 0));
    const PlanPoint pocket2 = probe.PocketInCapture(1);
    const double length = std::hypot(target.x - pocket2.x, target.y - pocket2.y);
    const double ux = (target.x - pocket2.x) / length, uy = (target.y - pocket2.y) / length;  // away from the pocket
    const PlanPoint aim{static_cast<float>(target.x + 2 * r * ux), static_cast<float>(target.y + 2 * r * uy)};

    const struct {
        double degrees;  // of the cue ball's line off the pocket line
        bool blocker;
    } cases[] = {{0, false}, {45, false}, {0, true}};
    for (const auto& c : cases) {
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        const double vx = ux * std::cos(a) - uy * std::sin(a), vy = ux * std::sin(a) + uy * std::cos(a);
        const PlanPoint cue{static_cast<float>(aim.x + 140 * vx), static_cast<float>(aim.y + 140 * vy)};
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {}});
        PaintShadedBall(pass.image, target.x, target.y, r, kRed);
        PaintShadedBall(pass.image, cue.x, cue.y, r, kWhiteBall);
        const PlanPoint across = Between(aim, cue, 0.5);
        if (c.blocker) PaintShadedBall(pass.image, across.x, across.y, r, kPurple);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        const ShotPlan& plan = pass.plan;
        ASSERT_EQ(plan.status, PlanStatus::Planned);
        ASSERT_EQ(plan.cue, CueBallState::Found);
        EXPECT_EQ(plan.cueArea, pass.map.CueBall());
        EXPECT_NEAR(plan.cueBall.x, cue.x, 0.5);
        EXPECT_NEAR(plan.cueBall.y, cue.y, 0.5);

        const PocketShot& shot = plan.pockets[1];
        EXPECT_FALSE(shot.blocked);
        EXPECT_NEAR(shot.cue.cutDegrees, c.degrees, 0.5);  // measured centres are on half pixels
        EXPECT_TRUE(shot.cue.makeable);
        EXPECT_EQ(shot.cue.blocked, c.blocker);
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
            const double expected = CutAngleDegrees(plan.cueBall, s.aim, plan.target, s.pocket);
            EXPECT_NEAR(s.cue.cutDegrees, expected, 1e-4) << k + 1;
            EXPECT_EQ(s.cue.makeable, expected < 85.0) << k + 1;
            char label[kCutLabelSize];
            FormatCutLabel(s.cue.cutDegrees, label, sizeof label);
            EXPECT_STREQ(s.cue.label, label) << k + 1;
        }
    }
}

TEST(ShotPlan, ReasonsForNoPlanOrNoCueLine)
{
    // No table at all.
    {
        Pass pass;
        pass.image = PaintTable(TableScene{0, 0, {PaintedBall{400, 300, 13.5, kRed}}});
        EXPECT_FALSE(pass.Run(400, 300));
        EXPECT_FALSE(pass.map.Build(pass.table, pass.image.View()));
        pass.table.targetLocked = 1;
        PlanShots(pass.table, pass.map, &pass.plan);
        EXPECT_EQ(pass.plan.status, PlanStatus::NoTable);
        EXPECT_EQ(pass.plan.areaCount, 0);
    }
    // A table, but the pointer far from every ball: the map is still handed on.
    {
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kRed}}});
        ASSERT_TRUE(pass.Run(800, 100));
        EXPECT_EQ(pass.plan.status, PlanStatus::NoTarget);
        EXPECT_EQ(pass.plan.areaCount, 1);
        EXPECT_EQ(pass.plan.areas[0].centreX, 400.0f);
    }
    // A lock where the map holds no ball: on a disc too large for a ball (an obstacle).
    {
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 16, kRed}}});
        ASSERT_TRUE(pass.Run(0, 0));
        pass.table.targetLocked = 1;  // as if a lock had taken it
        pass.table.targetX = 400;
        pass.table.targetY = 300;
        PlanShots(pass.table, pass.map, &pass.plan);
        EXPECT_EQ(pass.plan.status, PlanStatus::TargetNotInMap);
    }
    // A lock on a ball that touches another: the map holds it, with its fitted centre.
    {
        Pass pass;
        pass.image = PaintTable(
            TableScene{1, 0, {PaintedBall{400, 300, 13.5, kRed}, PaintedBall{427, 300, 13.5, kBlue}}});
        ASSERT_TRUE(pass.Run(0, 0));
        pass.table.targetLocked = 1;  // as the lock by shape locks the left one
        pass.table.targetX = 400.2f;
        pass.table.targetY = 299.9f;
        PlanShots(pass.table, pass.map, &pass.plan);
        EXPECT_EQ(pass.plan.status, PlanStatus::Planned);
        EXPECT_NEAR(pass.plan.target.x, 400.0, 0.5);
        EXPECT_NEAR(pass.plan.target.y, 300.0, 0.5);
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
        ASSERT_TRUE(pass.Run(400, 300));
        ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
        EXPECT_EQ(pass.plan.cue, c.cue);
        EXPECT_EQ(pass.plan.targetArea, pass.map.AreaAt(400, 300));
        const bool lines = c.cue == CueBallState::Found;
        EXPECT_EQ(pass.plan.cueArea, lines ? pass.map.AreaAt(600, 300) : BallMap::kNoArea);
        for (const PocketShot& shot : pass.plan.pockets) EXPECT_EQ(shot.cue.label[0] != '\0', lines);
    }
}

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
            PaintBall(pass.image, PaintedBall{p.x, p.y, 1.5 * r, kBlack});
        }
        ASSERT_TRUE(pass.Run(target.x, target.y));
        for (int k = 0; k < kPockets; ++k) EXPECT_FALSE(pass.plan.pockets[k].blocked) << "layout " << layout << " pocket " << k + 1;

        // A ball on the way to pocket 1, its centre three radii before the pocket point.
        const PlanPoint pocket = pass.PocketInCapture(0);
        const double length = std::hypot(target.x - pocket.x, target.y - pocket.y);
        const double share = 3.0 * r / length;
        PaintShadedBall(pass.image, pocket.x + (target.x - pocket.x) * share, pocket.y + (target.y - pocket.y) * share, r,
                        kBlue);
        ASSERT_TRUE(pass.Run(target.x, target.y));
        EXPECT_TRUE(pass.plan.pockets[0].blocked) << "layout " << layout;
    }
}

// --- The cue ball after contact, scratches and kicks ---

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y;
};
Vec Unit(double x, double y)
{
    const double l = std::hypot(x, y);
    return {x / l, y / l};
}
Vec Rotate(Vec v, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Distance from point p to the segment a-b.
double SegmentDistance(PlanPoint p, PlanPoint a, PlanPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// No mapped ball but the left-out ones comes within a diameter (less a pixel for the pixel
// rule) of the segment.
void ExpectClear(const ShotPlan& plan, PlanPoint a, PlanPoint b, int leftOutA, int leftOutB, const char* what)
{
    for (int i = 0; i < plan.areaCount; ++i) {
        if (i == leftOutA || i == leftOutB || plan.areas[i].kind != MapAreaKind::Ball) continue;
        EXPECT_GT(SegmentDistance({plan.areas[i].centreX, plan.areas[i].centreY}, a, b), 26.0) << what << ", ball " << i;
    }
}

TEST(ShotPlan, CueBallAfterContactStopsWhereItWouldTouchABall)
{
    // Target (500, 300) into pocket 2 (983, 64); the cue ball comes in at 40 degrees and, on a
    // stun shot, leaves at right angles to the target's way, down to the right. A blue ball stands on that way,
    // 150 from the aim point and 5 to its side.
    Pass probe;
    probe.image = PaintTable(TableScene{1, 0, {}});
    ASSERT_TRUE(probe.Run(0, 0));
    const PlanPoint target{500, 300}, pocket = probe.PocketInCapture(1);
    const Vec n = Unit(pocket.x - target.x, pocket.y - target.y);
    const PlanPoint aim{static_cast<float>(target.x - 27 * n.x), static_cast<float>(target.y - 27 * n.y)};
    const Vec d = Rotate(n, 40.0), e = Rotate(n, 90.0);
    const double cueX = aim.x - 150 * d.x, cueY = aim.y - 150 * d.y;
    const double blueX = aim.x + 150 * e.x + 5 * n.x, blueY = aim.y + 150 * e.y + 5 * n.y;
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0,
                                       {PaintedBall{target.x, target.y, 13.5, kRed}, PaintedBall{cueX, cueY, 13.5, kWhiteBall},
                                        PaintedBall{blueX, blueY, 13.5, kBlue}}});
    ASSERT_TRUE(pass.Run(target.x, target.y));
    ASSERT_EQ(pass.plan.cue, CueBallState::Found);
    const PocketShot& shot = pass.plan.pockets[1];
    ASSERT_FALSE(shot.cue.blocked);
    EXPECT_NEAR(shot.cue.cutDegrees, 40.0, 0.5);
    const CuePath& path = shot.after[kStun];
    EXPECT_EQ(path.end, CuePathEnd::Ball);
    EXPECT_EQ(path.endArea, pass.map.AreaAt(std::lround(blueX), std::lround(blueY)));
    ASSERT_EQ(path.legs, 1);
    EXPECT_EQ(path.points[0].x, shot.aim.x);
    EXPECT_EQ(path.points[0].y, shot.aim.y);
    // Along the tangent of the measured centres: at right angles to aim -> target.
    const Vec way = Unit(path.points[1].x - path.points[0].x, path.points[1].y - path.points[0].y);
    const Vec measured = Unit(pass.plan.target.x - shot.aim.x, pass.plan.target.y - shot.aim.y);
    EXPECT_NEAR(Dot(way, measured), 0.0, 1e-4);
    EXPECT_GT(Dot(way, e), 0.999);
    // It stops where the centres are one diameter apart (the pixel rule stops it a little later:
    // the blue ball's pixels lie within its radius).
    const MapArea& blue = pass.map.Area(path.endArea);
    const double along = (blue.centreX - shot.aim.x) * way.x + (blue.centreY - shot.aim.y) * way.y;
    const double across = std::fabs((blue.centreX - shot.aim.x) * way.y - (blue.centreY - shot.aim.y) * way.x);
    const double touch = along - std::sqrt(27.0 * 27.0 - across * across);
    const double run = std::hypot(path.points[1].x - shot.aim.x, path.points[1].y - shot.aim.y);
    EXPECT_GE(run, touch - 0.01);
    EXPECT_LE(run, touch + 1.5);
}

TEST(ShotPlan, CueBallDropsIntoThePocketItRunsInto)
{
    // The aim point G for pocket 2 on the circle over pocket 1 and pocket 2 (so G -> pocket 1
    // is at right angles to G -> pocket 2): G = (512, 64) + 471 (cos 30, sin 30). The cue ball
    // comes in 45 degrees off the target's way, on the side that sends it on to pocket 1.
    const PlanPoint g{static_cast<float>(512 + 471 * std::cos(kPi / 6)), static_cast<float>(64 + 471 * std::sin(kPi / 6))};
    const Vec n = Unit(983 - g.x, 64 - g.y);
    const Vec d = Rotate(n, -45.0);
    const double targetX = g.x + 27 * n.x, targetY = g.y + 27 * n.y;
    const double cueX = g.x - 60 * d.x, cueY = g.y - 60 * d.y;
    for (bool holes : {false, true}) {
        Pass pass;
        pass.image = PaintTable(TableScene{
            1, 0, {PaintedBall{targetX, targetY, 13.5, kRed}, PaintedBall{cueX, cueY, 13.5, kWhiteBall}}});
        if (holes) {  // dark holes in the pockets: not balls that stop the cue ball
            for (int k = 0; k < kPockets; ++k) {
                const PlanPoint p = pass.PocketInCapture(k);
                PaintBall(pass.image, PaintedBall{p.x, p.y, 20.0, kBlack});
            }
        }
        ASSERT_TRUE(pass.Run(targetX, targetY));
        ASSERT_EQ(pass.plan.cue, CueBallState::Found);
        const PocketShot& shot = pass.plan.pockets[1];
        ASSERT_FALSE(shot.cue.blocked);
        EXPECT_NEAR(shot.cue.cutDegrees, 45.0, 0.5);
        const CuePath& path = shot.after[kStun];
        EXPECT_EQ(path.end, CuePathEnd::Pocket) << "holes " << holes;
        EXPECT_EQ(path.scratch, 1) << "holes " << holes;
        ASSERT_EQ(path.legs, 1);
        // It reaches the top cushion line (65.5) within the mouth of pocket 1 (41, 64).
        EXPECT_NEAR(path.points[1].y, 65.5, 1e-3);
        EXPECT_LE(std::hypot(path.points[1].x - 41.0, path.points[1].y - 64.0), 27.0);
    }
}

// Where a one-cushion route from a to b meets a cushion line, by mirroring b across it.
PlanPoint MirrorContact(PlanPoint a, PlanPoint b, bool horizontal, double line)
{
    if (horizontal) {
        const double share = (line - a.y) / (2 * line - b.y - a.y);
        return {static_cast<float>(a.x + (b.x - a.x) * share), static_cast<float>(line)};
    }
    const double share = (line - a.x) / (2 * line - b.x - a.x);
    return {static_cast<float>(line), static_cast<float>(a.y + (b.y - a.y) * share)};
}

TEST(ShotPlan, KickWhenTheCueBallsStraightLineIsBlocked)
{
    // Target (500, 300) into pocket 1; a black ball on the cue ball's straight line from
    // (700, 400) to the aim point. The best kick comes off the bottom right cushion (4):
    // 50 degrees at the cushion, against about 34 off the top and flatter off the sides.
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0,
                                       {PaintedBall{500, 300, 13.5, kRed}, PaintedBall{612, 356, 13.5, kBlack},
                                        PaintedBall{700, 400, 13.5, kWhiteBall}}});
    ASSERT_TRUE(pass.Run(500, 300));
    ASSERT_EQ(pass.plan.cue, CueBallState::Found);
    const ShotPlan& plan = pass.plan;
    const PocketShot& shot = plan.pockets[0];
    ASSERT_TRUE(shot.cue.blocked);
    ASSERT_TRUE(shot.kick.found);
    EXPECT_EQ(shot.kick.cushion, 4);
    const PlanPoint contact = MirrorContact(plan.cueBall, shot.aim, true, 544.5);
    EXPECT_NEAR(shot.kick.contact.x, contact.x, 1e-2);
    EXPECT_EQ(shot.kick.contact.y, 544.5f);
    EXPECT_NEAR(shot.kick.cushionDegrees,
                std::acos(Dot(Unit(plan.cueBall.x - contact.x, plan.cueBall.y - contact.y),
                              Unit(shot.aim.x - contact.x, shot.aim.y - contact.y))) *
                    180.0 / kPi,
                1e-3);
    ExpectClear(plan, shot.kick.toCushion.from, shot.kick.toCushion.to, plan.cueArea, -1, "first leg");
    ExpectClear(plan, shot.kick.toGoal.from, shot.kick.toGoal.to, plan.cueArea, plan.targetArea, "second leg");
    EXPECT_EQ(shot.kick.goal.x, shot.aim.x);
    // Its cut, and the way after contact: from the kick's contact, not from the cue ball.
    const Vec in = Unit(shot.aim.x - contact.x, shot.aim.y - contact.y);
    const Vec n = Unit(plan.target.x - shot.aim.x, plan.target.y - shot.aim.y);
    EXPECT_NEAR(shot.kick.cutDegrees, std::acos(Dot(in, n)) * 180.0 / kPi, 1e-3);
    const Vec tangent = Unit(in.x - Dot(in, n) * n.x, in.y - Dot(in, n) * n.y);
    ASSERT_GE(shot.after[kStun].legs, 1);
    const Vec way = Unit(shot.after[kStun].points[1].x - shot.aim.x, shot.after[kStun].points[1].y - shot.aim.y);
    EXPECT_GT(Dot(way, tangent), 0.9999);

    // A ball on that kick's first leg: another route, clear again, or none.
    const PlanPoint middle{(shot.kick.toCushion.from.x + shot.kick.toCushion.to.x) / 2,
                           (shot.kick.toCushion.from.y + shot.kick.toCushion.to.y) / 2};
    PaintBall(pass.image, PaintedBall{middle.x, middle.y, 13.5, kYellow});
    ASSERT_TRUE(pass.Run(500, 300));
    const KickShot& second = pass.plan.pockets[0].kick;
    ASSERT_TRUE(second.found);
    EXPECT_NE(second.cushion, 4);
    ExpectClear(pass.plan, second.toCushion.from, second.toCushion.to, pass.plan.cueArea, -1, "first leg, second kick");
    ExpectClear(pass.plan, second.toGoal.from, second.toGoal.to, pass.plan.cueArea, pass.plan.targetArea,
                "second leg, second kick");

    // The cue ball shut in by eight balls: no straight line and no kick anywhere, and none to
    // the target itself either.
    Pass shut;
    shut.image = PaintTable(TableScene{1, 0, {PaintedBall{500, 300, 13.5, kRed}, PaintedBall{700, 400, 13.5, kWhiteBall}}});
    for (int i = 0; i < 8; ++i)
        PaintBall(shut.image, PaintedBall{700 + 40 * std::cos(i * kPi / 4), 400 + 40 * std::sin(i * kPi / 4), 13.5, kBlue});
    ASSERT_TRUE(shut.Run(500, 300));
    ASSERT_EQ(shut.plan.cue, CueBallState::Found);
    for (int k = 0; k < kPockets; ++k) {
        EXPECT_TRUE(shut.plan.pockets[k].cue.blocked) << k + 1;
        EXPECT_FALSE(shut.plan.pockets[k].kick.found) << k + 1;
        for (const CuePath& path : shut.plan.pockets[k].after) EXPECT_EQ(path.end, CuePathEnd::None) << k + 1;
    }
    EXPECT_FALSE(shut.plan.pocketable);
    EXPECT_FALSE(shut.plan.safetyKick.found);
}

TEST(ShotPlan, SafetyKickOnlyWhenNothingCanBeMadeAndTheTargetCannotBeHitStraight)
{
    // A wall (a thick bar, x 400..419, y 160..556) between the cue ball at (650, 300) and the target
    // at (150, 400), open over the top; a black ball before pocket 3. No pocket can be made:
    // pockets 2, 4, 5 and 6 lie behind the wall or a ball, pocket 1 cannot be cut from where
    // the cue ball can come. The kick off the top cushion into the target is the one way to
    // hit it: mirror the target across the line y = 65.5.
    const auto scene = [](double cueX, double cueY) {
        PixelImage image = PaintTable(TableScene{1, 0,
                                                 {PaintedBall{150, 400, 13.5, kRed}, PaintedBall{cueX, cueY, 13.5, kWhiteBall},
                                                  PaintedBall{78.4, 465.7, 13.5, kBlack}}});
        image.FillRect(400, 160, 420, 557, kBlack);
        return image;
    };
    Pass pass;
    pass.image = scene(650, 300);
    ASSERT_TRUE(pass.Run(150, 400));
    const ShotPlan& plan = pass.plan;
    ASSERT_EQ(plan.cue, CueBallState::Found);
    EXPECT_FALSE(plan.pocketable);
    for (int k = 0; k < kPockets; ++k) {
        const PocketShot& shot = plan.pockets[k];
        EXPECT_TRUE(shot.blocked || !(shot.kick.found || (!shot.cue.blocked && shot.cue.makeable))) << k + 1;
    }
    for (int b = 0; b < plan.bankCount; ++b) EXPECT_TRUE(plan.banks[b].cue.blocked || !plan.banks[b].cue.makeable);
    ASSERT_TRUE(plan.safetyKick.found);
    const KickShot& kick = plan.safetyKick;
    EXPECT_EQ(kick.cushion, 1);
    const PlanPoint contact = MirrorContact(plan.cueBall, plan.target, true, 65.5);
    EXPECT_NEAR(kick.contact.x, contact.x, 1e-2);
    EXPECT_EQ(kick.contact.y, 65.5f);
    EXPECT_EQ(kick.goal.x, plan.target.x);
    EXPECT_EQ(kick.goal.y, plan.target.y);
    EXPECT_NEAR(kick.pathLength,
                std::hypot(contact.x - plan.cueBall.x, contact.y - plan.cueBall.y) +
                    std::hypot(plan.target.x - contact.x, plan.target.y - contact.y),
                1e-2);
    // Both legs pass the wall's top end (400..401, 160) by more than a radius.
    for (const PlanSegment& leg : {kick.toCushion, kick.toGoal}) {
        EXPECT_GT(SegmentDistance({400, 160}, leg.from, leg.to), 13.5);
        EXPECT_GT(SegmentDistance({401, 160}, leg.from, leg.to), 13.5);
    }
    ExpectClear(plan, kick.toCushion.from, kick.toCushion.to, plan.cueArea, -1, "first leg");
    ExpectClear(plan, kick.toGoal.from, kick.toGoal.to, plan.cueArea, plan.targetArea, "second leg");

    // The cue ball on the target's side of the wall: it hits the target straight, no kick.
    Pass straight;
    straight.image = scene(300, 200);
    ASSERT_TRUE(straight.Run(150, 400));
    ASSERT_EQ(straight.plan.cue, CueBallState::Found);
    EXPECT_FALSE(PathBlocked(straight.map, straight.plan.cueBall, straight.plan.target, 13.5f, straight.plan.targetArea,
                             straight.plan.cueArea, nullptr));
    EXPECT_FALSE(straight.plan.safetyKick.found);

    // Something can be made (the black ball gone: pocket 3 from the straight line): no kick.
    Pass open;
    open.image = PaintTable(TableScene{1, 0, {PaintedBall{150, 400, 13.5, kRed}, PaintedBall{300, 200, 13.5, kWhiteBall}}});
    open.image.FillRect(400, 160, 402, 557, kBlack);
    ASSERT_TRUE(open.Run(150, 400));
    EXPECT_TRUE(open.plan.pocketable);
    EXPECT_FALSE(open.plan.safetyKick.found);
}

}  // namespace

namespace {

TEST(ShotPlan, TheWholeTablesBestShotsRankedByTheirChance)
{
    // The red ball a short way from pocket 2 on the cue ball's line to it: the surest shot of
    // the table. The yellow ball far from every pocket: its shots rank below. A blue ball then
    // put on the red ball's way to the pocket takes that shot off the list.
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {}});
    const PlanPoint pocket2 = [&] {
        Pass probe;
        probe.image = pass.image;
        probe.Run(0, 0);
        return probe.PocketInCapture(1);
    }();
    const PlanPoint red = Between(pocket2, PlanPoint{500, 300}, 0.12);
    const PlanPoint cue = Between(pocket2, PlanPoint{500, 300}, 0.45);
    PaintBall(pass.image, PaintedBall{red.x, red.y, 13.5, kRed});
    PaintBall(pass.image, PaintedBall{cue.x, cue.y, 13.5, kWhiteBall});
    PaintBall(pass.image, PaintedBall{300, 330, 13.5, kYellow});
    ASSERT_TRUE(pass.Run(300, 330));
    ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
    ASSERT_EQ(pass.plan.cue, CueBallState::Found);
    ASSERT_GE(pass.plan.tableShotCount, 2);
    EXPECT_GE(pass.plan.tableShotCandidates, pass.plan.tableShotCount);
    const TableShot& best = pass.plan.tableShots[0];
    const int redArea = pass.map.AreaAt(static_cast<int>(red.x), static_cast<int>(red.y));
    EXPECT_EQ(best.ball, redArea);
    EXPECT_EQ(best.pocket, 2);
    EXPECT_EQ(best.kind, ShotKind::Straight);
    EXPECT_GT(best.chance, 0.9f);
    for (int i = 1; i < pass.plan.tableShotCount; ++i)
        EXPECT_FALSE(ShotBefore(pass.plan.tableShots[i], pass.plan.tableShots[i - 1])) << i;
    // The aim point of the best shot is the ghost-ball point behind the red ball.
    const PlanPoint ghost = GhostBallAim(PlanPoint{pass.map.Area(redArea).centreX, pass.map.Area(redArea).centreY},
                                         PlanPoint{pocket2.x, pocket2.y}, 27.0f);
    EXPECT_NEAR(best.aim.x, ghost.x, 1e-3);
    EXPECT_NEAR(best.aim.y, ghost.y, 1e-3);

    // The balls the player may hit: no stripe on this table; in 9-ball only the lowest, the
    // yellow 1, however much surer the red is.
    ShotPlan stripes, nineBall;
    PlanShots(pass.table, pass.map, &stripes, LegalChoice::Stripes);
    EXPECT_EQ(stripes.tableShotCount, 0);
    PlanShots(pass.table, pass.map, &nineBall, LegalChoice::NineBall);
    const int yellowArea = pass.map.AreaAt(300, 330);
    ASSERT_EQ(pass.map.Area(yellowArea).poolClass.poolNumber, 1);
    ASSERT_GE(nineBall.tableShotCount, 1);
    for (int i = 0; i < nineBall.tableShotCount; ++i) EXPECT_EQ(nineBall.tableShots[i].ball, yellowArea) << i;

    const PlanPoint blocker = Between(pocket2, red, 0.45);
    PaintBall(pass.image, PaintedBall{blocker.x + 3, blocker.y + 3, 13.5, kBlue});
    ASSERT_TRUE(pass.Run(300, 330));
    const int redNow = pass.map.AreaAt(static_cast<int>(red.x), static_cast<int>(red.y));
    ASSERT_GE(redNow, 0);
    ASSERT_GE(pass.plan.tableShotCount, 1);
    for (int i = 0; i < pass.plan.tableShotCount; ++i) {
        const TableShot& shot = pass.plan.tableShots[i];
        EXPECT_FALSE(shot.ball == redNow && shot.pocket == 2 && shot.kind == ShotKind::Straight) << i;
    }
}

TEST(ShotPlan, TheLockedBallsPocketsCarryTheirChanceAndTheTableIsRankedWithoutALock)
{
    // Red locked at (500, 300), the cue ball below it, a black ball on the red's way to pocket 1.
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {PaintedBall{500, 300, 13.5, kRed}, PaintedBall{380, 238, 13.5, MakeColour(10, 10, 10)},
                                              PaintedBall{600, 420, 13.5, kWhiteBall}}});
    ASSERT_TRUE(pass.Run(500, 300));
    ASSERT_EQ(pass.plan.status, PlanStatus::Planned);
    ASSERT_EQ(pass.plan.cue, CueBallState::Found);
    const float r = pass.map.BallRadius();
    int reckoned = 0;
    for (double sigma : {kBeginnerSigmaDegrees, kSkilledSigmaDegrees, kExpertSigmaDegrees}) {
        ShotPlan plan;
        PlanShots(pass.table, pass.map, &plan, LegalChoice::All, sigma);
        EXPECT_FLOAT_EQ(plan.sigmaDegrees, static_cast<float>(sigma));
        for (int k = 0; k < kPockets; ++k) {
            const PocketShot& shot = plan.pockets[k];
            if (shot.blocked || shot.cue.blocked || !shot.cue.makeable) {
                EXPECT_EQ(shot.chance, -1.0f) << "pocket " << k + 1;
                continue;
            }
            PotChanceOptions options;
            options.sigmaDegrees = sigma;
            const PocketMouth mouth = MouthOfPocket(k + 1, shot.pocket, 4.0 * r, 4.0 * r);
            EXPECT_FLOAT_EQ(shot.chance,
                            static_cast<float>(StraightPotChance(plan.cueBall, plan.target, mouth, r, options).chance))
                << "pocket " << k + 1;
            ++reckoned;
        }
    }
    EXPECT_GE(reckoned, 3) << "a pocket of each level reckoned";
    EXPECT_TRUE(pass.plan.pockets[0].blocked);

    // Nothing locked: no plan of a target, the same best shots.
    ShotPlan unlocked;
    pass.table.targetLocked = 0;
    PlanShots(pass.table, pass.map, &unlocked);
    EXPECT_EQ(unlocked.status, PlanStatus::NoTarget);
    ASSERT_EQ(unlocked.tableShotCount, pass.plan.tableShotCount);
    for (int i = 0; i < unlocked.tableShotCount; ++i) {
        EXPECT_EQ(unlocked.tableShots[i].ball, pass.plan.tableShots[i].ball) << i;
        EXPECT_EQ(unlocked.tableShots[i].chance, pass.plan.tableShots[i].chance) << i;
    }
    EXPECT_EQ(unlocked.rankedFrom.x, pass.plan.cueBall.x);
    EXPECT_EQ(unlocked.rankedFrom.y, pass.plan.cueBall.y);

    // No cue ball: nothing ranked.
    Pass bare;
    bare.image = PaintTable(TableScene{1, 0, {PaintedBall{500, 300, 13.5, kRed}}});
    ASSERT_TRUE(bare.Run(500, 300));
    EXPECT_EQ(bare.plan.tableShotCount, 0);
    EXPECT_EQ(bare.plan.tableShotCandidates, 0);
}

}  // namespace

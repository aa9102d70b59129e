// The cue ball after contact for natural roll, stun and draw: the angle off its line against
// the formula tan θ = sin φ cos φ / (sin² φ + 0.4 k) worked out here, the physical checks
// (stun along the tangent, a straight draw comes back, natural roll at most 30 to 35 degrees
// near a half-ball hit), and the three paths of a plan on a painted table.
#include <gtest/gtest.h>

#include <cmath>

#include "planner/shot_planner.h"
#include "tests/planner/table_geometry.h"
#include "tests/vision/ball_fixtures.h"

namespace {

using namespace table_geometry;

// θ in degrees by the formula, for φ in degrees and the roll k.
double Theta(double phi, double k)
{
    const double s = std::sin(phi * kPi / 180.0), c = std::cos(phi * kPi / 180.0);
    return std::atan2(s * c, s * s + 0.4 * k) * 180.0 / kPi;
}

double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec Unit(PlanPoint from, PlanPoint to)
{
    const double l = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
    return {(to.x - from.x) / l, (to.y - from.y) / l};
}

// The cue ball meets the target at (500, 300) with the cut `phi` on the side `side` of the
// target's way (20 degrees below the x axis), struck with the roll k.
struct Stroke {
    Vec n, d;
    PlanPoint aim{500, 300}, target, cue;
    CuePath path;
    Stroke(const EmptyTable& e, double phi, double side, double k)
    {
        n = Rotate({1, 0}, 20.0);
        d = Rotate(n, side * phi);
        target = Along(aim, n, 27.0);
        cue = Along(aim, d, -150.0);
        path = TraceCueAfterContact(e.map, e.cushions, e.pockets, cue, aim, target, 13.5f, 969.0, -1, -1, k);
    }
};

TEST(CueStrokes, TheAngleOffTheCueBallsLineFollowsTheFormula)
{
    EmptyTable e;
    const double phis[] = {0, 10, 30, 45, 60, 80};
    const double rolls[] = {-1, 0, 1};
    for (double phi : phis) {
        for (double k : rolls) {
            const double theta = Theta(phi, k);
            EXPECT_NEAR(CueDeflectionDegrees(phi, k), theta, 1e-9) << "phi " << phi << " k " << k;
            for (double side : {1.0, -1.0}) {
                const Stroke s(e, phi, side, k);
                if (phi == 0 && k == 0) {  // a straight stun shot: the cue ball stops
                    EXPECT_EQ(s.path.end, CuePathEnd::StopsAtContact);
                    EXPECT_EQ(s.path.legs, 0);
                    continue;
                }
                ASSERT_GE(s.path.legs, 1) << "phi " << phi << " k " << k;
                const Vec g = Unit(s.aim, s.path.points[1]);
                const double got = std::atan2(std::fabs(Cross(s.d, g)), Dot(s.d, g)) * 180.0 / kPi;
                EXPECT_NEAR(got, theta, 2e-3) << "phi " << phi << " k " << k << " side " << side;
                EXPECT_NEAR(s.path.degrees, theta, 1e-3) << "phi " << phi << " k " << k;
                // Off to the side away from the target's way (the side of the tangent line).
                if (phi > 0 && theta < 179.9) {
                    EXPECT_LT(Cross(s.d, g) * Cross(s.d, s.n), 0.0) << "phi " << phi << " k " << k << " side " << side;
                }
            }
        }
    }
}

TEST(CueStrokes, PhysicalChecks)
{
    EmptyTable e;
    // Stun: the tangent line, at right angles to the target's way, for every cut that moves it.
    for (double phi = 6; phi < 85; phi += 7) {
        const Stroke s(e, phi, 1.0, 0.0);
        ASSERT_GE(s.path.legs, 1) << phi;
        EXPECT_NEAR(Dot(Unit(s.aim, s.path.points[1]), s.n), 0.0, 1e-5) << phi;
    }
    // A straight shot: with draw it comes straight back towards where it came from, with
    // natural roll it follows the target; neither stops.
    const Stroke draw(e, 0, 1.0, -1.0), roll(e, 0, 1.0, 1.0);
    ASSERT_GE(draw.path.legs, 1);
    ASSERT_GE(roll.path.legs, 1);
    EXPECT_NEAR(Dot(Unit(draw.aim, draw.path.points[1]), draw.d), -1.0, 1e-9);
    EXPECT_NEAR(Dot(Unit(roll.aim, roll.path.points[1]), roll.d), 1.0, 1e-9);
    EXPECT_NEAR(draw.path.degrees, 180.0, 1e-3);
    // Back along its own line through where the cue ball started, to the cushion behind it.
    const double across = std::fabs(Cross(draw.d, Vec{draw.path.points[1].x - draw.cue.x, draw.path.points[1].y - draw.cue.y}));
    EXPECT_LT(across, 1e-2);
    // Draw goes wider than stun, stun wider than natural roll, for every cut.
    for (double phi = 5; phi < 85; phi += 5)
        EXPECT_TRUE(Theta(phi, -1) > Theta(phi, 0) && Theta(phi, 0) > Theta(phi, 1)) << phi;
    // Natural roll: the largest angle, over all cuts, lies between 30 and 35 degrees, and is
    // reached near a half-ball hit (30 degrees).
    double most = 0, at = 0;
    for (double phi = 0.1; phi < 85; phi += 0.1) {
        const double theta = Theta(phi, 1);
        if (theta > most) {
            most = theta;
            at = phi;
        }
    }
    EXPECT_GT(most, 30.0);
    EXPECT_LT(most, 35.0);
    EXPECT_GT(at, 25.0);
    EXPECT_LT(at, 32.0);
    const Stroke half(e, 30, -1.0, 1.0);
    EXPECT_NEAR(half.path.degrees, Theta(30, 1), 1e-3) << "half-ball hit, natural roll";
    EXPECT_NEAR(Theta(30, 1), 33.67, 0.01);
    // A firm draw on a thin-ish cut still goes forward of the tangent's far side: beyond 90
    // degrees below about 39 degrees of cut, short of it above.
    EXPECT_GT(Stroke(e, 35, 1.0, -1.0).path.degrees, 90.0f);
    EXPECT_LT(Stroke(e, 45, 1.0, -1.0).path.degrees, 90.0f);
}

TEST(CueStrokes, AStunShotStopsOnlyWhenAlmostStraight)
{
    EmptyTable e;
    // Speed after contact |F| / 7 against that of a stun shot cut at 5 degrees.
    for (double k : {-1.0, 1.0})
        for (double phi : {0.0, 1.0, 4.9})
            EXPECT_GE(Stroke(e, phi, 1.0, k).path.legs, 1) << "k " << k << " phi " << phi;
    EXPECT_EQ(Stroke(e, 4.9, 1.0, 0.0).path.end, CuePathEnd::StopsAtContact);
    EXPECT_GE(Stroke(e, 5.1, 1.0, 0.0).path.legs, 1);
    // Half roll (k = 0.5) straight on: it follows at a seventh of its speed, faster than the
    // limit; a trace of roll (k = 0.05) does not.
    EXPECT_GE(Stroke(e, 0.0, 1.0, 0.5).path.legs, 1);
    EXPECT_EQ(Stroke(e, 0.0, 1.0, 0.05).path.end, CuePathEnd::StopsAtContact);
    // Nothing that is not a number moves.
    const CuePath nan = TraceCueAfterContact(e.map, e.cushions, e.pockets, {300, 300}, {500, 300}, {527, 300}, 13.5f,
                                             969.0, -1, -1, std::nan(""));
    EXPECT_EQ(nan.end, CuePathEnd::None);
}

// --- The three paths of a plan on a painted table ---

using namespace ball_fixtures;

TEST(CueStrokes, ThePlanFollowsAllThreeWithTheMeasuredCentres)
{
    // Target (500, 300) cut 30 degrees into pocket 4 (983, 546); a blue ball on the natural
    // roll's line 150 from the aim point, 5 to its side: that path stops at it, the others
    // run past it. The numbers come from the measured centres.
    TableSnapshot geometry;
    SetTableGeometry(geometry, 1);
    const Vec n{(983 - 500) / std::hypot(483.0, 246.0), 246 / std::hypot(483.0, 246.0)};
    const PlanPoint target{500, 300};
    const PlanPoint aim = Along(target, n, -27.0);
    const Vec d = Rotate(n, -30.0);
    const PlanPoint cue = Along(aim, d, -150.0);
    const Vec rollWay = Rotate(d, -Theta(30, 1));  // the side away from the target's way
    const Vec side = Rotate(rollWay, 90.0);
    const PlanPoint blue = Along(Along(aim, rollWay, 150.0), side, 5.0);
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    PaintShadedBall(image, target.x, target.y, 13.5, kRed);
    PaintShadedBall(image, cue.x, cue.y, 13.5, kWhiteBall);
    PaintShadedBall(image, blue.x, blue.y, 13.5, kBlue);
    TableSnapshot table;
    ASSERT_TRUE(FindTable(table, image));
    BallMap map;
    map.Build(table, image.View());
    LockTargetBall(table, image.View(), 500, 300, nullptr);
    ShotPlan plan;
    PlanShots(table, map, &plan);
    ASSERT_EQ(plan.status, PlanStatus::Planned);
    ASSERT_EQ(plan.cue, CueBallState::Found);
    const PocketShot& shot = plan.pockets[3];
    ASSERT_FALSE(shot.cue.blocked);
    ASSERT_NEAR(shot.cue.cutDegrees, 30.0, 0.5);
    const int blueArea = map.AreaAt(std::lround(blue.x), std::lround(blue.y));
    ASSERT_GE(blueArea, 0);

    // Each path leaves at the formula's angle for the cut the plan measured.
    for (int s = 0; s < kCueStrokes; ++s) {
        const CuePath& path = shot.after[s];
        ASSERT_GE(path.legs, 1) << s;
        const double k = StrokeRoll(static_cast<CueStroke>(s));
        EXPECT_NEAR(path.degrees, Theta(shot.cue.cutDegrees, k), 1e-3) << s;
        const Vec in = Unit(plan.cueBall, shot.aim), g = Unit(shot.aim, path.points[1]);
        EXPECT_NEAR(std::atan2(std::fabs(Cross(in, g)), Dot(in, g)) * 180.0 / kPi, path.degrees, 2e-3) << s;
    }
    const CuePath& roll = shot.after[static_cast<int>(CueStroke::Roll)];
    EXPECT_EQ(roll.end, CuePathEnd::Ball);
    EXPECT_EQ(roll.endArea, blueArea);
    ASSERT_EQ(roll.legs, 1);
    // It stops where the centres are about one diameter apart (the pixel rule a little later).
    const Vec way = Unit(roll.points[0], roll.points[1]);
    const MapArea& b = map.Area(blueArea);
    const double along = (b.centreX - roll.points[0].x) * way.x + (b.centreY - roll.points[0].y) * way.y;
    const double off = std::fabs(Cross(way, Vec{b.centreX - roll.points[0].x, b.centreY - roll.points[0].y}));
    const double touch = along - std::sqrt(27.0 * 27.0 - off * off);
    const double run = std::hypot(roll.points[1].x - roll.points[0].x, roll.points[1].y - roll.points[0].y);
    EXPECT_GE(run, touch - 0.01);
    EXPECT_LE(run, touch + 1.5);
    for (CueStroke other : {CueStroke::Stun, CueStroke::Draw}) {
        const CuePath& path = shot.after[static_cast<int>(other)];
        EXPECT_FALSE(path.end == CuePathEnd::Ball && path.endArea == blueArea) << static_cast<int>(other);
        EXPECT_GT(std::hypot(path.points[1].x - path.points[0].x, path.points[1].y - path.points[0].y), 150.0);
    }
}

}  // namespace

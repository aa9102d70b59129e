// The chance of a pot: the mouth seen along the approach, the window of the object ball, the
// gain of a contact against the exact ghost-ball geometry, throw, and whole shots worked by
// hand (straight, bank, combination), with the levels' figures on the reference shot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "planner/cut_angle.h"
#include "planner/pot_chance.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kR = 13.5;          // ball radius
constexpr double kWidth = 54.0;      // mouth: two ball diameters
constexpr double kDiag = 0.70710678118654752;

double Rad(double degrees) { return degrees * kPi / 180.0; }

PlanPoint At(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// A corner pocket at the origin facing down-right (pocket 1 of a table), a side pocket facing down.
PocketMouth Corner() { return MouthOfPocket(1, At(0, 0), kWidth, kWidth); }
PocketMouth Side() { return MouthOfPocket(5, At(0, 0), kWidth, kWidth); }

// A shot laid out backwards from the pocket: the object ball `travel` from the pocket along
// the direction `heading` (degrees from the x axis, pointing away from the pocket), the cue ball
// `toAim` from its ghost-ball aim point, approaching at the cut `cut` (degrees).
struct Layout {
    PlanPoint cue, ball;
};
Layout LayOut(double heading, double travel, double toAim, double cut)
{
    const double hx = std::cos(Rad(heading)), hy = std::sin(Rad(heading));  // pocket -> ball
    const double bx = hx * travel, by = hy * travel;
    const double gx = bx + hx * 2 * kR, gy = by + hy * 2 * kR;  // ghost ball
    // The cue ball's way u is the object ball's way (-h) turned by the cut.
    const double a = std::atan2(-hy, -hx) + Rad(cut);
    return {At(gx - std::cos(a) * toAim, gy - std::sin(a) * toAim), At(bx, by)};
}

TEST(PotChance, MouthsFaceTheTableAndOtherNumbersGetNone)
{
    const struct {
        int pocket;
        double axisX, axisY, width;
    } cases[] = {
        {1, kDiag, kDiag, 50},  {2, -kDiag, kDiag, 50}, {3, kDiag, -kDiag, 50}, {4, -kDiag, -kDiag, 50},
        {5, 0, 1, 60},          {6, 0, -1, 60},         {0, 0, 0, 0},           {7, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PocketMouth m = MouthOfPocket(c.pocket, At(3, 4), 50, 60);
        EXPECT_NEAR(m.axisX, c.axisX, 1e-6) << "pocket " << c.pocket;
        EXPECT_NEAR(m.axisY, c.axisY, 1e-6) << "pocket " << c.pocket;
        EXPECT_EQ(m.width, c.width) << "pocket " << c.pocket;
        EXPECT_EQ(m.point.x, 3.0f);
    }
    EXPECT_EQ(MouthOfPocket(1, At(0, 0), -5, 60).width, 0.0f);
    EXPECT_EQ(MouthOfPocket(5, At(0, 0), 50, std::numeric_limits<double>::quiet_NaN()).width, 0.0f);
}

TEST(PotChance, TheMouthNarrowsWithTheApproach)
{
    const struct {
        bool corner;
        double x, y, width;
    } cases[] = {
        {true, 100, 100, kWidth},              // along the diagonal
        {true, 100, 0, kWidth * kDiag},        // along the top rail: 45° off the axis
        {true, 0, 100, kWidth * kDiag},        // along the left rail
        {true, -10, -10, 0},                   // from behind
        {false, 0, 100, kWidth},               // straight into a side pocket
        {false, 100, 100, kWidth * kDiag},     // 45° into it
        {false, 100 * std::sqrt(3.0), 100, kWidth * 0.5},  // 60° off its axis
        {false, 100, 0, 0},                    // along its rail
        {false, 0, 0, 0},                      // on the pocket point: no direction
    };
    for (const auto& c : cases) {
        const PocketMouth m = c.corner ? Corner() : Side();
        EXPECT_NEAR(ApparentMouthWidth(m, At(c.x, c.y)), c.width, 1e-3) << c.x << "," << c.y;
    }
}

TEST(PotChance, ObjectBallWindowByHand)
{
    const struct {
        bool corner;
        double x, y, travel, window;
    } cases[] = {
        {true, 100, 100, 100, std::atan(13.5 / 100)},                  // (54/2 - 13.5) / 100
        {true, 100, 100, 400, std::atan(13.5 / 400)},
        {true, 100, 0, 100, std::atan((27 * kDiag - 13.5) / 100)},      // along a rail: 5.59 / 100
        {false, 0, 100, 200, std::atan(13.5 / 200)},
        {false, 100 * std::sqrt(3.0), 100, 200, 0},  // 60°: the foreshortened mouth is one ball wide
        {false, 100, 10, 200, 0},                    // nearly along the rail
        {true, 100, 100, 0, 0},                      // no way to go
        {true, 100, 100, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ObjectBallWindow(c.corner ? Corner() : Side(), At(c.x, c.y), c.travel, kR), c.window, 1e-6)
            << c.x << "," << c.y << " travel " << c.travel;
    EXPECT_EQ(ObjectBallWindow(Corner(), At(100, 100), 100, 0), 0.0);
    EXPECT_EQ(ObjectBallWindow(Corner(), At(100, 100), std::numeric_limits<double>::infinity(), kR), 0.0);
}

// The object ball's direction when the cue ball leaves `cue` at the angle `angle`, by the exact
// contact: the first point of the cue ball's line 2r from the object ball's centre.
double ObjectBallHeading(PlanPoint cue, PlanPoint ball, double angle)
{
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double wx = double(ball.x) - cue.x, wy = double(ball.y) - cue.y;
    const double along = wx * ux + wy * uy, off2 = wx * wx + wy * wy - along * along;
    const double s = along - std::sqrt(4 * kR * kR - off2);
    return std::atan2(double(ball.y) - (cue.y + s * uy), double(ball.x) - (cue.x + s * ux));
}

TEST(PotChance, GainMatchesTheExactContact)
{
    const struct {
        double toAim, cut;
    } cases[] = {{100, 0}, {300, 0}, {300, 20}, {150, 45}, {500, 60}, {60, 75}, {800, 84}};
    for (const auto& c : cases) {
        const Layout s = LayOut(30, 200, c.toAim, c.cut);
        const double aimX = s.ball.x + std::cos(Rad(30)) * 2 * kR, aimY = s.ball.y + std::sin(Rad(30)) * 2 * kR;
        const double angle = std::atan2(aimY - s.cue.y, aimX - s.cue.x);
        const double delta = 1e-6;
        const double turned = ObjectBallHeading(s.cue, s.ball, angle + delta) - ObjectBallHeading(s.cue, s.ball, angle - delta);
        const double measured = std::fabs(turned / (2 * delta));
        const double gain = ContactErrorGain(c.toAim, Rad(c.cut), kR);
        EXPECT_NEAR(gain, c.toAim / (27 * std::cos(Rad(c.cut))), 1e-9);
        EXPECT_NEAR(measured, gain, 2e-3 * gain) << "d " << c.toAim << " cut " << c.cut;
    }
}

TEST(PotChance, GainEdges)
{
    EXPECT_EQ(ContactErrorGain(0, 0, kR), 0.0);
    EXPECT_TRUE(std::isinf(ContactErrorGain(100, kPi / 2, kR)));
    EXPECT_TRUE(std::isinf(ContactErrorGain(100, 2.0, kR)));
    EXPECT_EQ(ContactErrorGain(100, 0, 0), 0.0);
    EXPECT_EQ(ContactErrorGain(-1, 0, kR), 0.0);
    EXPECT_EQ(ContactErrorGain(std::numeric_limits<double>::quiet_NaN(), 0, kR), 0.0);
}

TEST(PotChance, ThrowRisesToTheFrictionLimit)
{
    const struct {
        double cut, throwDegrees;
    } cases[] = {
        {0, 0}, {5, 0.7161}, {10, 1.4430}, {19, 2.8161}, {20, 2.8624}, {30, 2.8624}, {60, 2.8624}, {84, 2.8624},
        {90, 0}, {-10, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(ThrowRadians(Rad(c.cut)) * 180 / kPi, c.throwDegrees, 1e-3) << c.cut;
    EXPECT_NEAR(ThrowRadians(Rad(45), 0.1), std::atan(0.1), 1e-12);
    EXPECT_EQ(ThrowRadians(Rad(45), 0), 0.0);
}

TEST(PotChance, ChanceIsTheShareOfANormalSpread)
{
    const struct {
        double error, sigma, chance;
    } cases[] = {
        {1, 1, 0.682689}, {2, 1, 0.954500}, {3, 1, 0.997300}, {0.5, 1, 0.382925},
        {0, 1, 0},        {-1, 1, 0},       {1, 0, 0},        {1, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ChanceWithin(Rad(c.error), Rad(c.sigma)), c.chance, 1e-6) << c.error << " / " << c.sigma;
}

PotChanceOptions Level(double sigmaDegrees, bool withThrow = false)
{
    PotChanceOptions options;
    options.sigmaDegrees = sigmaDegrees;
    options.withThrow = withThrow;
    return options;
}

TEST(PotChance, StraightShotsWorkedByHand)
{
    // Into the corner along its diagonal (heading 45°): window atan(13.5 / travel), gain
    // toAim / (27 cos cut). Figures by hand: Δφmax = window / gain, P = erf(Δφmax / (σ √2)).
    const struct {
        double travel, toAim, cut, sigma;
        double maxErrorDegrees, chance;
    } cases[] = {
        {40, 33, 0, 0.5, 15.2587, 1.0},       // short, straight, near the pocket
        {200, 200, 0, 1, 0.52132, 0.39785},
        {200, 200, 0, 0.5, 0.52132, 0.70288},
        {200, 200, 30, 0.5, 0.45147, 0.63345},
        {200, 200, 60, 0.5, 0.26066, 0.39785},  // twice the gain: as the straight shot at σ 1°
        {400, 200, 0, 0.5, 0.26095, 0.39827},
        {200, 400, 0, 0.5, 0.26066, 0.39785},
        {200, 200, 0, 0.25, 0.52132, 0.96296},
    };
    for (const auto& c : cases) {
        const Layout s = LayOut(45, c.travel, c.toAim, c.cut);
        const PotChance pot = StraightPotChance(s.cue, s.ball, Corner(), kR, Level(c.sigma));
        EXPECT_TRUE(pot.makeable);
        EXPECT_NEAR(pot.cutDegrees, c.cut, 1e-3);
        EXPECT_NEAR(pot.window, std::atan(13.5 / c.travel), 1e-6);
        EXPECT_NEAR(pot.maxCueError * 180 / kPi, c.maxErrorDegrees, 2e-4 * c.maxErrorDegrees)
            << "travel " << c.travel << " to aim " << c.toAim << " cut " << c.cut;
        EXPECT_NEAR(pot.chance, c.chance, 2e-4) << "travel " << c.travel << " to aim " << c.toAim << " cut " << c.cut;
    }
}

TEST(PotChance, ChanceFallsWithTheCutAndTheDistances)
{
    const double cuts[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 84};
    double last = 2;
    for (double cut : cuts) {
        const Layout s = LayOut(45, 150, 150, cut);
        const double chance = StraightPotChance(s.cue, s.ball, Corner(), kR, Level(kSkilledSigmaDegrees)).chance;
        EXPECT_LT(chance, last) << "cut " << cut;
        EXPECT_GT(chance, 0.0) << "cut " << cut;
        last = chance;
    }
    const double distances[] = {60, 100, 200, 300, 500, 800};
    double lastTravel = 2, lastToAim = 2;
    for (double distance : distances) {
        const Layout far = LayOut(45, distance, 150, 30), longCue = LayOut(45, 150, distance, 30);
        const double byTravel = StraightPotChance(far.cue, far.ball, Corner(), kR, Level(kSkilledSigmaDegrees)).chance;
        const double byCue = StraightPotChance(longCue.cue, longCue.ball, Corner(), kR, Level(kSkilledSigmaDegrees)).chance;
        EXPECT_LT(byTravel, lastTravel) << "travel " << distance;
        EXPECT_LT(byCue, lastToAim) << "to aim " << distance;
        lastTravel = byTravel;
        lastToAim = byCue;
    }
}

TEST(PotChance, SteepSidePocketsAndUnmakeableCutsHaveNoChance)
{
    const struct {
        bool corner;
        double heading, cut;
        bool makeable;
        bool chance;
    } cases[] = {
        {false, 90, 0, true, true},     // straight into the side pocket
        {false, 40, 0, true, true},     // 50° off its axis: 0.64 of the mouth, room 3.9
        {false, 25, 0, true, false},    // 65° off: the ball no longer fits
        {true, 45, 84.9, true, true},
        {true, 45, 85, false, false},   // the planner's limit
        {true, 45, 100, false, false},
    };
    for (const auto& c : cases) {
        const Layout s = LayOut(c.heading, 200, 150, c.cut);
        const PotChance pot = StraightPotChance(s.cue, s.ball, c.corner ? Corner() : Side(), kR, Level(kBeginnerSigmaDegrees));
        EXPECT_EQ(pot.makeable, c.makeable) << c.heading << " cut " << c.cut;
        EXPECT_EQ(pot.chance > 0.0, c.chance) << c.heading << " cut " << c.cut;
        if (!c.chance) {
            EXPECT_EQ(pot.maxCueError, 0.0);
        }
    }
}

TEST(PotChance, LevelsOnTheReferenceShot)
{
    // A quarter of the layout-1 table (969 px) each way, into a corner along its diagonal.
    const double quarter = 969.0 / 4;
    const Layout s = LayOut(45, quarter, quarter, 0);
    const struct {
        double sigma, chance;
    } cases[] = {{kBeginnerSigmaDegrees, 0.2778}, {kSkilledSigmaDegrees, 0.5229}, {kExpertSigmaDegrees, 0.8450}};
    for (const auto& c : cases)
        EXPECT_NEAR(StraightPotChance(s.cue, s.ball, Corner(), kR, Level(c.sigma)).chance, c.chance, 5e-4) << c.sigma;
}

TEST(PotChance, ThrowComesOffTheWindow)
{
    const struct {
        double cut, loss;
    } cases[] = {{0, 0}, {10, Rad(1.4430)}, {30, std::atan(0.05)}, {60, std::atan(0.05)}};
    for (const auto& c : cases) {
        const Layout s = LayOut(45, 150, 150, c.cut);
        const PotChance plain = StraightPotChance(s.cue, s.ball, Corner(), kR, Level(0.5));
        const PotChance thrown = StraightPotChance(s.cue, s.ball, Corner(), kR, Level(0.5, true));
        EXPECT_EQ(plain.throwLoss, 0.0);
        EXPECT_NEAR(thrown.throwLoss, c.loss, 1e-5) << "cut " << c.cut;
        EXPECT_NEAR(thrown.maxCueError, (thrown.window - thrown.throwLoss) / thrown.gain, 1e-12);
        if (c.cut > 0) {
            EXPECT_LT(thrown.chance, plain.chance) << "cut " << c.cut;
        } else {
            EXPECT_NEAR(thrown.chance, plain.chance, 1e-9);
        }
    }
    // A long thin shot whose window throw eats up: travel 600 leaves atan(13.5 / 600) = 1.29°
    // against 2.86° of throw.
    const Layout thin = LayOut(45, 600, 150, 40);
    EXPECT_GT(StraightPotChance(thin.cue, thin.ball, Corner(), kR, Level(0.5)).chance, 0.0);
    EXPECT_EQ(StraightPotChance(thin.cue, thin.ball, Corner(), kR, Level(0.5, true)).chance, 0.0);
}

TEST(PotChance, BankWindowFromTheLastLeg)
{
    // The object ball at (300, 100) goes off the line y = 200 at (150, 200) into the side pocket
    // at the origin (axis down): last leg from (150, 200), 45° off the axis; travel
    // 180.28 + 250. Window atan((27 cos 45° − 13.5) / 430.28); the cue ball straight behind
    // the ball's way to the contact, 150 from its aim point: gain 150 / 27.
    const PlanPoint ball = At(300, 100), contact = At(150, 200);
    const double len = std::hypot(150.0, 100.0);
    const double ux = -150 / len, uy = 100 / len;
    const PlanPoint cue = At(300 - ux * (27 + 150), 100 - uy * (27 + 150));
    PotChanceOptions mirror = Level(0.5);
    mirror.cushionSpreadPerSigma = 0.0;
    const PotChance pot = BankPotChance(cue, ball, contact, Side(), kR, mirror);
    const double travel = len + std::hypot(150.0, 200.0);
    const double window = std::atan((27 * (200 / 250.0) - 13.5) / travel);
    EXPECT_TRUE(pot.makeable);
    EXPECT_NEAR(pot.cutDegrees, 0.0, 1e-3);
    EXPECT_NEAR(pot.window, window, 1e-6);
    EXPECT_NEAR(pot.gain, 150 / 27.0, 1e-4);
    EXPECT_NEAR(pot.chance, std::erf(window / (150 / 27.0) / (Rad(0.5) * std::sqrt(2.0))), 1e-5);

    // The cushion's own spread, 2σ over the last leg's share of the way, joins the cue's.
    const PotChance real = BankPotChance(cue, ball, contact, Side(), kR, Level(0.5));
    const double share = 250.0 / travel;
    const double spread = std::hypot(150 / 27.0 * Rad(0.5), share * 2.0 * Rad(0.5));
    EXPECT_NEAR(real.window, window, 1e-6);
    EXPECT_NEAR(real.chance, std::erf(window / (spread * std::sqrt(2.0))), 1e-5);
    EXPECT_LT(real.chance, pot.chance);
    EXPECT_NEAR(real.maxCueError, window * Rad(0.5) / spread, 1e-9);
    // The steadier player judges the cushion better too: a higher chance.
    EXPECT_GT(BankPotChance(cue, ball, contact, Side(), kR, Level(0.25)).chance, real.chance);
}

TEST(PotChance, CombinationMultipliesTheGains)
{
    // All in a line along the corner's diagonal: the second ball 100 from the pocket, the first
    // 100 behind the second's aim point, the cue ball 100 behind the first's: g1 = g2 = 100 / 27.
    const double h = kDiag;
    const double secondAt = 100, firstAt = secondAt + 27 + 100, cueAt = firstAt + 27 + 100;
    const PlanPoint second = At(h * secondAt, h * secondAt), first = At(h * firstAt, h * firstAt),
                    cue = At(h * cueAt, h * cueAt);
    const PotChance combo = CombinationPotChance(cue, first, second, Corner(), kR, Level(0.5));
    const double g = 100 / 27.0;
    EXPECT_TRUE(combo.makeable);
    EXPECT_NEAR(combo.gain, g * g, 1e-3);
    EXPECT_NEAR(combo.window, std::atan(13.5 / 100), 1e-6);
    EXPECT_NEAR(combo.maxCueError, std::atan(13.5 / 100) / (g * g), 1e-6);
    EXPECT_NEAR(combo.chance, 0.73770, 1e-4);  // erf(0.0097824 / (0.0087266 · 1.41421))
    // The same second ball potted straight from where the first ball stands is g times easier.
    const PotChance alone = StraightPotChance(first, second, Corner(), kR, Level(0.5));
    EXPECT_NEAR(alone.maxCueError, combo.maxCueError * g, 1e-6);

    // The first ball's throw reaches the second multiplied by g2: the cue ball cuts the first
    // ball 30°, coming in along its way (225°) turned by 30°, 100 from its aim point.
    const double a = Rad(225 + 30);
    const PlanPoint firstAim = At(first.x + h * 27, first.y + h * 27);
    const PlanPoint cutCue = At(firstAim.x - std::cos(a) * 100, firstAim.y - std::sin(a) * 100);
    const PotChance thrown = CombinationPotChance(cutCue, first, second, Corner(), kR, Level(0.5, true));
    EXPECT_NEAR(thrown.cutDegrees, 30, 1e-3);
    EXPECT_NEAR(thrown.secondCutDegrees, 0, 1e-3);
    EXPECT_NEAR(thrown.throwLoss, g * std::atan(0.05), 1e-4);
    EXPECT_EQ(thrown.chance, 0.0);  // 3.7 times 2.86° = 10.6° is more than the 7.7° window
}

TEST(PotChance, CombinationNeedsBothCutsMakeable)
{
    const double h = kDiag;
    const PlanPoint second = At(h * 100, h * 100);
    // The first ball beside the second's aim point, at right angles to the second's way.
    const PlanPoint first = At(h * 127 + h * 150, h * 127 - h * 150);
    const PlanPoint cue = At(first.x + 200, first.y - 50);
    const PotChance pot = CombinationPotChance(cue, first, second, Corner(), kR, Level(0.5));
    EXPECT_GE(pot.secondCutDegrees, kUnmakeableCutDegrees);
    EXPECT_FALSE(pot.makeable);
    EXPECT_EQ(pot.chance, 0.0);
}

TEST(PotChance, BadInputHasNoChance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Layout s = LayOut(45, 200, 200, 0);
    const PlanPoint bad = At(nan, 0);
    EXPECT_FALSE(StraightPotChance(bad, s.ball, Corner(), kR, Level(0.5)).makeable);
    EXPECT_FALSE(StraightPotChance(s.cue, bad, Corner(), kR, Level(0.5)).makeable);
    EXPECT_FALSE(StraightPotChance(s.cue, s.ball, MouthOfPocket(1, bad, kWidth, kWidth), kR, Level(0.5)).makeable);
    EXPECT_FALSE(StraightPotChance(s.cue, s.ball, Corner(), 0, Level(0.5)).makeable);
    EXPECT_FALSE(StraightPotChance(s.cue, s.ball, Corner(), nan, Level(0.5)).makeable);
    EXPECT_EQ(StraightPotChance(s.cue, s.ball, Corner(), kR, Level(0)).chance, 0.0);
    EXPECT_EQ(StraightPotChance(s.cue, s.ball, Corner(), kR, Level(nan)).chance, 0.0);
    EXPECT_FALSE(BankPotChance(s.cue, s.ball, bad, Corner(), kR, Level(0.5)).makeable);
    EXPECT_FALSE(CombinationPotChance(s.cue, bad, s.ball, Corner(), kR, Level(0.5)).makeable);
    EXPECT_EQ(StraightPotChance(s.cue, s.ball, MouthOfPocket(9, At(0, 0), kWidth, kWidth), kR, Level(0.5)).chance, 0.0);
    // The cue ball on its aim point: every stroke that reaches the ball pots it.
    const Layout touching = LayOut(45, 200, 0, 0);
    const PotChance close = StraightPotChance(touching.cue, touching.ball, Corner(), kR, Level(0.5));
    EXPECT_NEAR(close.gain, 0.0, 1e-5);
    EXPECT_NEAR(close.maxCueError, kPi / 2, 1e-12);
    EXPECT_NEAR(close.chance, 1.0, 1e-12);
}

}  // namespace

// The clearance to a ball beside a way against the exact contact: the cue's direction swept
// over ±6σ, the object ball's way found from where the turned cue ball meets it, a stroke
// counted when the object ball's direction stays within its window and neither ball's way
// comes within a diameter of the passer, weighted by the normal spread. The planner's window
// narrowed to first order agrees within a percent or so, on either side of either way.
TEST(PotChance, ClearanceToAPassingBallAgainstTheExactContact)
{
    const double sigma = Rad(0.5);
    const Layout s = LayOut(45, 200, 200, 30);
    const PocketMouth mouth = Corner();
    const PotChance pot = StraightPotChance(s.cue, s.ball, mouth, kR, Level(0.5));
    ASSERT_TRUE(pot.makeable);
    const PlanPoint aim = GhostBallAim(s.ball, mouth.point, static_cast<float>(2 * kR));
    const double window = pot.window;
    const double ox = s.ball.x, oy = s.ball.y, travel = std::hypot(mouth.point.x - ox, mouth.point.y - oy);
    const double heading = std::atan2(mouth.point.y - oy, mouth.point.x - ox);
    const auto segmentDistance = [](double px, double py, double ax, double ay, double bx, double by) {
        const double vx = bx - ax, vy = by - ay;
        const double t = std::fmax(0.0, std::fmin(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)));
        return std::hypot(px - ax - t * vx, py - ay - t * vy);
    };
    const auto exact = [&](const PlanPoint* passers, int passerCount) {
        const double u0 = std::atan2(aim.y - s.cue.y, aim.x - s.cue.x);
        const double step = sigma / 400.0;
        double sum = 0.0;
        for (double d = -6.0 * sigma; d <= 6.0 * sigma; d += step) {
            const double ux = std::cos(u0 + d), uy = std::sin(u0 + d);
            // Where the cue ball's centre first comes a diameter from the object ball's.
            const double wx = ox - s.cue.x, wy = oy - s.cue.y;
            const double along = wx * ux + wy * uy, miss2 = wx * wx + wy * wy - along * along;
            if (miss2 >= 4 * kR * kR) continue;
            const double reach = along - std::sqrt(4 * kR * kR - miss2);
            const double gx = s.cue.x + reach * ux, gy = s.cue.y + reach * uy;
            double psi = std::atan2(oy - gy, ox - gx) - heading;
            psi = std::remainder(psi, 2 * kPi);
            if (std::fabs(psi) > window) continue;
            const double ex = ox + travel * std::cos(heading + psi), ey = oy + travel * std::sin(heading + psi);
            bool touched = false;
            for (int k = 0; k < passerCount; ++k)
                touched = touched || segmentDistance(passers[k].x, passers[k].y, s.cue.x, s.cue.y, gx, gy) < 2 * kR ||
                          segmentDistance(passers[k].x, passers[k].y, ox, oy, ex, ey) < 2 * kR;
            if (touched) continue;
            sum += std::exp(-0.5 * d * d / (sigma * sigma)) * step;
        }
        return sum / (sigma * std::sqrt(2 * kPi));
    };
    const PassingWay ways[] = {{s.cue, aim, 1.0, 0.0, 0, -1}, {s.ball, mouth.point, -pot.gain, 0.0, 0, -1}};
    // The first ball of the list is the object ball itself (skipped by both ways).
    ASSERT_NEAR(exact(nullptr, 0), pot.chance, 0.01);
    struct Passer {
        int way;         // 0 the cue ball's, 1 the object ball's
        double share;    // how far along it
        double side;     // +1 on the positive side of the cross product, -1 the other
        double gap;      // pixels beyond a diameter
    };
    const auto place = [&](const Passer& p) {
        const PassingWay& way = ways[p.way];
        const double dx = way.to.x - way.from.x, dy = way.to.y - way.from.y, length = std::hypot(dx, dy);
        const double offset = p.side * (2 * kR + p.gap);  // along (-dy, dx)
        return At(way.from.x + p.share * dx - offset * dy / length, way.from.y + p.share * dy + offset * dx / length);
    };
    // One passer, either side of either way; then one beside each way, on the sides that
    // close the window's same end or its two ends (which only the error's sign through the
    // contact tells apart).
    const std::vector<std::vector<Passer>> cases = {
        {{0, 0.5, 1, 0.3}},  {{0, 0.5, -1, 0.3}}, {{0, 0.8, 1, 4}},  {{0, 0.8, -1, 4}},  {{1, 0.5, 1, 0.3}},
        {{1, 0.5, -1, 0.3}}, {{1, 0.85, 1, 3}},  {{1, 0.85, -1, 3}}, {{1, 0.6, 1, 40}}, {{0, 0.3, -1, 40}},
        {{0, 0.7, 1, 1}, {1, 0.7, 1, 1}},        {{0, 0.7, 1, 1}, {1, 0.7, -1, 1}},
        {{0, 0.9, -1, 0.5}, {1, 0.4, -1, 0.5}},  {{0, 0.9, -1, 0.5}, {1, 0.4, 1, 0.5}},
    };
    for (const std::vector<Passer>& c : cases) {
        std::vector<PlanPoint> balls = {s.ball};
        for (const Passer& p : c) balls.push_back(place(p));
        const double got = PassingClearance(pot, ways, 2, balls.data(), static_cast<int>(balls.size()), kR, sigma);
        const double want = exact(balls.data() + 1, static_cast<int>(c.size()));
        const Passer& p = c[0];
        EXPECT_NEAR(got, want, 0.012) << c.size() << " passers, the first: way " << p.way << " at " << p.share << " side "
                                      << p.side << " gap " << p.gap;
        EXPECT_LE(got, pot.chance);
        if (c.size() == 1 && p.gap < 1) {
            EXPECT_LT(got, pot.chance - 0.1) << "a near miss is not a sure shot";
        }
        if (c.size() == 1 && p.gap > 30) {
            EXPECT_NEAR(got, pot.chance, 1e-3) << "a ball well clear leaves the chance as it was";
        }
    }
}

// What the clearance leaves alone: balls behind a way's start or past its end, the balls a way
// skips, ways without length or gain; bad input.
TEST(PotChance, ClearanceEdges)
{
    const double sigma = Rad(0.5);
    const Layout s = LayOut(45, 200, 200, 0);
    const PotChance pot = StraightPotChance(s.cue, s.ball, Corner(), kR, Level(0.5));
    const PlanPoint aim = GhostBallAim(s.ball, At(0, 0), static_cast<float>(2 * kR));
    const PassingWay ways[] = {{s.cue, aim, 1.0, 0.0, 0, -1}, {s.ball, At(0, 0), -pot.gain, 0.0, 0, -1}};
    // Straight along the diagonal: behind the cue ball, past the pocket, and the object ball itself.
    const double ux = aim.x - s.cue.x, uy = aim.y - s.cue.y, n = std::hypot(ux, uy);
    const PlanPoint behind = At(s.cue.x - 40 * ux / n - 28 * uy / n, s.cue.y - 40 * uy / n + 28 * ux / n);
    const PlanPoint past = At(-30 + 28 * kDiag, -30 - 28 * kDiag);
    const PlanPoint beside = At(s.ball.x - 20, s.ball.y + 20);  // close beside the object ball's way
    const PlanPoint list[] = {s.ball, behind, past};
    EXPECT_DOUBLE_EQ(PassingClearance(pot, ways, 2, list, 3, kR, sigma), pot.chance);
    const PlanPoint skipped[] = {beside};
    PassingWay skipping[] = {ways[0], ways[1]};
    skipping[0].skipA = skipping[1].skipA = 0;
    EXPECT_DOUBLE_EQ(PassingClearance(pot, skipping, 2, skipped, 1, kR, sigma), pot.chance);
    PassingWay still[] = {{s.cue, s.cue, 1.0, 0.0, -1, -1}, {s.ball, At(0, 0), 0.0, 0.0, -1, -1}};
    const PlanPoint near[] = {At(s.ball.x - 20, s.ball.y + 20)};
    EXPECT_DOUBLE_EQ(PassingClearance(pot, still, 2, near, 1, kR, sigma), pot.chance);
    EXPECT_DOUBLE_EQ(PassingClearance(pot, ways, 2, nullptr, 0, kR, sigma), pot.chance);
    EXPECT_DOUBLE_EQ(PassingClearance(pot, nullptr, 0, list, 3, kR, sigma), pot.chance);
    EXPECT_EQ(PassingClearance(pot, ways, 2, list, 3, kR, 0.0), 0.0);
    EXPECT_EQ(PassingClearance(pot, ways, 2, list, 3, kR, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(PassingClearance(PotChance{}, ways, 2, list, 3, kR, sigma), 0.0);
}

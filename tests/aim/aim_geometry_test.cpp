// Ghost-ball aim points, the nearest aim point, pixel rounding and the aim discs.
#include <gtest/gtest.h>

#include <cmath>

#include "aim/aim_geometry.h"

namespace {

// Layout 1 pockets of a window at (left, top), and a locked ball at (cx, cy).
void SetLayout1(TableSnapshot& t, float cx, float cy, int left = 0, int top = 0)
{
    t.ballRadius = 13.5f;
    t.ballDiameter = 27.0f;
    t.pocketLeftX = left + 41;
    t.pocketRightX = left + 983;
    t.pocketTopY = top + 64;
    t.pocketBottomY = top + 546;
    t.pocketMiddleX = left + 513;
    t.pocketTopMiddleY = top + 56;
    t.pocketBottomMiddleY = top + 555;
    t.targetX = cx;
    t.targetY = cy;
    t.targetTag = 900;
}

TEST(ComputeAimPoints, WorkedExampleToThePixel)
{
    TableSnapshot t;
    SetLayout1(t, 200.0f, 200.0f);
    ComputeAimPoints(t);
    const struct {
        double x, y;
        int px, py;
    } expected[6] = {{220.518, 217.550, 221, 218}, {173.398, 204.620, 173, 205}, {211.274, 175.466, 211, 175},
                     {175.304, 189.087, 175, 189}, {175.471, 211.285, 175, 211}, {182.144, 179.748, 182, 180}};
    for (int k = 0; k < 6; ++k) {
        const AimPoint p = t.aimPoints[k].Load();
        EXPECT_NEAR(p.x, expected[k].x, 0.001) << "aim point " << k + 1;
        EXPECT_NEAR(p.y, expected[k].y, 0.001) << "aim point " << k + 1;
        EXPECT_EQ(RoundCoord(p.x), expected[k].px) << "aim point " << k + 1;
        EXPECT_EQ(RoundCoord(p.y), expected[k].py) << "aim point " << k + 1;
        EXPECT_EQ(p.tag, 900);
    }
}

TEST(ComputeAimPoints, EveryPointIsOneDiameterBeyondTheBallAwayFromItsPocket)
{
    const float centres[][2] = {{100.5f, 90.0f}, {512.0f, 300.0f}, {900.0f, 500.5f}, {700.0f, 120.0f}};
    for (auto [left, top] : {std::pair{0, 0}, std::pair{150, 80}}) {
        for (const auto& c : centres) {
            TableSnapshot t;
            const float cx = c[0] + left, cy = c[1] + top;
            SetLayout1(t, cx, cy, left, top);
            ComputeAimPoints(t);
            const float pockets[6][2] = {{float(t.pocketLeftX), float(t.pocketTopY)},
                                         {float(t.pocketRightX), float(t.pocketTopY)},
                                         {float(t.pocketLeftX), float(t.pocketBottomY)},
                                         {float(t.pocketRightX), float(t.pocketBottomY)},
                                         {float(t.pocketMiddleX), float(t.pocketTopMiddleY)},
                                         {float(t.pocketMiddleX), float(t.pocketBottomMiddleY)}};
            for (int k = 0; k < 6; ++k) {
                const AimPoint p = t.aimPoints[k].Load();
                EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 27.0, 1e-3) << k + 1;
                // Pocket, centre and aim point on one line, the centre between the other two.
                const double toPocketX = pockets[k][0] - cx, toPocketY = pockets[k][1] - cy;
                const double toAimX = p.x - cx, toAimY = p.y - cy;
                const double cross = toPocketX * toAimY - toPocketY * toAimX;
                const double dot = toPocketX * toAimX + toPocketY * toAimY;
                EXPECT_NEAR(cross / std::hypot(toPocketX, toPocketY), 0.0, 1e-3) << k + 1;
                EXPECT_LT(dot, 0.0) << k + 1;
            }
        }
    }
}

TEST(ComputeAimPoints, BallOnTheMiddleLineAimsStraightDownAndUp)
{
    TableSnapshot t;
    SetLayout1(t, 513.0f, 300.0f);
    ComputeAimPoints(t);
    const AimPoint top = t.aimPoints[4].Load(), bottom = t.aimPoints[5].Load();
    EXPECT_EQ(top.x, 513.0f);
    EXPECT_EQ(top.y, 327.0f);
    EXPECT_EQ(bottom.x, 513.0f);
    EXPECT_EQ(bottom.y, 273.0f);
}

TEST(NearestAimPoint, ClosestWithinTheLimitLowerNumberOnTies)
{
    const AimPoint points[6] = {{100, 100}, {200, 100}, {100, 200}, {200, 200}, {150, 90}, {150, 210}};
    const struct {
        int x, y, expected;
    } cases[] = {
        {200, 100, 2}, {201, 199, 4}, {150, 95, 5}, {150, 205, 6},
        {150, 150, 5},  // 5 and 6 are 60 away, 1..4 about 70.7: 5 is nearest
        {150, 100, 5},  // 1 and 2 both 50 away, 5 is 10 away
        {150, 20, 5},   // 70 from 5 (4900 < 9000)
        {400, 400, 1},  // nothing within reach
        {200, 5, 1},    // point 2 is nearest but 95 away (9025): not within reach
        {200, 6, 2},    // 94 away (8836)
        {150, 0, 5},    // 90 from point 5: 8100
        {175, 150, 2},  // 2 and 4 tie (25, 50), 5 and 6 (25, 60): 2 wins the tie over 4
    };
    for (const auto& c : cases) EXPECT_EQ(NearestAimPoint(points, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(NearestAimPoint, ReachGrowsWithTheDisplayScale)
{
    // Only aim point 2 lies anywhere near the pointers.
    const AimPoint points[6] = {{1000, 1000}, {200, 100}, {1100, 1000}, {1200, 1000}, {1300, 1000}, {1400, 1000}};
    const struct {
        int x, y;
        double scale;
        int expected;
    } cases[] = {
        {200, 5, 1.0, 1},    // 95 away (9025): beyond the reach at 100 %
        {200, 5, 1.25, 2},   // within 9000 x 1.5625
        {200, -42, 1.5, 2},  // 142 away (20164 < 20250)
        {200, -43, 1.5, 1},  // 143 away (20449)
        {200, -89, 2.0, 2},  // 189 away (35721 < 36000)
        {200, -90, 2.0, 1},  // 190 away (36100)
        {203, 104, 1.0, 2},  // within reach at any scale
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestAimPoint(points, c.x, c.y, c.scale), c.expected) << c.x << "," << c.y << " at " << c.scale;
}

TEST(NearestAimPoint, ReadsTheSnapshot)
{
    TableSnapshot t;
    SetLayout1(t, 200.0f, 200.0f);
    ComputeAimPoints(t);
    EXPECT_EQ(NearestAimPoint(t, 221, 218), 1);
    EXPECT_EQ(NearestAimPoint(t, 173, 205), 2);
    EXPECT_EQ(NearestAimPoint(t, 182, 180), 6);
    // Pointer on the right of the ball: a left pocket's aim point is the nearest.
    const int k = NearestAimPoint(t, 215, 200);
    EXPECT_TRUE(k == 1 || k == 3) << k;
}

TEST(RoundCoord, TheWholePartBelowPlusOneAboveOneHalf)
{
    const struct {
        float value;
        int expected;
    } cases[] = {{12.5f, 12},     {12.500001f, 13}, {12.51f, 13},     {12.0f, 12},       {12.49f, 12},
                 {0.0f, 0},       {1919.75f, 1920}, {0.5f, 0},        {0.75f, 1},        {-2.7f, -3},
                 {-2.2f, -2},     {-2.5f, -3},      {-2.49f, -2},     {-0.6f, -1},       {-0.4f, 0},
                 {-223.6f, -224}, {-1.0f, -1},      {-1920.0f, -1920}, {-0.5f, -1},      {NAN, 0},
                 {INFINITY, 0},   {3.0e9f, 0},      {-3.0e9f, 0}};
    for (const auto& c : cases) EXPECT_EQ(RoundCoord(c.value), c.expected) << c.value;
}

TEST(RoundCoord, AMonitorLeftOfThePrimaryGivesTheSamePixelsShifted)
{
    // A game 1920 pixels further left has every aim coordinate 1920 lower: its pixel must be
    // exactly 1920 lower too, on both sides of a half (values exact in float).
    for (int k = 0; k < 64; ++k) {
        const float fraction = static_cast<float>(k) / 64.0f;
        for (const float whole : {0.0f, 1.0f, 223.0f, 1000.0f}) {
            const float value = whole + fraction;
            EXPECT_EQ(RoundCoord(value - 1920.0f), RoundCoord(value) - 1920) << value;
            EXPECT_EQ(RoundCoord(value - 2048.0f), RoundCoord(value) - 2048) << value;
        }
    }
}

TEST(InsideAnyAimDisc, StrictlyInsideRadiusMinusOne)
{
    AimPoint points[6] = {{100.0f, 100.0f}, {500, 500}, {500, 500}, {500, 500}, {500, 500}, {300.1f, 300.0f}};
    const struct {
        float radius;
        int x, y;
        bool inside;
    } cases[] = {
        {16.0f, 115, 100, false},  // 15.0 away: on the rim, not inside
        {16.0f, 114, 100, true},
        {16.0f, 315, 300, true},   // 14.9 away from (300.1, 300)
        {16.0f, 285, 300, false},  // 15.1 away
        {13.5f, 112, 100, true},   // 12.0 < 12.5
        {13.5f, 109, 109, false},  // 9 * sqrt(2) = 12.73, beyond 12.5
        {13.5f, 108, 109, true},   // 12.04
        {13.5f, 100, 113, false},
        {13.5f, 800, 800, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InsideAnyAimDisc(points, c.radius, c.x, c.y), c.inside) << c.radius << " " << c.x << "," << c.y;
    }
}

}  // namespace

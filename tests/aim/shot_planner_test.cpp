// Shot planner geometry: pockets and cushions from the table geometry, mirrored pockets,
// bank contacts, the reach of a path, ghost-ball aim points, cut angles and their labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "aim/aim_geometry.h"
#include "aim/shot_planner.h"

namespace {

// The geometry a table search sets for a layout and a window at (left, top).
void SetTableGeometry(TableSnapshot& t, int layout, int left = 0, int top = 0)
{
    // Layout 1 takes the first value of each pair and any other layout the second; every position
    // is shifted by the window offset, except that the middle pockets' x is 513 for both layouts.
    const bool one = layout == 1;
    t.windowLeft = left;
    t.windowTop = top;
    t.layout = layout;
    t.ballRadius = one ? 13.5f : 16.0f;
    t.ballDiameter = one ? 27.0f : 32.0f;
    t.playLeft = left + (one ? 28 : 56);
    t.playTop = top + (one ? 52 : 78);
    t.playRight = left + (one ? 997 : 969);
    t.playBottom = top + (one ? 558 : 540);
    t.pocketLeftX = left + (one ? 41 : 72);
    t.pocketRightX = left + (one ? 983 : 952);
    t.pocketTopY = top + (one ? 64 : 97);
    t.pocketBottomY = top + (one ? 546 : 521);
    t.pocketMiddleX = left + 513;
    t.pocketTopMiddleY = top + (one ? 56 : 83);
    t.pocketBottomMiddleY = top + (one ? 555 : 536);
    t.tableFound = 1;
}

TEST(ShotGeometry, PocketsAndCushionsFollowTheTableGeometry)
{
    TableSnapshot t;
    SetTableGeometry(t, 1, 100, 50);
    PlanPoint p[kPockets];
    PlanPocketPoints(t, p);
    // Pockets 1 to 4 are the corners, top left, top right, bottom left and bottom right, then the
    // top and bottom middle; for example pocket 1 is (41 + 100, 64 + 50).
    const float pockets[kPockets][2] = {{141, 114}, {1083, 114}, {141, 596}, {1083, 596}, {613, 106}, {613, 605}};
    for (int k = 0; k < kPockets; ++k) {
        EXPECT_EQ(p[k].x, pockets[k][0]) << "pocket " << k + 1;
        EXPECT_EQ(p[k].y, pockets[k][1]) << "pocket " << k + 1;
    }

    Cushion c[kCushions];
    // Each cushion's span runs between the pocket points at its ends, and its line is the play
    // edge moved inward by one ball radius, so the top line is 102 + 13.5 = 115.5.
    CushionsOf(t, c);
    // Lines: play area 128..1097 x 102..608 moved inward by 13.5.
    const Cushion expected[kCushions] = {
        {1, CushionSide::Top, 115.5f, 141, 613, 1, 5},     {2, CushionSide::Top, 115.5f, 613, 1083, 5, 2},
        {3, CushionSide::Bottom, 594.5f, 141, 613, 3, 6},  {4, CushionSide::Bottom, 594.5f, 613, 1083, 6, 4},
        {5, CushionSide::Left, 141.5f, 114, 596, 1, 3},    {6, CushionSide::Right, 1083.5f, 114, 596, 2, 4},
    };
    for (int i = 0; i < kCushions; ++i) {
        EXPECT_EQ(c[i].number, expected[i].number);
        EXPECT_EQ(c[i].side, expected[i].side) << "cushion " << i + 1;
        EXPECT_EQ(c[i].line, expected[i].line) << "cushion " << i + 1;
        EXPECT_EQ(c[i].spanFrom, expected[i].spanFrom) << "cushion " << i + 1;
        EXPECT_EQ(c[i].spanTo, expected[i].spanTo) << "cushion " << i + 1;
        EXPECT_EQ(c[i].firstPocket, expected[i].firstPocket) << "cushion " << i + 1;
        EXPECT_EQ(c[i].secondPocket, expected[i].secondPocket) << "cushion " << i + 1;
    }
}

TEST(ShotGeometry, PocketsOnACushionsOwnSideGetNoBank)
{
    TableSnapshot t;
    SetTableGeometry(t, 2);
    Cushion c[kCushions];
    CushionsOf(t, c);
    // Bit k - 1 set: pocket k lies on the cushion's side.
    const int onSide[kCushions] = {0b010011, 0b010011, 0b101100, 0b101100, 0b000101, 0b001010};
    for (int i = 0; i < kCushions; ++i)
        for (int k = 1; k <= kPockets; ++k)
            EXPECT_EQ(PocketOnSide(c[i], k), ((onSide[i] >> (k - 1)) & 1) != 0)
                << "cushion " << i + 1 << " pocket " << k;
}

// Mirroring reflects the pocket across the cushion line, so the new coordinate is twice the line
// minus the old one.
TEST(ShotGeometry, MirroredPocketsAcrossEachCushion)
{
    TableSnapshot t;
    SetTableGeometry(t, 1);  // lines: top 65.5, bottom 544.5, left 41.5, right 983.5
    Cushion c[kCushions];
    CushionsOf(t, c);
    PlanPoint p[kPockets];
    PlanPocketPoints(t, p);
    const struct {
        int cushion, pocket;
        float x, y;
    } cases[] = {
        {1, 3, 41, 131 - 546},   {1, 6, 513, 131 - 555},  {2, 4, 983, 131 - 546},  {3, 1, 41, 1089 - 64},
        {4, 5, 513, 1089 - 56},  {5, 2, 83 - 983, 64},    {5, 6, 83 - 513, 555},   {6, 1, 1967 - 41, 64},
        {6, 5, 1967 - 513, 56},  {6, 3, 1967 - 41, 546},
    };
    for (const auto& k : cases) {
        const PlanPoint m = MirrorAcross(c[k.cushion - 1], p[k.pocket - 1]);
        EXPECT_EQ(m.x, k.x) << "cushion " << k.cushion << " pocket " << k.pocket;
        EXPECT_EQ(m.y, k.y) << "cushion " << k.cushion << " pocket " << k.pocket;
    }
}

// The contact splits the way along the cushion in proportion to the target's and pocket's
// distances from the line, and must fall strictly inside the span.
TEST(ShotGeometry, BankContactMustLieStrictlyWithinTheCushionsSpan)
{
    const Cushion top{1, CushionSide::Top, 100.0f, 0.0f, 50.0f, 1, 5};
    const Cushion bottom{3, CushionSide::Bottom, 300.0f, 0.0f, 100.0f, 3, 6};
    const Cushion left{5, CushionSide::Left, 10.0f, 0.0f, 100.0f, 1, 3};
    const Cushion right{6, CushionSide::Right, 200.0f, 0.0f, 100.0f, 2, 4};
    const struct {
        const Cushion* cushion;
        PlanPoint target, pocket;
        bool valid;
        PlanPoint contact;
        const char* what;
    } cases[] = {
        // Target 20 from the line, pocket 40: the contact is a third of the way along.
        {&top, {20, 120}, {50, 140}, true, {30, 100}, "inside"},
        {&top, {20, 120}, {107, 140}, true, {49, 100}, "just inside the span end"},
        {&top, {20, 120}, {110, 140}, false, {}, "exactly at the span end"},
        {&top, {20, 120}, {200, 140}, false, {}, "beyond the span"},
        {&top, {-20, 120}, {-5, 140}, false, {}, "before the span start"},
        {&top, {0, 120}, {0, 140}, false, {}, "exactly at the span start"},
        {&top, {20, 100}, {50, 140}, false, {}, "target on the line"},
        {&top, {20, 90}, {50, 140}, false, {}, "target behind the line"},
        {&top, {20, 120}, {50, 99}, false, {}, "pocket behind the line"},
        {&bottom, {20, 280}, {80, 240}, true, {35, 300}, "bottom"},
        {&left, {30, 20}, {70, 80}, true, {10, 35}, "left"},
        {&right, {180, 20}, {140, 80}, true, {200, 35}, "right"},
        {&right, {180, 20}, {140, 400}, false, {}, "right, beyond the span"},
    };
    for (const auto& c : cases) {
        // The contact is preset to (-1, -1) and compared only when the call reports a valid bank.
        PlanPoint contact{-1, -1};
        EXPECT_EQ(BankContact(*c.cushion, c.target, c.pocket, &contact), c.valid) << c.what;
        if (c.valid) {
            EXPECT_FLOAT_EQ(contact.x, c.contact.x) << c.what;
            EXPECT_FLOAT_EQ(contact.y, c.contact.y) << c.what;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN target or an infinite pocket coordinate gives no contact.
    EXPECT_FALSE(BankContact(top, {nan, 120}, {50, 140}, nullptr));
    EXPECT_FALSE(BankContact(top, {20, 120}, {50, std::numeric_limits<float>::infinity()}, nullptr));
}

TEST(ShotGeometry, BankContactsOnTheTableReflectLikeAMirror)
{
    // For every cushion and every pocket of another side: the contact lies on the cushion
    // line and on the straight line from the target to the mirrored pocket.
    TableSnapshot t;
    // A negative window offset and targets on half pixels test the reflection in shifted
    // coordinates.
    SetTableGeometry(t, 2, -300, 40);
    Cushion c[kCushions];
    CushionsOf(t, c);
    PlanPoint p[kPockets];
    PlanPocketPoints(t, p);
    const PlanPoint targets[] = {
        {-300 + 400.5f, 40 + 300.0f}, {-300 + 150.0f, 40 + 200.5f}, {-300 + 800.0f, 40 + 450.0f}};
    int valid = 0;
    for (const PlanPoint& target : targets) {
        for (const Cushion& cushion : c) {
            for (int k = 1; k <= kPockets; ++k) {
                if (PocketOnSide(cushion, k)) continue;
                PlanPoint contact;
                if (!BankContact(cushion, target, p[k - 1], &contact)) continue;
                ++valid;
                const bool horizontal = cushion.side == CushionSide::Top || cushion.side == CushionSide::Bottom;
                EXPECT_EQ(horizontal ? contact.y : contact.x, cushion.line);
                const float along = horizontal ? contact.x : contact.y;
                EXPECT_GT(along, cushion.spanFrom);
                EXPECT_LT(along, cushion.spanTo);
                const PlanPoint m = MirrorAcross(cushion, p[k - 1]);
                // Cross product of the vectors from the target to the mirrored pocket and to the
                // contact; divided by the first vector's length it is the contact's distance from
                // that line.
                const double cross = (double(m.x) - target.x) * (double(contact.y) - target.y) -
                                     (double(m.y) - target.y) * (double(contact.x) - target.x);
                EXPECT_NEAR(cross / std::hypot(double(m.x) - target.x, double(m.y) - target.y), 0.0, 1e-3)
                    << "cushion " << cushion.number << " pocket " << k;
            }
        }
    }
    EXPECT_GT(valid, 10);  // the loop did test something
}

// A point is within reach when its distance from the segment is at most the radius, with round
// caps one radius around each end.
TEST(ShotGeometry, ReachIsOneRadiusEitherSideAndAroundTheEnds)
{
    const PlanPoint a{100, 300}, b{400, 300};
    const PlanPoint ha{100, 300.5f}, hb{400, 300.5f};  // centres on half pixels
    const PlanPoint da{0, 0}, db{300, 400};             // a 3-4-5 diagonal, 500 long
    const struct {
        PlanPoint a, b;
        double x, y, radius;
        bool within;
        const char* what;
    } cases[] = {
        {a, b, 200, 316, 16, true, "exactly one radius below"},
        {a, b, 200, 317, 16, false, "one pixel beyond"},
        {a, b, 200, 284, 16, true, "exactly one radius above"},
        {a, b, 200, 283, 16, false, "one pixel beyond, above"},
        {a, b, 84, 300, 16, true, "one radius before the start"},
        {a, b, 83, 300, 16, false, "one pixel further before the start"},
        {a, b, 416, 300, 16, true, "one radius past the end"},
        {a, b, 417, 300, 16, false, "one pixel further past the end"},
        {a, b, 88, 288, 16, false, "diagonal past the start corner (17 away)"},
        {a, b, 95, 312, 13, true, "5-12-13 off the start"},
        {a, b, 95, 312, 12.99, false, "5-12-13 off the start, a shade shorter"},
        {ha, hb, 250, 314, 13.5, true, "half-pixel line, 13.5 below"},
        {ha, hb, 250, 315, 13.5, false, "half-pixel line, one pixel beyond"},
        {ha, hb, 250, 287, 13.5, true, "half-pixel line, 13.5 above"},
        {ha, hb, 250, 286, 13.5, false, "half-pixel line, one pixel beyond above"},
        {da, db, 154, 197, 5, true, "diagonal, 5 across"},
        {da, db, 155, 197, 5, false, "diagonal, 5.8 across"},
        {a, a, 100, 316, 16, true, "a point: its disc"},
        {a, a, 101, 316, 16, false, "a point: just outside its disc"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithinReach(c.x, c.y, c.a, c.b, c.radius), c.within) << c.what;
}

// A ghost ball aim for each pocket must equal the aim point computed by the lock's geometry, with
// and without a window offset.
TEST(ShotGeometry, GhostBallAimIsOneDiameterBehindTheTarget)
{
    // For a pocket it is the aim point of the lock's aim geometry.
    for (auto [left, top] : {std::pair{0, 0}, std::pair{150, -80}}) {
        for (auto [x, y] : {std::pair{200.0f, 200.0f}, std::pair{512.5f, 300.0f}, std::pair{900.0f, 500.5f}}) {
            TableSnapshot t;
            SetTableGeometry(t, 1, left, top);
            t.targetX = x + left;
            t.targetY = y + top;
            t.targetTag = 900;
            ComputeAimPoints(t);
            PlanPoint p[kPockets];
            PlanPocketPoints(t, p);
            for (int k = 0; k < kPockets; ++k) {
                const PlanPoint aim = GhostBallAim({t.targetX, t.targetY}, p[k], 27.0f);
                EXPECT_NEAR(aim.x, t.aimPoints[k].x.Get(), 1e-3) << "pocket " << k + 1;
                EXPECT_NEAR(aim.y, t.aimPoints[k].y.Get(), 1e-3) << "pocket " << k + 1;
            }
        }
    }
    // When the target and the pocket coincide there is no direction, and the aim point is the
    // target itself.
    const PlanPoint same = GhostBallAim({10, 20}, {10, 20}, 32.0f);
    EXPECT_EQ(same.x, 10.0f);
    EXPECT_EQ(same.y, 20.0f);
}

TEST(ShotGeometry, CutAnglesAndTheMakeableLimit)
{
    // Cue moving to the right; the target leaves at the given angle.
    const struct {
        double degrees;
        bool makeable;
    } cases[] = {{0.0, true},   {45.0, true},   {84.9, true},   {85.01, false},
                 {90.0, false}, {135.0, false}, {180.0, false}};
    for (const auto& c : cases) {
        const double rad = c.degrees * 3.14159265358979323846 / 180.0;
        const PlanPoint target{500, 300};
        const PlanPoint goal{static_cast<float>(500 + 400 * std::cos(rad)),
                             static_cast<float>(300 + 400 * std::sin(rad))};
        // The cue ball moves from (100, 280) to the aim point (300, 280), straight to the right,
        // and the angle is measured between that motion and the line from the target to the goal.
        const double angle = CutAngleDegrees({100, 280}, {300, 280}, target, goal);
        EXPECT_NEAR(angle, c.degrees, 1e-4);
        EXPECT_EQ(IsMakeableCut(angle), c.makeable) << c.degrees;
        // The side of the cut does not matter.
        const PlanPoint mirrored{goal.x, 600 - goal.y};
        EXPECT_NEAR(CutAngleDegrees({100, 280}, {300, 280}, target, mirrored), c.degrees, 1e-4);
    }
    EXPECT_TRUE(IsMakeableCut(84.9));
    // The limit is exclusive: the double just below 85 is makeable and 85 is not; negative and NaN
    // angles are not makeable.
    EXPECT_TRUE(IsMakeableCut(std::nextafter(85.0, 0.0)));
    EXPECT_FALSE(IsMakeableCut(85.0));
    EXPECT_FALSE(IsMakeableCut(-1.0));
    EXPECT_FALSE(IsMakeableCut(std::numeric_limits<double>::quiet_NaN()));
    // With the cue ball already at the aim point there is no direction of motion and the cut is 0.
    EXPECT_EQ(CutAngleDegrees({1, 1}, {1, 1}, {5, 5}, {9, 9}), 0.0);  // cue already at the aim point
}

// Degrees are cut down, not rounded, so 35.99 shows as 35; 85 and above, and NaN, get the
// unmakeable label.
TEST(ShotGeometry, CutLabelCutsTheDegreesDown)
{
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {0.0, "切角 0°"},       {0.99, "切角 0°"},      {35.0, "切角 35°"},  {35.99, "切角 35°"},
        {84.99, "切角 84°"},    {85.0, "无法打进"},     {97.5, "无法打进"},  {180.0, "无法打进"},
        {std::numeric_limits<double>::quiet_NaN(), "无法打进"},
    };
    for (const auto& c : cases) {
        char text[kCutLabelSize];
        // Filling the buffer first shows that the label writes its own terminator.
        std::memset(text, 'x', sizeof text);
        FormatCutLabel(c.degrees, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.degrees;
    }
}

// The label is written in whole pieces, prefix, digits and degree sign, each left out whole when
// it and the terminator do not fit.
TEST(ShotGeometry, CutLabelInAShortBufferKeepsWholePieces)
{
    const std::string full = "切角 35°";
    const std::string prefix = "切角 ";
    const struct {
        std::size_t size;
        std::string text;
    } cases[] = {
        {full.size() + 1, full},
        {full.size(), "切角 35"},         // no room for the degree sign: left out whole
        {prefix.size() + 2, prefix},      // no room for both digits
        {prefix.size(), ""},              // not even the first piece: nothing after it either
        {1, ""},
    };
    for (const auto& c : cases) {
        char text[kCutLabelSize + 8];
        std::memset(text, 'x', sizeof text);
        FormatCutLabel(35.2, text, c.size);
        EXPECT_EQ(std::string(text), c.text) << c.size;
        // The byte at the given size is never touched, so nothing is written past the stated
        // buffer.
        EXPECT_EQ(text[c.size], 'x') << "wrote past " << c.size;
    }
    char untouched[2] = {'x', 'x'};
    // A size of 0 writes nothing, not even a terminator, and a null buffer is accepted.
    FormatCutLabel(35.2, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
    FormatCutLabel(35.2, nullptr, 10);  // no crash
    char room[kCutLabelSize];
    // A size equal to the label's byte length leaves no room for its terminator, so the buffer
    // gets an empty string instead.
    FormatCutLabel(90.0, room, std::strlen("无法打进"));  // one byte short
    EXPECT_STREQ(room, "");
}

}  // namespace

// Shot planner geometry: pockets and cushions from the table geometry, mirrored pockets,
// bank contacts, the reach of a path, ghost-ball aim points, cut angles and their labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "aim/aim_geometry.h"
#include "planner/shot_planner.h"
#include "tests/planner/table_geometry.h"

namespace {

using namespace table_geometry;

TEST(ShotGeometry, PocketsAndCushionsFollowTheTableGeometry)
{
    TableSnapshot t;
    SetTableGeometry(t, 1, 100, 50);
    PlanPoint p[kPockets];
    PlanPocketPoints(t, p);
    const float pockets[kPockets][2] = {{141, 114}, {1083, 114}, {141, 596}, {1083, 596}, {613, 106}, {613, 605}};
    for (int k = 0; k < kPockets; ++k) {
        EXPECT_EQ(p[k].x, pockets[k][0]) << "pocket " << k + 1;
        EXPECT_EQ(p[k].y, pockets[k][1]) << "pocket " << k + 1;
    }

    Cushion c[kCushions];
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
        PlanPoint contact{-1, -1};
        EXPECT_EQ(BankContact(*c.cushion, c.target, c.pocket, &contact), c.valid) << c.what;
        if (c.valid) {
            EXPECT_FLOAT_EQ(contact.x, c.contact.x) << c.what;
            EXPECT_FLOAT_EQ(contact.y, c.contact.y) << c.what;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(BankContact(top, {nan, 120}, {50, 140}, nullptr));
    EXPECT_FALSE(BankContact(top, {20, 120}, {50, std::numeric_limits<float>::infinity()}, nullptr));
}

TEST(ShotGeometry, BankContactsOnTheTableReflectLikeAMirror)
{
    // For every cushion and every pocket of another side: the contact lies on the cushion
    // line and on the straight line from the target to the mirrored pocket.
    TableSnapshot t;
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
                const double cross = (double(m.x) - target.x) * (double(contact.y) - target.y) -
                                     (double(m.y) - target.y) * (double(contact.x) - target.x);
                EXPECT_NEAR(cross / std::hypot(double(m.x) - target.x, double(m.y) - target.y), 0.0, 1e-3)
                    << "cushion " << cushion.number << " pocket " << k;
            }
        }
    }
    EXPECT_GT(valid, 10);  // the loop did test something
}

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
        const double angle = CutAngleDegrees({100, 280}, {300, 280}, target, goal);
        EXPECT_NEAR(angle, c.degrees, 1e-4);
        EXPECT_EQ(IsMakeableCut(angle), c.makeable) << c.degrees;
        // The side of the cut does not matter.
        const PlanPoint mirrored{goal.x, 600 - goal.y};
        EXPECT_NEAR(CutAngleDegrees({100, 280}, {300, 280}, target, mirrored), c.degrees, 1e-4);
    }
    EXPECT_TRUE(IsMakeableCut(84.9));
    EXPECT_TRUE(IsMakeableCut(std::nextafter(85.0, 0.0)));
    EXPECT_FALSE(IsMakeableCut(85.0));
    EXPECT_FALSE(IsMakeableCut(-1.0));
    EXPECT_FALSE(IsMakeableCut(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(CutAngleDegrees({1, 1}, {1, 1}, {5, 5}, {9, 9}), 0.0);  // cue already at the aim point
}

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
        std::memset(text, 'x', sizeof text);
        FormatCutLabel(c.degrees, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.degrees;
        // The short form: "切" and the same number, or the same refusal.
        std::memset(text, 'x', sizeof text);
        FormatShortCutLabel(c.degrees, text, sizeof text);
        const std::string full = c.text, prefix = "切角 ";
        EXPECT_EQ(std::string(text), full.rfind(prefix, 0) == 0 ? "切" + full.substr(prefix.size()) : full) << c.degrees;
    }
}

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
        EXPECT_EQ(text[c.size], 'x') << "wrote past " << c.size;
    }
    char untouched[2] = {'x', 'x'};
    FormatCutLabel(35.2, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
    FormatCutLabel(35.2, nullptr, 10);  // no crash
    char room[kCutLabelSize];
    FormatCutLabel(90.0, room, std::strlen("无法打进"));  // one byte short
    EXPECT_STREQ(room, "");
    char shortRoom[8];
    std::memset(shortRoom, 'x', sizeof shortRoom);
    FormatShortCutLabel(35.2, shortRoom, std::strlen("切35") + 1);  // no room for the degree sign
    EXPECT_STREQ(shortRoom, "切35");
    EXPECT_EQ(shortRoom[std::strlen("切35") + 1], 'x');
}

// --- The cue ball after contact, the scratch rule and kicks, on an empty map ---

TEST(CueAfterContact, LeavesAlongTheTangentOrStopsOnAStraightShot)
{
    // The target leaves at 20 degrees below the x axis (towards the lower right); the cue ball
    // comes in at the cut either side of that way.
    EmptyTable e;
    const PlanPoint aim{500, 300};
    const Vec n = Rotate({1, 0}, 20.0);
    // `end`: StopsAtContact or None, or Cushion for a cue ball that leaves (it then runs on,
    // off up to two cushions, to the third cushion line or the end of its length).
    const struct {
        double cut;
        CuePathEnd end;
    } cases[] = {{0.0, CuePathEnd::StopsAtContact},  {4.9, CuePathEnd::StopsAtContact}, {-4.9, CuePathEnd::StopsAtContact},
                 {5.1, CuePathEnd::Cushion},         {30.0, CuePathEnd::Cushion},       {-30.0, CuePathEnd::Cushion},
                 {60.0, CuePathEnd::Cushion},        {-60.0, CuePathEnd::Cushion},      {84.0, CuePathEnd::Cushion},
                 {-84.0, CuePathEnd::Cushion},       {85.5, CuePathEnd::None},          {-120.0, CuePathEnd::None}};
    for (const auto& c : cases) {
        const Vec d = Rotate(n, c.cut);
        const PlanPoint target = Along(aim, n, 27.0);
        const PlanPoint cue = Along(aim, d, -150.0);
        const CuePath path =
            TraceCueAfterContact(e.map, e.cushions, e.pockets, cue, aim, target, 13.5f, 969.0, -1, -1, 0.0);
        if (c.end != CuePathEnd::Cushion) {
            EXPECT_EQ(path.end, c.end) << c.cut;
            EXPECT_EQ(path.legs, 0) << c.cut;
            continue;
        }
        EXPECT_TRUE(path.end == CuePathEnd::Cushion || path.end == CuePathEnd::Length) << c.cut;
        EXPECT_NEAR(path.degrees, 90.0 - std::fabs(c.cut), 1e-3) << c.cut;
        // At right angles to the target's way, on the side the cue ball came from: the
        // target's way turned by 90 degrees towards the cut.
        const Vec want = Rotate(n, c.cut > 0 ? 90.0 : -90.0);
        ASSERT_GE(path.legs, 1) << c.cut;
        EXPECT_EQ(path.points[0].x, aim.x);
        EXPECT_EQ(path.points[0].y, aim.y);
        const double gx = path.points[1].x - aim.x, gy = path.points[1].y - aim.y;
        const double length = std::hypot(gx, gy);
        EXPECT_NEAR(gx / length, want.x, 1e-4) << c.cut;
        EXPECT_NEAR(gy / length, want.y, 1e-4) << c.cut;
        // It runs to the first cushion line in that direction: top (65.5) for the cut one way,
        // bottom (544.5) for the other.
        const double line = want.y < 0 ? 65.5 : 544.5;
        EXPECT_NEAR(path.points[1].y, line, 1e-3) << c.cut;
        EXPECT_NEAR(length, (line - aim.y) / want.y, 1e-2) << c.cut;
    }
}

TEST(CueAfterContact, ReflectsOffEachOfTheSixCushions)
{
    EmptyTable e;
    // Leaving at 45 degrees towards each cushion, far from its pockets; contact where the
    // straight line meets the cushion line, then on with one component turned over.
    const struct {
        PlanPoint aim;
        Vec leave;
        int cushion;
        PlanPoint contact;
        Vec after;
    } cases[] = {
        {{300, 200}, {-1, -1}, 1, {300 - 134.5f, 65.5f}, {-1, 1}},
        {{700, 200}, {1, -1}, 2, {700 + 134.5f, 65.5f}, {1, 1}},
        {{300, 400}, {-1, 1}, 3, {300 - 144.5f, 544.5f}, {-1, -1}},
        {{700, 400}, {1, 1}, 4, {700 + 144.5f, 544.5f}, {1, -1}},
        {{200, 300}, {-1, 0.5}, 5, {41.5f, 300 + 79.25f}, {1, 0.5}},
        {{800, 300}, {1, -0.5}, 6, {983.5f, 300 - 91.75f}, {-1, -0.5}},
    };
    for (const auto& c : cases) {
        const double norm = std::hypot(c.leave.x, c.leave.y);
        const CuePath path = e.Shot(c.aim, {c.leave.x / norm, c.leave.y / norm}, 40.0);
        ASSERT_GE(path.legs, 2) << "cushion " << c.cushion;
        EXPECT_EQ(path.cushions[0], c.cushion);
        EXPECT_NEAR(path.points[1].x, c.contact.x, 1e-3) << "cushion " << c.cushion;
        EXPECT_NEAR(path.points[1].y, c.contact.y, 1e-3) << "cushion " << c.cushion;
        const double gx = path.points[2].x - path.points[1].x, gy = path.points[2].y - path.points[1].y;
        const double length = std::hypot(gx, gy);
        const double an = std::hypot(c.after.x, c.after.y);
        EXPECT_NEAR(gx / length, c.after.x / an, 1e-4) << "cushion " << c.cushion;
        EXPECT_NEAR(gy / length, c.after.y / an, 1e-4) << "cushion " << c.cushion;
        // Equal angles: the same angle to the cushion line before and after.
        const double ix = path.points[1].x - c.aim.x, iy = path.points[1].y - c.aim.y;
        const bool horizontal = c.cushion <= 4;
        const double before = std::atan2(std::fabs(horizontal ? iy : ix), std::fabs(horizontal ? ix : iy));
        const double afterAngle = std::atan2(std::fabs(horizontal ? gy : gx), std::fabs(horizontal ? gx : gy));
        EXPECT_NEAR(before, afterAngle, 1e-4) << "cushion " << c.cushion;
    }
}

TEST(CueAfterContact, RunsOneTableLengthInAllAndStopsAtTheThirdCushionLine)
{
    EmptyTable e;
    // Straight to the right cushion (483.5 away), back along the same line: one table length
    // (969) ends 485.5 into the way back.
    const CuePath along = e.Shot({500, 300}, {1, 0}, 30.0);
    ASSERT_EQ(along.legs, 2);
    EXPECT_EQ(along.end, CuePathEnd::Length);
    EXPECT_EQ(along.cushions[0], 6);
    EXPECT_EQ(along.cushions[1], 0);
    EXPECT_NEAR(along.points[1].x, 983.5, 1e-3);
    EXPECT_NEAR(along.points[2].x, 983.5 - (969.0 - 483.5), 1e-2);
    EXPECT_NEAR(along.points[2].y, 300.0, 1e-3);
    // Straight up and down the short way: the top cushion (234.5 away), then the bottom one
    // (479 on), 713.5 in all; reflected a second time it runs 255.5 up again.
    const CuePath across = e.Shot({300, 300}, {0, -1}, 30.0);
    ASSERT_EQ(across.legs, 3);
    EXPECT_EQ(across.end, CuePathEnd::Length);
    EXPECT_EQ(across.cushions[0], 1);  // the reflections'
    EXPECT_EQ(across.cushions[1], 3);
    EXPECT_NEAR(across.points[2].y, 544.5, 1e-3);
    EXPECT_NEAR(across.points[3].y, 544.5 - (969.0 - 713.5), 1e-2);
    EXPECT_NEAR(across.points[3].x, 300.0, 1e-3);
    // With room for more (1192.5 in three legs) it ends on the third cushion line it meets:
    // no third reflection.
    const CuePath longer = e.Shot({300, 300}, {0, -1}, 30.0, 2000.0);
    ASSERT_EQ(longer.legs, 3);
    EXPECT_EQ(longer.end, CuePathEnd::Cushion);
    EXPECT_NEAR(longer.points[3].y, 65.5, 1e-3);
    // A shorter length ends on the first leg.
    // (Coming up and to the right at 45 degrees, the target straight up: off to the right.)
    const CuePath shortRun = TraceCueAfterContact(e.map, e.cushions, e.pockets, {350, 450}, {500, 300}, {500, 273},
                                                  13.5f, 100.0, -1, -1, 0.0);
    EXPECT_EQ(shortRun.end, CuePathEnd::Length);
    ASSERT_EQ(shortRun.legs, 1);
    EXPECT_NEAR(shortRun.points[1].x, 600.0, 1e-3);
    EXPECT_NEAR(shortRun.points[1].y, 300.0, 1e-3);
}

TEST(CueAfterContact, ScratchesInEachPocketsMouthAndNotJustOutside)
{
    // Straight at a cushion line beside a pocket: the ball reaches the line at `along` from
    // the pocket's own coordinate on it. The mouth is one diameter (27) round the pocket
    // point, so on a line `gap` from the pocket the edge lies sqrt(27^2 - gap^2) along it.
    EmptyTable e;
    const struct {
        int pocket;
        bool horizontal;  // along a top or bottom line (else a left or right one)
        double line;      // the cushion line the ball runs to
        double inward;    // +1 or -1: the side of the pocket towards the table along the line
    } cases[] = {
        {1, true, 65.5, 1},    {1, false, 41.5, 1},   {2, true, 65.5, -1},  {2, false, 983.5, 1},
        {3, true, 544.5, 1},   {3, false, 41.5, -1},  {4, true, 544.5, -1}, {4, false, 983.5, -1},
        {5, true, 65.5, 1},    {5, true, 65.5, -1},   {6, true, 544.5, 1},  {6, true, 544.5, -1},
    };
    for (const auto& c : cases) {
        const PlanPoint p = e.pockets[c.pocket - 1];
        const double gap = std::fabs(c.line - (c.horizontal ? p.y : p.x));
        const double edge = std::sqrt(27.0 * 27.0 - gap * gap);
        for (const auto& [offset, in] : {std::pair{edge - 0.5, true}, std::pair{edge + 0.5, false}}) {
            const double at = (c.horizontal ? p.x : p.y) + c.inward * offset;
            // Start 150 inside the table, run straight at the line.
            const double middle = c.horizontal ? 305.0 : 512.0;
            const double start = c.line + (middle > c.line ? 150.0 : -150.0);
            const PlanPoint aim = c.horizontal ? PlanPoint{static_cast<float>(at), static_cast<float>(start)}
                                               : PlanPoint{static_cast<float>(start), static_cast<float>(at)};
            const Vec leave = c.horizontal ? Vec{0, middle > c.line ? -1.0 : 1.0} : Vec{middle > c.line ? -1.0 : 1.0, 0};
            const CuePath path = e.Shot(aim, leave, 30.0);
            EXPECT_EQ(path.scratch, in ? c.pocket : 0) << "pocket " << c.pocket << " line " << c.line << " at " << at;
            if (in) {
                EXPECT_EQ(path.end, CuePathEnd::Pocket);
                ASSERT_EQ(path.legs, 1);
                // It drops where it comes nearest the pocket: level with the pocket point, or
                // at the cushion line when the point lies beyond it.
                const double across = c.horizontal ? p.y : p.x;
                const double nearest = start < c.line ? std::min(across, c.line) : std::max(across, c.line);
                EXPECT_NEAR(c.horizontal ? path.points[1].y : path.points[1].x, nearest, 1e-3) << "pocket " << c.pocket;
            } else {
                EXPECT_NE(path.end, CuePathEnd::Pocket);
            }
        }
    }
}

TEST(CueAfterContact, PocketEnteredOnlyWhenRunningTowardsIt)
{
    EmptyTable e;
    const PlanPoint p5 = e.pockets[4];  // (513, 56)
    PlanPoint drop{};
    // Passing 26.9 and 27.1 from the pocket point, on a line parallel to the top cushion.
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {400, 56 + 26.9f}, {600, 56 + 26.9f}, &drop), 5);
    EXPECT_NEAR(drop.x, 513.0, 1e-3);
    EXPECT_NEAR(drop.y, 56 + 26.9, 1e-3);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {400, 56 + 27.1f}, {600, 56 + 27.1f}, nullptr), 0);
    // Starting inside the mouth: running away is no scratch, running towards the pocket is.
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {p5.x + 10, 66}, {p5.x + 200, 66}, nullptr), 0);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {p5.x + 10, 66}, {p5.x - 200, 66}, nullptr), 5);
    // Ending before the mouth: nothing; of two mouths on the way, the first one entered.
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {300, 66}, {513 - 28, 66}, nullptr), 0);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {700, 66}, {30, 66}, &drop), 5);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {400, 66}, {1000, 66}, nullptr), 5);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {600, 66}, {1000, 66}, nullptr), 2);
    EXPECT_EQ(PocketEntered(e.pockets, 13.5f, {NAN, 66}, {1000, 66}, nullptr), 0);
}

// The contact of a one-cushion route from a to b off a line, by reflection: b mirrored across
// the line, then where the straight line from a to the mirror crosses it.
PlanPoint MirrorContact(PlanPoint a, PlanPoint b, bool horizontal, double line)
{
    if (horizontal) {
        const double mirrored = 2 * line - b.y;
        const double share = (line - a.y) / (mirrored - a.y);
        return {static_cast<float>(a.x + (b.x - a.x) * share), static_cast<float>(line)};
    }
    const double mirrored = 2 * line - b.x;
    const double share = (line - a.x) / (mirrored - a.x);
    return {static_cast<float>(line), static_cast<float>(a.y + (b.y - a.y) * share)};
}
// Whether a point lies within one diameter (27) of a pocket point: in its mouth.
bool InSomeMouth(const EmptyTable& e, PlanPoint p)
{
    for (const PlanPoint& pocket : e.pockets)
        if (std::hypot(p.x - pocket.x, p.y - pocket.y) <= 27.0) return true;
    return false;
}
double AngleAt(PlanPoint at, PlanPoint a, PlanPoint b)
{
    const double ax = a.x - at.x, ay = a.y - at.y, bx = b.x - at.x, by = b.y - at.y;
    return std::acos((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by))) * 180.0 / kPi;
}

// The contact of a route from a off the line to b, when it is one a kick may take: a and b on
// the table's side, the contact strictly inside the span and outside every mouth.
bool KickContact(const EmptyTable& e, const CushionLine& l, PlanPoint a, PlanPoint b, PlanPoint* contact)
{
    const bool sameSide = l.horizontal ? (a.y - l.line) * (b.y - l.line) > 0 : (a.x - l.line) * (b.x - l.line) > 0;
    *contact = MirrorContact(a, b, l.horizontal, l.line);
    const double along = l.horizontal ? contact->x : contact->y;
    return sameSide && l.from < along && along < l.to && !InSomeMouth(e, *contact);
}

TEST(Kicks, RankedByTheAngleAtTheCushionThenTheShorterPath)
{
    EmptyTable e;
    const struct {
        const char* what;
        PlanPoint cue, goal;
    } cases[] = {
        // Angles 2 atan(472.44 / A) with A + B = 958 and A B = 472.44^2: 99.5 off the top,
        // 80.5 off the bottom, both 9.5 from a right angle: the shorter (top) path wins.
        {"a tie of angles", {100, 265.5f}, {572.44f, 265.5f}},
        {"assorted", {700, 400}, {524, 312.3f}},
        {"near the left", {120, 150}, {200, 480}},
    };
    for (const auto& c : cases) {
        int bestNumber = 0;
        double bestKey = 1e9, bestLength = 1e9;
        PlanPoint bestContact{};
        for (const CushionLine& l : kLines) {
            PlanPoint contact;
            if (!KickContact(e, l, c.cue, c.goal, &contact)) continue;
            const double key = std::round(std::fabs(AngleAt(contact, c.cue, c.goal) - 90.0));
            const double length = std::hypot(contact.x - c.cue.x, contact.y - c.cue.y) +
                                   std::hypot(c.goal.x - contact.x, c.goal.y - contact.y);
            if (key < bestKey || (key == bestKey && length < bestLength)) {
                bestNumber = l.number;
                bestKey = key;
                bestLength = length;
                bestContact = contact;
            }
        }
        const KickShot kick = BestKick(e.map, e.cushions, e.pockets, c.cue, c.goal, c.goal, nullptr, 13.5f, -1, -1);
        ASSERT_TRUE(kick.found) << c.what;
        EXPECT_EQ(kick.cushion, bestNumber) << c.what;
        EXPECT_NEAR(kick.contact.x, bestContact.x, 1e-3) << c.what;
        EXPECT_NEAR(kick.contact.y, bestContact.y, 1e-3) << c.what;
        EXPECT_NEAR(kick.pathLength, bestLength, 1e-2) << c.what;
        EXPECT_NEAR(KickAngleKey(kick.cushionDegrees), bestKey, 1e-9) << c.what;
        EXPECT_EQ(kick.toCushion.from.x, c.cue.x);
        EXPECT_EQ(kick.toGoal.to.y, c.goal.y);
    }
    // The tie's numbers, worked out by hand.
    const KickShot tie = BestKick(e.map, e.cushions, e.pockets, {100, 265.5f}, {572.44f, 265.5f}, {572.44f, 265.5f},
                                  nullptr, 13.5f, -1, -1);
    EXPECT_EQ(tie.cushion, 1);  // the contact lies at x = 336.22, left of the middle pocket
    EXPECT_NEAR(tie.cushionDegrees, 2 * std::atan(472.44 / 400.0) * 180.0 / kPi, 1e-3);
    EXPECT_NEAR(tie.pathLength, std::hypot(472.44, 400.0), 1e-2);
    EXPECT_EQ(KickAngleKey(99.49), 9.0);
    EXPECT_EQ(KickAngleKey(80.5), 10.0);
    EXPECT_EQ(KickAngleKey(90.0), 0.0);
}

TEST(Kicks, APocketKickNeedsAMakeableCutFromItsContact)
{
    EmptyTable e;
    // The target at (500, 300) for pocket 1; its aim point one diameter behind.
    const PlanPoint target{500, 300}, pocket = e.pockets[0];
    const PlanPoint aim = GhostBallAim(target, pocket, 27.0f);
    int skipped = 0;
    for (const PlanPoint cue : {PlanPoint{700, 400}, PlanPoint{300, 150}, PlanPoint{450, 200}, PlanPoint{800, 120},
                                PlanPoint{150, 500}}) {
        int bestNumber = 0;
        double bestKey = 1e9, bestLength = 1e9, bestCut = 0;
        for (const CushionLine& l : kLines) {
            PlanPoint contact;
            if (!KickContact(e, l, cue, aim, &contact)) continue;
            // The cut: between the cue ball's way in (contact -> aim) and the target's (-> pocket).
            const double cut =
                std::acos(((aim.x - contact.x) * (pocket.x - target.x) + (aim.y - contact.y) * (pocket.y - target.y)) /
                          (std::hypot(aim.x - contact.x, aim.y - contact.y) *
                           std::hypot(pocket.x - target.x, pocket.y - target.y))) *
                180.0 / kPi;
            const double key = std::round(std::fabs(AngleAt(contact, cue, aim) - 90.0));
            const double length =
                std::hypot(contact.x - cue.x, contact.y - cue.y) + std::hypot(aim.x - contact.x, aim.y - contact.y);
            const bool better = key < bestKey || (key == bestKey && length < bestLength);
            if (cut >= 85.0) {
                skipped += better ? 1 : 0;  // it would have won without the cut's condition
                continue;
            }
            if (better) {
                bestNumber = l.number;
                bestKey = key;
                bestLength = length;
                bestCut = cut;
            }
        }
        // Without a one-cushion kick, one off two cushions may be found instead.
        const KickShot kick = BestKick(e.map, e.cushions, e.pockets, cue, aim, target, &pocket, 13.5f, -1, -1);
        EXPECT_EQ(kick.found && kick.cushionCount == 1, bestNumber != 0) << cue.x << "," << cue.y;
        if (kick.found && kick.cushionCount == 1) {
            EXPECT_EQ(kick.cushion, bestNumber) << cue.x << "," << cue.y;
            EXPECT_NEAR(kick.cutDegrees, bestCut, 1e-3) << cue.x << "," << cue.y;
            EXPECT_NEAR(kick.pathLength, bestLength, 1e-2) << cue.x << "," << cue.y;
        }
    }
    EXPECT_GT(skipped, 0) << "some route was left out for its cut";
    // From (700, 400): off the bottom right cushion, 50 degrees at the cushion.
    EXPECT_EQ(BestKick(e.map, e.cushions, e.pockets, {700, 400}, aim, target, &pocket, 13.5f, -1, -1).cushion, 4);
}

}  // namespace

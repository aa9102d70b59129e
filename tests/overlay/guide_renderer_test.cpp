// Pixel-exact tests of the guide drawing against a canvas that records every call.
#include "overlay/guide_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/overlay/guide_frames.h"
#include "tests/overlay/recording_canvas.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

Pixels PixelsOf(const RecordingCanvas& canvas, std::uint32_t colour)
{
    Pixels out;
    for (const CanvasCall& call : canvas.Of(CanvasCall::kPixel)) {
        if (call.colour == colour) {
            out.emplace_back(call.a, call.b);
        }
    }
    return out;
}

Pixels Sorted(Pixels pixels)
{
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

// "瞄准点的屏幕坐标：" as GBK bytes, written out so that the test does not depend on the
// execution character set it is compiled with.
const std::string kGbkLabelPrefix =
    "\xC3\xE9\xD7\xBC\xB5\xE3\xB5\xC4\xC6\xC1\xC4\xBB\xD7\xF8\xB1\xEA\xA3\xBA";
const std::string kGbkLabelNone = kGbkLabelPrefix + "\xCE\xDE";  // ...无

// A frame whose first aim point is at (x, y) and whose other aim points lie far away, so
// that only the first one's disc can take pixels out of a ring.
GuideFrame OneAimPoint(float radius, float x, float y)
{
    GuideFrame frame = Layout1Frame(true, true);
    frame.ballRadius = radius;
    frame.aimPoints[0] = AimPoint{x, y, 900};
    for (int k = 1; k < 6; ++k) {
        frame.aimPoints[k] = AimPoint{5000.0f + 100.0f * k, 5000.0f, 900};
    }
    return frame;
}

// ---- DrawLinePixels ----------------------------------------------------------------

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    Pixels expected;  // worked out by hand from the Bresenham steps
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsExactlyTheBresenhamPixels)
{
    const LineCase& c = GetParam();
    RecordingCanvas canvas;
    DrawLinePixels(canvas, c.x0, c.y0, c.x1, c.y1, kGuideOnAim);
    EXPECT_EQ(canvas.calls.size(), canvas.Of(CanvasCall::kPixel).size());
    EXPECT_EQ(Sorted(PixelsOf(canvas, kGuideOnAim)), Sorted(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Octants, LineTest,
    ::testing::Values(
        LineCase{"one_pixel", 5, 7, 5, 7, {{5, 7}}},
        LineCase{"right_down_shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        LineCase{"right_down_steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        LineCase{"left_down_steep", 0, 0, -2, 5, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}, {-2, 5}}},
        LineCase{"left_down_shallow", 0, 0, -5, 2, {{-5, 2}, {-4, 2}, {-3, 1}, {-2, 1}, {-1, 0}, {0, 0}}},
        LineCase{"left_up_shallow", 0, 0, -5, -2, {{-5, -2}, {-4, -2}, {-3, -1}, {-2, -1}, {-1, 0}, {0, 0}}},
        LineCase{"left_up_steep", 0, 0, -2, -5, {{-2, -5}, {-2, -4}, {-1, -3}, {-1, -2}, {0, -1}, {0, 0}}},
        LineCase{"right_up_steep", 0, 0, 2, -5, {{2, -5}, {2, -4}, {1, -3}, {1, -2}, {0, -1}, {0, 0}}},
        LineCase{"right_up_shallow", 0, 0, 5, -2, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}, {5, -2}}},
        // Drawn from the left end point whichever end is given first: the error term then
        // steps at other places than in the mirrored line.
        LineCase{"from_right_end", 0, 0, -4, 2, {{-4, 2}, {-3, 2}, {-2, 1}, {-1, 1}, {0, 0}}},
        LineCase{"from_left_end", -4, 2, 0, 0, {{-4, 2}, {-3, 2}, {-2, 1}, {-1, 1}, {0, 0}}},
        LineCase{"diagonal", 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"horizontal", 7, 4, 10, 4, {{7, 4}, {8, 4}, {9, 4}, {10, 4}}},
        LineCase{"vertical_up", 2, 9, 2, 6, {{2, 6}, {2, 7}, {2, 8}, {2, 9}}},
        LineCase{"screen_sized", 1000, 700, 1003, 701, {{1000, 700}, {1001, 700}, {1002, 701}, {1003, 701}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Every direction around a centre: both end points drawn, one pixel per step of the major
// axis, no pixel twice, and each step moves at most one pixel on the minor axis.
TEST(LineShape, EveryDirectionIsAConnectedRunWithBothEnds)
{
    for (int dx = -9; dx <= 9; ++dx) {
        for (int dy = -9; dy <= 9; ++dy) {
            RecordingCanvas canvas;
            DrawLinePixels(canvas, 50, 60, 50 + dx, 60 + dy, kGuideBlue);
            const Pixels pixels = PixelsOf(canvas, kGuideBlue);
            SCOPED_TRACE(testing::Message() << "dx " << dx << " dy " << dy);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
            const std::set<std::pair<int, int>> distinct(pixels.begin(), pixels.end());
            EXPECT_EQ(distinct.size(), pixels.size());
            EXPECT_TRUE(canvas.HasPixel(50, 60));
            EXPECT_TRUE(canvas.HasPixel(50 + dx, 60 + dy));
            for (size_t i = 1; i < pixels.size(); ++i) {
                EXPECT_LE(std::abs(pixels[i].first - pixels[i - 1].first), 1);
                EXPECT_LE(std::abs(pixels[i].second - pixels[i - 1].second), 1);
            }
        }
    }
}

// ---- DrawAimRing -------------------------------------------------------------------

struct RingPixelCase {
    const char* why;
    int x, y;
    bool drawn;
};

struct RingBandCase {
    const char* name;
    float radius;
    int left, top, right, bottom;  // the box given to DrawAimRing
    std::vector<RingPixelCase> pixels;
    size_t count;  // pixels drawn in all, counted by hand
};

class RingBandTest : public ::testing::TestWithParam<RingBandCase> {};

// All aim discs lie far away, so the band alone decides.
TEST_P(RingBandTest, BandMembershipInTheOpenBox)
{
    const RingBandCase& c = GetParam();
    RecordingCanvas canvas;
    DrawAimRing(canvas, OneAimPoint(c.radius, 5000.0f, 50.0f), c.left, c.top, c.right, c.bottom);
    for (const RingPixelCase& p : c.pixels) {
        EXPECT_EQ(canvas.HasPixel(p.x, p.y), p.drawn) << p.why << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(PixelsOf(canvas, kGuideBlue).size(), c.count);
    EXPECT_EQ(canvas.calls.size(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Radii, RingBandTest,
    ::testing::Values(
        // Radius 13.5, aim point (50, 50): box RoundCoord(36.5) = 36 .. RoundCoord(63.5) = 63,
        // centre (49, 49); band |d2 - 182.25| < 9.5, so d2 from 173 to 191. Lattice points with
        // d2 in 173..191: 173, 178, 180, 181 (8 each) and 185 (16): 48.
        RingBandCase{"radius_13_5", 13.5f, 36, 36, 63, 63,
                     {{"d2 169 below the band", 62, 49, false},
                      {"d2 170 below the band", 62, 50, false},
                      {"d2 173 lowest in the band", 62, 51, true},
                      {"d2 173 above the axis", 62, 47, true},
                      {"d2 185", 62, 53, true},
                      {"d2 194 above the band", 62, 54, false},
                      {"d2 181 on the diagonal", 59, 58, true},
                      {"d2 180", 61, 55, true},
                      {"d2 173 in the left column, which is visited", 36, 51, true},
                      {"d2 173 in the top row, which is visited", 51, 36, true},
                      {"the centre", 49, 49, false},
                      {"d2 162 inside the ring", 58, 58, false}},
                     48},
        // Radius 16, aim point (100, 100): box 84 .. 116, centre (100, 100); band
        // |d2 - 256| < 12. 76 lattice points with d2 in 245..267, less the 7 with dx = 16 and
        // the 7 with dy = 16 (right column and bottom row are not visited): 62.
        RingBandCase{"radius_16", 16.0f, 84, 84, 116, 116,
                     {{"d2 256 on the left", 84, 100, true},
                      {"d2 256 on the top", 100, 84, true},
                      {"d2 256 in the right column, which is not visited", 116, 100, false},
                      {"d2 256 in the bottom row, which is not visited", 100, 116, false},
                      {"d2 250", 115, 105, true},
                      {"d2 265", 112, 111, true},
                      {"d2 241 below the band", 115, 104, false},
                      {"d2 242 below the band", 111, 111, false},
                      {"d2 272 above the band", 104, 84, false}},
                     62}),
    [](const ::testing::TestParamInfo<RingBandCase>& info) { return std::string(info.param.name); });

// The box of the aim point (50, 50) has its centre at (49, 49), half a pixel rounded down
// twice; ring pixels on the far side then lie closer than 12.5 to the aim point itself and
// its own disc takes them out, as the drawing rules say.
TEST(AimRing, OwnDiscTakesPixelsOfAShiftedRing)
{
    RecordingCanvas canvas;
    DrawAimRing(canvas, OneAimPoint(13.5f, 50.0f, 50.0f), 36, 36, 63, 63);
    EXPECT_FALSE(canvas.HasPixel(62, 51));  // d2 173 from (49, 49), 12.04 from (50, 50)
    EXPECT_FALSE(canvas.HasPixel(59, 58));  // d2 181, 12.04 from (50, 50)
    EXPECT_TRUE(canvas.HasPixel(36, 51));   // d2 173, 14.04 from (50, 50)
    EXPECT_TRUE(canvas.HasPixel(51, 36));   // d2 173, 14.04 from (50, 50)
    EXPECT_TRUE(canvas.HasPixel(62, 45));   // d2 185, 13.0 from (50, 50)
    EXPECT_LT(canvas.calls.size(), 48u);
}

TEST(AimRing, EmptyOrReversedBoxDrawsNothing)
{
    const GuideFrame frame = OneAimPoint(13.5f, 50.0f, 50.0f);
    for (const auto& box : {std::make_pair(40, 40), std::make_pair(63, 36)}) {
        RecordingCanvas canvas;
        DrawAimRing(canvas, frame, box.first, 36, box.second, 63);
        EXPECT_TRUE(canvas.calls.empty()) << box.first << ".." << box.second;
    }
}

TEST(AimRing, PixelsInsideAnotherAimDiscAreLeftOut)
{
    GuideFrame frame = OneAimPoint(16.0f, 100.0f, 100.0f);
    frame.aimPoints[1] = AimPoint{120.0f, 100.0f, 900};  // disc radius 15 around (120, 100)
    RecordingCanvas canvas;
    DrawAimRing(canvas, frame, 84, 84, 116, 116);
    EXPECT_FALSE(canvas.HasPixel(115, 94));   // in the band (d2 261), 7.8 from the second point
    EXPECT_FALSE(canvas.HasPixel(115, 106));  // its mirror image below
    EXPECT_TRUE(canvas.HasPixel(84, 100));    // far side, 36 away
    EXPECT_TRUE(canvas.HasPixel(100, 84));    // 25.6 away
    EXPECT_TRUE(canvas.HasPixel(111, 88));    // d2 265, exactly 15 away: not strictly inside
    EXPECT_FALSE(canvas.HasPixel(111, 89));   // d2 242 is outside the band anyway

    frame.aimPoints[1] = AimPoint{99.0f, 100.0f, 900};  // nearly the same centre
    RecordingCanvas covered;
    DrawAimRing(covered, frame, 84, 84, 116, 116);
    EXPECT_TRUE(covered.HasPixel(84, 100));   // exactly 15 from (99, 100): stays
    EXPECT_FALSE(covered.HasPixel(85, 105));  // d2 250 in the band, 14.87 from (99, 100)
    EXPECT_FALSE(covered.HasPixel(85, 95));
    EXPECT_TRUE(covered.HasPixel(85, 106));   // d2 261, 15.23 from (99, 100)
}

// ---- PaintGuide --------------------------------------------------------------------

TEST(PaintGuide, NothingDrawnWhenTheTableIsNotFound)
{
    RecordingCanvas canvas;
    const std::string label = PaintGuide(canvas, Layout1Frame(false, false), 221, 218);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(label, kGbkLabelNone);
}

TEST(PaintGuide, FrameAndPocketsButNoRingsWhenNotLocked)
{
    RecordingCanvas canvas;
    const std::string label = PaintGuide(canvas, Layout1Frame(true, false), 221, 218);
    const std::vector<CanvasCall> expected = {
        {CanvasCall::kRectangle, 20, 44, 1006, 567, kGuideBlue},
        {CanvasCall::kEllipse, 28, 51, 55, 77, kGuideBlue},     // (41, 64)
        {CanvasCall::kEllipse, 970, 51, 997, 77, kGuideBlue},   // (983, 64)
        {CanvasCall::kEllipse, 28, 533, 55, 559, kGuideBlue},   // (41, 546)
        {CanvasCall::kEllipse, 970, 533, 997, 559, kGuideBlue}, // (983, 546)
        {CanvasCall::kEllipse, 500, 43, 527, 69, kGuideBlue},   // (513, 56)
        {CanvasCall::kEllipse, 500, 542, 527, 568, kGuideBlue}, // (513, 555)
    };
    EXPECT_EQ(canvas.calls, expected);
    EXPECT_EQ(label, kGbkLabelNone);
}

struct PocketBoxCase {
    float radius;
    int x, y;
    int left, top, right, bottom;
};

TEST(PaintGuide, PocketCircleBoxReachesOnePixelFurtherRight)
{
    const PocketBoxCase cases[] = {
        {13.5f, 100, 50, 87, 37, 114, 63},  // the example pocket (100, 50)
        {16.0f, 100, 50, 84, 34, 117, 66},
        {13.5f, 0, 0, -13, -13, 14, 13},
    };
    for (const PocketBoxCase& c : cases) {
        GuideFrame frame = Layout1Frame(true, false);
        frame.ballRadius = c.radius;
        frame.pocketX[0] = c.x;
        frame.pocketY[0] = c.y;
        RecordingCanvas canvas;
        PaintGuide(canvas, frame, 0, 0);
        const std::vector<CanvasCall> ellipses = canvas.Of(CanvasCall::kEllipse);
        ASSERT_EQ(ellipses.size(), 6u);
        EXPECT_EQ(ellipses[0], (CanvasCall{CanvasCall::kEllipse, c.left, c.top, c.right, c.bottom, kGuideBlue}))
            << "radius " << c.radius;
    }
}

TEST(PaintGuide, RingsButNoLineWhileOnlyTheLockFlagIsSet)
{
    // The rings depend on the lock alone; the line and the label need the table as well.
    RecordingCanvas canvas;
    const std::string label = PaintGuide(canvas, Layout1Frame(false, true), 221, 218);
    EXPECT_TRUE(canvas.Of(CanvasCall::kRectangle).empty());
    EXPECT_TRUE(canvas.Of(CanvasCall::kEllipse).empty());
    EXPECT_FALSE(canvas.Of(CanvasCall::kPixel).empty());
    EXPECT_TRUE(PixelsOf(canvas, kGuideOnAim).empty());
    // The rings lie within 27 + 14 pixels of (200, 200); a line to any pocket would leave them.
    for (const CanvasCall& call : canvas.calls) {
        EXPECT_LE(std::abs(call.a - 200), 41) << call;
        EXPECT_LE(std::abs(call.b - 200), 41) << call;
    }
    EXPECT_EQ(label, kGbkLabelNone);
}

struct AimLineCase {
    const char* name;
    int pointerX, pointerY;
    int pocketX, pocketY;  // where the line ends
    std::uint32_t colour;
    const char* labelTail;
};

class AimLineTest : public ::testing::TestWithParam<AimLineCase> {};

TEST_P(AimLineTest, LineToTheNearestAimPointsPocket)
{
    const AimLineCase& c = GetParam();
    RecordingCanvas canvas;
    const std::string label = PaintGuide(canvas, Layout1Frame(true, true), c.pointerX, c.pointerY);
    EXPECT_EQ(label, kGbkLabelPrefix + c.labelTail);

    // The line is drawn last, from the lower x; from (200, 200) to the pocket every step
    // moves one pixel in x or y, so it has max(|dx|, |dy|) + 1 pixels.
    const int count = std::max(std::abs(200 - c.pocketX), std::abs(200 - c.pocketY)) + 1;
    const std::vector<CanvasCall> pixels = canvas.Of(CanvasCall::kPixel);
    ASSERT_GT(pixels.size(), static_cast<size_t>(count));
    Pixels line;
    for (size_t i = pixels.size() - count; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i].colour, c.colour) << i;
        line.emplace_back(pixels[i].a, pixels[i].b);
    }
    EXPECT_NE(std::find(line.begin(), line.end(), std::make_pair(200, 200)), line.end());
    EXPECT_NE(std::find(line.begin(), line.end(), std::make_pair(c.pocketX, c.pocketY)), line.end());
    // Only the line may take the pointer-on-aim colour.
    EXPECT_EQ(PixelsOf(canvas, kGuideOnAim).size(), c.colour == kGuideOnAim ? static_cast<size_t>(count) : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, AimLineTest,
    ::testing::Values(
        AimLineCase{"on_aim_point_1", 221, 218, 41, 64, kGuideOnAim, "X221 Y218"},
        AimLineCase{"one_left_of_aim_point_1", 220, 218, 41, 64, kGuideBlue, "X221 Y218"},
        AimLineCase{"one_above_aim_point_1", 221, 217, 41, 64, kGuideBlue, "X221 Y218"},
        AimLineCase{"on_aim_point_3", 211, 175, 41, 546, kGuideOnAim, "X211 Y175"},
        AimLineCase{"near_aim_point_4", 177, 190, 983, 546, kGuideBlue, "X175 Y189"},
        AimLineCase{"on_aim_point_6", 182, 180, 513, 555, kGuideOnAim, "X182 Y180"},
        AimLineCase{"far_from_all_gives_aim_point_1", 900, 500, 41, 64, kGuideBlue, "X221 Y218"}),
    [](const ::testing::TestParamInfo<AimLineCase>& info) { return std::string(info.param.name); });

TEST(PaintGuide, LineStartsAtTheTruncatedCentre)
{
    GuideFrame frame = Layout1Frame(true, true);
    frame.targetX = 200.9f;
    frame.targetY = 199.99f;
    RecordingCanvas canvas;
    PaintGuide(canvas, frame, 221, 218);  // magenta line to (41, 64)
    const Pixels line = PixelsOf(canvas, kGuideOnAim);
    EXPECT_NE(std::find(line.begin(), line.end(), std::make_pair(200, 199)), line.end());
    EXPECT_EQ(std::find(line.begin(), line.end(), std::make_pair(201, 200)), line.end());
    EXPECT_EQ(std::find(line.begin(), line.end(), std::make_pair(200, 200)), line.end());
}

struct LabelCase {
    float aimX, aimY;
    const char* tail;
};

TEST(PaintGuide, LabelShowsTheRoundedAimPoint)
{
    const LabelCase cases[] = {
        {100.5f, 50.0f, "X100 Y50"},     // a fraction of exactly one half rounds down
        {100.51f, 50.49f, "X101 Y50"},
        {-2.7f, 49.6f, "X-3 Y50"},       // negative values round the same way: from the pixel below
    };
    for (const LabelCase& c : cases) {
        GuideFrame frame = Layout1Frame(true, true);
        frame.aimPoints[0] = AimPoint{c.aimX, c.aimY, 900};
        RecordingCanvas canvas;
        // The pointer far from every aim point: aim point 1 is chosen.
        EXPECT_EQ(PaintGuide(canvas, frame, 900, 500), kGbkLabelPrefix + c.tail) << c.tail;
    }
}

TEST(PaintGuide, RingsArePlacedOnTheRoundedBoxes)
{
    GuideFrame frame = OneAimPoint(16.0f, 100.51f, 100.0f);  // box 85..117: centre (101, 100)
    frame.tableFound = false;
    RecordingCanvas canvas;
    PaintGuide(canvas, frame, 0, 0);
    EXPECT_TRUE(canvas.HasPixel(85, 100));
    EXPECT_FALSE(canvas.HasPixel(84, 100));
    EXPECT_FALSE(canvas.HasPixel(117, 100));  // right column of the box

    frame.aimPoints[0] = AimPoint{100.5f, 100.0f, 900};  // box 84..116: centre (100, 100)
    RecordingCanvas shifted;
    PaintGuide(shifted, frame, 0, 0);
    EXPECT_TRUE(shifted.HasPixel(84, 100));
    EXPECT_FALSE(shifted.HasPixel(85, 100));
}

TEST(GuideFrame, ReadsTheSnapshotInAimPointOrder)
{
    TableSnapshot table;
    table.tableFound = 1;
    table.targetLocked = 0;
    table.tableLeft = 1;
    table.tableTop = 2;
    table.tableRight = 3;
    table.tableBottom = 4;
    table.pocketLeftX = 10;
    table.pocketRightX = 20;
    table.pocketTopY = 30;
    table.pocketBottomY = 40;
    table.pocketMiddleX = 50;
    table.pocketTopMiddleY = 60;
    table.pocketBottomMiddleY = 70;
    table.ballRadius = 16.0f;
    table.targetX = 5.5f;
    table.targetY = 6.5f;
    for (int k = 0; k < 6; ++k) {
        table.aimPoints[k].x = 100.0f + k;
        table.aimPoints[k].y = 200.0f + k;
        table.aimPoints[k].tag = 900 + k;
    }
    const GuideFrame frame = GuideFrame::Read(table);
    EXPECT_TRUE(frame.tableFound);
    EXPECT_FALSE(frame.targetLocked);
    EXPECT_EQ(frame.tableLeft + frame.tableTop * 10 + frame.tableRight * 100 + frame.tableBottom * 1000, 4321);
    const int wantX[6] = {10, 20, 10, 20, 50, 50};
    const int wantY[6] = {30, 30, 40, 40, 60, 70};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(frame.pocketX[k], wantX[k]) << k;
        EXPECT_EQ(frame.pocketY[k], wantY[k]) << k;
        EXPECT_EQ(frame.aimPoints[k].x, 100.0f + k);
        EXPECT_EQ(frame.aimPoints[k].y, 200.0f + k);
        EXPECT_EQ(frame.aimPoints[k].tag, 900 + k);
    }
    EXPECT_EQ(frame.ballRadius, 16.0f);
    EXPECT_EQ(frame.targetX, 5.5f);
    EXPECT_EQ(frame.targetY, 6.5f);
}

}  // namespace

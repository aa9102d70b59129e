// The painter's thin things: tapered bands and the stick, 1-pixel lines solid and dotted, ring
// outlines, snooker's markings, and the order in which a scene paints them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/painter/table_painter.h"

namespace {

constexpr std::uint32_t kBlack = MakeColour(0, 0, 0);
constexpr std::uint32_t kInk = MakeColour(250, 250, 250);

// The pixels of the image that are not black, as "x,y" strings in row order.
std::vector<std::string> InkedPixels(const PixelImage& image)
{
    std::vector<std::string> inked;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Pixel(x, y) != kBlack) inked.push_back(std::to_string(x) + "," + std::to_string(y));
    return inked;
}

TEST(PixelLine, SolidAndDottedLinesLayOnePixelPerStep)
{
    const struct {
        const char* name;
        PixelLine line;
        std::vector<std::string> pixels;
    } cases[] = {
        {"solid across", PixelLine{2, 3, 7, 3, kInk, 0, 0}, {"2,3", "3,3", "4,3", "5,3", "6,3", "7,3"}},
        // 4 drawn, 3 skipped, from the start: 0..3 drawn, 4..6 skipped, 7..10 drawn, 11..13 skipped.
        {"dotted across",
         PixelLine{0, 1, 13, 1, kInk, 4, 3},
         {"0,1", "1,1", "2,1", "3,1", "7,1", "8,1", "9,1", "10,1"}},
        // Steep: one pixel per row, each at the nearest column (x = 1 + y / 4, rounded half up).
        {"steep", PixelLine{1, 0, 2, 4, kInk, 0, 0}, {"1,0", "1,1", "2,2", "2,3", "2,4"}},
        {"diagonal backwards", PixelLine{3.2, 3.1, 0.2, 0.1, kInk, 0, 0}, {"0,0", "1,1", "2,2", "3,3"}},
        {"a point", PixelLine{4.4, 4.6, 4.4, 4.6, kInk, 0, 0}, {"4,5"}},
        {"cut by the picture", PixelLine{-3, 2, 2, 2, kInk, 0, 0}, {"0,2", "1,2", "2,2"}},
        {"not a number", PixelLine{std::nan(""), 2, 5, 2, kInk, 0, 0}, {}},
        {"infinite", PixelLine{0, 2, std::numeric_limits<double>::infinity(), 2, kInk, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        PixelImage image(16, 8, kBlack);
        PaintPixelLine(image, c.line);
        EXPECT_EQ(InkedPixels(image), c.pixels) << c.name;
    }
    // A line of absurd length paints its part inside the picture and ends.
    PixelImage image(16, 8, kBlack);
    PaintPixelLine(image, PixelLine{-1.0e9, 5, 1.0e9, 5, kInk, 0, 0});
    EXPECT_LE(InkedPixels(image).size(), 16u);
}

TEST(ThickSegment, WidthTaperAndAntiAliasing)
{
    // Plain, horizontal, width 5: the rows whose centres lie within 2.5 of the axis.
    PixelImage band(40, 20, kBlack);
    PaintThickSegment(band, ThickSegment{5, 10, 30, 10, 5, 5, kInk, false});
    for (int y = 0; y < 20; ++y) {
        const bool inside = y >= 8 && y <= 12;
        EXPECT_EQ(band.Pixel(5, y) == kInk, inside) << y;
        EXPECT_EQ(band.Pixel(30, y) == kInk, inside) << y;
        EXPECT_EQ(band.Pixel(4, y), kBlack) << y;  // square ends
        EXPECT_EQ(band.Pixel(31, y), kBlack) << y;
    }
    // Tapered from 2 to 10 over 40 pixels: the painted column heights grow with the width.
    PixelImage taper(60, 30, kBlack);
    PaintThickSegment(taper, ThickSegment{10, 15, 50, 15, 2, 10, kInk, false});
    const auto columnHeight = [&taper](int x) {
        int n = 0;
        for (int y = 0; y < taper.height; ++y) n += taper.Pixel(x, y) == kInk;
        return n;
    };
    EXPECT_EQ(columnHeight(10), 3);  // width 2: rows 14..16
    EXPECT_EQ(columnHeight(30), 7);  // width 6: rows 12..18
    EXPECT_EQ(columnHeight(50), 11); // width 10: rows 10..20
    // Anti-aliased with its edge through the middle of a row: that row is half ink.
    PixelImage soft(20, 20, kBlack);
    PaintThickSegment(soft, ThickSegment{2, 10, 18, 10, 4, 4, MakeColour(200, 100, 40), true});
    EXPECT_EQ(soft.Pixel(10, 10), MakeColour(200, 100, 40));
    EXPECT_EQ(soft.Pixel(10, 12), MakeColour(100, 50, 20));  // covers 11.5 .. 12.0 of 11.5 .. 12.5
    EXPECT_EQ(soft.Pixel(10, 13), kBlack);
    // Coordinates that are not numbers, or far beyond any picture, paint nothing.
    for (const ThickSegment& bad : {ThickSegment{std::nan(""), 1, 5, 5, 3, 3, kInk, true},
                                    ThickSegment{1.0e300, 1, 2.0e300, 5, 3, 3, kInk, false},
                                    ThickSegment{-1.0e300, -1.0e300, -2.0e300, -5, 3, 3, kInk, false},
                                    ThickSegment{5, 5, 5, 5, 3, 3, kInk, false}}) {
        PixelImage image(16, 16, kBlack);
        PaintThickSegment(image, bad);
        EXPECT_TRUE(InkedPixels(image).empty());
    }
}

TEST(CueStick, LiesBehindTheBallAlongItsAngle)
{
    const struct {
        double degrees, gap;
        double tipX, tipY;  // the tip for a ball of radius 10 at (100, 100)
        double buttDx, buttDy;
    } cases[] = {
        {0, 0, 110, 100, 1, 0},     // to the right
        {90, 3, 100, 113, 0, 1},    // down the screen
        {180, 0, 90, 100, -1, 0},   // to the left
        {270, 5.5, 100, 84.5, 0, -1},
        {-90, 5.5, 100, 84.5, 0, -1},
    };
    for (const auto& c : cases) {
        for (int layout : {1, 2}) {
            const CueStick stick = StickBehindBall(100, 100, 10, c.degrees, c.gap, layout, false);
            const StickSize size = StickSizeOf(layout);
            EXPECT_NEAR(stick.tipX, c.tipX, 1e-9) << c.degrees;
            EXPECT_NEAR(stick.tipY, c.tipY, 1e-9) << c.degrees;
            EXPECT_NEAR(stick.buttX - stick.tipX, c.buttDx * size.length, 1e-9) << c.degrees;
            EXPECT_NEAR(stick.buttY - stick.tipY, c.buttDy * size.length, 1e-9) << c.degrees;
            EXPECT_EQ(stick.tipWidth, size.tipWidth);
            EXPECT_EQ(stick.buttWidth, size.buttWidth);
        }
    }
    // The sizes: narrower than half a ball's diameter even with an anti-aliased pixel each side.
    for (int layout : {1, 2}) {
        const StickSize size = StickSizeOf(layout);
        const double halfDiameter = RulesOf(layout)->diameter / 2.0;
        EXPECT_GE(size.tipWidth, 5.0);
        EXPECT_LT(size.tipWidth, size.buttWidth);
        EXPECT_LE(size.buttWidth + 2.0, halfDiameter) << layout;
    }
    // Wood to buttShare of the length, then the butt's colour.
    PixelImage image(400, 40, kBlack);
    CueStick stick;
    stick.tipX = 10;
    stick.tipY = 20;
    stick.buttX = 310;
    stick.buttY = 20;
    PaintCueStick(image, stick);
    EXPECT_EQ(image.Pixel(12, 20), kCueStickColour);
    EXPECT_EQ(image.Pixel(10 + 205, 20), kCueStickColour);
    EXPECT_EQ(image.Pixel(10 + 215, 20), kCueButtColour);
    EXPECT_EQ(image.Pixel(309, 20), kCueButtColour);
    EXPECT_EQ(image.Pixel(312, 20), kBlack);
}

TEST(AimLine, StartsAtTheRimAndRunsItsLength)
{
    const PixelLine line = AimLineFromBall(100, 50, 13.5, 90, 40, true);
    EXPECT_NEAR(line.x0, 100, 1e-9);
    EXPECT_NEAR(line.y0, 63.5, 1e-9);
    EXPECT_NEAR(line.y1, 103.5, 1e-9);
    EXPECT_EQ(line.dash, kAimDash);
    EXPECT_EQ(line.gap, kAimGap);
    EXPECT_EQ(AimLineFromBall(0, 0, 10, 0, 10, false).dash, 0.0);
}

TEST(RingOutline, ThicknessInsideTheRadiusAndArcs)
{
    const struct {
        const char* name;
        RingOutline ring;
        std::vector<std::pair<int, int>> painted, bare;  // offsets from the centre
    } cases[] = {
        {"one pixel", RingOutline{20, 20, 10, 1, kInk, 0, 360, false},
         {{10, 0}, {-10, 0}, {0, 10}, {0, -10}, {7, 7}},
         {{11, 0}, {8, 0}, {0, 0}, {0, 11}}},
        {"two pixels", RingOutline{20, 20, 10, 2, kInk, 0, 360, false},
         {{10, 0}, {9, 0}, {8, 0}, {0, -9}},
         {{7, 0}, {11, 0}}},
        // The D: the half towards the left (90 .. 270 degrees: down, left, up).
        {"left half", RingOutline{20, 20, 10, 1, kInk, 90, 270, false},
         {{-10, 0}, {0, 10}, {0, -10}, {-7, 7}},
         {{10, 0}, {7, 7}, {7, -7}}},
    };
    for (const auto& c : cases) {
        PixelImage image(41, 41, kBlack);
        PaintRing(image, c.ring);
        for (const auto& [dx, dy] : c.painted) EXPECT_EQ(image.Pixel(20 + dx, 20 + dy), kInk) << c.name << " " << dx << "," << dy;
        for (const auto& [dx, dy] : c.bare) EXPECT_EQ(image.Pixel(20 + dx, 20 + dy), kBlack) << c.name << " " << dx << "," << dy;
    }
    // Anti-aliased: no pixel beyond the radius plus one, and the pixels on the circle inked.
    PixelImage soft(41, 41, kBlack);
    PaintRing(soft, RingOutline{20.3, 19.6, 12, 1.5, kInk, 0, 360, true});
    for (int y = 0; y < 41; ++y) {
        for (int x = 0; x < 41; ++x) {
            const double d = std::hypot(x - 20.3, y - 19.6);
            if (d > 12.0 + 0.75 || d < 10.5 - 0.75) {
                EXPECT_EQ(soft.Pixel(x, y), kBlack) << x << "," << y;
            }
        }
    }
    EXPECT_NE(soft.Pixel(32, 20), kBlack);
}

TEST(SnookerMarks, BaulkLineDAndSpotsInTheTablesProportions)
{
    for (int layout : {1, 2}) {
        const LayoutRules& rules = *RulesOf(layout);
        const SnookerMarks marks = SnookerMarksOf(rules);
        const double length = rules.playRight - rules.playLeft;
        const double middleY = 0.5 * (rules.playTop + rules.playBottom);
        EXPECT_NEAR((marks.baulkX - rules.playLeft) / length, 0.2065, 1e-9);
        EXPECT_NEAR(marks.dRadius / length, 0.082, 1e-9);
        EXPECT_EQ(marks.dCentreX, marks.baulkX);
        EXPECT_EQ(marks.dCentreY, middleY);
        // Yellow, brown and green on the baulk line; blue, pink and black along the middle.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(marks.spotX[i], marks.baulkX);
        EXPECT_NEAR(marks.spotY[0] - marks.spotY[1], marks.dRadius, 1e-9);
        EXPECT_NEAR(marks.spotY[1] - marks.spotY[2], marks.dRadius, 1e-9);
        for (int i = 3; i < kSnookerSpotCount; ++i) {
            EXPECT_EQ(marks.spotY[i], middleY);
            EXPECT_GT(marks.spotX[i], marks.spotX[i - 1]);
            EXPECT_LT(marks.spotX[i], rules.playRight);
        }

        TableScene scene;
        scene.layout = layout;
        scene.markings = true;
        const PixelImage image = PaintTable(scene);
        const int baulk = static_cast<int>(std::floor(marks.baulkX + 0.5));
        EXPECT_EQ(image.Pixel(baulk, rules.playTop + 40), kMarkingColour);
        EXPECT_NE(image.Pixel(baulk + 1, rules.playTop + 40), kMarkingColour);
        // The D's leftmost pixel lies less than a pixel inside its radius; the right half is bare.
        const int row = static_cast<int>(middleY);
        EXPECT_EQ(image.Pixel(static_cast<int>(std::ceil(marks.baulkX - marks.dRadius)), row), kMarkingColour);
        EXPECT_NE(image.Pixel(static_cast<int>(std::floor(marks.baulkX + marks.dRadius)), row), kMarkingColour);
        for (int i = 0; i < kSnookerSpotCount; ++i)
            EXPECT_EQ(image.Pixel(static_cast<int>(std::floor(marks.spotX[i] + 0.5)),
                                  static_cast<int>(std::floor(marks.spotY[i] + 0.5))),
                      kMarkingColour)
                << i;
    }
}

TEST(TableScene, PaintsInAFixedOrder)
{
    // Everything over one pixel: the later kind of thing wins, whatever the vectors' order.
    const struct {
        const char* name;
        TableScene scene;
        std::uint32_t top;
    } cases[] = {
        {"ball over markings", TableScene{2, 0, {PaintedBall{0, 0, 3, kInk}}, {}, true}, kInk},
        {"lit ball over flat ball",
         TableScene{1, 0, {PaintedBall{0, 0, 20, kInk}}, {LitBall{0, 0, 20, MakeColour(20, 60, 200), 1.0, 1.0, false}}},
         MakeColour(20, 60, 200)},
        {"ring over balls",
         TableScene{1, 0, {PaintedBall{0, 0, 20, kInk}}, {}, false, {RingOutline{0, 5, 5, 2, MakeColour(1, 2, 3)}}},
         MakeColour(1, 2, 3)},
        {"line over ring",
         TableScene{1, 0, {}, {}, false, {RingOutline{0, 5, 5, 2, MakeColour(1, 2, 3)}}, {PixelLine{-5, 0, 5, 0, MakeColour(4, 5, 6)}}},
         MakeColour(4, 5, 6)},
        {"stick over line",
         TableScene{1, 0, {}, {}, false, {}, {PixelLine{-5, 0, 5, 0, MakeColour(4, 5, 6)}}, {CueStick{-5, 0, 5, 0, 5, 5}}},
         kCueStickColour},
    };
    // Where the baulk line of layout 2 meets row 200 (the first case's ball sits there).
    const int baulk = static_cast<int>(std::floor(SnookerMarksOf(kLayout2).baulkX + 0.5));
    for (const auto& c : cases) {
        TableScene scene = c.scene;
        const int x = c.scene.markings ? baulk : 300, y = 200;
        for (PaintedBall& b : scene.balls) b.centreX += x, b.centreY += y;
        for (LitBall& b : scene.litBalls) b.centreX += x, b.centreY += y;
        for (RingOutline& r : scene.rings) r.centreX += x, r.centreY += y;
        for (PixelLine& l : scene.lines) l.x0 += x, l.x1 += x, l.y0 += y, l.y1 += y;
        for (CueStick& s : scene.sticks) s.tipX += x, s.buttX += x, s.tipY += y, s.buttY += y;
        EXPECT_EQ(PaintTable(scene).Pixel(x, y), c.top) << c.name;
    }
}

}  // namespace

// The guide's elements drawn wider: every pixel the one-pixel element draws is still drawn, the
// element grows by the same amount on every side (exactly the pixels whose centres lie within
// half the width of a drawn pixel's centre), and no aim pixel is ever drawn, whatever passes
// over it.
#include "overlay/thick_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/guide_renderer.h"
#include "overlay/raster_canvas.h"
#include "tests/overlay/guide_frames.h"
#include "tests/overlay/recording_canvas.h"

namespace {

constexpr std::uint32_t kBlank = 0x00010203;
constexpr int kSide = 1100, kHigh = 640;  // the table and some room around it

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// An element of the guide, drawn onto a canvas in one colour.
struct Element {
    const char* name;
    std::function<void(GuideCanvas&, std::uint32_t)> draw;
};

GuideFrame OneRing()
{
    GuideFrame frame = Layout1Frame(true, true);
    frame.aimPoints[0] = AimPoint{300.4f, 250.6f, 900};
    for (int k = 1; k < 6; ++k) frame.aimPoints[k] = AimPoint{5000.0f + 100.0f * k, 5000.0f, 900};
    return frame;
}

std::vector<Element> Elements()
{
    const GuideFrame frame = Layout1Frame(true, true);
    const GuideFrame ring = OneRing();
    return {
        {"table_frame", [](GuideCanvas& c, std::uint32_t k) { c.FrameRectangle(20, 44, 1006, 567, k); }},
        {"reversed_box", [](GuideCanvas& c, std::uint32_t k) { c.FrameRectangle(300, 200, 100, 100, k); }},
        {"pocket_circle_13", [](GuideCanvas& c, std::uint32_t k) { c.FrameEllipse(28, 51, 55, 77, k); }},
        {"pocket_circle_16", [](GuideCanvas& c, std::uint32_t k) { c.FrameEllipse(56, 81, 89, 113, k); }},
        {"aim_ring_alone",
         [ring](GuideCanvas& c, std::uint32_t k) { DrawAimRing(c, ring, 287, 237, 314, 264, k); }},
        {"aim_rings_merged",
         [frame](GuideCanvas& c, std::uint32_t k) {
             for (const AimPoint& a : frame.aimPoints) {
                 const float r = frame.ballRadius;
                 DrawAimRing(c, frame, RoundCoord(a.x - r), RoundCoord(a.y - r), RoundCoord(a.x + r),
                             RoundCoord(a.y + r), k);
             }
         }},
        {"shallow_line", [](GuideCanvas& c, std::uint32_t k) { DrawLinePixels(c, 200, 200, 983, 64, k); }},
        {"steep_line", [](GuideCanvas& c, std::uint32_t k) { DrawLinePixels(c, 513, 555, 480, 100, k); }},
        {"diagonal_line", [](GuideCanvas& c, std::uint32_t k) { DrawLinePixels(c, 100, 100, 400, 400, k); }},
        {"one_pixel_line", [](GuideCanvas& c, std::uint32_t k) { DrawLinePixels(c, 77, 88, 77, 88, k); }},
    };
}

PointSet Drawn(const PixelImage& image)
{
    PointSet out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Pixel(x, y) != kBlank) out.insert({x, y});
    return out;
}

PixelImage Draw(const Element& element, int width, const std::vector<ThickCanvas::Pixel>& keepClear)
{
    PixelImage image(kSide, kHigh, kBlank);
    RasterCanvas raster(image);
    if (width == 0) {
        element.draw(raster, kGuideBlue);  // the one-pixel element as designed
    } else {
        ThickCanvas thick(raster, width, keepClear);
        element.draw(thick, kGuideBlue);
    }
    return image;
}

// Every pixel whose centre lies within width / 2 of a designed pixel's centre, found the slow
// way: by distance.
PointSet Widened(const PointSet& designed, int width)
{
    PointSet out;
    const double reach = width / 2.0;
    const int span = static_cast<int>(std::floor(reach));
    for (const Point& p : designed) {
        for (int dy = -span; dy <= span; ++dy)
            for (int dx = -span; dx <= span; ++dx)
                if (std::hypot(dx, dy) <= reach + 1e-12) out.insert({p.first + dx, p.second + dy});
    }
    return out;
}

struct ThickCase {
    Element element;
    int width;
};

std::vector<ThickCase> Cases()
{
    std::vector<ThickCase> out;
    for (const Element& e : Elements())
        for (int width : {2, 3, 4, 5}) out.push_back({e, width});
    return out;
}

void PrintTo(const ThickCase& c, std::ostream* out) { *out << c.element.name << " " << c.width << " pixels wide"; }

class ThickElement : public testing::TestWithParam<ThickCase> {};

TEST_P(ThickElement, DesignedPixelsKeptAndWidenedEvenlyOnEverySide)
{
    const ThickCase& c = GetParam();
    const PointSet designed = Drawn(Draw(c.element, 0, {}));
    ASSERT_FALSE(designed.empty());
    const PixelImage image = Draw(c.element, c.width, {});
    const PointSet drawn = Drawn(image);
    for (const Point& p : designed) ASSERT_TRUE(drawn.count(p)) << "designed pixel " << p.first << "," << p.second;
    EXPECT_EQ(drawn, Widened(designed, c.width));
    for (const Point& p : drawn) ASSERT_EQ(image.Pixel(p.first, p.second), kGuideBlue);
}

TEST_P(ThickElement, AnAimPixelUnderTheElementStaysClearAndOnlyIt)
{
    const ThickCase& c = GetParam();
    const PointSet designed = Drawn(Draw(c.element, 0, {}));
    const PointSet wide = Drawn(Draw(c.element, c.width, {}));
    // One pixel the designed element draws, one that only the wider element draws, and one
    // nowhere near it.
    const Point on = *std::next(designed.begin(), static_cast<long>(designed.size() / 2));
    Point beside = on;
    for (const Point& p : wide) {
        if (!designed.count(p)) {
            beside = p;
            break;
        }
    }
    ASSERT_NE(beside, on);
    const std::vector<ThickCanvas::Pixel> keep = {{on.first, on.second}, {beside.first, beside.second}, {3, 3}};
    PointSet want = wide;
    want.erase(on);
    want.erase(beside);
    EXPECT_EQ(Drawn(Draw(c.element, c.width, keep)), want);
}

INSTANTIATE_TEST_SUITE_P(ElementsByWidth, ThickElement, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ThickCase>& info) {
                             return std::string(info.param.element.name) + "_width_" + std::to_string(info.param.width);
                         });

TEST(ThickCanvas, TheNibIsRoundAndSymmetric)
{
    struct Case {
        int width;
        std::size_t pixels;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 5}, Case{3, 9}, Case{4, 13}, Case{5, 21}}) {
        const std::vector<ThickCanvas::Pixel> nib = ThickCanvas::Nib(c.width);
        EXPECT_EQ(nib.size(), c.pixels) << c.width;
        std::set<Point> set;
        for (const auto& p : nib) set.insert({p.x, p.y});
        for (const auto& p : nib) {
            // Mirrored in both axes and across the diagonal: the same in every direction.
            EXPECT_TRUE(set.count({-p.x, p.y}) && set.count({p.x, -p.y}) && set.count({p.y, p.x})) << c.width;
        }
    }
}

TEST(ThickCanvas, ShapesMirrorAcrossTheirOwnAxesAsTheDesignedOnesDo)
{
    // Boxes with odd sides: the designed outline is symmetric about the box's centre pixel.
    const Element shapes[] = {
        {"rectangle", [](GuideCanvas& c, std::uint32_t k) { c.FrameRectangle(101, 51, 202, 152, k); }},
        {"circle", [](GuideCanvas& c, std::uint32_t k) { c.FrameEllipse(301, 201, 328, 228, k); }},
    };
    const struct {
        int cx, cy;
    } centres[] = {{151, 101}, {314, 214}};
    for (int i = 0; i < 2; ++i) {
        for (int width : {2, 3, 4}) {
            const PointSet drawn = Drawn(Draw(shapes[i], width, {}));
            for (const Point& p : drawn) {
                const int mx = 2 * centres[i].cx - p.first, my = 2 * centres[i].cy - p.second;
                ASSERT_TRUE(drawn.count({mx, p.second}) && drawn.count({p.first, my}))
                    << shapes[i].name << " width " << width << " at " << p.first << "," << p.second;
            }
        }
    }
}

TEST(ThickCanvas, LaterElementsStillCoverEarlierOnesWhereTheyCross)
{
    // A blue line, then a red one across it: the crossing is red, as in the one-pixel drawing.
    PixelImage image(400, 400, kBlank);
    RasterCanvas raster(image);
    ThickCanvas thick(raster, 3, {});
    DrawLinePixels(thick, 50, 200, 350, 200, kGuideBlue);
    DrawLinePixels(thick, 200, 50, 200, 350, kPlanScratch);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(image.Pixel(200 + dx, 200 + dy), kPlanScratch);
    EXPECT_EQ(image.Pixel(180, 201), kGuideBlue);
    // And an outline drawn after pixels covers them as well; a pixel drawn after it covers it.
    thick.FrameRectangle(100, 100, 300, 300, kGuideOnAim);
    EXPECT_EQ(image.Pixel(200, 100), kGuideOnAim);
    thick.SetPixel(200, 100, kGuideBlue);
    EXPECT_EQ(image.Pixel(200, 101), kGuideBlue);
}

TEST(ThickCanvas, APixelIsHandedOnOncePerColourBetweenOutlines)
{
    RecordingCanvas record;
    ThickCanvas thick(record, 3, {});
    DrawLinePixels(thick, 10, 10, 200, 10, kGuideBlue);
    // Three rows of 191 + 2 pixels, each once.
    EXPECT_EQ(record.calls.size(), 3u * 193u);
    std::set<Point> seen;
    for (const CanvasCall& call : record.calls) EXPECT_TRUE(seen.insert({call.a, call.b}).second);
}

TEST(ThickCanvas, CoordinatesAtTheEndsOfTheIntRangeAreLeftOutNotWrapped)
{
    RecordingCanvas record;
    ThickCanvas thick(record, 3, {});
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    thick.SetPixel(big, small, kGuideBlue);
    ASSERT_EQ(record.calls.size(), 4u);  // only the nib pixels inside the range
    for (const CanvasCall& call : record.calls) {
        EXPECT_LE(call.a, big);
        EXPECT_TRUE(call.a == big || call.a == big - 1);
        EXPECT_TRUE(call.b == small || call.b == small + 1);
    }
    record.calls.clear();
    thick.FrameRectangle(big - 10, 0, big, 10, kGuideBlue);  // copies moved past the end are left out
    EXPECT_EQ(record.Of(CanvasCall::kRectangle).size(), 6u);
}

// The cue ball's dotted path stays dotted when wide: dashes of the width, each widened, with
// gaps as long as the dashes between them (one pixel wide it is the designed every other pixel).
TEST(ThickCanvas, ADottedPathKeepsItsGapsAtEveryWidth)
{
    for (const auto& [x0, y0, x1, y1] : {std::array<int, 4>{221, 218, 700, 300}, {600, 100, 590, 400}, {100, 500, 400, 200}}) {
        RecordingCanvas line;
        DrawLinePixels(line, x0, y0, x1, y1, kGuideBlue);
        for (int width : {2, 3, 4}) {
            // The dash pixels, found from each pixel's steps from the first end point.
            const int period = 2 * width + 4 * (width / 2);
            PointSet dashes, whole;
            for (const CanvasCall& c : line.calls) {
                const int steps = std::max(std::abs(c.a - x0), std::abs(c.b - y0));
                whole.insert({c.a, c.b});
                if (steps % period >= period - width) dashes.insert({c.a, c.b});
            }
            const Element dotted{"dotted", [&](GuideCanvas& c, std::uint32_t k) { DrawDottedLinePixels(c, x0, y0, x1, y1, k); }};
            const PointSet drawn = Drawn(Draw(dotted, width, {}));
            EXPECT_EQ(drawn, Widened(dashes, width)) << width;
            // Gaps: line pixels left out, and a third to a half of the ink of the solid line that wide
            // (a slanting line loses more to its gaps than its dashes gain at their ends).
            int gaps = 0;
            for (const Point& p : whole) gaps += drawn.count(p) ? 0 : 1;
            EXPECT_GT(gaps, static_cast<int>(whole.size()) / 3) << width;
            const double ink = static_cast<double>(drawn.size()) / static_cast<double>(Widened(whole, width).size());
            EXPECT_GT(ink, 0.25) << width;
            EXPECT_LT(ink, 0.65) << width;
        }
    }
}

// The whole guide in a style: with the six aim pixels of the lock left clear, the pointer can
// stand on any of them, under any element, and click through to the game.
TEST(StyledGuide, NoAimPixelIsDrawnAtAnyWidth)
{
    GuideFrame frame = Layout1Frame(true, true);
    // The aim point of pocket 6 moved onto the table frame's top edge and the aim line's path.
    frame.aimPoints[5] = AimPoint{300.0f, 44.0f, 900};
    for (int width : {1, 2, 3, kLineWidthFollowsScale}) {
        for (double scale : {1.0, 2.5}) {
            frame.scale = scale;
            PixelImage image(kSide, kHigh, kBlank);
            RasterCanvas raster(image);
            PaintGuide(raster, frame, 221, 218, nullptr, GuideStyle{PlannerColours(), width});
            const int pixels = LinePixels(width, scale);
            for (int k = 0; k < 6; ++k) {
                const int x = RoundCoord(frame.aimPoints[k].x), y = RoundCoord(frame.aimPoints[k].y);
                if (pixels == 1 && k == 5) {
                    EXPECT_EQ(image.Pixel(x, y), kGuideBlue) << "one pixel wide: the frame as designed";
                } else {
                    EXPECT_EQ(image.Pixel(x, y), kBlank) << "aim point " << k + 1 << " width " << width;
                }
            }
            if (pixels > 1) {
                EXPECT_EQ(image.Pixel(301, 44), kGuideBlue) << "the frame goes on beside the aim pixel";
                EXPECT_EQ(image.Pixel(300, 43), kGuideBlue);
            }
        }
    }
}

TEST(StyledGuide, OnePixelWideIsTheDesignedPaintInTheSchemesColours)
{
    const GuideFrame frame = Layout1Frame(true, true);
    for (GuideScheme scheme : {GuideScheme::kStandard, GuideScheme::kHighContrast, GuideScheme::kColourBlind}) {
        const PlannerColours colours = PlannerColours::Of(scheme);
        RecordingCanvas designed, styled;
        const std::string label = PaintGuide(designed, frame, 221, 218, nullptr, colours);
        EXPECT_EQ(PaintGuide(styled, frame, 221, 218, nullptr, GuideStyle{colours, 1}), label);
        EXPECT_EQ(styled.calls, designed.calls);
    }
    // The standard scheme one pixel wide is the paint without a style, call for call.
    RecordingCanvas plain, standard;
    PaintGuide(plain, frame, 221, 218);
    PaintGuide(standard, frame, 221, 218, nullptr, GuideStyle{});
    EXPECT_EQ(standard.calls, plain.calls);
}

TEST(StyledGuide, WidthOfEachSettingOnEachScale)
{
    struct Case {
        int setting;
        double scale;
        int pixels;
    };
    const Case cases[] = {{1, 1.0, 1}, {2, 1.0, 2}, {3, 1.0, 3}, {1, 2.0, 1}, {3, 2.5, 3},
                          {kLineWidthFollowsScale, 1.0, 1}, {kLineWidthFollowsScale, 1.25, 2},
                          {kLineWidthFollowsScale, 1.5, 2}, {kLineWidthFollowsScale, 2.0, 2},
                          {kLineWidthFollowsScale, 2.01, 3}, {kLineWidthFollowsScale, 3.0, 3},
                          {kLineWidthFollowsScale, 5.0, 5}, {kLineWidthFollowsScale, 9.0, kMaxLinePixels},
                          {kLineWidthFollowsScale, 0.5, 1}, {kLineWidthFollowsScale, std::nan(""), 1},
                          {-4, 1.0, 1}, {99, 1.0, kMaxLinePixels}};
    for (const Case& c : cases) EXPECT_EQ(LinePixels(c.setting, c.scale), c.pixels) << c.setting << " at " << c.scale;
}

}  // namespace

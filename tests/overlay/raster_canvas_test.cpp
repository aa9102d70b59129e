// The raster canvas: byte order, clipping, GDI's outline rules for rectangles and ellipses,
// and the whole guide drawing rendered into an image.
#include "overlay/raster_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/overlay/guide_frames.h"
#include "tests/overlay/recording_canvas.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

constexpr std::uint32_t kMark = 0x00123456;
constexpr std::uint8_t kPadding = 0xA5;

// An image with guard bytes at the end of every row, so that a write past a row shows.
struct TestImage {
    int width, height, widthBytes;
    std::vector<std::uint8_t> bits;

    TestImage(int w, int h) : width(w), height(h), widthBytes(w * 4 + 8), bits(static_cast<size_t>(widthBytes) * h, 0)
    {
        for (int y = 0; y < h; ++y) {
            for (int i = w * 4; i < widthBytes; ++i) {
                bits[static_cast<size_t>(y) * widthBytes + i] = kPadding;
            }
        }
    }
    RasterCanvas Canvas(int originX = 0, int originY = 0)
    {
        return RasterCanvas(bits.data(), width, height, widthBytes, originX, originY);
    }
    PixelSet Drawn(const RasterCanvas& canvas, int originX = 0, int originY = 0) const
    {
        PixelSet out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (canvas.Pixel(x + originX, y + originY) != 0) {
                    out.insert({x + originX, y + originY});
                }
            }
        }
        return out;
    }
    bool PaddingIntact() const
    {
        for (int y = 0; y < height; ++y) {
            for (int i = width * 4; i < widthBytes; ++i) {
                if (bits[static_cast<size_t>(y) * widthBytes + i] != kPadding) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST(RasterCanvas, StoresBlueGreenRedAndAZeroByte)
{
    TestImage image(4, 3);
    RasterCanvas canvas = image.Canvas();
    canvas.SetPixel(2, 1, 0x00FA00FA);
    canvas.SetPixel(0, 0, 0x00030201);
    const std::uint8_t* p = &image.bits[static_cast<size_t>(image.widthBytes) + 8];
    EXPECT_EQ(p[0], 0xFA);
    EXPECT_EQ(p[1], 0x00);
    EXPECT_EQ(p[2], 0xFA);
    EXPECT_EQ(p[3], 0x00);
    EXPECT_EQ(image.bits[0], 3);  // blue
    EXPECT_EQ(image.bits[1], 2);  // green
    EXPECT_EQ(image.bits[2], 1);  // red
    EXPECT_EQ(canvas.Pixel(2, 1), 0x00FA00FAu);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00030201u);
}

TEST(RasterCanvas, OriginShiftsScreenPixelsAndOutsidePixelsAreLeftOut)
{
    TestImage image(5, 4);
    RasterCanvas canvas = image.Canvas(100, 50);
    const std::pair<int, int> outside[] = {{99, 50}, {100, 49}, {105, 50}, {100, 54}, {-1, -1},
                                           {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MIN, 50}};
    for (const auto& p : outside) {
        canvas.SetPixel(p.first, p.second, kMark);
        EXPECT_EQ(canvas.Pixel(p.first, p.second), 0u);
    }
    canvas.SetPixel(100, 50, kMark);
    canvas.SetPixel(104, 53, kMark);
    EXPECT_EQ(image.Drawn(canvas, 100, 50), (PixelSet{{100, 50}, {104, 53}}));
    EXPECT_EQ(image.bits[0], 0x12);
    EXPECT_TRUE(image.PaddingIntact());
}

struct ShapeCase {
    const char* name;
    bool ellipse;
    int left, top, right, bottom;
    PixelSet expected;  // worked out by hand
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, OutlinePixels)
{
    const ShapeCase& c = GetParam();
    TestImage image(12, 10);
    RasterCanvas canvas = image.Canvas();
    if (c.ellipse) {
        canvas.FrameEllipse(c.left, c.top, c.right, c.bottom, kMark);
    } else {
        canvas.FrameRectangle(c.left, c.top, c.right, c.bottom, kMark);
    }
    EXPECT_EQ(image.Drawn(canvas), c.expected);
    EXPECT_TRUE(image.PaddingIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Gdi, ShapeTest,
    ::testing::Values(
        // Right column 6 and bottom row 5 are the last ones drawn.
        ShapeCase{"rectangle", false, 2, 3, 7, 6,
                  {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {2, 4}, {6, 4}}},
        ShapeCase{"rectangle_reversed", false, 7, 6, 2, 3,
                  {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {2, 4}, {6, 4}}},
        ShapeCase{"rectangle_one_column", false, 4, 1, 5, 4, {{4, 1}, {4, 2}, {4, 3}}},
        ShapeCase{"rectangle_empty", false, 4, 1, 4, 8, {}},
        ShapeCase{"rectangle_clipped", false, -3, -2, 2, 2, {{0, 1}, {1, 1}, {1, 0}}},
        // 3 x 3: all nine pixel centres lie inside; the centre is no outline pixel.
        ShapeCase{"ellipse_3x3", true, 0, 0, 3, 3,
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        // 4 x 4: the corner centres lie outside (offsets 1.5, 1.5 from the centre of a circle
        // of radius 2).
        ShapeCase{"ellipse_4x4", true, 0, 0, 4, 4,
                  {{0, 1}, {0, 2}, {1, 0}, {2, 0}, {1, 3}, {2, 3}, {3, 1}, {3, 2}}},
        ShapeCase{"ellipse_5x3", true, 0, 0, 5, 3,
                  {{0, 1}, {4, 1}, {1, 0}, {2, 0}, {3, 0}, {1, 2}, {2, 2}, {3, 2}}},
        ShapeCase{"ellipse_reversed", true, 5, 3, 0, 0,
                  {{0, 1}, {4, 1}, {1, 0}, {2, 0}, {3, 0}, {1, 2}, {2, 2}, {3, 2}}},
        ShapeCase{"ellipse_one_pixel", true, 6, 6, 7, 7, {{6, 6}}},
        ShapeCase{"ellipse_empty", true, 6, 6, 6, 9, {}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The pocket circle around (100, 50) with radius 13.5: box 87, 37, 114, 63, 27 x 26 pixels.
TEST(RasterCanvas, PocketCircleTouchesTheBoxAndIsAClosedThinCurve)
{
    TestImage image(40, 40);
    RasterCanvas canvas = image.Canvas(80, 30);
    canvas.FrameEllipse(87, 37, 114, 63, kGuideBlue);
    const PixelSet drawn = image.Drawn(canvas, 80, 30);
    PixelSet column87, row37, outsideBox;
    for (const auto& p : drawn) {
        if (p.first == 87) column87.insert(p);
        if (p.second == 37) row37.insert(p);
        if (p.first < 87 || p.first > 113 || p.second < 37 || p.second > 62) outsideBox.insert(p);
    }
    // Column 87 is 13 from the centre column 100.5 (of 13.5): rows 50 +- 3.5.
    PixelSet wantColumn, wantRow;
    for (int y = 46; y <= 53; ++y) wantColumn.insert({87, y});
    // Row 37 is 12.5 from the centre row 50 (of 13): columns 100.5 +- 3.7.
    for (int x = 97; x <= 103; ++x) wantRow.insert({x, 37});
    EXPECT_EQ(column87, wantColumn);
    EXPECT_EQ(row37, wantRow);
    EXPECT_TRUE(outsideBox.empty());
    for (const auto& p : drawn) {
        // Mirror images across the centre (100, 49.5) are drawn as well.
        EXPECT_TRUE(drawn.count({200 - p.first, p.second})) << p.first << "," << p.second;
        EXPECT_TRUE(drawn.count({p.first, 99 - p.second})) << p.first << "," << p.second;
        // Closed and thin: every pixel has two or three drawn neighbours of its eight.
        int neighbours = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                neighbours += (dx || dy) && drawn.count({p.first + dx, p.second + dy});
            }
        }
        EXPECT_GE(neighbours, 2) << p.first << "," << p.second;
        EXPECT_LE(neighbours, 3) << p.first << "," << p.second;
    }
}

TEST(RasterCanvas, HugeShapesStayInsideTheImage)
{
    TestImage image(16, 16);
    RasterCanvas canvas = image.Canvas();
    canvas.FrameRectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kMark);  // edges all off the image
    canvas.FrameEllipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kMark);    // beyond the drawn size
    EXPECT_TRUE(image.Drawn(canvas).empty());
    canvas.FrameRectangle(-5, 3, INT_MAX, 9, kMark);                   // top and bottom rows only
    PixelSet want;
    for (int x = 0; x < 16; ++x) {
        want.insert({x, 3});
        want.insert({x, 8});
    }
    EXPECT_EQ(image.Drawn(canvas), want);
    // The largest ellipse drawn: it touches its left side in the middle row 16383.
    TestImage tall(4, 4);
    RasterCanvas far = tall.Canvas(0, 16382);
    far.FrameEllipse(0, 0, RasterCanvas::kMaxEllipseSide, RasterCanvas::kMaxEllipseSide, kMark);
    EXPECT_TRUE(tall.Drawn(far, 0, 16382).count({0, 16383}));
    EXPECT_TRUE(image.PaddingIntact());
    EXPECT_TRUE(tall.PaddingIntact());
}

// The whole guide drawing into an image equals the recorded calls replayed pixel by pixel.
TEST(RasterCanvas, GuideDrawingMatchesTheRecordedCalls)
{
    const GuideFrame frame = Layout1Frame(true, true);

    TestImage image(1024, 580);
    RasterCanvas canvas = image.Canvas();
    RecordingCanvas recording;
    EXPECT_EQ(PaintGuide(canvas, frame, 221, 218), PaintGuide(recording, frame, 221, 218));

    TestImage replay(1024, 580);
    RasterCanvas replayCanvas = replay.Canvas();
    for (const CanvasCall& call : recording.calls) {
        switch (call.kind) {
        case CanvasCall::kPixel: replayCanvas.SetPixel(call.a, call.b, call.colour); break;
        case CanvasCall::kRectangle: replayCanvas.FrameRectangle(call.a, call.b, call.c, call.d, call.colour); break;
        case CanvasCall::kEllipse: replayCanvas.FrameEllipse(call.a, call.b, call.c, call.d, call.colour); break;
        }
    }
    EXPECT_EQ(image.bits, replay.bits);
    // Spot checks: frame corners (right/bottom exclusive), the magenta line's ends, a pocket.
    EXPECT_EQ(canvas.Pixel(20, 44), kGuideBlue);
    EXPECT_EQ(canvas.Pixel(1005, 566), kGuideBlue);
    EXPECT_EQ(canvas.Pixel(1006, 566), 0u);
    EXPECT_EQ(canvas.Pixel(41, 64), kGuideOnAim);
    EXPECT_EQ(canvas.Pixel(200, 200), kGuideOnAim);
    EXPECT_EQ(canvas.Pixel(28, 546), kGuideBlue);  // left end of the pocket circle at (41, 546)
    EXPECT_EQ(canvas.Pixel(27, 546), 0u);
}

}  // namespace

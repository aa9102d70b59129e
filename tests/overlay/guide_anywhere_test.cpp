// The guide wherever the game stands: a game on a monitor left of or above the primary one
// (negative screen coordinates) gets exactly the drawing, label and hotkey pixel of the same
// game elsewhere, shifted; on a display at 150 % too, and with the planner's drawing.
#include "overlay/guide_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "aim/aim_geometry.h"
#include "aim/screen_mapping.h"
#include "overlay/guide_on_screen.h"
#include "overlay/hotkeys.h"
#include "overlay/raster_canvas.h"
#include "planner/shot_planner.h"
#include "tests/overlay/pointer_platform.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_map.h"
#include "vision/display_scale.h"
#include "vision/recognition.h"

namespace {

constexpr std::uint32_t kNothing = 0x00010203;  // the canvas before drawing

struct Drawn {
    PixelImage picture;  // the screen under the stretched table, its top-left at the window corner
    std::string label;
    int pointerX = 0, pointerY = 0;  // after ALT+D
};

// One pass over the painted table with the window corner at (left, top) on a display at
// `scale`, the pointer `dx`, `dy` screen pixels from the corner; the guide drawn onto the
// screen pixels under the stretched table, then ALT+D.
Drawn DrawAt(int left, int top, std::int32_t scale, int dx, int dy, bool plan)
{
    const PixelImage game = PaintTable(TableScene{1, 0,
                                                  {PaintedBall{400, 300, 13.5, kWhiteBall},
                                                   PaintedBall{640, 240, 13.5, MakeColour(230, 40, 40)},
                                                   PaintedBall{300, 420, 13.5, MakeColour(10, 10, 10)}}});
    TableSnapshot table;
    table.gameWindow = 1;
    table.windowLeft = left;
    table.windowTop = top;
    table.displayScale = scale;
    const ScreenMapping screen = ScreenMapping::Of(table);
    const int pointerX = left + dx, pointerY = top + dy;
    const PassVerdict verdict =
        RecognizeCapture(table, game.View(), screen.GamePixelX(pointerX), screen.GamePixelY(pointerY));
    EXPECT_TRUE(verdict.locked) << left << "," << top;
    ComputeAimPoints(table);
    ShotPlan planned;
    if (plan) {
        BallMap map;
        map.Build(table, game.View());
        PlanShots(table, map, &planned);
        planned = MapPlanToScreen(planned, screen);
    }

    Drawn out;
    out.picture = PixelImage(ScreenSpan(kCaptureWidth, scale), ScreenSpan(kCaptureHeight, scale), kNothing);
    RasterCanvas canvas(out.picture, left, top);
    out.label = PaintGuide(canvas, GuideFrame::Read(table), pointerX, pointerY, plan ? &planned : nullptr);
    PointerPlatform pointer;
    pointer.x = pointerX;
    pointer.y = pointerY;
    AimPlacement().Press(table, pointer);
    out.pointerX = pointer.x - left;
    out.pointerY = pointer.y - top;
    return out;
}

int Differences(const PixelImage& a, const PixelImage& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) count += a.Pixel(x, y) != b.Pixel(x, y);
    return count;
}

// The label's coordinates moved back to the window corner, so that labels compare.
std::string LabelFromCorner(const std::string& label, int left, int top)
{
    int x = 0, y = 0;
    const std::size_t at = label.find('X');
    if (at == std::string::npos || std::sscanf(label.c_str() + at, "X%d Y%d", &x, &y) != 2) return label;
    char moved[64];
    std::snprintf(moved, sizeof moved, "X%d Y%d", x - left, y - top);
    const std::size_t end = label.find(' ', label.find('Y', at));
    return label.substr(0, at) + moved + (end == std::string::npos ? "" : label.substr(end));
}

struct Place {
    int left, top;
};

TEST(GuideAnywhere, TheSameDrawingLabelAndPointerLeftOfAndAboveThePrimaryMonitor)
{
    // Window corners on the primary monitor, on one to its left (x < 0), above it (y < 0),
    // and one pixel either side of the origin.
    const Place places[] = {{-1920, 0}, {-1024, 300}, {-1177, -37}, {-1, -1}, {1, 1}, {896, 0}, {2400, 900}};
    for (const bool plan : {false, true}) {
        for (const std::int32_t scale : {kScaleOne, kScaleOne * 3 / 2}) {
            // The pointer 20 screen pixels left of the white ball, wherever the game is.
            const int dx = ScreenSpan(380, scale), dy = ScreenSpan(300, scale);
            const Drawn home = DrawAt(0, 0, scale, dx, dy, plan);
            ASSERT_GT(Differences(home.picture, PixelImage(home.picture.width, home.picture.height, kNothing)), 1000);
            for (const Place& p : places) {
                SCOPED_TRACE(testing::Message() << "corner " << p.left << "," << p.top << " scale " << scale
                                                << (plan ? " with the plan" : ""));
                const Drawn there = DrawAt(p.left, p.top, scale, dx, dy, plan);
                EXPECT_EQ(Differences(there.picture, home.picture), 0);
                EXPECT_EQ(LabelFromCorner(there.label, p.left, p.top), home.label);
                EXPECT_EQ(there.pointerX, home.pointerX);
                EXPECT_EQ(there.pointerY, home.pointerY);
            }
        }
    }
}

}  // namespace

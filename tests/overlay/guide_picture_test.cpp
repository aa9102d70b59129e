// What the overlay repaints when the state changes: the changed area must cover every pixel at
// which the new picture differs from the old one (checked by drawing both in full), and must
// stay small for the changes a player causes (the pointer onto the aim point, another pocket).
#include "overlay/guide_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/raster_canvas.h"
#include "planner/shot_planner.h"
#include "tests/overlay/guide_frames.h"
#include "tests/overlay/recording_canvas.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

constexpr std::uint32_t kKey = 0x00F0F0F0;  // the blank window
// Room for every case's drawing, the frame shifted left of the screen origin included.
constexpr int kLeft = -2000, kTop = -40, kWidth = 3100, kHeight = 700;

PixelImage Drawn(const GuidePicture& picture)
{
    PixelImage image(kWidth, kHeight, kKey);
    RasterCanvas canvas(image, kLeft, kTop);
    picture.Replay(canvas, PixelRect{kLeft, kTop, kLeft + kWidth, kTop + kHeight});
    return image;
}

// The window after the repaint: the old picture, and inside the changed area (erased, then
// drawn clipped to it) the new one.
PixelImage Repainted(const PixelImage& before, const PixelImage& after, const std::vector<PixelRect>& area)
{
    PixelImage out = before;
    for (const PixelRect& r : area) {
        for (int y = std::max(r.top, kTop); y < std::min(r.bottom, kTop + kHeight); ++y)
            for (int x = std::max(r.left, kLeft); x < std::min(r.right, kLeft + kWidth); ++x)
                out.SetPixel(x - kLeft, y - kTop, after.Pixel(x - kLeft, y - kTop));
    }
    return out;
}

long long AreaPixels(const std::vector<PixelRect>& area)
{
    long long sum = 0;
    for (const PixelRect& r : area) sum += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return sum;
}

GuideFrame Shifted(GuideFrame frame, int dx)
{
    frame.tableLeft += dx;
    frame.tableRight += dx;
    for (int k = 0; k < 6; ++k) {
        frame.pocketX[k] += dx;
        frame.aimPoints[k].x += static_cast<float>(dx);
    }
    frame.targetX += static_cast<float>(dx);
    return frame;
}

GuideFrame MovedTarget(GuideFrame frame, float dx, float dy)
{
    frame.targetX += dx;
    frame.targetY += dy;
    for (AimPoint& a : frame.aimPoints) {
        a.x += dx;
        a.y += dy;
    }
    return frame;
}

// A planned pass over a painted layout-1 table: target at (500, 300), a black ball blocking
// pocket 1, the white cue ball below.
struct Planned {
    TableSnapshot table;
    ShotPlan plan;
    Planned()
    {
        const PixelImage image = PaintTable(TableScene{
            1, 0, {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{380, 238, 13.5, MakeColour(10, 10, 10)},
                   PaintedBall{600, 420, 13.5, kWhiteBall}}});
        table.gameWindow = 1;
        EXPECT_TRUE(RecognizeCapture(table, image.View(), 505, 305).locked);
        ComputeAimPoints(table);
        BallMap map;
        map.Build(table, image.View());
        PlanShots(table, map, &plan);
        EXPECT_EQ(plan.status, PlanStatus::Planned);
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(GuidePicture&)> before, after;
    bool same;             // nothing to repaint
    long long maxPixels;   // the changed area's size at most (0: no bound)
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

const GuideFrame kLocked = Layout1Frame(true, true);
// The guide's pocket for a pointer at (205, 205) and its aim point's pixel.
const int kNearest = NearestAimPoint(kLocked.aimPoints, 205, 205) - 1;
const int kAimX = RoundCoord(kLocked.aimPoints[kNearest].x), kAimY = RoundCoord(kLocked.aimPoints[kNearest].y);

std::vector<ChangeCase> Cases()
{
    static const Planned planned;
    const GuideFrame plannedFrame = GuideFrame::Read(planned.table);
    ShotPlan blockedCue = planned.plan;
    for (PocketShot& shot : blockedCue.pockets) shot.cue.blocked = true;
    GuideFrame layout2 = kLocked;
    layout2.ballRadius = 16.0f;
    GuideFrame scaled = kLocked;
    scaled.scale = 1.5;
    auto at = [](GuideFrame f, int x, int y) { return [f, x, y](GuidePicture& p) { p.Record(f, x, y); }; };
    auto styled = [](GuideFrame f, int x, int y, GuideScheme scheme, int width) {
        return [f, x, y, scheme, width](GuidePicture& p) {
            p.Record(f, x, y, nullptr, GuideStyle{PlannerColours::Of(scheme), width});
        };
    };
    // Wide lines, with an aim pixel on the table frame's top edge (the frame then goes pixel by
    // pixel around it).
    GuideFrame aimOnFrame = kLocked;
    aimOnFrame.aimPoints[5] = AimPoint{300.0f, 44.0f, 900};
    const GuideScheme contrast = GuideScheme::kHighContrast;
    return {
        {"same_state", at(kLocked, 205, 205), at(kLocked, 205, 205), true, 0},
        {"pointer_moves_same_pocket", at(kLocked, 205, 205), at(kLocked, 206, 204), true, 0},
        // The line turns 250, 0, 250: only the line's pixels (and their tiles) change.
        {"pointer_onto_the_aim_point", at(kLocked, 205, 205), at(kLocked, kAimX, kAimY), false, 40 * 1024},
        {"pointer_off_the_aim_point", at(kLocked, kAimX, kAimY), at(kLocked, kAimX + 1, kAimY), false, 40 * 1024},
        {"another_pocket", at(kLocked, 205, 205), at(kLocked, 230, 160), false, 0},
        {"far_pointer_takes_pocket_1", at(kLocked, 230, 160), at(kLocked, 900, 500), false, 0},
        {"target_moves_one_pixel", at(kLocked, 205, 205), at(MovedTarget(kLocked, 1, 0), 206, 205), false, 0},
        {"target_moves_half_a_pixel", at(kLocked, 205, 205), at(MovedTarget(kLocked, 0.5f, 0.5f), 205, 205), false, 0},
        {"lock_lost", at(kLocked, 205, 205), at(Layout1Frame(true, false), 205, 205), false, 0},
        {"lock_found", at(Layout1Frame(true, false), 205, 205), at(kLocked, 205, 205), false, 0},
        {"table_lost", at(kLocked, 205, 205), at(Layout1Frame(false, false), 205, 205), false, 0},
        {"table_found_without_lock", at(Layout1Frame(false, false), 0, 0), at(Layout1Frame(true, false), 0, 0), false, 0},
        {"nothing_either_way", at(Layout1Frame(false, false), 0, 0), at(Layout1Frame(false, false), 50, 50), true, 0},
        {"ball_radius_of_layout_2", at(kLocked, 205, 205), at(layout2, 205, 205), false, 0},
        // 115 pixels from aim point 3: beyond the reach of 100 %, within that of 150 %.
        {"scaled_display_reach", at(kLocked, 211, 60), at(scaled, 211, 60), false, 0},
        {"table_left_of_the_primary_monitor", at(Shifted(kLocked, -1920), -1715, 205),
         at(Shifted(MovedTarget(kLocked, 2, 1), -1920), -1715, 205), false, 0},
        {"hidden", at(kLocked, 205, 205), [](GuidePicture& p) { p.RecordHidden(); }, false, 0},
        {"shown_again", [](GuidePicture& p) { p.RecordHidden(); }, at(kLocked, 205, 205), false, 0},
        {"planner_on", at(plannedFrame, 505, 305),
         [plannedFrame](GuidePicture& p) { p.Record(plannedFrame, 505, 305, &planned.plan); }, false, 0},
        {"planner_off", [plannedFrame](GuidePicture& p) { p.Record(plannedFrame, 505, 305, &planned.plan); },
         at(plannedFrame, 505, 305), false, 0},
        {"scheme_changes", at(kLocked, 205, 205), styled(kLocked, 205, 205, contrast, 1), false, 0},
        {"width_changes", styled(kLocked, 205, 205, contrast, 1), styled(kLocked, 205, 205, contrast, 3), false, 0},
        {"wide_same_state", styled(kLocked, 205, 205, contrast, 3), styled(kLocked, 206, 204, contrast, 3), true, 0},
        {"wide_pointer_onto_the_aim_point", styled(kLocked, 205, 205, contrast, 3),
         styled(kLocked, kAimX, kAimY, contrast, 3), false, 60 * 1024},
        {"wide_target_moves", styled(kLocked, 205, 205, GuideScheme::kColourBlind, 2),
         styled(MovedTarget(kLocked, 1, 1), 206, 206, GuideScheme::kColourBlind, 2), false, 0},
        {"wide_aim_pixel_onto_the_frame", styled(kLocked, 205, 205, contrast, 3),
         styled(aimOnFrame, 205, 205, contrast, 3), false, 0},
        {"wide_aim_pixel_off_the_frame", styled(aimOnFrame, 205, 205, contrast, 2),
         styled(kLocked, 205, 205, contrast, 2), false, 0},
        {"cue_line_blocked",
         [plannedFrame](GuidePicture& p) { p.Record(plannedFrame, 505, 305, &planned.plan); },
         [plannedFrame, blockedCue](GuidePicture& p) { p.Record(plannedFrame, 505, 305, &blockedCue); }, false, 0},
    };
}

class PictureChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(PictureChange, TheChangedAreaCoversEveryChangedPixel)
{
    const ChangeCase& c = GetParam();
    GuidePicture before, after;
    c.before(before);
    c.after(after);
    std::vector<PixelRect> area;
    ChangedArea(before, after, &area);
    EXPECT_EQ(after.SameDrawing(before), c.same);
    EXPECT_EQ(area.empty(), c.same);

    const PixelImage old = Drawn(before), now = Drawn(after);
    EXPECT_EQ(old.bits == now.bits, c.same) << "the case should " << (c.same ? "not " : "") << "change pixels";
    const PixelImage repainted = Repainted(old, now, area);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) wrong += repainted.Pixel(x, y) != now.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "pixels left as they were although the new picture differs there";
    if (c.maxPixels > 0) {
        EXPECT_LE(AreaPixels(area), c.maxPixels);
    }
    // Far less than erasing the screen, or the table, whenever the table stays.
    if (!c.same && before.Calls().size() > 100 && after.Calls().size() > 100 && !after.Hidden() &&
        !before.Hidden()) {
        const bool frameKept = !before.Calls().empty() && !after.Calls().empty() &&
                               before.Calls().front() == after.Calls().front();
        if (frameKept) {
            EXPECT_LT(AreaPixels(area), 1024 * 580 / 4) << AreaPixels(area);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PictureChange, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(GuidePicture, RecordsWhatPaintGuideDrawsAndTheLabel)
{
    for (const auto& [x, y] : {std::pair<int, int>{205, 205}, {kAimX, kAimY}, {900, 500}}) {
        RecordingCanvas direct;
        const std::string label = PaintGuide(direct, kLocked, x, y);
        GuidePicture picture;
        picture.Record(kLocked, x, y);
        EXPECT_EQ(picture.Label(), label);
        EXPECT_FALSE(picture.Hidden());
        RecordingCanvas replayed;
        picture.Replay(replayed, PixelRect{-100000, -100000, 100000, 100000});
        EXPECT_EQ(replayed.calls, direct.calls) << x << "," << y;
    }
    GuidePicture hidden;
    hidden.Record(kLocked, 205, 205);
    hidden.RecordHidden();
    EXPECT_TRUE(hidden.Hidden());
    EXPECT_TRUE(hidden.Calls().empty());
    EXPECT_EQ(hidden.Label(), "");
}

TEST(GuidePicture, ReplayLeavesOutOnlyCallsWhollyOutsideTheClip)
{
    GuidePicture picture;
    picture.Record(kLocked, 205, 205);
    RecordingCanvas all;
    picture.Replay(all, PixelRect{-100000, -100000, 100000, 100000});
    // A clip around the target's rings, inside the table frame's box.
    const PixelRect clip{150, 150, 250, 250};
    RecordingCanvas clipped;
    picture.Replay(clipped, clip);
    std::vector<CanvasCall> want;
    for (const CanvasCall& call : all.calls) {
        const int l = std::min(call.a, call.kind == CanvasCall::kPixel ? call.a + 1 : call.c);
        const int r = std::max(call.a, call.kind == CanvasCall::kPixel ? call.a + 1 : call.c);
        const int t = std::min(call.b, call.kind == CanvasCall::kPixel ? call.b + 1 : call.d);
        const int b = std::max(call.b, call.kind == CanvasCall::kPixel ? call.b + 1 : call.d);
        if (l < clip.right && clip.left < r && t < clip.bottom && clip.top < b) want.push_back(call);
    }
    EXPECT_EQ(clipped.calls, want);
    EXPECT_GT(clipped.calls.size(), 50u);                // the rings and the start of the line
    EXPECT_LT(clipped.calls.size(), all.calls.size());  // not the pockets far away
    // The frame rectangle (20..1006 x 44..567) encloses the clip: kept, since its box overlaps.
    EXPECT_EQ(clipped.calls.front(), all.calls.front());
    RecordingCanvas none;
    picture.Replay(none, PixelRect{5000, 5000, 5100, 5100});
    EXPECT_TRUE(none.calls.empty());
}

TEST(GuidePicture, OutlinesAfterPixelsFallBackToTheBoundsOfBothDrawings)
{
    GuidePicture before, after;
    before.SetPixel(10, 10, kGuideBlue);
    before.FrameRectangle(100, 100, 200, 150, kGuideBlue);
    after.SetPixel(10, 10, kGuideBlue);
    after.FrameRectangle(100, 100, 200, 151, kGuideBlue);
    std::vector<PixelRect> area;
    ChangedArea(before, after, &area);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_EQ(area[0], (PixelRect{10, 10, 200, 151}));
}

TEST(GuidePicture, ReversedBoxesAndPixelsAtTheEdgesOfTheIntRange)
{
    EXPECT_EQ((GuideCall{GuideCall::kEllipse, 30, 40, 10, 20, 0}.Bounds()), (PixelRect{10, 20, 30, 40}));
    const int big = std::numeric_limits<int>::max();
    const PixelRect edge = GuideCall{GuideCall::kPixel, big, big, 0, 0, 0}.Bounds();
    EXPECT_EQ(edge.left, big);
    EXPECT_EQ(edge.right, big);  // saturated: empty rather than wrapped round
    GuidePicture before, after;
    after.SetPixel(-1, -1, kGuideBlue);   // tile (-1, -1)
    after.SetPixel(-33, 0, kGuideBlue);   // tile (-2, 0)
    std::vector<PixelRect> area;
    ChangedArea(before, after, &area);
    ASSERT_EQ(area.size(), 2u);
    EXPECT_EQ(area[0], (PixelRect{-1, -1, 0, 0}));
    EXPECT_EQ(area[1], (PixelRect{-33, 0, -32, 1}));
}

}  // namespace

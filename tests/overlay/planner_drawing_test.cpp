// The shot planner's additions to the guide, drawn from a real plan of a painted table: the
// guide alone without a plan, grey rings for blocked pockets, the cue ball's line with the cut
// angle in the label, the banks, and colours that never meet the colour key.
#include "overlay/guide_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "aim/shot_planner.h"
#include "overlay/raster_canvas.h"
#include "tests/overlay/recording_canvas.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

constexpr std::uint32_t kRedBall = MakeColour(230, 40, 40);
constexpr std::uint32_t kBlackBall = MakeColour(10, 10, 10);
constexpr std::uint32_t kNothing = 0x00010203;  // the canvas before drawing

// A pass over a painted layout-1 table at the screen origin with the pointer at the target:
// the snapshot, the aim points and the plan, as the vision loop makes them.
struct PlannedTable {
    TableSnapshot table;
    BallMap map;
    ShotPlan plan;
    PixelImage image;

    explicit PlannedTable(const std::vector<PaintedBall>& balls, int pointerX, int pointerY)
    {
        image = PaintTable(TableScene{1, 0, balls});
        table.gameWindow = 1;
        const PassVerdict verdict = RecognizeCapture(table, image.View(), pointerX, pointerY);
        EXPECT_TRUE(verdict.locked);
        ComputeAimPoints(table);
        map.Build(table, image.View());
        PlanShots(table, map, &plan);
    }
};

PaintedBall Ball(double x, double y, std::uint32_t colour) { return PaintedBall{x, y, 13.5, colour}; }

PixelImage Draw(const TableSnapshot& table, int pointerX, int pointerY, const ShotPlan* plan, std::string* label,
                const PlannerColours& colours = PlannerColours())
{
    PixelImage out(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas canvas(out);
    *label = PaintGuide(canvas, GuideFrame::Read(table), pointerX, pointerY, plan, colours);
    return out;
}

int CountColour(const PixelImage& image, std::uint32_t colour)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) count += image.Pixel(x, y) == colour ? 1 : 0;
    return count;
}

// "切角 " in the label: 切 and 角 as GBK bytes, written out.
const std::string kGbkCut = "\xC7\xD0\xBD\xC7 ";
// The aim label's designed start "瞄准点的屏幕坐标：" and the planner's shorter "瞄准点：".
const std::string kGbkDesignedStart = "\xC3\xE9\xD7\xBC\xB5\xE3\xB5\xC4\xC6\xC1\xC4\xBB\xD7\xF8\xB1\xEA\xA3\xBA";
const std::string kGbkPlannedStart = "\xC3\xE9\xD7\xBC\xB5\xE3\xA3\xBA";

// The label with a plan: the designed label's coordinates after the shorter start, a blank and
// the planner's word.
std::string PlannedLabel(const std::string& designedLabel, const std::string& word)
{
    EXPECT_EQ(designedLabel.rfind(kGbkDesignedStart, 0), 0u) << designedLabel;
    return kGbkPlannedStart + designedLabel.substr(kGbkDesignedStart.size()) + " " + word;
}

TEST(PlannerDrawing, WithoutAPlanOrWithoutATargetTheGuideIsUnchanged)
{
    // Target at (500, 300), a blocker towards pocket 1 and the white cue ball below.
    PlannedTable t({Ball(500, 300, kRedBall), Ball(380, 238, kBlackBall), Ball(600, 420, kWhiteBall)}, 505, 305);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    std::string designedLabel, label;
    const PixelImage designed = Draw(t.table, 505, 305, nullptr, &designedLabel);
    ShotPlan notPlanned = t.plan;
    notPlanned.status = PlanStatus::NoTarget;
    EXPECT_EQ(Draw(t.table, 505, 305, &notPlanned, &label).bits, designed.bits);
    EXPECT_EQ(label, designedLabel);

    RecordingCanvas recorded, recordedWithout;
    PaintGuide(recordedWithout, GuideFrame::Read(t.table), 505, 305);
    PaintGuide(recorded, GuideFrame::Read(t.table), 505, 305, nullptr);
    EXPECT_EQ(recorded.calls, recordedWithout.calls);
}

TEST(PlannerDrawing, BlockedPocketsRingsTurnGreyAndTheCueLineRunsToTheAimPoint)
{
    PlannedTable t({Ball(500, 300, kRedBall), Ball(380, 238, kBlackBall), Ball(600, 420, kWhiteBall)}, 505, 305);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    ASSERT_EQ(t.plan.cue, CueBallState::Found);
    ASSERT_TRUE(t.plan.pockets[0].blocked) << "the black ball lies on the way to pocket 1";
    std::string designedLabel, label;
    const PixelImage designed = Draw(t.table, 505, 305, nullptr, &designedLabel);
    const PixelImage planned = Draw(t.table, 505, 305, &t.plan, &label);

    // Every blue ring pixel of a blocked pocket is grey now, of a clear pocket still blue.
    const GuideFrame frame = GuideFrame::Read(t.table);
    for (int k = 0; k < 6; ++k) {
        PixelImage ring(kCaptureWidth, kCaptureHeight, kNothing);
        RasterCanvas ringCanvas(ring);
        const AimPoint& a = frame.aimPoints[k];
        const float r = frame.ballRadius;
        DrawAimRing(ringCanvas, frame, RoundCoord(a.x - r), RoundCoord(a.y - r), RoundCoord(a.x + r),
                    RoundCoord(a.y + r));
        int pixels = 0, asWanted = 0;
        for (int y = 0; y < ring.height; ++y) {
            for (int x = 0; x < ring.width; ++x) {
                if (ring.Pixel(x, y) != kGuideBlue || designed.Pixel(x, y) != kGuideBlue) continue;
                ++pixels;
                const std::uint32_t want = t.plan.pockets[k].blocked ? kPlanBlocked : kGuideBlue;
                // The aim line, the cue line and the cue ball's path after contact may cross a
                // ring: those pixels are theirs.
                const std::uint32_t got = planned.Pixel(x, y);
                asWanted += got == want || got == kPlanCueLine || got == kPlanBank || got == kPlanCuePath ? 1 : 0;
            }
        }
        EXPECT_GT(pixels, 20) << "pocket " << k + 1;
        EXPECT_EQ(asWanted, pixels) << "pocket " << k + 1;
    }

    // The cue line: from the cue ball's centre to the guide's aim point, pixel for pixel.
    const int k = NearestAimPoint(frame.aimPoints, 505, 305) - 1;
    ASSERT_FALSE(t.plan.pockets[k].cue.blocked);
    PixelImage line(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas lineCanvas(line);
    DrawLinePixels(lineCanvas, static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y),
                   RoundCoord(frame.aimPoints[k].x), RoundCoord(frame.aimPoints[k].y), kPlanCueLine);
    int linePixels = 0;
    for (int y = 0; y < line.height; ++y) {
        for (int x = 0; x < line.width; ++x) {
            if (line.Pixel(x, y) != kPlanCueLine) continue;
            ++linePixels;
            EXPECT_EQ(planned.Pixel(x, y), kPlanCueLine) << x << "," << y;
        }
    }
    EXPECT_EQ(CountColour(planned, kPlanCueLine), linePixels) << "no yellow pixel off the line";

    // The label: the aim point's coordinates, a blank and the cut angle of the guide's pocket.
    EXPECT_EQ(label, PlannedLabel(designedLabel, t.plan.pockets[k].cue.label));
    EXPECT_EQ(std::string(t.plan.pockets[k].cue.label).rfind(kGbkCut, 0), 0u) << t.plan.pockets[k].cue.label;
}

TEST(PlannerDrawing, ABlockedCueLineIsGreyAndBanksAreOrange)
{
    // The cue ball behind a black ball on its way to the guide's aim point.
    PlannedTable t({Ball(500, 300, kRedBall), Ball(560, 360, kBlackBall), Ball(620, 420, kWhiteBall)}, 505, 305);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    const GuideFrame frame = GuideFrame::Read(t.table);
    const int k = NearestAimPoint(frame.aimPoints, 505, 305) - 1;
    std::string label;
    const PixelImage planned = Draw(t.table, 505, 305, &t.plan, &label);
    if (t.plan.pockets[k].cue.blocked) {
        // No yellow on the straight line; yellow only where a kick runs.
        const KickShot& kick = t.plan.pockets[k].kick;
        PixelImage legs(kCaptureWidth, kCaptureHeight, kNothing);
        RasterCanvas legsCanvas(legs);
        if (kick.found) {
            DrawLinePixels(legsCanvas, static_cast<int>(kick.toCushion.from.x), static_cast<int>(kick.toCushion.from.y),
                           static_cast<int>(kick.contact.x), static_cast<int>(kick.contact.y), kPlanCueLine);
            DrawLinePixels(legsCanvas, static_cast<int>(kick.contact.x), static_cast<int>(kick.contact.y),
                           RoundCoord(frame.aimPoints[k].x), RoundCoord(frame.aimPoints[k].y), kPlanCueLine);
        }
        for (int y = 0; y < planned.height; ++y) {
            for (int x = 0; x < planned.width; ++x) {
                if (planned.Pixel(x, y) == kPlanCueLine) {
                    EXPECT_EQ(legs.Pixel(x, y), kPlanCueLine) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(CountColour(planned, kPlanCueLine) > 0, kick.found);
        EXPECT_EQ(planned.Pixel(static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y)),
                  kPlanBlocked);
    } else {
        ADD_FAILURE() << "the black ball should block the cue ball's path to pocket " << k + 1;
    }
    ASSERT_GT(t.plan.bankCount, 0);
    for (int b = 0; b < t.plan.bankCount; ++b) {
        const BankShot& bank = t.plan.banks[b];
        const int cx = static_cast<int>(bank.contact.x), cy = static_cast<int>(bank.contact.y);
        EXPECT_EQ(planned.Pixel(cx, cy), kPlanBank) << "bank " << b << " touches the cushion at " << cx << "," << cy;
    }
}

TEST(PlannerDrawing, NoCueBallIsSaidInTheLabel)
{
    struct Case {
        std::vector<PaintedBall> balls;
        const char* said;
    };
    const Case cases[] = {
        {{Ball(500, 300, kRedBall)}, kPlanNoCueBall},
        {{Ball(500, 300, kRedBall), Ball(600, 420, kWhiteBall), Ball(300, 420, kWhiteBall)}, kPlanSeveralCueBalls},
    };
    for (const Case& c : cases) {
        PlannedTable t(c.balls, 505, 305);
        std::string designedLabel, label;
        Draw(t.table, 505, 305, nullptr, &designedLabel);
        Draw(t.table, 505, 305, &t.plan, &label);
        EXPECT_EQ(label, PlannedLabel(designedLabel, c.said));
    }
}

TEST(PlannerDrawing, ColoursStepAsideFromTheColourKey)
{
    struct Case {
        std::uint32_t key;
        PlannerColours want;
    };
    const Case cases[] = {
        {MakeColour(240, 240, 240), {kPlanBlocked, kPlanCueLine, kPlanBank}},
        {MakeColour(212, 208, 200), {kPlanBlocked, kPlanCueLine, kPlanBank}},
        {MakeColour(128, 128, 128), {MakeColour(128, 128, 129), kPlanCueLine, kPlanBank}},
        {MakeColour(255, 255, 0), {kPlanBlocked, MakeColour(255, 255, 1), kPlanBank}},
        {MakeColour(255, 128, 0) | 0xFF000000u, {kPlanBlocked, kPlanCueLine, MakeColour(255, 128, 1)}},
    };
    for (const Case& c : cases) {
        const PlannerColours got = PlannerColours::Avoiding(c.key);
        EXPECT_EQ(got.blocked, c.want.blocked) << std::hex << c.key;
        EXPECT_EQ(got.cueLine, c.want.cueLine) << std::hex << c.key;
        EXPECT_EQ(got.bank, c.want.bank) << std::hex << c.key;
        for (std::uint32_t colour : {got.blocked, got.cueLine, got.bank}) {
            EXPECT_NE(colour, c.key & 0x00FFFFFF);
            EXPECT_NE(colour, kGuideBlue);
            EXPECT_NE(colour, kGuideOnAim);
        }
    }
}

}  // namespace

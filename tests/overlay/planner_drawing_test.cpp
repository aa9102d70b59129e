// The shot planner's additions to the guide, drawn from a real plan of a painted table: the
// guide alone without a plan, grey rings for blocked pockets, the cue ball's line with the cut
// angle in the label, the banks, and colours that never meet the colour key.
#include "overlay/guide_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/raster_canvas.h"
#include "planner/shot_planner.h"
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

    explicit PlannedTable(const std::vector<PaintedBall>& balls, int pointerX, int pointerY,
                          void (*more)(PixelImage&) = nullptr, ShotStrokes* strokes = nullptr)
    {
        image = PaintTable(TableScene{1, 0, balls});
        if (more != nullptr) more(image);
        table.gameWindow = 1;
        const PassVerdict verdict = RecognizeCapture(table, image.View(), pointerX, pointerY);
        EXPECT_TRUE(verdict.locked);
        ComputeAimPoints(table);
        map.Build(table, image.View());
        PlanShots(table, map, &plan, LegalChoice::All, kSkilledSigmaDegrees, strokes);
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

// Whether the label gives the shot's chance: the cue ball's own line clear, its chance reckoned.
bool WithChance(const PocketShot& shot) { return !shot.cue.blocked && shot.chance >= 0.0f; }

// " 切N° 进球M%" (GBK): the short cut and the chance in whole percent.
std::string ShortCutAndChance(const PocketShot& shot)
{
    char cut[kCutLabelSize];
    FormatShortCutLabel(shot.cue.cutDegrees, cut, sizeof cut);
    return std::string(cut) + " \xBD\xF8\xC7\xF2" + std::to_string(std::lround(shot.chance * 100.0)) + "%";
}

// The planner's word on a pocket in the label: the cut angle of the way drawn (its kick's when
// the straight line is blocked; short and with the chance where it is reckoned), or when a path after contact drops, the short cut angle, a blank, "洗" and the strokes that drop in the order natural
// roll, stun, draw (GBK).
std::string PlanWord(const PocketShot& shot)
{
    const char* const words[kCueStrokes] = {"\xB8\xFA", "\xB6\xA8", "\xCB\xF5"};  // 跟 定 缩
    std::string dropped;
    for (int s = 0; s < kCueStrokes; ++s)
        if (shot.after[s].scratch != 0) dropped += words[s];
    const bool kicked = shot.cue.blocked && shot.kick.found;
    if (dropped.empty()) return kicked ? shot.kick.label : WithChance(shot) ? ShortCutAndChance(shot) : shot.cue.label;
    char cut[kCutLabelSize];
    FormatShortCutLabel(kicked ? shot.kick.cutDegrees : shot.cue.cutDegrees, cut, sizeof cut);
    return std::string(cut) + " \xCF\xB4" + dropped;
}

// The label with a plan: the designed label's coordinates after the shorter start, a blank and
// the planner's word.
std::string PlannedLabel(const std::string& designedLabel, const std::string& word)
{
    EXPECT_EQ(designedLabel.rfind(kGbkDesignedStart, 0), 0u) << designedLabel;
    return kGbkPlannedStart + designedLabel.substr(kGbkDesignedStart.size()) + " " + word;
}

TEST(PlannerDrawing, WithoutAPlanOrWithoutATargetTheGuideIsUnchangedButForTheBestShots)
{
    // Target at (500, 300), a blocker towards pocket 1 and the white cue ball below.
    PlannedTable t({Ball(500, 300, kRedBall), Ball(380, 238, kBlackBall), Ball(600, 420, kWhiteBall)}, 505, 305);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    std::string designedLabel, label;
    const PixelImage designed = Draw(t.table, 505, 305, nullptr, &designedLabel);
    ShotPlan notPlanned = t.plan;
    notPlanned.status = PlanStatus::NoTarget;
    // The table's best shots are drawn without a target too, and nothing else of the planner's.
    ASSERT_GT(notPlanned.tableShotCount, 0);
    const PixelImage withBest = Draw(t.table, 505, 305, &notPlanned, &label);
    EXPECT_EQ(label, designedLabel);
    int best = 0, other = 0;
    for (int y = 0; y < designed.height; ++y)
        for (int x = 0; x < designed.width; ++x)
            if (withBest.Pixel(x, y) != designed.Pixel(x, y)) (withBest.Pixel(x, y) == kPlanBestShot ? best : other) += 1;
    EXPECT_GT(best, 100);
    EXPECT_EQ(other, 0);
    notPlanned.tableShotCount = 0;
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
                asWanted += got == want || got == kPlanCueLine || got == kPlanBank || got == kPlanCuePath ||
                                    got == kPlanStunPath || got == kPlanDrawPath
                                ? 1
                                : 0;
            }
        }
        EXPECT_GT(pixels, 20) << "pocket " << k + 1;
        EXPECT_EQ(asWanted, pixels) << "pocket " << k + 1;
    }

    // The cue line: from the cue ball's centre up to the guide's aim point, pixel for pixel; the
    // aim pixel itself stays clear for the shot's click.
    const int k = NearestAimPoint(frame.aimPoints, 505, 305) - 1;
    ASSERT_FALSE(t.plan.pockets[k].cue.blocked);
    PixelImage line(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas lineCanvas(line);
    const int aimX = RoundCoord(frame.aimPoints[k].x), aimY = RoundCoord(frame.aimPoints[k].y);
    DrawLinePixels(lineCanvas, static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y), aimX, aimY,
                   kPlanCueLine);
    line.SetPixel(aimX, aimY, kNothing);
    EXPECT_EQ(planned.Pixel(aimX, aimY), kNothing);
    int linePixels = 0;
    for (int y = 0; y < line.height; ++y) {
        for (int x = 0; x < line.width; ++x) {
            if (line.Pixel(x, y) != kPlanCueLine) continue;
            ++linePixels;
            EXPECT_EQ(planned.Pixel(x, y), kPlanCueLine) << x << "," << y;
        }
    }
    EXPECT_EQ(CountColour(planned, kPlanCueLine), linePixels) << "no yellow pixel off the line";

    // The label: the aim point's coordinates, a blank and the cut angle of the guide's pocket
    // (and the scratch warning when a path after contact drops).
    EXPECT_EQ(label, PlannedLabel(designedLabel, PlanWord(t.plan.pockets[k])));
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

// The pixels a one-pixel line sets, in order from (x0, y0).
std::vector<CanvasCall> LineFrom(int x0, int y0, int x1, int y1)
{
    RecordingCanvas line;
    DrawLinePixels(line, x0, y0, x1, y1, kPlanCuePath);
    std::vector<CanvasCall> pixels = line.calls;
    if (!pixels.empty() && (pixels.front().a != x0 || pixels.front().b != y0))
        pixels.assign(line.calls.rbegin(), line.calls.rend());
    return pixels;
}

TEST(PlannerDrawing, DottedLinesSetEveryOtherPixelFromTheSecondOn)
{
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {{10, 10, 30, 10}, {30, 10, 10, 10}, {10, 10, 10, 31}, {10, 31, 10, 10}, {5, 5, 25, 15},
                 {25, 15, 5, 5},   {5, 40, 12, 3},   {12, 3, 5, 40},   {7, 7, 7, 7},     {7, 7, 8, 7}};
    for (const auto& c : cases) {
        const std::vector<CanvasCall> line = LineFrom(c.x0, c.y0, c.x1, c.y1);
        std::vector<CanvasCall> want;
        for (std::size_t i = 1; i < line.size(); i += 2) want.push_back(line[i]);
        RecordingCanvas dotted;
        DrawDottedLinePixels(dotted, c.x0, c.y0, c.x1, c.y1, kPlanCuePath);
        std::vector<CanvasCall> got = dotted.calls;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        // No two of them share an edge, so a screen copy holding them finds specks only.
        for (const CanvasCall& a : got)
            for (const CanvasCall& b : got)
                EXPECT_NE(std::abs(a.a - b.a) + std::abs(a.b - b.b), 1) << c.x0 << "," << c.y0;
    }
}

// The scratch shot of the planner's tests: target into pocket 2, the cue ball on to pocket 1.
PlannedTable ScratchTable(int* pointerX, int* pointerY, ShotStrokes* strokes = nullptr)
{
    const double pi = 3.14159265358979323846;
    const double gx = 512 + 471 * std::cos(pi / 6), gy = 64 + 471 * std::sin(pi / 6);
    const double nl = std::hypot(983 - gx, 64 - gy), nx = (983 - gx) / nl, ny = (64 - gy) / nl;
    const double dx = nx * std::cos(-pi / 4) - ny * std::sin(-pi / 4), dy = nx * std::sin(-pi / 4) + ny * std::cos(-pi / 4);
    *pointerX = static_cast<int>(gx);
    *pointerY = static_cast<int>(gy);
    return PlannedTable({Ball(gx + 27 * nx, gy + 27 * ny, kRedBall), Ball(gx - 60 * dx, gy - 60 * dy, kWhiteBall)},
                        static_cast<int>(gx), static_cast<int>(gy), nullptr, strokes);
}

// The pixels the guide draws for the three paths after contact of the guide's pocket, as the
// renderer's rule says: stun, then draw, one pixel in three from the aim pixel, then natural
// roll over them, every other pixel.
PixelImage ExpectedFan(const ShotPlan& plan, int k, int aimX, int aimY)
{
    PixelImage fan(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas canvas(fan);
    const struct {
        CueStroke stroke;
        std::uint32_t colour;
        int every;
    } order[] = {{CueStroke::Stun, kPlanStunPath, 3}, {CueStroke::Draw, kPlanDrawPath, 3}, {CueStroke::Roll, kPlanCuePath, 2}};
    for (const auto& o : order) {
        const CuePath& path = plan.pockets[k].after[static_cast<int>(o.stroke)];
        int x = aimX, y = aimY;
        for (int leg = 0; leg < path.legs; ++leg) {
            const int nx = static_cast<int>(std::floor(path.points[leg + 1].x));
            const int ny = static_cast<int>(std::floor(path.points[leg + 1].y));
            DrawDottedLinePixels(canvas, x, y, nx, ny, o.colour, o.every);
            x = nx;
            y = ny;
        }
    }
    return fan;
}

// Every pixel of the three path colours in `planned` is one the fan puts there, and every fan
// pixel shows unless something drawn later (the cue line at the aim pixel, the safety kick)
// covers it; returns how many fan pixels of each colour show.
void ExpectFanDrawn(const PixelImage& planned, const PixelImage& fan, int shown[3])
{
    const std::uint32_t colours[3] = {kPlanCuePath, kPlanStunPath, kPlanDrawPath};
    for (int c = 0; c < 3; ++c) shown[c] = 0;
    for (int y = 0; y < planned.height; ++y) {
        for (int x = 0; x < planned.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                if (planned.Pixel(x, y) == colours[c]) {
                    EXPECT_EQ(fan.Pixel(x, y), colours[c]) << "stray path pixel at " << x << "," << y;
                    ++shown[c];
                }
            }
            if (fan.Pixel(x, y) != kNothing && planned.Pixel(x, y) != fan.Pixel(x, y)) {
                EXPECT_EQ(planned.Pixel(x, y), kPlanCueLine) << "fan pixel covered at " << x << "," << y;
            }
        }
    }
}

// The scratch table with the pointer on pocket 2's aim point: the guide's frame and pocket.
struct ScratchShot {
    int px = 0, py = 0;
    PlannedTable t = ScratchTable(&px, &py);
    GuideFrame frame = GuideFrame::Read(t.table);
    int k = NearestAimPoint(frame.aimPoints, px, py) - 1;
};

TEST(PlannerDrawing, AScratchTurnsThatPocketRedAndIsSaidInTheLabel)
{
    const ScratchShot shot;
    const int px = shot.px, py = shot.py, k = shot.k;
    const PlannedTable& t = shot.t;
    const GuideFrame& frame = shot.frame;
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    ASSERT_EQ(k, 1) << "the pointer picks pocket 2";
    // Cut 45 degrees: the stun shot runs along the tangent into pocket 1; natural roll, 29
    // degrees off the cue ball's line (atan(0.5 / 0.9)), runs straight at pocket 5; the draw
    // shot (86 degrees off) drops nowhere.
    const CuePath& stun = t.plan.pockets[k].after[static_cast<int>(CueStroke::Stun)];
    ASSERT_EQ(stun.scratch, 1);
    ASSERT_EQ(stun.legs, 1);
    ASSERT_EQ(t.plan.pockets[k].after[static_cast<int>(CueStroke::Roll)].scratch, 5);
    ASSERT_EQ(t.plan.pockets[k].after[static_cast<int>(CueStroke::Draw)].scratch, 0);

    RecordingCanvas recorded;
    const std::string label = PaintGuide(recorded, frame, px, py, &t.plan);
    const std::vector<CanvasCall> circles = recorded.Of(CanvasCall::kEllipse);
    ASSERT_EQ(circles.size(), 6u);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(circles[p].colour, p == 0 || p == 4 ? kPlanScratch : kGuideBlue) << "pocket " << p + 1;
    // The designed circles otherwise: the same boxes.
    RecordingCanvas designedCalls;
    std::string designedLabel;
    PaintGuide(designedCalls, frame, px, py);
    const std::vector<CanvasCall> designedCircles = designedCalls.Of(CanvasCall::kEllipse);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(circles[p].a, designedCircles[p].a);
        EXPECT_EQ(circles[p].d, designedCircles[p].d);
    }
    // "切44° 洗跟定": the short cut angle, a blank, the warning and the strokes (GBK).
    Draw(t.table, px, py, nullptr, &designedLabel);
    EXPECT_EQ(label, PlannedLabel(designedLabel, "\xC7\xD0" + std::to_string(static_cast<int>(t.plan.pockets[k].cue.cutDegrees)) +
                                                     "\xA1\xE3 \xCF\xB4\xB8\xFA\xB6\xA8"));
    EXPECT_NEAR(t.plan.pockets[k].cue.cutDegrees, 45.0, 1.0);

    // The paths from the aim pixel: the stun one to where the ball drops, one pixel in three.
    std::string unused;
    const PixelImage planned = Draw(t.table, px, py, &t.plan, &unused);
    const int aimX = RoundCoord(frame.aimPoints[k].x), aimY = RoundCoord(frame.aimPoints[k].y);
    RecordingCanvas thin;
    DrawDottedLinePixels(thin, aimX, aimY, static_cast<int>(stun.points[1].x), static_cast<int>(stun.points[1].y),
                         kPlanStunPath, 3);
    EXPECT_GT(thin.calls.size(), 200u);
    int stunShown = 0;
    for (const CanvasCall& pixel : thin.calls) stunShown += planned.Pixel(pixel.a, pixel.b) == kPlanStunPath ? 1 : 0;
    EXPECT_GT(stunShown, static_cast<int>(thin.calls.size()) - 5) << "all but where another path crosses it";
    int shown[3];
    ExpectFanDrawn(planned, ExpectedFan(t.plan, k, aimX, aimY), shown);
    EXPECT_GT(shown[0], 100) << "natural roll";
    EXPECT_EQ(planned.Pixel(aimX, aimY), kNothing) << "the aim pixel, where the shot is clicked, stays clear";

    // Pointing at another pocket whose paths drop nowhere: no red, no warning.
    for (int other = 0; other < 6; ++other) {
        bool drops = false;
        for (const CuePath& path : t.plan.pockets[other].after) drops = drops || path.scratch != 0;
        if (drops) continue;
        const int ox = RoundCoord(frame.aimPoints[other].x), oy = RoundCoord(frame.aimPoints[other].y);
        if (NearestAimPoint(frame.aimPoints, ox, oy) - 1 != other) continue;
        std::string otherLabel, otherDesigned;
        const PixelImage image = Draw(t.table, ox, oy, &t.plan, &otherLabel);
        Draw(t.table, ox, oy, nullptr, &otherDesigned);
        EXPECT_EQ(CountColour(image, kPlanScratch), 0) << "pocket " << other + 1;
        EXPECT_EQ(otherLabel, PlannedLabel(otherDesigned, PlanWord(t.plan.pockets[other]))) << "pocket " << other + 1;
    }
}

// With strokes, a pocket's ways after contact by the model stand in for the traced ones, stroke
// by stroke, in the drawing and in the scratch warning; a stroke without a modelled way keeps its
// traced one. Then the same table planned with strokes: the model's ways start at the aim point.
TEST(PlannerDrawing, TheModelsWaysAfterContactStandInForTheTracedOnes)
{
    const ScratchShot shot;
    const int px = shot.px, py = shot.py, k = shot.k;
    const GuideFrame& frame = shot.frame;
    ASSERT_EQ(k, 1);
    const int aimX = RoundCoord(frame.aimPoints[k].x), aimY = RoundCoord(frame.aimPoints[k].y);
    // The traced ways: natural roll into pocket 5, stun into pocket 1, draw into none.
    ShotPlan plan = shot.t.plan;
    PocketShot& pocket = plan.pockets[k];
    ASSERT_EQ(pocket.after[static_cast<int>(CueStroke::Roll)].scratch, 5);
    ASSERT_EQ(pocket.after[static_cast<int>(CueStroke::Stun)].scratch, 1);
    // The model's natural roll bends away to (aim - 200, aim + 120), dropping nowhere; its draw
    // comes back into pocket 4 through a bend; its stun has no way (the traced one stands).
    PlannedCuePath& roll = pocket.modelled[static_cast<int>(CueStroke::Roll)];
    roll.count = 2;
    roll.points[0] = PlanPoint{frame.aimPoints[k].x, frame.aimPoints[k].y};
    roll.points[1] = {static_cast<float>(aimX - 200) + 0.5f, static_cast<float>(aimY + 120) + 0.5f};
    PlannedCuePath& draw = pocket.modelled[static_cast<int>(CueStroke::Draw)];
    draw.count = 3;
    draw.points[0] = roll.points[0];
    draw.points[1] = {static_cast<float>(aimX - 60) + 0.5f, static_cast<float>(aimY + 200) + 0.5f};
    draw.points[2] = {983.0f, 546.0f};
    draw.scratch = 4;

    RecordingCanvas recorded;
    const std::string label = PaintGuide(recorded, frame, px, py, &plan);
    const std::vector<CanvasCall> circles = recorded.Of(CanvasCall::kEllipse);
    ASSERT_EQ(circles.size(), 6u);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(circles[p - 1].colour, p == 1 || p == 4 ? kPlanScratch : kGuideBlue) << "pocket " << p;
    std::string designedLabel;
    Draw(shot.t.table, px, py, nullptr, &designedLabel);
    char cut[kCutLabelSize];
    FormatShortCutLabel(pocket.cue.cutDegrees, cut, sizeof cut);
    EXPECT_EQ(label, PlannedLabel(designedLabel, std::string(cut) + " \xCF\xB4\xB6\xA8\xCB\xF5"));  // 洗定缩

    std::string unused;
    const PixelImage planned = Draw(shot.t.table, px, py, &plan, &unused);
    // Natural roll: every other pixel from the aim pixel to the bend's end, drawn over the rest.
    RecordingCanvas rollDots;
    DrawDottedLinePixels(rollDots, aimX, aimY, aimX - 200, aimY + 120, kPlanCuePath, 2);
    int rollShown = 0;
    for (const CanvasCall& pixel : rollDots.calls) rollShown += planned.Pixel(pixel.a, pixel.b) == kPlanCuePath ? 1 : 0;
    EXPECT_GE(rollShown, static_cast<int>(rollDots.calls.size()) - 1) << "all but the aim pixel";
    EXPECT_EQ(CountColour(planned, kPlanCuePath), rollShown) << "no traced natural roll";
    // Draw: its two legs, one pixel in three each.
    RecordingCanvas drawDots;
    DrawDottedLinePixels(drawDots, aimX, aimY, aimX - 60, aimY + 200, kPlanDrawPath, 3);
    DrawDottedLinePixels(drawDots, aimX - 60, aimY + 200, 983, 546, kPlanDrawPath, 3);
    int drawShown = 0;
    for (const CanvasCall& pixel : drawDots.calls) drawShown += planned.Pixel(pixel.a, pixel.b) == kPlanDrawPath ? 1 : 0;
    EXPECT_GT(drawShown, static_cast<int>(drawDots.calls.size()) - 8) << "all but where another way crosses it";
    // Stun: the traced way, to pocket 1.
    const CuePath& stun = pocket.after[static_cast<int>(CueStroke::Stun)];
    RecordingCanvas stunDots;
    DrawDottedLinePixels(stunDots, aimX, aimY, static_cast<int>(stun.points[1].x), static_cast<int>(stun.points[1].y),
                         kPlanStunPath, 3);
    int stunShown = 0;
    for (const CanvasCall& pixel : stunDots.calls) stunShown += planned.Pixel(pixel.a, pixel.b) == kPlanStunPath ? 1 : 0;
    EXPECT_GT(stunShown, static_cast<int>(stunDots.calls.size()) - 8);

    // Planned with strokes: each stroke has a way by the model, from the aim point on.
    int unusedX = 0, unusedY = 0;
    ShotStrokes strokes;
    const PlannedTable stroked = ScratchTable(&unusedX, &unusedY, &strokes);
    for (int s = 0; s < kCueStrokes; ++s) {
        const PlannedCuePath& way = stroked.plan.pockets[k].modelled[s];
        ASSERT_GE(way.count, 2) << "stroke " << s;
        EXPECT_LT(std::hypot(way.points[0].x - frame.aimPoints[k].x, way.points[0].y - frame.aimPoints[k].y), 1.0)
            << "stroke " << s;
    }
    EXPECT_EQ(stroked.plan.pockets[k].modelled[static_cast<int>(CueStroke::Stun)].scratch, 1) << "along the tangent into pocket 1";
    // Without strokes there are none.
    for (int s = 0; s < kCueStrokes; ++s) EXPECT_EQ(shot.t.plan.pockets[k].modelled[s].count, 0);
}

TEST(PlannerDrawing, TheFanStunAndDrawThinUnderTheNaturalRoll)
{
    // A 30-degree cut of the target at (500, 300) into pocket 4, the pointer on its aim point:
    // natural roll about 34 degrees off the cue ball's line, stun along the tangent (60), draw
    // beyond it.
    const double pi = 3.14159265358979323846;
    const double nl = std::hypot(983 - 500.0, 546 - 300.0), nx = (983 - 500) / nl, ny = (546 - 300) / nl;
    const double gx = 500 - 27 * nx, gy = 300 - 27 * ny;
    const double a = -pi / 6, dx = nx * std::cos(a) - ny * std::sin(a), dy = nx * std::sin(a) + ny * std::cos(a);
    const int px = static_cast<int>(gx), py = static_cast<int>(gy);
    PlannedTable t({Ball(500, 300, kRedBall), Ball(gx - 150 * dx, gy - 150 * dy, kWhiteBall)}, px, py);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    const GuideFrame frame = GuideFrame::Read(t.table);
    const int k = NearestAimPoint(frame.aimPoints, px, py) - 1;
    ASSERT_EQ(k, 3);
    const PocketShot& shot = t.plan.pockets[k];
    for (const CuePath& path : shot.after) ASSERT_GE(path.legs, 1);
    EXPECT_NEAR(shot.after[0].degrees, 33.7, 0.5);
    EXPECT_NEAR(shot.after[1].degrees, 60.0, 0.5);
    EXPECT_NEAR(shot.after[2].degrees, 109.1, 0.5);
    std::string label, designedLabel;
    const PixelImage planned = Draw(t.table, px, py, &t.plan, &label);
    const int aimX = RoundCoord(frame.aimPoints[k].x), aimY = RoundCoord(frame.aimPoints[k].y);
    const PixelImage fan = ExpectedFan(t.plan, k, aimX, aimY);
    int shown[3];
    ExpectFanDrawn(planned, fan, shown);
    EXPECT_EQ(shown[0], CountColour(fan, kPlanCuePath)) << "natural roll shows whole, over the others";
    EXPECT_GT(shown[0], 150);
    EXPECT_GT(shown[1], 80);
    EXPECT_GT(shown[2], 80);
    // Thin: along the same length the stun line has fewer pixels than the roll line's.
    RecordingCanvas dots, thin;
    DrawDottedLinePixels(dots, 0, 0, 300, 100, kPlanCuePath);
    DrawDottedLinePixels(thin, 0, 0, 300, 100, kPlanStunPath, 3);
    EXPECT_EQ(dots.calls.size(), 150u);
    EXPECT_EQ(thin.calls.size(), 100u);
    Draw(t.table, px, py, nullptr, &designedLabel);
    EXPECT_EQ(label, PlannedLabel(designedLabel, PlanWord(shot)));

    // Without the planner the same table draws none of it.
    const PixelImage designed = Draw(t.table, px, py, nullptr, &designedLabel);
    for (std::uint32_t colour : {kPlanCuePath, kPlanStunPath, kPlanDrawPath}) EXPECT_EQ(CountColour(designed, colour), 0);
}

TEST(PlannerDrawing, TheScratchLabelNamesEveryStrokeThatDrops)
{
    const ScratchShot shot;
    const int px = shot.px, py = shot.py, k = shot.k;
    const PlannedTable& t = shot.t;
    const GuideFrame& frame = shot.frame;
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    std::string designedLabel;
    Draw(t.table, px, py, nullptr, &designedLabel);
    // Pockets the three paths drop into (roll, stun, draw), and the word after the coordinates:
    // the cut angle as before, or short with the warning and the strokes.
    char cut[kCutLabelSize], shortCut[kCutLabelSize];
    FormatCutLabel(t.plan.pockets[k].cue.cutDegrees, cut, sizeof cut);
    FormatShortCutLabel(t.plan.pockets[k].cue.cutDegrees, shortCut, sizeof shortCut);
    const std::string warning = std::string(shortCut) + " \xCF\xB4";  // 洗
    const std::string roll = "\xB8\xFA", stun = "\xB6\xA8", draw = "\xCB\xF5";  // 跟 定 缩
    const struct {
        int drops[kCueStrokes];
        std::string words;
    } cases[] = {
        {{0, 0, 0}, WithChance(t.plan.pockets[k]) ? ShortCutAndChance(t.plan.pockets[k]) : std::string(cut)},
        {{3, 0, 0}, warning + roll},
        {{0, 1, 0}, warning + stun},
        {{0, 0, 4}, warning + draw},
        {{0, 1, 6}, warning + stun + draw},
        {{2, 1, 6}, warning + roll + stun + draw},
        {{5, 5, 5}, warning + roll + stun + draw},
    };
    for (const auto& c : cases) {
        ShotPlan plan = t.plan;
        for (int s = 0; s < kCueStrokes; ++s) plan.pockets[k].after[s].scratch = c.drops[s];
        RecordingCanvas recorded;
        const std::string label = PaintGuide(recorded, frame, px, py, &plan);
        EXPECT_EQ(label, PlannedLabel(designedLabel, c.words)) << c.words;
        const std::vector<CanvasCall> circles = recorded.Of(CanvasCall::kEllipse);
        ASSERT_EQ(circles.size(), 6u);
        for (int p = 1; p <= 6; ++p) {
            const bool red = std::count(std::begin(c.drops), std::end(c.drops), p) > 0;
            EXPECT_EQ(circles[p - 1].colour, red ? kPlanScratch : kGuideBlue) << c.words << " pocket " << p;
        }
    }
}

TEST(PlannerDrawing, TheKickIsDrawnInTheCueLinesColourWithItsCut)
{
    // The kick scene of the planner's tests: pocket 1's straight cue line blocked by a black
    // ball, the kick off cushion 4.
    PlannedTable t({Ball(500, 300, kRedBall), Ball(612, 356, kBlackBall), Ball(700, 400, kWhiteBall)}, 524, 312);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    const GuideFrame frame = GuideFrame::Read(t.table);
    ASSERT_EQ(NearestAimPoint(frame.aimPoints, 524, 312), 1);
    const PocketShot& shot = t.plan.pockets[0];
    ASSERT_TRUE(shot.cue.blocked);
    ASSERT_TRUE(shot.kick.found);
    std::string label, designedLabel;
    const PixelImage planned = Draw(t.table, 524, 312, &t.plan, &label);
    Draw(t.table, 524, 312, nullptr, &designedLabel);

    const int aimX = RoundCoord(frame.aimPoints[0].x), aimY = RoundCoord(frame.aimPoints[0].y);
    const int cx = static_cast<int>(shot.kick.contact.x), cy = static_cast<int>(shot.kick.contact.y);
    PixelImage legs(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas legsCanvas(legs);
    DrawLinePixels(legsCanvas, static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y), cx, cy, kPlanCueLine);
    DrawLinePixels(legsCanvas, cx, cy, aimX, aimY, kPlanCueLine);
    PixelImage straight(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas straightCanvas(straight);
    DrawLinePixels(straightCanvas, static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y), aimX, aimY,
                   kPlanBlocked);
    int yellow = 0;
    for (int y = 0; y < planned.height; ++y) {
        for (int x = 0; x < planned.width; ++x) {
            // The blocked straight line is drawn over the kick, whole but for the aim pixel,
            // which nothing of the planner's covers.
            if (x == aimX && y == aimY) {
                EXPECT_EQ(planned.Pixel(x, y), kNothing);
            } else if (straight.Pixel(x, y) == kPlanBlocked) {
                EXPECT_EQ(planned.Pixel(x, y), kPlanBlocked) << x << "," << y;
            } else if (legs.Pixel(x, y) == kPlanCueLine && planned.Pixel(x, y) != kPlanCuePath) {
                EXPECT_EQ(planned.Pixel(x, y), kPlanCueLine) << x << "," << y;
            }
            if (planned.Pixel(x, y) == kPlanCueLine) {
                ++yellow;
                EXPECT_EQ(legs.Pixel(x, y), kPlanCueLine) << "yellow off the kick at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(yellow, 300);
    // The label gives the kick's cut, not the blocked straight line's.
    char kickCut[kCutLabelSize];
    FormatCutLabel(shot.kick.cutDegrees, kickCut, sizeof kickCut);
    EXPECT_EQ(label, PlannedLabel(designedLabel, kickCut));
    EXPECT_STREQ(shot.kick.label, kickCut) << "the planner's label of the kick";
    EXPECT_STRNE(kickCut, shot.cue.label);
}

// Pixels of the one-pixel lines through `points` (from the first), as the renderer draws a
// plan's legs: each from the pixel of its start to the pixel of its end.
std::vector<CanvasCall> LegPixels(const std::vector<PlanPoint>& points, int lastX, int lastY)
{
    RecordingCanvas legs;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const bool last = i + 2 == points.size() && lastX >= 0;
        DrawLinePixels(legs, static_cast<int>(std::floor(points[i].x)), static_cast<int>(std::floor(points[i].y)),
                       last ? lastX : static_cast<int>(std::floor(points[i + 1].x)),
                       last ? lastY : static_cast<int>(std::floor(points[i + 1].y)), 0);
    }
    return legs.calls;
}

TEST(PlannerDrawing, ATwoCushionBankDrawsItsThreeLegs)
{
    // The blocked scene with the cue ball at (700, 300): one one-cushion bank can be played,
    // the second bank shown goes off two cushions.
    std::vector<PaintedBall> balls = {Ball(300, 400, kRedBall), Ball(700, 300, kWhiteBall)};
    const double pockets[6][2] = {{41, 64}, {983, 64}, {41, 546}, {983, 546}, {513, 56}, {513, 555}};
    for (const auto& p : pockets) balls.push_back(Ball(300 + (p[0] - 300) * 0.45, 400 + (p[1] - 400) * 0.45, kBlackBall));
    PlannedTable t(balls, 305, 405);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    ASSERT_EQ(t.plan.bankCount, 2);
    const BankShot& two = t.plan.banks[1];
    ASSERT_EQ(two.cushionCount, 2);
    std::string label;
    const PixelImage planned = Draw(t.table, 305, 405, &t.plan, &label);
    const std::vector<CanvasCall> legs =
        LegPixels({two.toCushion.from, two.contact, two.secondContact, two.toPocket.to}, -1, -1);
    int orange = 0;
    for (const CanvasCall& pixel : legs) {
        const std::uint32_t got = planned.Pixel(pixel.a, pixel.b);
        orange += got == kPlanBank ? 1 : 0;
        // Drawn later: the cue ball's line and paths, the aim line.
        EXPECT_TRUE(got == kPlanBank || got == kPlanCueLine || got == kPlanBlocked || got == kPlanCuePath ||
                    got == kPlanStunPath || got == kPlanDrawPath || got == kGuideBlue)
            << pixel;
    }
    EXPECT_GT(orange, static_cast<int>(legs.size()) * 9 / 10);
    EXPECT_GT(legs.size(), 900u);
    EXPECT_EQ(planned.Pixel(static_cast<int>(two.secondContact.x), static_cast<int>(two.secondContact.y)), kPlanBank);
    // Its aim ring, as a bank's.
    const GuideFrame frame = GuideFrame::Read(t.table);
    PixelImage ring(kCaptureWidth, kCaptureHeight, kNothing);
    RasterCanvas ringCanvas(ring);
    const float r = frame.ballRadius;
    DrawAimRing(ringCanvas, frame, RoundCoord(two.aim.x - r), RoundCoord(two.aim.y - r), RoundCoord(two.aim.x + r),
                RoundCoord(two.aim.y + r), kPlanBank);
    int ringPixels = 0, ringShown = 0;
    for (int y = 0; y < ring.height; ++y)
        for (int x = 0; x < ring.width; ++x)
            if (ring.Pixel(x, y) == kPlanBank) {
                ++ringPixels;
                ringShown += planned.Pixel(x, y) == kPlanBank ? 1 : 0;
            }
    EXPECT_GT(ringPixels, 20);
    EXPECT_GT(ringShown, ringPixels * 8 / 10);
}

TEST(PlannerDrawing, ATwoCushionKickDrawsItsThreeLegsToTheAimPixel)
{
    // The kick scene, its kick replaced by one off cushions 6 and 4 (the drawing follows the
    // plan, whatever it holds).
    PlannedTable t({Ball(500, 300, kRedBall), Ball(612, 356, kBlackBall), Ball(700, 400, kWhiteBall)}, 524, 312);
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    ShotPlan plan = t.plan;
    KickShot& kick = plan.pockets[0].kick;
    ASSERT_TRUE(plan.pockets[0].cue.blocked);
    kick.found = true;
    kick.cushionCount = 2;
    kick.cushion = 6;
    kick.secondCushion = 4;
    kick.contact = {983.5f, 430.25f};
    kick.secondContact = {850.75f, 544.5f};
    kick.goal = plan.pockets[0].aim;
    kick.toCushion = {plan.cueBall, kick.contact};
    kick.between = {kick.contact, kick.secondContact};
    kick.toGoal = {kick.secondContact, kick.goal};
    std::string label;
    const PixelImage planned = Draw(t.table, 524, 312, &plan, &label);
    const GuideFrame frame = GuideFrame::Read(t.table);
    const int aimX = RoundCoord(frame.aimPoints[0].x), aimY = RoundCoord(frame.aimPoints[0].y);
    const std::vector<CanvasCall> legs = LegPixels({plan.cueBall, kick.contact, kick.secondContact, kick.goal}, aimX, aimY);
    RecordingCanvas straight;  // the blocked straight line, drawn over the kick
    DrawLinePixels(straight, static_cast<int>(plan.cueBall.x), static_cast<int>(plan.cueBall.y), aimX, aimY, 0);
    int yellow = 0;
    for (const CanvasCall& pixel : legs) yellow += planned.Pixel(pixel.a, pixel.b) == kPlanCueLine ? 1 : 0;
    EXPECT_GT(yellow, static_cast<int>(legs.size()) - 30) << "all but where other lines cross";
    for (int y = 0; y < planned.height; ++y)
        for (int x = 0; x < planned.width; ++x)
            if (planned.Pixel(x, y) == kPlanCueLine) {
                const bool onLegs = std::any_of(legs.begin(), legs.end(), [&](const CanvasCall& c) { return c.a == x && c.b == y; });
                EXPECT_TRUE(onLegs) << "yellow off the kick at " << x << "," << y;
            }
    EXPECT_EQ(planned.Pixel(static_cast<int>(kick.secondContact.x), static_cast<int>(kick.secondContact.y)), kPlanCueLine);
}

TEST(PlannerDrawing, ASafetyKickRunsToTheTargetsCentre)
{
    // The wall scene of the planner's tests: nothing can be made, the target only off the top
    // cushion.
    PlannedTable t({Ball(150, 400, kRedBall), Ball(650, 300, kWhiteBall), Ball(78.4, 465.7, kBlackBall)}, 155, 405,
                   [](PixelImage& image) { image.FillRect(400, 160, 420, 557, kBlackBall); });
    ASSERT_EQ(t.plan.status, PlanStatus::Planned);
    ASSERT_TRUE(t.plan.safetyKick.found);
    std::string label;
    const PixelImage planned = Draw(t.table, 155, 405, &t.plan, &label);
    const KickShot& kick = t.plan.safetyKick;
    const int cx = static_cast<int>(kick.contact.x), cy = static_cast<int>(kick.contact.y);
    RecordingCanvas legs;
    DrawLinePixels(legs, static_cast<int>(t.plan.cueBall.x), static_cast<int>(t.plan.cueBall.y), cx, cy, kPlanCueLine);
    DrawLinePixels(legs, cx, cy, static_cast<int>(t.plan.target.x), static_cast<int>(t.plan.target.y), kPlanCueLine);
    int onLegs = 0;
    for (const CanvasCall& pixel : legs.calls) onLegs += planned.Pixel(pixel.a, pixel.b) == kPlanCueLine ? 1 : 0;
    // All of both legs but where the guide's own lines cross them.
    EXPECT_GT(onLegs, static_cast<int>(legs.calls.size()) - 20);
    EXPECT_EQ(planned.Pixel(cx, cy), kPlanCueLine);
}

TEST(PlannerDrawing, TheNewColoursStepAsideFromTheColourKeyToo)
{
    const PlannerColours white = PlannerColours().SteppedAsideFrom(MakeColour(255, 255, 255));
    EXPECT_EQ(white.cuePath, MakeColour(255, 255, 254));
    EXPECT_EQ(white.scratch, kPlanScratch);
    const PlannerColours red = PlannerColours().SteppedAsideFrom(MakeColour(255, 0, 0) | 0xFF000000u);
    EXPECT_EQ(red.scratch, MakeColour(255, 0, 1));
    EXPECT_EQ(red.cuePath, kPlanCuePath);
    const PlannerColours cyan = PlannerColours().SteppedAsideFrom(MakeColour(0, 255, 255));
    EXPECT_EQ(cyan.stunPath, MakeColour(0, 255, 254));
    EXPECT_EQ(cyan.drawPath, kPlanDrawPath);
    const PlannerColours pink = PlannerColours().SteppedAsideFrom(MakeColour(255, 160, 255));
    EXPECT_EQ(pink.drawPath, MakeColour(255, 160, 254));
    EXPECT_EQ(pink.stunPath, kPlanStunPath);
    EXPECT_EQ(pink.cuePath, kPlanCuePath);
    const std::uint32_t all[] = {kPlanBlocked, kPlanCueLine, kPlanBank,   kPlanCuePath, kPlanScratch,
                                 kPlanStunPath, kPlanDrawPath, kGuideBlue, kGuideOnAim};
    for (std::uint32_t colour : all) EXPECT_EQ(std::count(std::begin(all), std::end(all), colour), 1) << std::hex << colour;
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
        const PlannerColours got = PlannerColours().SteppedAsideFrom(c.key);
        EXPECT_EQ(got.blocked, c.want.blocked) << std::hex << c.key;
        EXPECT_EQ(got.cueLine, c.want.cueLine) << std::hex << c.key;
        EXPECT_EQ(got.bank, c.want.bank) << std::hex << c.key;
        EXPECT_EQ(got.cuePath, kPlanCuePath) << std::hex << c.key;
        EXPECT_EQ(got.scratch, kPlanScratch) << std::hex << c.key;
        for (std::uint32_t colour : {got.blocked, got.cueLine, got.bank}) {
            EXPECT_NE(colour, c.key & 0x00FFFFFF);
            EXPECT_NE(colour, kGuideBlue);
            EXPECT_NE(colour, kGuideOnAim);
        }
    }
}

// After ALT+D the pointer stands on the guide's aim pixel and the player clicks there: a pixel
// drawn there would take the click on the overlay instead of the game. The guide itself never
// draws there; with the planner's cue line ending there, its kick's last leg and its paths after
// contact starting there, neither may the planner, whichever pocket the pointer picks.
TEST(PlannerDrawing, NothingIsDrawnOnTheAimPixelWhereTheShotIsClicked)
{
    const struct {
        const char* why;
        std::vector<PaintedBall> balls;
        int pointerX, pointerY;
    } scenes[] = {
        {"an open shot", {Ball(500, 300, kRedBall), Ball(380, 238, kBlackBall), Ball(600, 420, kWhiteBall)}, 505, 305},
        {"a blocked line and a kick", {Ball(500, 300, kRedBall), Ball(612, 356, kBlackBall), Ball(700, 400, kWhiteBall)},
         524, 312},
        {"balls in a row", {Ball(500, 300, kRedBall), Ball(560, 360, kBlackBall), Ball(620, 420, kWhiteBall)}, 505, 305},
    };
    for (const auto& scene : scenes) {
        PlannedTable t(scene.balls, scene.pointerX, scene.pointerY);
        ASSERT_EQ(t.plan.status, PlanStatus::Planned) << scene.why;
        const GuideFrame frame = GuideFrame::Read(t.table);
        for (int k = 0; k < 6; ++k) {
            // The pointer a few pixels from aim point k, so that the guide picks its pocket.
            const int aimX = RoundCoord(frame.aimPoints[k].x), aimY = RoundCoord(frame.aimPoints[k].y);
            const int px = aimX + 2, py = aimY + 1;
            if (NearestAimPoint(frame.aimPoints, px, py) != k + 1) continue;
            std::string label;
            const PixelImage planned = Draw(t.table, px, py, &t.plan, &label);
            const PixelImage onAim = Draw(t.table, aimX, aimY, &t.plan, &label);
            const PixelImage designed = Draw(t.table, px, py, nullptr, &label);
            EXPECT_EQ(designed.Pixel(aimX, aimY), kNothing) << scene.why << ", pocket " << k + 1;
            EXPECT_EQ(planned.Pixel(aimX, aimY), kNothing) << scene.why << ", pocket " << k + 1;
            EXPECT_EQ(onAim.Pixel(aimX, aimY), kNothing) << scene.why << ", pocket " << k + 1 << ", pointer on it";
            // The cue ball's line (or the kick's last leg) still runs up to it.
            int besideLine = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint32_t c = planned.Pixel(aimX + dx, aimY + dy);
                    besideLine += c == kPlanCueLine || c == kPlanBlocked;
                }
            EXPECT_GE(besideLine, 1) << scene.why << ", pocket " << k + 1;
        }
    }
}

}  // namespace

namespace {

// Of the pixels a line from (x0, y0) to (x1, y1) would draw (every one, or every other one),
// how many the image shows in `colour`.
int ShownOnLine(const PixelImage& image, int x0, int y0, int x1, int y1, std::uint32_t colour, bool dotted,
                int* total)
{
    RecordingCanvas line;
    if (dotted) {
        DrawDottedLinePixels(line, x0, y0, x1, y1, colour);
    } else {
        DrawLinePixels(line, x0, y0, x1, y1, colour);
    }
    int shown = 0;
    for (const CanvasCall& pixel : line.calls) shown += image.Pixel(pixel.a, pixel.b) == colour ? 1 : 0;
    *total = static_cast<int>(line.calls.size());
    return shown;
}

// Of the pixels within half a pixel of the circle of `radius` round (cx, cy), how many are `colour`.
int ShownOnCircle(const PixelImage& image, int cx, int cy, double radius, std::uint32_t colour, int* total)
{
    int shown = 0;
    *total = 0;
    const int reach = static_cast<int>(radius) + 2;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (std::fabs(std::hypot(dx, dy) - radius) < 0.5) {
                ++*total;
                shown += image.Pixel(cx + dx, cy + dy) == colour ? 1 : 0;
            }
    return shown;
}

}  // namespace

TEST(PlannerDrawing, TheBestShotSolidTheNextTwoDottedTheRestNotAtAllTheirAimPixelsClear)
{
    PlannedTable t({Ball(500, 300, kRedBall), Ball(700, 200, MakeColour(240, 200, 0)), Ball(300, 420, MakeColour(30, 60, 200)),
                    Ball(820, 380, MakeColour(120, 40, 160)), Ball(600, 420, kWhiteBall)},
                   505, 305);
    ASSERT_EQ(t.plan.cue, CueBallState::Found);
    ASSERT_GE(t.plan.tableShotCount, 4);
    // Nothing locked: the guide's own shot (drawn over the best ones) does not hide them here.
    t.table.targetLocked = 0;
    t.plan.status = PlanStatus::NoTarget;
    for (const PlannerColours& colours :
         {PlannerColours(), PlannerColours::Of(GuideScheme::kHighContrast), PlannerColours::Of(GuideScheme::kColourBlind)}) {
        std::string label;
        const PixelImage image = Draw(t.table, 505, 305, &t.plan, &label, colours);
        // Nothing of them on the cue ball: the lines start a pixel outside its rim.
        const PlanPoint cue = t.plan.rankedFrom;
        const int reach = static_cast<int>(t.plan.ballRadius);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (std::hypot(dx, dy) <= t.plan.ballRadius) {
                    const int x = static_cast<int>(std::floor(cue.x)) + dx, y = static_cast<int>(std::floor(cue.y)) + dy;
                    ASSERT_NE(image.Pixel(x, y), colours.bestShot) << x << "," << y;
                }
        for (int i = 0; i < t.plan.tableShotCount; ++i) {
            const TableShot& shot = t.plan.tableShots[i];
            const int ax = RoundCoord(shot.aim.x), ay = RoundCoord(shot.aim.y);
            const double length = std::hypot(shot.aim.x - cue.x, shot.aim.y - cue.y), skip = t.plan.ballRadius + 1.0;
            const int fromX = static_cast<int>(std::floor(cue.x + (shot.aim.x - cue.x) * skip / length));
            const int fromY = static_cast<int>(std::floor(cue.y + (shot.aim.y - cue.y) * skip / length));
            int total = 0;
            const int solid = ShownOnLine(image, fromX, fromY, ax, ay, colours.bestShot, false, &total);
            const int inner = ShownOnCircle(image, ax, ay, t.plan.ballRadius - 1.0, colours.bestShot, &total);
            if (i == 0) {
                int lineTotal = 0;
                ShownOnLine(image, fromX, fromY, ax, ay, colours.bestShot, false, &lineTotal);
                EXPECT_GE(solid, lineTotal * 8 / 10) << "the best shot's cue line, solid";
                EXPECT_GE(inner, total * 8 / 10) << "its ring, two pixels wide inwards";
                int outside = 0;
                EXPECT_LE(ShownOnCircle(image, ax, ay, t.plan.ballRadius + 1.0, colours.bestShot, &outside), 2)
                    << "nothing on the rim of the ball it aims at but where the cue line crosses it";
            } else if (i < kDrawnBestShots) {
                int dots = 0;
                const int dotted = ShownOnLine(image, fromX, fromY, ax, ay, colours.bestShot, true, &dots);
                EXPECT_GE(dotted, dots * 8 / 10) << "shot " << i << ": dotted";
                int lineTotal = 0;
                ShownOnLine(image, fromX, fromY, ax, ay, colours.bestShot, false, &lineTotal);
                EXPECT_LE(solid, lineTotal * 6 / 10) << "shot " << i << ": about half the pixels of a line";
            } else {
                int lineTotal = 0;
                ShownOnLine(image, fromX, fromY, ax, ay, colours.bestShot, false, &lineTotal);
                EXPECT_LE(solid, lineTotal / 3) << "shot " << i << " is not drawn (only where others cross)";
            }
            if (i < kDrawnBestShots) {
                EXPECT_EQ(image.Pixel(ax, ay), kNothing) << "ALT+S's pixel of shot " << i;
            }
        }
        // The best shot's pocket: a second circle two pixels outside the pocket's.
        const int pocket = t.plan.tableShots[0].pocket - 1;
        const GuideFrame frame = GuideFrame::Read(t.table);
        int total = 0;
        const int ring = ShownOnCircle(image, frame.pocketX[pocket], frame.pocketY[pocket],
                                       std::floor(t.plan.ballRadius) + 2.0, colours.bestShot, &total);
        EXPECT_GE(ring, total / 2) << "round pocket " << pocket + 1;
    }
}

TEST(PlannerDrawing, TheShownShotsCueBallWayAfterContactDottedToAGhostCueBallWhereItStops)
{
    ShotStrokes strokes;
    PlannedTable t({Ball(500, 300, kRedBall), Ball(700, 200, MakeColour(240, 200, 0)), Ball(300, 420, MakeColour(30, 60, 200)),
                    Ball(820, 380, MakeColour(120, 40, 160)), Ball(600, 420, kWhiteBall)},
                   505, 305, nullptr, &strokes);
    ASSERT_EQ(t.plan.cue, CueBallState::Found);
    ASSERT_GE(t.plan.strokeCount, 2);
    t.table.targetLocked = 0;
    t.plan.status = PlanStatus::NoTarget;
    ShotPlan without = t.plan;
    without.strokeCount = 0;
    const PlannerColours colours;
    std::string label;
    // The pointer on the rail (the best shot's way shown), then on the second shot's aim pixel
    // (where ALT+S puts it: that shot's way shown).
    for (const int shown : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "shot " << shown + 1);
        const TableShot& shot = t.plan.tableShots[shown];
        const int pointerX = shown == 0 ? 1000 : RoundCoord(shot.aim.x), pointerY = shown == 0 ? 560 : RoundCoord(shot.aim.y);
        const PixelImage with = Draw(t.table, pointerX, pointerY, &t.plan, &label, colours);
        const PixelImage plain = Draw(t.table, pointerX, pointerY, &without, &label, colours);
        const PlannedStroke& stroke = t.plan.strokes[shown];
        ASSERT_TRUE(stroke.valid);
        ASSERT_FALSE(stroke.scratch);
        // Only pixels of the best shots' colour are added, none on an aim pixel of ALT+S.
        int added = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x)
                if (with.Pixel(x, y) != plain.Pixel(x, y)) {
                    ++added;
                    ASSERT_EQ(with.Pixel(x, y), colours.bestShot) << x << "," << y;
                }
        EXPECT_GT(added, 20);
        for (int i = 0; i < kDrawnBestShots && i < t.plan.tableShotCount; ++i)
            EXPECT_EQ(with.Pixel(RoundCoord(t.plan.tableShots[i].aim.x), RoundCoord(t.plan.tableShots[i].aim.y)), kNothing);
        // The ghost cue ball: a dotted circle of the ball's radius round the stop.
        const int stopX = static_cast<int>(std::floor(stroke.stop.x)), stopY = static_cast<int>(std::floor(stroke.stop.y));
        int total = 0;
        const int ring = ShownOnCircle(with, stopX, stopY, t.plan.ballRadius, colours.bestShot, &total);
        EXPECT_GE(ring, total * 4 / 10) << "the ghost at " << stroke.stop.x << "," << stroke.stop.y;
        EXPECT_LE(ring, total * 7 / 10) << "dotted";
        // The way: from the last path point at the aim on, each stretch dotted.
        int first = 0;
        for (int i = 0; i < stroke.pathCount; ++i)
            if (std::hypot(stroke.path[i].x - shot.aim.x, stroke.path[i].y - shot.aim.y) <= 1.5) {
                first = i;
                break;
            }
        int dots = 0, drawn = 0;
        for (int i = first + 1; i < stroke.pathCount; ++i) {
            int n = 0;
            drawn += ShownOnLine(with, static_cast<int>(std::floor(stroke.path[i - 1].x)),
                                 static_cast<int>(std::floor(stroke.path[i - 1].y)), static_cast<int>(std::floor(stroke.path[i].x)),
                                 static_cast<int>(std::floor(stroke.path[i].y)), colours.bestShot, false, &n);
            dots += n;
        }
        ASSERT_GT(dots, 0);
        EXPECT_GE(drawn, dots * 4 / 10) << "the way after contact";
        // The other shot's ghost is not drawn.
        const PlannedStroke& other = t.plan.strokes[1 - shown];
        if (std::hypot(other.stop.x - stroke.stop.x, other.stop.y - stroke.stop.y) > 4 * t.plan.ballRadius) {
            const int otherRing = ShownOnCircle(with, static_cast<int>(std::floor(other.stop.x)),
                                                static_cast<int>(std::floor(other.stop.y)), t.plan.ballRadius,
                                                colours.bestShot, &total);
            EXPECT_LT(otherRing, total / 4) << "no ghost of the shot not shown";
        }
    }
}

// qv.ini's nextmap on: the strokes fill the plan with the next-shot map of the best shot, and
// the overlay dots it under the rest (a pixel, a plus, a square by the chance's step), in the
// best shots' colour, no dot on an aim pixel of ALT+S. Off: the plan holds none, and the
// drawing is the one without it, pixel for pixel.
TEST(PlannerDrawing, TheNextShotMapDottedWhenAskedFor)
{
    const std::vector<PaintedBall> balls = {Ball(500, 300, kRedBall), Ball(700, 200, MakeColour(240, 200, 0)),
                                            Ball(300, 420, MakeColour(30, 60, 200)), Ball(600, 420, kWhiteBall)};
    ShotStrokes plain, dotted;
    dotted.WantTerrain(true);
    PlannedTable off(balls, 505, 305, nullptr, &plain), on(balls, 505, 305, nullptr, &dotted);
    ASSERT_GE(on.plan.strokeCount, 1);
    EXPECT_EQ(off.plan.terrain.count, 0);
    ASSERT_GT(on.plan.terrain.count, 20);
    for (ShotPlan* plan : {&off.plan, &on.plan}) {
        plan->status = PlanStatus::NoTarget;
    }
    off.table.targetLocked = 0;
    on.table.targetLocked = 0;
    const PlannerColours colours;
    std::string label;
    const PixelImage withDots = Draw(on.table, 1000, 560, &on.plan, &label, colours);
    ShotPlan emptied = on.plan;
    emptied.terrain.count = 0;
    const PixelImage without = Draw(on.table, 1000, 560, &emptied, &label, colours);
    EXPECT_EQ(Draw(off.table, 1000, 560, &off.plan, &label, colours).bits, without.bits)
        << "without the map the strokes draw as before";
    // Every point's dot, by its step.
    int levels[4] = {};
    for (int i = 0; i < on.plan.terrain.count; ++i) {
        const int x = static_cast<int>(std::floor(on.plan.terrain.points[i].x));
        const int y = static_cast<int>(std::floor(on.plan.terrain.points[i].y));
        const int level = on.plan.terrain.level[i];
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 3);
        ++levels[level];
        bool aim = false;
        for (int k = 0; k < kDrawnBestShots && k < on.plan.tableShotCount; ++k)
            aim = aim || (std::abs(RoundCoord(on.plan.tableShots[k].aim.x) - x) <= 1 &&
                          std::abs(RoundCoord(on.plan.tableShots[k].aim.y) - y) <= 1);
        if (aim) continue;
        EXPECT_EQ(withDots.Pixel(x, y), colours.bestShot) << x << "," << y;
        if (level >= 2) {
            EXPECT_EQ(withDots.Pixel(x + 1, y), colours.bestShot);
            EXPECT_EQ(withDots.Pixel(x, y - 1), colours.bestShot);
        }
        if (level == 3) {
            EXPECT_EQ(withDots.Pixel(x + 1, y + 1), colours.bestShot);
            EXPECT_EQ(withDots.Pixel(x - 1, y - 1), colours.bestShot);
        }
    }
    EXPECT_GT(levels[1] + levels[2] + levels[3], 20);
    // Only dots of that colour are added; the aim pixels stay clear.
    for (int y = 0; y < withDots.height; ++y)
        for (int x = 0; x < withDots.width; ++x)
            if (withDots.Pixel(x, y) != without.Pixel(x, y)) {
                ASSERT_EQ(withDots.Pixel(x, y), colours.bestShot) << x << "," << y;
            }
    for (int k = 0; k < kDrawnBestShots && k < on.plan.tableShotCount; ++k)
        EXPECT_EQ(withDots.Pixel(RoundCoord(on.plan.tableShots[k].aim.x), RoundCoord(on.plan.tableShots[k].aim.y)), kNothing);
}

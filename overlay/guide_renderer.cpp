#include "overlay/guide_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/guide_on_screen.h"
#include "overlay/thick_canvas.h"
#include "vision/capture_image.h"
#include "vision/screen_pixels.h"
#include "vision/table_layout.h"

namespace {

// The pixel of a ball centre: its whole part, rounded down (for the screen's positive
// coordinates the same as truncation; left of the primary monitor it keeps the line where the
// same ball anywhere else has it). A value outside the int range (never a ball centre on a
// screen) saturates instead of being undefined behaviour.
int PixelOf(float value)
{
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(std::floor(value));
}

}  // namespace

GuideFrame GuideFrame::Read(const TableSnapshot& table)
{
    GuideFrame frame;
    ScreenMapping screen;
    table.updates.ReadTogether([&] {
        frame = ReadFields(table);
        screen = ScreenMapping::Of(table);
    });
    return MapGuideToScreen(frame, screen);
}

GuideFrame GuideFrame::ReadFields(const TableSnapshot& table)
{
    GuideFrame frame;
    frame.tableFound = table.tableFound.Get() != 0;
    frame.targetLocked = table.targetLocked.Get() != 0;
    frame.tableLeft = table.tableLeft;
    frame.tableTop = table.tableTop;
    frame.tableRight = table.tableRight;
    frame.tableBottom = table.tableBottom;
    const PocketPoints pockets = ReadPocketPoints(table);
    for (int k = 0; k < kPocketCount; ++k) {
        frame.pocketX[k] = pockets.x[k];
        frame.pocketY[k] = pockets.y[k];
        frame.aimPoints[k] = table.aimPoints[k].Load();
    }
    frame.ballRadius = table.ballRadius;
    frame.targetX = table.targetX;
    frame.targetY = table.targetY;
    frame.lockPointerX = table.lockPointerX;
    frame.lockPointerY = table.lockPointerY;
    frame.lockAnswered = table.lockAnswered;
    return frame;
}

namespace {

// The integer Bresenham walk from (x0, y0) to (x1, y1), both ends included; visit(x, y, steps)
// gets each pixel with its number of steps from (x0, y0), in the order of the walk (from the
// end with the smaller major coordinate).
template <typename Visit>
void WalkLine(int x0, int y0, int x1, int y1, Visit visit)
{
    // 64-bit working values: the differences of two 32-bit coordinates always fit.
    std::int64_t ax = x0, ay = y0, bx = x1, by = y1;
    const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
    if (steep) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    const bool reversed = ax > bx;
    if (reversed) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const std::int64_t dx = bx - ax;
    const std::int64_t dy = std::llabs(by - ay);
    std::int64_t error = dx / 2;
    std::int64_t y = ay;
    const std::int64_t ystep = ay < by ? 1 : -1;
    for (std::int64_t x = ax; x <= bx; ++x) {
        const std::int64_t steps = reversed ? bx - x : x - ax;
        if (steep) {
            visit(static_cast<int>(y), static_cast<int>(x), steps);
        } else {
            visit(static_cast<int>(x), static_cast<int>(y), steps);
        }
        error -= dy;
        if (error < 0) {
            y += ystep;
            error += dx;
        }
    }
}

}  // namespace

void DrawLinePixels(GuideCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    WalkLine(x0, y0, x1, y1, [&](int x, int y, std::int64_t) { canvas.SetPixel(x, y, colour); });
}

void DrawDottedLinePixels(GuideCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t colour, int every)
{
    // One pixel wide: one pixel in `every`, the last of each period. Wider: each dash is as wide
    // as the line and grows by half the width at both ends, so the gap is longer by the same
    // twice over for each of the periods' other pixels.
    const std::int64_t spacing = every < 2 ? 2 : every;
    const std::int64_t width = std::max(canvas.LineWidth(), 1);
    const std::int64_t period = spacing * width + 4 * (width / 2) * (spacing - 1);
    WalkLine(x0, y0, x1, y1, [&](int x, int y, std::int64_t steps) {
        if (steps % period >= period - width) canvas.SetPixel(x, y, colour);
    });
}

void DrawAimRing(GuideCanvas& canvas, const GuideFrame& frame, int left, int top, int right,
                 int bottom, std::uint32_t colour)
{
    if (left >= right) {
        return;
    }
    const std::int64_t cx = FloorHalf(std::int64_t{left} + right);
    const std::int64_t cy = FloorHalf(std::int64_t{top} + bottom);
    const double radius = frame.ballRadius;
    const double radiusSquared = radius * radius;
    const double band = radius - 4.0;
    for (std::int64_t x = left; x < right; ++x) {
        for (std::int64_t y = top; y < bottom; ++y) {
            const std::int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (std::fabs(static_cast<double>(d2) - radiusSquared) < band &&
                !InsideAnyAimDisc(frame.aimPoints, frame.ballRadius, static_cast<std::int32_t>(x),
                                  static_cast<std::int32_t>(y))) {
                canvas.SetPixel(static_cast<int>(x), static_cast<int>(y), colour);
            }
        }
    }
}

namespace {

// A scheme whose guide elements (frame, pockets, rings, line) share one colour.
struct SchemeRoles {
    std::uint32_t guide, onAim, blocked, cueLine, bank, cuePath, scratch, stunPath, drawPath, bestShot;
};
PlannerColours SchemeColours(const SchemeRoles& roles)
{
    PlannerColours c;
    c.frame = c.pocket = c.aimRing = c.aimLine = roles.guide;
    c.onAim = roles.onAim;
    c.blocked = roles.blocked;
    c.cueLine = roles.cueLine;
    c.bank = roles.bank;
    c.cuePath = roles.cuePath;
    c.scratch = roles.scratch;
    c.stunPath = roles.stunPath;
    c.drawPath = roles.drawPath;
    c.bestShot = roles.bestShot;
    return c;
}

}  // namespace

PlannerColours PlannerColours::Of(GuideScheme scheme)
{
    switch (scheme) {
    case GuideScheme::kStandard: break;
    case GuideScheme::kHighContrast:
        // Light colours (and black) at 3 : 1 or more against both cloths and the rail.
        return SchemeColours({MakeColour(255, 255, 0), MakeColour(255, 255, 255), MakeColour(0, 0, 0),
                              MakeColour(0, 255, 255), MakeColour(255, 200, 100), MakeColour(255, 190, 255),
                              MakeColour(255, 200, 200), MakeColour(160, 220, 255), MakeColour(255, 230, 160),
                              MakeColour(0, 255, 0)});
    case GuideScheme::kColourBlind:
        // Told apart by blue against yellow and by lightness, which red-green blindness keeps.
        return SchemeColours({MakeColour(128, 224, 255), MakeColour(255, 255, 0), MakeColour(128, 128, 128),
                              MakeColour(255, 255, 255), MakeColour(230, 159, 0), MakeColour(192, 128, 255),
                              MakeColour(0, 0, 0), MakeColour(255, 255, 160), MakeColour(0, 0, 96),
                              MakeColour(0, 0, 255)});
    }
    return PlannerColours();  // the standard scheme: the designed colours
}

PlannerColours PlannerColours::SteppedAsideFrom(std::uint32_t colourKey) const
{
    const std::uint32_t key = colourKey & 0x00FFFFFF;
    const auto nudge = [key](std::uint32_t colour) {
        if (colour != key) return colour;
        const std::uint32_t blue = colour >> 16;
        return (colour & 0x0000FFFF) | ((blue == 0xFF ? blue - 1 : blue + 1) << 16);
    };
    PlannerColours colours = *this;
    for (std::uint32_t* role : {&colours.blocked, &colours.cueLine, &colours.bank, &colours.cuePath, &colours.scratch,
                                &colours.stunPath, &colours.drawPath, &colours.bestShot, &colours.frame, &colours.pocket, &colours.aimRing,
                                &colours.aimLine, &colours.onAim}) {
        *role = nudge(*role);
    }
    return colours;
}

int LinePixels(int lineWidth, double scale)
{
    if (lineWidth != kLineWidthFollowsScale) return std::clamp(lineWidth, 1, kMaxLinePixels);
    // The scale is a whole number of 1/kScaleOne steps: 2.0 stays 2, a step above it is 3.
    if (!(scale > 1.0)) return 1;
    return static_cast<int>(std::min<double>(std::ceil(scale - 1e-9), kMaxLinePixels));
}

namespace {

bool Planned(const ShotPlan* plan) { return plan != nullptr && plan->status == PlanStatus::Planned; }

void DrawPlanLine(GuideCanvas& canvas, PlanPoint from, PlanPoint to, std::uint32_t colour)
{
    DrawLinePixels(canvas, PixelOf(from.x), PixelOf(from.y), PixelOf(to.x), PixelOf(to.y),
                   colour);
}

// The planner's word on the guide's pocket k for the label: the cut of the cue ball's way
// drawn in the cue line's colour (its kick's when the direct line is blocked).
const char* PlanLabel(const ShotPlan& plan, int k)
{
    switch (plan.cue) {
    case CueBallState::Found: {
        const PocketShot& shot = plan.pockets[k];
        return !shot.cue.blocked || !shot.kick.found ? shot.cue.label : shot.kick.label;
    }
    case CueBallState::NoWhiteBall: return kPlanNoCueBall;
    case CueBallState::SeveralWhiteBalls: return kPlanSeveralCueBalls;
    case CueBallState::TargetIsCueBall: return kPlanTargetIsCueBall;
    }
    return "";
}

void DrawBanks(GuideCanvas& canvas, const GuideFrame& frame, const ShotPlan& plan, std::uint32_t colour)
{
    const float radius = frame.ballRadius;
    for (int b = 0; b < plan.bankCount && b < kBestBanks; ++b) {
        const BankShot& bank = plan.banks[b];
        DrawAimRing(canvas, frame, RoundCoord(bank.aim.x - radius), RoundCoord(bank.aim.y - radius),
                    RoundCoord(bank.aim.x + radius), RoundCoord(bank.aim.y + radius), colour);
        DrawPlanLine(canvas, bank.toCushion.from, bank.toCushion.to, colour);
        if (bank.cushionCount == 2) DrawPlanLine(canvas, bank.between.from, bank.between.to, colour);
        DrawPlanLine(canvas, bank.toPocket.from, bank.toPocket.to, colour);
    }
}

void DrawKick(GuideCanvas& canvas, const KickShot& kick, int goalX, int goalY, std::uint32_t colour)
{
    DrawPlanLine(canvas, kick.toCushion.from, kick.toCushion.to, colour);
    if (kick.cushionCount == 2) DrawPlanLine(canvas, kick.between.from, kick.between.to, colour);
    DrawLinePixels(canvas, PixelOf(kick.toGoal.from.x), PixelOf(kick.toGoal.from.y), goalX, goalY, colour);
}

// The cue ball after contact, from the aim pixel on, one pixel in `every`.
void DrawCuePath(GuideCanvas& canvas, const CuePath& path, int aimX, int aimY, std::uint32_t colour, int every)
{
    int x = aimX, y = aimY;
    for (int leg = 0; leg < path.legs && leg <= kCueReflections; ++leg) {
        const int nextX = PixelOf(path.points[leg + 1].x), nextY = PixelOf(path.points[leg + 1].y);
        DrawDottedLinePixels(canvas, x, y, nextX, nextY, colour, every);
        x = nextX;
        y = nextY;
    }
}

// The same by the model: its polyline from the aim pixel on.
void DrawModelledCuePath(GuideCanvas& canvas, const PlannedCuePath& path, int aimX, int aimY, std::uint32_t colour,
                         int every)
{
    int x = aimX, y = aimY;
    for (int i = 1; i < path.count && i < kFanPathPoints; ++i) {
        const int nextX = PixelOf(path.points[i].x), nextY = PixelOf(path.points[i].y);
        DrawDottedLinePixels(canvas, x, y, nextX, nextY, colour, every);
        x = nextX;
        y = nextY;
    }
}

// The way after contact of stroke s on pocket shot `shot`: the model's where it has one.
void DrawAfterContact(GuideCanvas& canvas, const PocketShot& shot, CueStroke stroke, int aimX, int aimY,
                      std::uint32_t colour, int every)
{
    const int s = static_cast<int>(stroke);
    if (shot.modelled[s].count >= 2) {
        DrawModelledCuePath(canvas, shot.modelled[s], aimX, aimY, colour, every);
    } else {
        DrawCuePath(canvas, shot.after[s], aimX, aimY, colour, every);
    }
}

// The pocket (1..6) the cue ball drops into after contact on stroke s, 0 for none: the model's
// where it has a way.
int ScratchAfterContact(const PocketShot& shot, int s)
{
    return shot.modelled[s].count >= 2 ? shot.modelled[s].scratch : shot.after[s].scratch;
}

// The stun and draw paths: thinner than the natural roll's.
constexpr int kFanEvery = 3;

// The planner's drawing around the aim points the hotkeys put the pointer on (the guide's, and
// the best shots' for ALT+S): the player clicks there, and a drawn pixel of the overlay would
// take the click instead of the game (only keyed-out pixels let it through). Its lines that end
// or start there, or cross them, leave those pixels as the game shows them, as the guide's own
// rings and line always have.
class AimPixelsKeptClear : public GuideCanvas {
public:
    static constexpr int kMaxPixels = kDrawnBestShots;
    explicit AimPixelsKeptClear(GuideCanvas& canvas) : m_canvas(canvas) {}
    void Keep(int x, int y)
    {
        if (m_count < kMaxPixels) m_pixels[m_count++] = {x, y};
    }
    void SetPixel(int x, int y, std::uint32_t colour) override
    {
        for (int i = 0; i < m_count; ++i)
            if (m_pixels[i].first == x && m_pixels[i].second == y) return;
        m_canvas.SetPixel(x, y, colour);
    }
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        m_canvas.FrameRectangle(left, top, right, bottom, colour);
    }
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        m_canvas.FrameEllipse(left, top, right, bottom, colour);
    }
    int LineWidth() const override { return m_canvas.LineWidth(); }

private:
    GuideCanvas& m_canvas;
    std::pair<int, int> m_pixels[kMaxPixels];
    int m_count = 0;
};

// The best shots the drawing shows (a plan with a cue ball and a table to draw on).
int DrawnBestShots(const GuideFrame& frame, const ShotPlan* plan)
{
    if (plan == nullptr || !frame.tableFound) return 0;
    return std::clamp(plan->tableShotCount, 0, kDrawnBestShots);
}

// A one-pixel circle of `radius` round (cx, cy): the pixels whose centres lie within half a
// pixel of it, every one (`dotted` false) or every other one in a checkerboard (half the ink).
void DrawCircle(GuideCanvas& canvas, int cx, int cy, double radius, std::uint32_t colour, bool dotted)
{
    const int reach = static_cast<int>(std::ceil(radius + 0.5));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            if (std::fabs(d - radius) >= 0.5 || (dotted && ((dx + dy) & 1) != 0)) continue;
            canvas.SetPixel(cx + dx, cy + dy, colour);
        }
    }
}

// The best shots, the third first so that the better ones show whole over it: the circle round
// the pocket's, the ring at the aim point and the cue ball's line (from its rim) to the aim
// pixel; the best solid (its ring two pixels wide, inwards), the others dotted.
void DrawBestShots(GuideCanvas& canvas, const GuideFrame& frame, const ShotPlan& plan, int count,
                   std::uint32_t colour)
{
    const double radius = frame.ballRadius;
    for (int i = count - 1; i >= 0; --i) {
        const TableShot& shot = plan.tableShots[i];
        const bool dotted = i > 0;
        const int aimX = RoundCoord(shot.aim.x), aimY = RoundCoord(shot.aim.y);
        if (shot.pocket >= 1 && shot.pocket <= kPocketCount)
            DrawCircle(canvas, frame.pocketX[shot.pocket - 1], frame.pocketY[shot.pocket - 1],
                       std::floor(radius) + 2.0, colour, dotted);
        DrawCircle(canvas, aimX, aimY, radius, colour, dotted);
        // Widened inwards: the ball it aims at touches the ring from outside, and a screen copy
        // that holds the overlay (under Wine) must still show that ball's whole rim to the lock.
        if (!dotted) DrawCircle(canvas, aimX, aimY, radius - 1.0, colour, false);
        // From just outside the cue ball: the ball stays whole to see, and to a screen copy that
        // holds the overlay (under Wine) it stays a white ball.
        const double dx = shot.aim.x - plan.rankedFrom.x, dy = shot.aim.y - plan.rankedFrom.y;
        const double length = std::sqrt(dx * dx + dy * dy), skip = radius + 1.0;
        if (!(length > skip)) continue;
        const int fromX = PixelOf(static_cast<float>(plan.rankedFrom.x + dx * skip / length));
        const int fromY = PixelOf(static_cast<float>(plan.rankedFrom.y + dy * skip / length));
        if (dotted) {
            DrawDottedLinePixels(canvas, fromX, fromY, aimX, aimY, colour);
        } else {
            DrawLinePixels(canvas, fromX, fromY, aimX, aimY, colour);
        }
    }
}

// The modelled way of the cue ball after contact for the best shot whose aim pixel the pointer
// stands on (ALT+S puts it there), else for the best: dotted from the aim pixel, along the path
// from its point at contact on (the line to the aim is drawn already), to a dotted ghost cue ball
// where it stops. A cue ball that drops gets no ghost: its path ends in the pocket.
void DrawStrokePath(GuideCanvas& canvas, const GuideFrame& frame, const ShotPlan& plan, int pointerX, int pointerY,
                    std::uint32_t colour)
{
    const int count = std::clamp(plan.strokeCount, 0, std::min<int>(plan.tableShotCount, kPlannedTableShots));
    if (count == 0) return;
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        const PlanPoint aim = plan.tableShots[i].aim;
        if (RoundCoord(aim.x) == pointerX && RoundCoord(aim.y) == pointerY) shown = i;
    }
    const PlannedStroke& stroke = plan.strokes[shown];
    const int points = std::clamp(stroke.pathCount, 0, kStrokePathPoints);
    if (!stroke.valid || points < 2) return;
    const PlanPoint aim = plan.tableShots[shown].aim;
    // The path's first point at the aim (within a pixel and a half): the contact.
    int from = 0;
    for (int i = 0; i < points; ++i) {
        const double dx = stroke.path[i].x - aim.x, dy = stroke.path[i].y - aim.y;
        if (dx * dx + dy * dy <= 2.25) {
            from = i;
            break;
        }
    }
    int x = PixelOf(stroke.path[from].x), y = PixelOf(stroke.path[from].y);
    if (from > 0) {
        x = RoundCoord(aim.x);
        y = RoundCoord(aim.y);
    }
    for (int i = from + 1; i < points; ++i) {
        const int nextX = PixelOf(stroke.path[i].x), nextY = PixelOf(stroke.path[i].y);
        DrawDottedLinePixels(canvas, x, y, nextX, nextY, colour);
        x = nextX;
        y = nextY;
    }
    if (!stroke.scratch) DrawCircle(canvas, PixelOf(stroke.stop.x), PixelOf(stroke.stop.y), frame.ballRadius, colour, true);
}

// Where the cue ball is worth leaving after the best shot, when the plan holds it (qv.ini's
// nextmap): a dot on each point of the next-shot map whose chance reaches a step, one pixel
// from a chance of 0.25, a plus of five from 0.5, a square of nine from 0.75. Sparse, so the
// table shows through: the points lie about a ball radius apart.
void DrawNextShotTint(GuideCanvas& canvas, const ShotPlan& plan, std::uint32_t colour)
{
    const int count = std::clamp(plan.terrain.count, 0, kTerrainPoints);
    for (int i = 0; i < count; ++i) {
        const int x = PixelOf(plan.terrain.points[i].x), y = PixelOf(plan.terrain.points[i].y);
        const int level = plan.terrain.level[i];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const bool centre = dx == 0 && dy == 0, cross = dx == 0 || dy == 0;
                if (centre || (level >= 2 && cross) || level >= 3) canvas.SetPixel(x + dx, y + dy, colour);
            }
    }
}

}  // namespace

namespace {

std::string PaintGuideKeepingBestAims(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                                      const ShotPlan* plan, const PlannerColours& colours);

}  // namespace

std::string PaintGuide(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                       const ShotPlan* plan, const PlannerColours& colours)
{
    const int bestShots = DrawnBestShots(frame, plan);
    if (bestShots == 0) return PaintGuideKeepingBestAims(canvas, frame, pointerX, pointerY, plan, colours);
    // ALT+S puts the pointer on the best shots' aim pixels: no pixel of the whole drawing lands there.
    AimPixelsKeptClear kept(canvas);
    for (int i = 0; i < bestShots; ++i) kept.Keep(RoundCoord(plan->tableShots[i].aim.x), RoundCoord(plan->tableShots[i].aim.y));
    return PaintGuideKeepingBestAims(kept, frame, pointerX, pointerY, plan, colours);
}

namespace {

std::string PaintGuideKeepingBestAims(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                                      const ShotPlan* plan, const PlannerColours& colours)
{
    const bool planned = frame.targetLocked && Planned(plan);
    // The guide's pocket (0..5), when there is one to show.
    const bool guided = frame.targetLocked && frame.tableFound;
    const int guide = guided ? NearestAimPoint(frame.aimPoints, pointerX, pointerY, frame.scale) - 1 : 0;
    // The pockets the cue ball drops into after contact on the guide's shot (1..6, by stroke), 0
    // for none.
    int scratch[kCueStrokes] = {};
    bool scratched = false;
    if (guided && planned && plan->cue == CueBallState::Found) {
        for (int s = 0; s < kCueStrokes; ++s) {
            scratch[s] = ScratchAfterContact(plan->pockets[guide], s);
            scratched = scratched || scratch[s] != 0;
        }
    }
    const auto dropsInto = [&scratch](int pocket) {
        return std::find(std::begin(scratch), std::end(scratch), pocket) != std::end(scratch);
    };
    if (frame.tableFound) {
        canvas.FrameRectangle(frame.tableLeft, frame.tableTop, frame.tableRight, frame.tableBottom,
                              colours.frame);
        const int r = PixelOf(frame.ballRadius);
        for (int k = 0; k < 6; ++k) {
            const int x = frame.pocketX[k], y = frame.pocketY[k];
            // GDI's box is right/bottom exclusive; the circle's box reaches one pixel further
            // to the right than downward.
            canvas.FrameEllipse(x - r, y - r, x + r + 1, y + r, dropsInto(k + 1) ? colours.scratch : colours.pocket);
        }
    }
    // After the outlines (a picture keeps its outlines first), under every other pixel: the whole table's best shots, their aim pixels left clear.
    const int bestShots = DrawnBestShots(frame, plan);
    if (bestShots > 0) {
        DrawNextShotTint(canvas, *plan, colours.bestShot);
        DrawBestShots(canvas, frame, *plan, bestShots, colours.bestShot);
        DrawStrokePath(canvas, frame, *plan, pointerX, pointerY, colours.bestShot);
    }
    if (frame.targetLocked) {
        const float radius = frame.ballRadius;
        for (int k = 0; k < 6; ++k) {
            const AimPoint& point = frame.aimPoints[k];
            const std::uint32_t colour = planned && plan->pockets[k].blocked ? colours.blocked : colours.aimRing;
            DrawAimRing(canvas, frame, RoundCoord(point.x - radius), RoundCoord(point.y - radius),
                        RoundCoord(point.x + radius), RoundCoord(point.y + radius), colour);
        }
    }
    char label[128];
    if (guided) {
        const int k = guide;
        const AimPoint& aim = frame.aimPoints[k];
        const int aimX = RoundCoord(aim.x), aimY = RoundCoord(aim.y);
        const std::uint32_t colour = (aimX == pointerX && aimY == pointerY) ? colours.onAim : colours.aimLine;
        DrawLinePixels(canvas, PixelOf(frame.targetX), PixelOf(frame.targetY),
                       frame.pocketX[k], frame.pocketY[k], colour);
        std::snprintf(label, sizeof label, planned ? kFmtPlanAimLabel : kFmtAimLabel, aimX, aimY);
        if (planned) {
            AimPixelsKeptClear plannerCanvas(canvas);
            plannerCanvas.Keep(aimX, aimY);
            DrawBanks(plannerCanvas, frame, *plan, colours.bank);
            if (plan->cue == CueBallState::Found) {
                const PocketShot& shot = plan->pockets[k];
                // The kick first, so that the blocked straight line over it shows whole.
                if (shot.kick.found) DrawKick(plannerCanvas, shot.kick, aimX, aimY, colours.cueLine);
                // Up to the pixel the hotkeys put the pointer on.
                DrawLinePixels(plannerCanvas, PixelOf(plan->cueBall.x), PixelOf(plan->cueBall.y), aimX, aimY,
                               shot.cue.blocked ? colours.blocked : colours.cueLine);
                // The fan first, so that the natural roll's path shows whole over it.
                DrawAfterContact(plannerCanvas, shot, CueStroke::Stun, aimX, aimY, colours.stunPath, kFanEvery);
                DrawAfterContact(plannerCanvas, shot, CueStroke::Draw, aimX, aimY, colours.drawPath, kFanEvery);
                DrawAfterContact(plannerCanvas, shot, CueStroke::Roll, aimX, aimY, colours.cuePath, 2);
                if (plan->safetyKick.found) {
                    const KickShot& kick = plan->safetyKick;
                    DrawKick(plannerCanvas, kick, PixelOf(kick.goal.x), PixelOf(kick.goal.y), colours.cueLine);
                }
            }
            const std::size_t used = std::strlen(label);
            const PocketShot& guided = plan->pockets[k];
            // The chance goes with the cut of the cue ball's own line (a kick's is not reckoned).
            const bool withChance = !scratched && plan->cue == CueBallState::Found && !guided.cue.blocked &&
                                    guided.chance >= 0.0f;
            if (withChance) {
                char cut[kCutLabelSize];
                FormatShortCutLabel(guided.cue.cutDegrees, cut, sizeof cut);
                std::snprintf(label + used, sizeof label - used, " %s", cut);
                const std::size_t withCut = std::strlen(label);
                std::snprintf(label + withCut, sizeof label - withCut, kFmtPlanChance, ChancePercent(guided.chance));
            } else if (!scratched) {
                std::snprintf(label + used, sizeof label - used, " %s", PlanLabel(*plan, k));
            } else {
                // A path that drops exists only for a cut that can be made on the way drawn.
                const PocketShot& shot = plan->pockets[k];
                char cut[kCutLabelSize];
                FormatShortCutLabel(!shot.cue.blocked || !shot.kick.found ? shot.cue.cutDegrees : shot.kick.cutDegrees,
                                    cut, sizeof cut);
                std::string words;
                for (int s = 0; s < kCueStrokes; ++s)
                    if (scratch[s] != 0) words += kPlanStrokeWords[s];
                std::snprintf(label + used, sizeof label - used, " %s %s%s", cut, kPlanScratchWarning, words.c_str());
            }
        }
    } else {
        std::snprintf(label, sizeof label, "%s", kAimLabelNone);
    }
    return label;
}

}  // namespace

std::string PaintGuide(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                       const ShotPlan* plan, const GuideStyle& style)
{
    const int width = LinePixels(style.lineWidth, frame.scale);
    if (width == 1) return PaintGuide(canvas, frame, pointerX, pointerY, plan, style.colours);
    std::vector<ThickCanvas::Pixel> aimPixels;
    if (frame.targetLocked) {
        for (const AimPoint& aim : frame.aimPoints) aimPixels.push_back({RoundCoord(aim.x), RoundCoord(aim.y)});
    }
    for (int i = 0; i < DrawnBestShots(frame, plan); ++i)
        aimPixels.push_back({RoundCoord(plan->tableShots[i].aim.x), RoundCoord(plan->tableShots[i].aim.y)});
    ThickCanvas thick(canvas, width, aimPixels);
    return PaintGuide(thick, frame, pointerX, pointerY, plan, style.colours);
}

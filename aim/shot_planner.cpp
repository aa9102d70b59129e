/*
 * Plans shots on the locked target from a BallMap. It finds which map ball is the target, then the
 * ghost-ball aim and the target's path for each pocket, and one-cushion banks found by mirroring
 * pockets across cushion lines. With a separate cue ball it adds the cue line to each aim, a
 * one-cushion kick when that line is blocked, the cue ball's run after contact, and a safety kick
 * when nothing can be made. PlanShots fills a ShotPlan from scratch. The helpers share map area
 * indices, with BallMap::kNoArea meaning none, and exclude the areas of the balls a path starts or
 * ends on.
 */
#include "aim/shot_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Insertion sort of items[0..count) by `before`(a, b), true when a goes ahead of b: stable,
// and no buffer beyond the fixed array.
template <typename T, typename Before>
void StableSort(T* items, int count, Before before)
{
    for (int i = 1; i < count; ++i) {
        const T moving = items[i];
        int j = i;
        // Items move ahead only while `before` is strictly true, so an item never passes an equal
        // one and equal items keep their order.
        for (; j > 0 && before(moving, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = moving;
    }
}

bool Finite(PlanPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double Distance(PlanPoint a, PlanPoint b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// Appends a piece only when all of it fits, so that a short buffer never ends inside a
// multi-byte character; false when it did not fit (the caller then stops).
bool AppendWhole(char* text, std::size_t size, std::size_t* used, const char* piece)
{
    const std::size_t length = std::strlen(piece);
    // Room is needed for the piece and its terminator: with size 8 and 3 bytes used, a 5-byte
    // piece needs 9 and is refused, leaving the text unchanged.
    if (*used + length + 1 > size) return false;
    std::memcpy(text + *used, piece, length + 1);
    *used += length;
    return true;
}

void FillCueLine(const BallMap& map, PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal,
                 float radius, int targetArea, int cueArea, CueLine* line)
{
    // The cut is measured between the cue ball's way to the ghost-ball centre and the target's way
    // to the goal.
    const double degrees = CutAngleDegrees(cue, aim, target, goal);
    line->cutDegrees = static_cast<float>(degrees);
    line->makeable = IsMakeableCut(degrees);
    // The corridor runs from the cue ball to the ghost-ball centre. Both the cue ball's and the
    // target's areas are excluded, since the path starts in one and ends touching the other.
    line->blocked = PathBlocked(map, cue, aim, radius, targetArea, cueArea, &line->blocker);
    FormatCutLabel(degrees, line->label, sizeof line->label);
}

}  // namespace

void PlanPocketPoints(const TableSnapshot& table, PlanPoint (&pockets)[kPockets])
{
    const PocketPoints points = ReadPocketPoints(table);
    for (int k = 0; k < kPockets; ++k) {
        pockets[k] = {static_cast<float>(points.x[k]), static_cast<float>(points.y[k])};
    }
}

void CushionsOf(const TableSnapshot& table, Cushion (&cushions)[kCushions])
{
    const float radius = table.ballRadius;
    // Each line is moved one radius in from the play edge, where a ball's centre stands when it
    // touches that cushion.
    const float top = static_cast<float>(table.playTop.Get()) + radius;
    const float bottom = static_cast<float>(table.playBottom.Get()) - radius;
    const float left = static_cast<float>(table.playLeft.Get()) + radius;
    const float right = static_cast<float>(table.playRight.Get()) - radius;
    PlanPoint p[kPockets];
    PlanPocketPoints(table, p);
    // Top cushions 1 and 2 span pockets 1 to 5 and 5 to 2, and bottom cushions 3 and 4 span 3 to 6
    // and 6 to 4. Left 5 spans pockets 1 to 3 and right 6 spans 2 to 4.
    cushions[0] = {1, CushionSide::Top, top, p[0].x, p[4].x, 1, 5};
    cushions[1] = {2, CushionSide::Top, top, p[4].x, p[1].x, 5, 2};
    cushions[2] = {3, CushionSide::Bottom, bottom, p[2].x, p[5].x, 3, 6};
    cushions[3] = {4, CushionSide::Bottom, bottom, p[5].x, p[3].x, 6, 4};
    cushions[4] = {5, CushionSide::Left, left, p[0].y, p[2].y, 1, 3};
    cushions[5] = {6, CushionSide::Right, right, p[1].y, p[3].y, 2, 4};
}

bool PocketOnSide(const Cushion& cushion, int pocket)
{
    switch (cushion.side) {
    case CushionSide::Top:
        // These are a rail's own pockets; PlanShots skips banking off a rail into one of them.
        return pocket == 1 || pocket == 2 || pocket == 5;
    case CushionSide::Bottom:
        return pocket == 3 || pocket == 4 || pocket == 6;
    case CushionSide::Left:
        return pocket == 1 || pocket == 3;
    case CushionSide::Right:
        return pocket == 2 || pocket == 4;
    }
    return false;
}

PlanPoint MirrorAcross(const Cushion& cushion, PlanPoint point)
{
    // Reflects across the cushion line: a y of 30 across a top line at 10 becomes 2·10 − 30 = −10.
    const double twice = 2.0 * cushion.line;
    if (cushion.side == CushionSide::Top || cushion.side == CushionSide::Bottom)
        return {point.x, static_cast<float>(twice - point.y)};
    return {static_cast<float>(twice - point.x), point.y};
}

bool BankContact(const Cushion& cushion, PlanPoint target, PlanPoint pocket, PlanPoint* contact)
{
    if (!Finite(target) || !Finite(pocket)) return false;
    const bool horizontal = cushion.side == CushionSide::Top || cushion.side == CushionSide::Bottom;
    // Across the line (distance from it, positive on the table's side) and along it.
    const double inward = cushion.side == CushionSide::Top || cushion.side == CushionSide::Left ? 1.0 : -1.0;
    const double targetAcross = ((horizontal ? target.y : target.x) - static_cast<double>(cushion.line)) * inward;
    const double pocketAcross = ((horizontal ? pocket.y : pocket.x) - static_cast<double>(cushion.line)) * inward;
    // Both points must lie strictly on the table's side of the line; a point on or beyond it has
    // no bank path.
    if (!(targetAcross > 0.0) || !(pocketAcross > 0.0)) return false;
    // The straight line to the mirrored pocket (pocketAcross beyond the line) meets the line
    // at the share targetAcross / (targetAcross + pocketAcross) of the way.
    const double targetAlong = horizontal ? target.x : target.y;
    const double pocketAlong = horizontal ? pocket.x : pocket.y;
    // Example: top line at y 10, target (100, 60), pocket (300, 30): targetAcross 50, pocketAcross
    // 20, along = 100 + 200·50/70 ≈ 242.9.
    const double along = targetAlong + (pocketAlong - targetAlong) * targetAcross / (targetAcross + pocketAcross);
    // The contact must fall strictly inside the cushion's span between its two pockets; a contact
    // exactly at either end is rejected.
    if (!(cushion.spanFrom < along && along < cushion.spanTo)) return false;
    if (contact != nullptr) {
        *contact = horizontal ? PlanPoint{static_cast<float>(along), cushion.line}
                              : PlanPoint{cushion.line, static_cast<float>(along)};
    }
    return true;
}

PlanPoint GhostBallAim(PlanPoint target, PlanPoint goal, float diameter)
{
    const double dx = static_cast<double>(target.x) - goal.x, dy = static_cast<double>(target.y) - goal.y;
    const double length = std::hypot(dx, dy);
    // A zero or NaN length gives the target itself.
    if (!(length > 0.0)) return target;
    return {static_cast<float>(target.x + diameter * dx / length),
            static_cast<float>(target.y + diameter * dy / length)};
}

bool WithinReach(double px, double py, PlanPoint a, PlanPoint b, double radius)
{
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double dx = bx - ax, dy = by - ay;
    const double wx = px - ax, wy = py - ay;
    const double length2 = dx * dx + dy * dy;
    const double along = wx * dx + wy * dy;
    const double r2 = radius * radius;
    // When the projection falls before a, or the segment is a single point, the nearest point is
    // a; past b it is b.
    if (length2 == 0.0 || along <= 0.0) return wx * wx + wy * wy <= r2;
    if (along >= length2) return (px - bx) * (px - bx) + (py - by) * (py - by) <= r2;
    // Squared distance to the line is cross^2 / length2; compared without a division so that
    // pixels exactly one radius away on axis-parallel paths compare exactly.
    const double cross = wx * dy - wy * dx;
    return cross * cross <= r2 * length2;
}

namespace {

// Visits the mapped pixels (area other than kNoArea) of the strip within about `r` of the
// segment a-b, row by row, until `visit`(x, y, area) returns true; true when it did. The
// input must be finite and r >= 0.
template <typename Visit>
bool VisitCorridor(const BallMap& map, PlanPoint a, PlanPoint b, double r, Visit visit)
{
    if (map.RegionWidth() <= 0 || map.RegionHeight() <= 0) return false;
    const double regionLeft = static_cast<double>(map.RegionLeft());
    const double regionTop = static_cast<double>(map.RegionTop());
    const double regionRight = regionLeft + static_cast<double>(map.RegionWidth() - 1);
    const double regionBottom = regionTop + static_cast<double>(map.RegionHeight() - 1);
    // Clamped while still floating point, so that no conversion can overflow.
    const double top = std::max(std::ceil(std::min<double>(a.y, b.y) - r), regionTop);
    const double bottom = std::min(std::floor(std::max<double>(a.y, b.y) + r), regionBottom);
    const double left = std::max(std::ceil(std::min<double>(a.x, b.x) - r), regionLeft);
    const double right = std::min(std::floor(std::max<double>(a.x, b.x) + r), regionRight);
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // reach is r times the segment length, the bound on the cross product for pixels within r of
    // the line.
    const double reach = r * std::hypot(dx, dy);
    for (double y = top; y <= bottom; y += 1.0) {
        // Only the strip within one radius of the line can hold a blocking pixel; one
        // pixel of margin either side, the exact test decides.
        double rowLeft = left, rowRight = right;
        if (dy != 0.0) {
            const double offset = (y - a.y) * dx;
            // A pixel (x, y) is within r of the line when |(y − a.y)·dx − (x − a.x)·dy| ≤ reach.
            // Solving for x gives these two ends, which min and max put in order because dy may be
            // negative.
            const double x1 = a.x + (offset - reach) / dy, x2 = a.x + (offset + reach) / dy;
            rowLeft = std::max(rowLeft, std::floor(std::min(x1, x2)) - 1.0);
            rowRight = std::min(rowRight, std::ceil(std::max(x1, x2)) + 1.0);
        }
        const auto screenY = static_cast<std::int64_t>(y);
        for (double x = rowLeft; x <= rowRight; x += 1.0) {
            const int area = map.AreaAt(static_cast<std::int64_t>(x), screenY);
            // Visiting stops at the first accepted pixel, so the order is the top row first, each
            // row left to right.
            if (area != BallMap::kNoArea && visit(x, y, area)) return true;
        }
    }
    return false;
}

bool InMouth(PlanPoint pocket, double mouth, double x, double y)
{
    return std::hypot(x - pocket.x, y - pocket.y) <= mouth;
}

bool InAnyMouth(const PlanPoint (&pockets)[kPockets], double mouth, double x, double y)
{
    for (const PlanPoint& p : pockets)
        if (InMouth(p, mouth, x, y)) return true;
    return false;
}

}  // namespace

bool PathBlocked(const BallMap& map, PlanPoint a, PlanPoint b, float radius, int excludeA, int excludeB,
                 int* blocker, const PlanPoint* pocket)
{
    // Pixels within the mouth radius of the destination pocket, when one is given, do not count as
    // blocking.
    const double mouth = kPocketMouthRadii * radius;
    int found = BallMap::kNoArea;
    bool blocked = false;
    const double r = radius;
    // Non-finite input or a negative radius counts as blocked, with the blocker left as kNoArea.
    if (!Finite(a) || !Finite(b) || !std::isfinite(r) || r < 0.0) {
        blocked = true;
    } else {
        blocked = VisitCorridor(map, a, b, r, [&](double x, double y, int area) {
            if (area == excludeA || area == excludeB) return false;
            if (pocket != nullptr && InMouth(*pocket, mouth, x, y)) return false;
            if (!WithinReach(x, y, a, b, r)) return false;
            // The blocker is the first qualifying pixel in row order, which need not be the one
            // nearest a.
            found = area;
            return true;
        });
    }
    if (blocker != nullptr) *blocker = found;
    return blocked;
}

int PocketEntered(const PlanPoint (&pockets)[kPockets], float radius, PlanPoint from, PlanPoint to, PlanPoint* drop)
{
    if (!Finite(from) || !Finite(to) || !std::isfinite(radius)) return 0;
    const double mouth = kPocketMouthRadii * radius;
    const double length = Distance(from, to);
    if (!(length > 0.0)) return 0;
    const double ux = (static_cast<double>(to.x) - from.x) / length, uy = (static_cast<double>(to.y) - from.y) / length;
    int entered = 0;
    double firstEntry = 0.0, dropAt = 0.0;
    for (int k = 0; k < kPockets; ++k) {
        const double px = static_cast<double>(pockets[k].x) - from.x, py = static_cast<double>(pockets[k].y) - from.y;
        const double along = px * ux + py * uy;
        // nearest is the segment's closest point to the pocket. A pocket level with or behind the
        // start clamps it to 0 and is skipped.
        const double nearest = std::min(std::max(along, 0.0), length);
        if (!(nearest > 0.0)) continue;  // running away from the pocket (or standing)
        const double gapX = px - nearest * ux, gapY = py - nearest * uy;
        const double gap2 = gapX * gapX + gapY * gapY;
        if (gap2 > mouth * mouth) continue;
        // Where the line first comes within the mouth: the nearest point of the whole line to
        // the pocket lies `across` from it.
        const double across2 = (px * px + py * py) - along * along;
        // Example: from (0, 0) to (100, 0), pocket (50, 3), mouth 10: along 50, across2 9, entry
        // 50 − √91 ≈ 40.5, drop at (50, 0).
        const double entry = std::max(0.0, along - std::sqrt(std::max(0.0, mouth * mouth - across2)));
        // The pocket the line enters first wins; on equal entries the lower pocket number stays,
        // because the test is strict.
        if (entered == 0 || entry < firstEntry) {
            entered = k + 1;
            firstEntry = entry;
            // The drop point is the closest approach to that pocket, not the entry point.
            dropAt = nearest;
        }
    }
    if (entered != 0 && drop != nullptr)
        *drop = {static_cast<float>(from.x + ux * dropAt), static_cast<float>(from.y + uy * dropAt)};
    return entered;
}

double FreeRun(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint from, PlanPoint to, float radius,
               int excludeA, int excludeB, int* area)
{
    if (area != nullptr) *area = BallMap::kNoArea;
    const double r = radius;
    // Invalid input gives a run of 0 with area kNoArea; a corridor with nothing in it gives the
    // full length.
    if (!Finite(from) || !Finite(to) || !std::isfinite(r) || r < 0.0) return 0.0;
    const double length = Distance(from, to);
    if (!(length > 0.0)) return 0.0;
    const double ux = (static_cast<double>(to.x) - from.x) / length, uy = (static_cast<double>(to.y) - from.y) / length;
    const double mouth = kPocketMouthRadii * r;
    double best = length;
    int touched = BallMap::kNoArea;
    // The visitor never stops the walk, so every pixel in the corridor is weighed and the earliest
    // contact wins.
    VisitCorridor(map, from, to, r, [&](double x, double y, int pixelArea) {
        if (pixelArea == excludeA || pixelArea == excludeB || !WithinReach(x, y, from, to, r) ||
            InAnyMouth(pockets, mouth, x, y))
            return false;
        // The ball's centre first comes within r of the pixel `across` beside the line.
        const double wx = x - from.x, wy = y - from.y;
        const double along = wx * ux + wy * uy;
        const double across2 = wx * wx + wy * wy - along * along;
        const double first = std::max(0.0, along - std::sqrt(std::max(0.0, r * r - across2)));
        // A pixel reached exactly at the end records its area while best stays at length; callers
        // tell a real stop by free < run.
        if (first < best || (first == best && touched == BallMap::kNoArea)) {
            best = first;
            touched = pixelArea;
        }
        return false;
    });
    if (area != nullptr) *area = touched;
    return best;
}

namespace {

// The cushion (1..6) whose line holds the point, when it lies on the line of `side`.
int CushionNumberAt(const Cushion (&cushions)[kCushions], CushionSide side, PlanPoint at)
{
    switch (side) {
    // The top and bottom rails split at the middle pocket's x, the end of cushions 1 and 3.
    case CushionSide::Top: return at.x < cushions[0].spanTo ? 1 : 2;
    case CushionSide::Bottom: return at.x < cushions[2].spanTo ? 3 : 4;
    case CushionSide::Left: return 5;
    case CushionSide::Right: return 6;
    }
    return 0;
}

}  // namespace

double KickAngleKey(double cushionDegrees)
{
    // This is the distance from a right angle, rounded half up to whole degrees: 87.4 gives
    // floor(2.6 + 0.5) = 3, and 92.6 also gives 3.
    return std::floor(std::fabs(cushionDegrees - 90.0) + 0.5);
}

CuePath TraceCueAfterContact(const BallMap& map, const Cushion (&cushions)[kCushions],
                             const PlanPoint (&pockets)[kPockets], PlanPoint approach, PlanPoint aim, PlanPoint target,
                             float radius, double tableLength, int targetArea, int cueArea)
{
    CuePath path;
    path.points[0] = aim;
    // Invalid input returns the path holding just the contact point.
    if (!Finite(approach) || !Finite(aim) || !Finite(target) || !std::isfinite(radius) || !std::isfinite(tableLength))
        return path;
    const double dx = static_cast<double>(aim.x) - approach.x, dy = static_cast<double>(aim.y) - approach.y;
    const double nx0 = static_cast<double>(target.x) - aim.x, ny0 = static_cast<double>(target.y) - aim.y;
    const double dLength = std::hypot(dx, dy), nLength = std::hypot(nx0, ny0);
    if (!(dLength > 0.0) || !(nLength > 0.0)) return path;
    // The cut lies between the cue ball's way in (approach to aim) and the target's way out (aim
    // to target). An unmakeable cut ends the trace, and below kStopCutDegrees the cue ball is
    // taken to stop where it hits.
    const double cut = CutAngleDegrees(approach, aim, aim, target);
    if (!IsMakeableCut(cut)) return path;
    if (cut < kStopCutDegrees) {
        path.end = CuePathEnd::StopsAtContact;
        return path;
    }
    // The part of the approach at right angles to the target's way.
    const double nx = nx0 / nLength, ny = ny0 / nLength;
    // The cue ball leaves along the tangent, which is the approach minus its part along the
    // target's way. Example: approach (1, 0), target way (0.6, 0.8): along 0.6, u = (0.64, −0.48),
    // normalised (0.8, −0.6).
    const double along = dx * nx + dy * ny;
    double ux = dx - along * nx, uy = dy - along * ny;
    const double uLength = std::hypot(ux, uy);
    if (!(uLength > 0.0)) return path;
    ux /= uLength;
    uy /= uLength;

    // These are the top, bottom, left and right cushion lines as CushionsOf places them.
    const double top = cushions[0].line, bottom = cushions[2].line;
    const double left = cushions[4].line, right = cushions[5].line;
    if (!(left <= aim.x && aim.x <= right && top <= aim.y && aim.y <= bottom)) return path;  // no room there

    // The cue ball travels at most tableLength across both legs together.
    double remaining = tableLength;
    PlanPoint at = aim;
    for (int leg = 0; leg < 2; ++leg) {
        const double inf = std::numeric_limits<double>::infinity();
        // These are the distances along u to the vertical and horizontal lines ahead; with no
        // motion on an axis, that line is never met.
        const double toX = ux > 0.0 ? (right - at.x) / ux : ux < 0.0 ? (left - at.x) / ux : inf;
        const double toY = uy > 0.0 ? (bottom - at.y) / uy : uy < 0.0 ? (top - at.y) / uy : inf;
        const double toCushion = std::max(0.0, std::min(toX, toY));
        // The leg ends at the nearer cushion or where the remaining length runs out.
        const double run = std::max(0.0, std::min(toCushion, remaining));
        const PlanPoint reach{static_cast<float>(at.x + ux * run), static_cast<float>(at.y + uy * run)};
        int area = BallMap::kNoArea;
        const double free = FreeRun(map, pockets, at, reach, radius, targetArea, cueArea, &area);
        const double travelled = std::min(free, run);
        CuePathEnd end = CuePathEnd::Cushion;
        // A ball ends the leg only when FreeRun found one before the leg's end. Otherwise the leg
        // ends by length when the cushion lies beyond the remaining distance.
        if (area != BallMap::kNoArea && free < run) {
            end = CuePathEnd::Ball;
        } else if (toCushion > remaining) {
            end = CuePathEnd::Length;
        }
        // The point reached: the cushion line itself when the ball gets there.
        PlanPoint stop = end == CuePathEnd::Cushion
                             ? reach
                             : PlanPoint{static_cast<float>(at.x + ux * travelled), static_cast<float>(at.y + uy * travelled)};
        PlanPoint drop;
        // A pocket entered before the leg's stop point ends the path as a scratch, numbered 1 to
        // 6.
        const int pocket = PocketEntered(pockets, radius, at, stop, &drop);
        path.legs = leg + 1;
        if (pocket != 0) {
            path.points[leg + 1] = drop;
            path.end = CuePathEnd::Pocket;
            path.scratch = pocket;
            return path;
        }
        path.points[leg + 1] = stop;
        if (end != CuePathEnd::Cushion) {
            path.end = end;
            path.endArea = end == CuePathEnd::Ball ? area : BallMap::kNoArea;
            return path;
        }
        // At a corner both tests hold, so both directions flip and the ball comes back the way it
        // went.
        const bool vertical = toX <= toY, horizontal = toY <= toX;  // both at a corner of the lines
        const CushionSide side = vertical ? (ux > 0.0 ? CushionSide::Right : CushionSide::Left)
                                          : (uy > 0.0 ? CushionSide::Bottom : CushionSide::Top);
        // Only the first cushion hit is recorded; a second cushion ends the path.
        if (leg == 0) path.cushion = CushionNumberAt(cushions, side, stop);
        if (leg == 1) {
            path.end = CuePathEnd::Cushion;
            return path;
        }
        if (vertical) ux = -ux;
        if (horizontal) uy = -uy;
        remaining -= run;
        at = stop;
        if (!(remaining > 0.0)) {
            path.end = CuePathEnd::Length;
            return path;
        }
    }
    return path;
}

KickShot BestKick(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
                  PlanPoint cue, PlanPoint goal, PlanPoint target, const PlanPoint* pocket, float radius, int targetArea,
                  int cueArea)
{
    KickShot found[kCushions];
    int count = 0;
    const double mouth = kPocketMouthRadii * radius;
    for (const Cushion& cushion : cushions) {
        PlanPoint contact;
        // The kick contact mirrors the goal across the cushion as a bank does; contacts inside any
        // pocket mouth are dropped.
        if (!BankContact(cushion, cue, goal, &contact) || InAnyMouth(pockets, mouth, contact.x, contact.y)) continue;
        KickShot kick;
        if (pocket != nullptr) {
            // With a pocket given, the cut of the cue ball arriving from the contact must be
            // makeable for that pocket.
            const double cut = CutAngleDegrees(contact, goal, target, *pocket);
            if (!IsMakeableCut(cut)) continue;
            kick.cutDegrees = static_cast<float>(cut);
        }
        kick.cushion = cushion.number;
        kick.contact = contact;
        kick.goal = goal;
        kick.toCushion = {cue, contact};
        kick.toGoal = {contact, goal};
        // Neither leg is empty: BankContact puts the contact on the line, and cue and goal
        // strictly off it.
        kick.cushionDegrees = static_cast<float>(CutAngleDegrees(contact, cue, contact, goal));
        // The angle above lies between the two legs at the contact; pathLength is the whole
        // distance the cue ball travels.
        kick.pathLength = static_cast<float>(Distance(cue, contact) + Distance(contact, goal));
        found[count++] = kick;
    }
    // Nearest a right angle first (in whole degrees), then the shorter path; stable, so equal
    // keys keep 1..6.
    const auto before = [](const KickShot& a, const KickShot& b) {
        const double ka = KickAngleKey(a.cushionDegrees), kb = KickAngleKey(b.cushionDegrees);
        return ka < kb || (ka == kb && a.pathLength < b.pathLength);
    };
    // Sorting comes before the block checks, so the first clear kick in this order is returned.
    StableSort(found, count, before);
    for (int i = 0; i < count; ++i) {
        KickShot& kick = found[i];
        // The first leg excludes only the cue ball's own area. The second also excludes the
        // target, which the cue ball reaches at the goal.
        if (PathBlocked(map, cue, kick.contact, radius, cueArea, cueArea, nullptr) ||
            PathBlocked(map, kick.contact, goal, radius, targetArea, cueArea, nullptr))
            continue;
        kick.found = true;
        if (pocket != nullptr) FormatCutLabel(kick.cutDegrees, kick.label, sizeof kick.label);
        return kick;
    }
    return KickShot{};
}

double CutAngleDegrees(PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal)
{
    const double ux = static_cast<double>(aim.x) - cue.x, uy = static_cast<double>(aim.y) - cue.y;
    const double vx = static_cast<double>(goal.x) - target.x, vy = static_cast<double>(goal.y) - target.y;
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0)) return 0.0;
    // atan2 of |cross| and dot gives the angle between the two ways in 0..180: u (1, 0) and v (1,
    // 1) give 45.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / kPi;
}

bool IsMakeableCut(double degrees)
{
    return degrees >= 0.0 && degrees < kUnmakeableCutDegrees;
}

void FormatCutLabel(double degrees, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    std::size_t used = 0;
    if (!IsMakeableCut(degrees)) {
        // An unmakeable cut gets the fixed text alone, or nothing if that text does not fit.
        AppendWhole(text, size, &used, "无法打进");
        return;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::floor(degrees)));  // 0..84
    const char* const pieces[] = {"切角 ", number, "°"};
    // Pieces are added whole and the first that does not fit ends the label, so a short buffer
    // loses its tail rather than part of a character.
    for (const char* piece : pieces)
        if (!AppendWhole(text, size, &used, piece)) break;
}

void PlanShots(const TableSnapshot& table, const BallMap& map, ShotPlan* plan)
{
    *plan = ShotPlan{};
    // Nothing is planned unless a table is found and the map is built; the plan then keeps its
    // reset state.
    if (table.tableFound.Get() != 1 || map.Status() != MapStatus::Built) return;
    plan->ballRadius = map.BallRadius();
    plan->areaCount = map.AreaCount();
    for (int i = 0; i < map.AreaCount(); ++i) plan->areas[i] = map.Area(i);
    plan->uncountedAreas = map.UncountedAreas();
    plan->cue = map.CueState();
    if (table.targetLocked.Get() != 1) {
        plan->status = PlanStatus::NoTarget;
        return;
    }

    // The locked ball is the map ball whose centre lies nearest the lock's, within one radius.
    const float radius = map.BallRadius();
    const PlanPoint locked{table.targetX, table.targetY};
    // Only balls within one radius of the lock count. The nearest wins, and on a tie the lower
    // index.
    const double limit = static_cast<double>(radius) * radius;
    double best = 0.0;
    int targetArea = BallMap::kNoArea;
    for (int i = 0; i < map.AreaCount(); ++i) {
        const MapArea& area = map.Area(i);
        if (area.kind != MapAreaKind::Ball) continue;
        const double dx = static_cast<double>(area.centreX) - locked.x;
        const double dy = static_cast<double>(area.centreY) - locked.y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= limit && (targetArea == BallMap::kNoArea || d2 < best)) {
            best = d2;
            targetArea = i;
        }
    }
    if (targetArea == BallMap::kNoArea) {
        plan->status = PlanStatus::TargetNotInMap;
        return;
    }
    plan->status = PlanStatus::Planned;
    plan->targetArea = targetArea;
    const PlanPoint target{map.Area(targetArea).centreX, map.Area(targetArea).centreY};
    plan->target = target;

    int cueArea = BallMap::kNoArea;
    if (plan->cue == CueBallState::Found) {
        if (map.CueBall() == targetArea) {
            // When the cue ball is the target, cueArea stays kNoArea, so there are no cue lines,
            // kicks or cue paths.
            plan->cue = CueBallState::TargetIsCueBall;
        } else {
            cueArea = map.CueBall();
            plan->cueArea = cueArea;
            plan->cueBall = {map.Area(cueArea).centreX, map.Area(cueArea).centreY};
        }
    }
    const bool withCue = cueArea != BallMap::kNoArea;
    const float diameter = radius + radius;

    PlanPoint pockets[kPockets];
    PlanPocketPoints(table, pockets);
    for (int k = 0; k < kPockets; ++k) {
        PocketShot& shot = plan->pockets[k];
        shot.pocket = pockets[k];
        shot.aim = GhostBallAim(target, pockets[k], diameter);
        shot.blocked =
            PathBlocked(map, target, pockets[k], radius, targetArea, targetArea, &shot.blocker, &pockets[k]);
        if (withCue)
            FillCueLine(map, plan->cueBall, shot.aim, target, pockets[k], radius, targetArea, cueArea, &shot.cue);
    }

    Cushion cushions[kCushions];
    CushionsOf(table, cushions);
    BankShot found[kCushions * kPockets];
    int count = 0;
    for (const Cushion& cushion : cushions) {
        for (int k = 0; k < kPockets; ++k) {
            const int pocket = k + 1;
            // Pockets on the rail's own side are not banked into.
            if (PocketOnSide(cushion, pocket)) continue;
            PlanPoint contact;
            if (!BankContact(cushion, target, pockets[k], &contact)) continue;
            // A bank is kept only when both legs of the target's path are clear.
            if (PathBlocked(map, target, contact, radius, targetArea, targetArea, nullptr) ||
                PathBlocked(map, contact, pockets[k], radius, targetArea, targetArea, nullptr, &pockets[k]))
                continue;
            BankShot& bank = found[count++];
            bank.cushion = cushion.number;
            bank.pocket = pocket;
            bank.mirroredPocket = MirrorAcross(cushion, pockets[k]);
            bank.contact = contact;
            bank.aim = GhostBallAim(target, contact, diameter);
            bank.toCushion = {target, contact};
            bank.toPocket = {contact, pockets[k]};
            bank.pathLength = static_cast<float>(Distance(target, contact) + Distance(contact, pockets[k]));
            if (withCue)
                FillCueLine(map, plan->cueBall, bank.aim, target, contact, radius, targetArea, cueArea, &bank.cue);
        }
    }
    // Smallest key first; stable, so equal keys keep the order found.
    const auto key = [withCue](const BankShot& bank) {
        // With a cue ball, banks rank by the cue ball's cut; without one, by the target's path
        // length.
        return withCue ? static_cast<double>(bank.cue.cutDegrees) : static_cast<double>(bank.pathLength);
    };
    StableSort(found, count,
               [&key](const BankShot& moving, const BankShot& ahead) { return key(ahead) > key(moving); });
    // validBanks counts every clear bank; only the best kBestBanks are copied into the plan.
    plan->validBanks = count;
    plan->bankCount = std::min(count, kBestBanks);
    for (int i = 0; i < plan->bankCount; ++i) plan->banks[i] = found[i];
    if (!withCue) return;

    // The cue ball's ways to the pockets' aim points, where it goes after contact, and
    // whether anything can be made at all.
    const double tableLength = static_cast<double>(table.playRight.Get()) - table.playLeft.Get();
    const PlanPoint cue = plan->cueBall;
    bool pocketable = false;
    for (int k = 0; k < kPockets; ++k) {
        PocketShot& shot = plan->pockets[k];
        // A kick is tried only when the direct cue line is blocked; a clear but unmakeable line
        // gets none.
        if (shot.cue.blocked)
            shot.kick =
                BestKick(map, cushions, pockets, cue, shot.aim, target, &pockets[k], radius, targetArea, cueArea);
        const bool direct = !shot.cue.blocked && shot.cue.makeable;
        if (direct || shot.kick.found) {
            // The cue ball's run after contact is traced from where it arrives: the cue ball
            // itself, or the kick's cushion contact.
            shot.after = TraceCueAfterContact(map, cushions, pockets, direct ? cue : shot.kick.contact, shot.aim, target,
                                              radius, tableLength, targetArea, cueArea);
            // A pocket counts as makeable only when the target's own path to it is also clear.
            if (!shot.blocked) pocketable = true;
        }
    }
    // Failing that, any bank with a makeable, unblocked cue line makes the table pocketable. Every
    // valid bank is checked, not only those kept.
    for (int i = 0; i < count && !pocketable; ++i)
        pocketable = found[i].cue.makeable && !found[i].cue.blocked;
    plan->pocketable = pocketable;
    // With nothing pocketable and the straight cue-to-target line blocked, a safety kick aims at
    // the target's centre with no pocket and no cut limit.
    if (!pocketable && PathBlocked(map, cue, target, radius, targetArea, cueArea, nullptr))
        plan->safetyKick = BestKick(map, cushions, pockets, cue, target, target, nullptr, radius, targetArea, cueArea);
}

#include "aim/shot_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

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
    if (*used + length + 1 > size) return false;
    std::memcpy(text + *used, piece, length + 1);
    *used += length;
    return true;
}

void FillCueLine(const BallMap& map, PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal,
                 float radius, int targetArea, int cueArea, CueLine* line)
{
    const double degrees = CutAngleDegrees(cue, aim, target, goal);
    line->cutDegrees = static_cast<float>(degrees);
    line->makeable = IsMakeableCut(degrees);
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
    const float top = static_cast<float>(table.playTop.Get()) + radius;
    const float bottom = static_cast<float>(table.playBottom.Get()) - radius;
    const float left = static_cast<float>(table.playLeft.Get()) + radius;
    const float right = static_cast<float>(table.playRight.Get()) - radius;
    PlanPoint p[kPockets];
    PlanPocketPoints(table, p);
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
    if (!(targetAcross > 0.0) || !(pocketAcross > 0.0)) return false;
    // The straight line to the mirrored pocket (pocketAcross beyond the line) meets the line
    // at the share targetAcross / (targetAcross + pocketAcross) of the way.
    const double targetAlong = horizontal ? target.x : target.y;
    const double pocketAlong = horizontal ? pocket.x : pocket.y;
    const double along = targetAlong + (pocketAlong - targetAlong) * targetAcross / (targetAcross + pocketAcross);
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
    if (length2 == 0.0 || along <= 0.0) return wx * wx + wy * wy <= r2;
    if (along >= length2) return (px - bx) * (px - bx) + (py - by) * (py - by) <= r2;
    // Squared distance to the line is cross^2 / length2; compared without a division so that
    // pixels exactly one radius away on axis-parallel paths compare exactly.
    const double cross = wx * dy - wy * dx;
    return cross * cross <= r2 * length2;
}

bool PathBlocked(const BallMap& map, PlanPoint a, PlanPoint b, float radius, int excludeA, int excludeB,
                 int* blocker, const PlanPoint* pocket)
{
    const double mouth = kPocketMouthRadii * radius;
    int found = BallMap::kNoArea;
    bool blocked = false;
    const double r = radius;
    if (!Finite(a) || !Finite(b) || !std::isfinite(r) || r < 0.0) {
        blocked = true;
    } else if (map.RegionWidth() > 0 && map.RegionHeight() > 0) {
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
        const double reach = r * std::hypot(dx, dy);
        for (double y = top; y <= bottom && !blocked; y += 1.0) {
            // Only the strip within one radius of the line can hold a blocking pixel; one
            // pixel of margin either side, the exact test decides.
            double rowLeft = left, rowRight = right;
            if (dy != 0.0) {
                const double offset = (y - a.y) * dx;
                const double x1 = a.x + (offset - reach) / dy, x2 = a.x + (offset + reach) / dy;
                rowLeft = std::max(rowLeft, std::floor(std::min(x1, x2)) - 1.0);
                rowRight = std::min(rowRight, std::ceil(std::max(x1, x2)) + 1.0);
            }
            const auto screenY = static_cast<std::int64_t>(y);
            for (double x = rowLeft; x <= rowRight; x += 1.0) {
                const int area = map.AreaAt(static_cast<std::int64_t>(x), screenY);
                if (area == BallMap::kNoArea || area == excludeA || area == excludeB) continue;
                if (pocket != nullptr && std::hypot(x - pocket->x, y - pocket->y) <= mouth) continue;
                if (WithinReach(x, y, a, b, r)) {
                    found = area;
                    blocked = true;
                    break;
                }
            }
        }
    }
    if (blocker != nullptr) *blocker = found;
    return blocked;
}

double CutAngleDegrees(PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal)
{
    const double ux = static_cast<double>(aim.x) - cue.x, uy = static_cast<double>(aim.y) - cue.y;
    const double vx = static_cast<double>(goal.x) - target.x, vy = static_cast<double>(goal.y) - target.y;
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0)) return 0.0;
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
        AppendWhole(text, size, &used, "无法打进");
        return;
    }
    char number[8];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::floor(degrees)));  // 0..84
    const char* const pieces[] = {"切角 ", number, "°"};
    for (const char* piece : pieces)
        if (!AppendWhole(text, size, &used, piece)) break;
}

void PlanShots(const TableSnapshot& table, const BallMap& map, ShotPlan* plan)
{
    *plan = ShotPlan{};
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
            if (PocketOnSide(cushion, pocket)) continue;
            PlanPoint contact;
            if (!BankContact(cushion, target, pockets[k], &contact)) continue;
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
    // Insertion sort: stable, and no buffer beyond the fixed array.
    const auto key = [withCue](const BankShot& bank) {
        return withCue ? static_cast<double>(bank.cue.cutDegrees) : static_cast<double>(bank.pathLength);
    };
    for (int i = 1; i < count; ++i) {
        const BankShot moving = found[i];
        int j = i;
        for (; j > 0 && key(found[j - 1]) > key(moving); --j) found[j] = found[j - 1];
        found[j] = moving;
    }
    plan->validBanks = count;
    plan->bankCount = std::min(count, kBestBanks);
    for (int i = 0; i < plan->bankCount; ++i) plan->banks[i] = found[i];
}

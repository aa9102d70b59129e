#include "planner/cue_after_contact.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "planner/cut_angle.h"
#include "planner/path_blocking.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

double StrokeRoll(CueStroke stroke)
{
    switch (stroke) {
    case CueStroke::Roll: return 1.0;
    case CueStroke::Stun: return 0.0;
    case CueStroke::Draw: return -1.0;
    }
    return 0.0;
}

double CueDeflectionDegrees(double cutDegrees, double roll)
{
    const double phi = cutDegrees * kPi / 180.0;
    const double s = std::sin(phi), c = std::cos(phi);
    return std::atan2(s * c, s * s + 0.4 * roll) * 180.0 / kPi;
}

CuePath TraceCueAfterContact(const BallMap& map, const Cushion (&cushions)[kCushions],
                             const PlanPoint (&pockets)[kPockets], PlanPoint approach, PlanPoint aim, PlanPoint target,
                             float radius, double tableLength, int targetArea, int cueArea, double roll)
{
    CuePath path;
    path.points[0] = aim;
    if (!Finite(approach) || !Finite(aim) || !Finite(target) || !std::isfinite(radius) ||
        !std::isfinite(tableLength) || !std::isfinite(roll))
        return path;
    const double dx0 = static_cast<double>(aim.x) - approach.x, dy0 = static_cast<double>(aim.y) - approach.y;
    const double nx0 = static_cast<double>(target.x) - aim.x, ny0 = static_cast<double>(target.y) - aim.y;
    const double dLength = std::hypot(dx0, dy0), nLength = std::hypot(nx0, ny0);
    if (!(dLength > 0.0) || !(nLength > 0.0)) return path;
    const double cut = CutAngleDegrees(approach, aim, aim, target);
    if (!IsMakeableCut(cut)) return path;
    // The way it ends up rolling: F = (5 + 2k) d - 5 cos φ n.
    const double dx = dx0 / dLength, dy = dy0 / dLength, nx = nx0 / nLength, ny = ny0 / nLength;
    const double cosCut = dx * nx + dy * ny;
    double ux = (5.0 + 2.0 * roll) * dx - 5.0 * cosCut * nx, uy = (5.0 + 2.0 * roll) * dy - 5.0 * cosCut * ny;
    const double speed = std::hypot(ux, uy);
    if (!(speed >= 5.0 * std::sin(kStopCutDegrees * kPi / 180.0))) {
        path.end = CuePathEnd::StopsAtContact;
        return path;
    }
    ux /= speed;
    uy /= speed;
    path.degrees = static_cast<float>(CueDeflectionDegrees(cut, roll));

    const double top = cushions[0].line, bottom = cushions[2].line;
    const double left = cushions[4].line, right = cushions[5].line;
    if (!(left <= aim.x && aim.x <= right && top <= aim.y && aim.y <= bottom)) return path;  // no room there

    double remaining = tableLength;
    PlanPoint at = aim;
    for (int leg = 0; leg <= kCueReflections; ++leg) {
        const double inf = std::numeric_limits<double>::infinity();
        const double toX = ux > 0.0 ? (right - at.x) / ux : ux < 0.0 ? (left - at.x) / ux : inf;
        const double toY = uy > 0.0 ? (bottom - at.y) / uy : uy < 0.0 ? (top - at.y) / uy : inf;
        const double toCushion = std::max(0.0, std::min(toX, toY));
        const double run = std::max(0.0, std::min(toCushion, remaining));
        const PlanPoint reach{static_cast<float>(at.x + ux * run), static_cast<float>(at.y + uy * run)};
        int area = BallMap::kNoArea;
        const double free = FreeRun(map, pockets, at, reach, radius, targetArea, cueArea, &area);
        const double travelled = std::min(free, run);
        CuePathEnd end = CuePathEnd::Cushion;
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
        if (leg == kCueReflections) {
            path.end = CuePathEnd::Cushion;
            return path;
        }
        const bool vertical = toX <= toY, horizontal = toY <= toX;  // both at a corner of the lines
        const CushionSide side = vertical ? (ux > 0.0 ? CushionSide::Right : CushionSide::Left)
                                          : (uy > 0.0 ? CushionSide::Bottom : CushionSide::Top);
        path.cushions[leg] = CushionNumberAt(cushions, side, stop);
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

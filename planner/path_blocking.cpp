#include "planner/path_blocking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "planner/pockets_and_cushions.h"

namespace {

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Distance(PlanPoint a, PlanPoint b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// An area's box cut to the corridor's box, for the areas that may hold a pixel near the path.
struct NearBox {
    double left, top, right, bottom;
};

// Collects into near[] the boxes of the areas that may have a pixel within `r` of a-b (every
// mapped pixel lies in its area's box), cut to [left, right] x [top, bottom], except the areas
// skipA and skipB, whose pixels the caller passes over (mostly the balls the path starts or ends
// at); false when the map keeps areas beyond its cap, whose pixels have no box: then every pixel
// must be read.
bool NearBoxes(const BallMap& map, PlanPoint a, PlanPoint b, double r, int skipA, int skipB, double left, double top,
               double right, double bottom, NearBox (&near)[kMaxMapAreas], int* count)
{
    *count = 0;
    if (map.UncountedAreas() != 0) return false;
    for (int i = 0; i < map.AreaCount(); ++i) {
        if (i == skipA || i == skipB) continue;
        const MapArea& area = map.Area(i);
        const NearBox box{std::max<double>(area.left, left), std::max<double>(area.top, top),
                          std::min<double>(area.right, right), std::min<double>(area.bottom, bottom)};
        if (box.left > box.right || box.top > box.bottom) continue;
        // Far from the path: the box's centre lies more than r plus half its diagonal (and a
        // pixel of margin) from the segment.
        const double halfX = (static_cast<double>(area.right) - area.left) / 2.0;
        const double halfY = (static_cast<double>(area.bottom) - area.top) / 2.0;
        const double reach = r + std::hypot(halfX, halfY) + 1.0;
        if (!WithinReach(area.left + halfX, area.top + halfY, a, b, reach)) continue;
        near[(*count)++] = box;
    }
    return true;
}

// Visits the mapped pixels (area other than kNoArea) of the strip within about `r` of the
// segment a-b, row by row and left to right within a row, until `visit`(x, y, area) returns
// true; true when it did. Only the boxes of areas near the path are read, in the same order
// as a reading of the whole strip would meet their pixels; the boxes of skipA and skipB are not
// read (`visit` must still pass over their pixels: without boxes every pixel is read). The
// input must be finite and r >= 0.
template <typename Visit>
bool VisitCorridor(const BallMap& map, PlanPoint a, PlanPoint b, double r, int skipA, int skipB, Visit visit)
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
    const double reach = r * std::hypot(dx, dy);
    NearBox near[kMaxMapAreas];
    int nearCount = 0;
    const bool boxed = NearBoxes(map, a, b, r, skipA, skipB, left, top, right, bottom, near, &nearCount);
    if (boxed && nearCount == 0) return false;
    for (double y = top; y <= bottom; y += 1.0) {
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
        // The row's x at which to go on reading: past the pixels already read, so that the
        // parts of boxes that overlap are read once, left to right.
        double next = rowLeft;
        while (next <= rowRight) {
            double from = rowRight + 1.0, to = rowRight;
            if (!boxed) {
                from = next;
            } else {
                // The box on this row that starts leftmost at or after `next`.
                for (int i = 0; i < nearCount; ++i) {
                    const NearBox& box = near[i];
                    if (y < box.top || y > box.bottom || box.right < next) continue;
                    const double start = std::max(box.left, next);
                    if (start < from || (start == from && box.right > to)) {
                        from = start;
                        to = box.right;
                    }
                }
            }
            to = std::min(to, rowRight);
            for (double x = from; x <= to; x += 1.0) {
                const int area = map.AreaAt(static_cast<std::int64_t>(x), screenY);
                if (area != BallMap::kNoArea && visit(x, y, area)) return true;
            }
            next = to + 1.0;
        }
    }
    return false;
}

}  // namespace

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
    int found = BallMap::kNoArea;
    bool blocked = false;
    const double r = radius;
    if (!Finite(a) || !Finite(b) || !std::isfinite(r) || r < 0.0) {
        blocked = true;
    } else {
        blocked = VisitCorridor(map, a, b, r, excludeA, excludeB, [&](double x, double y, int area) {
            if (area == excludeA || area == excludeB) return false;
            if (pocket != nullptr && InPocketMouth(*pocket, r, x, y)) return false;
            if (!WithinReach(x, y, a, b, r)) return false;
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
        const double nearest = std::min(std::max(along, 0.0), length);
        if (!(nearest > 0.0)) continue;  // running away from the pocket (or standing)
        const double gapX = px - nearest * ux, gapY = py - nearest * uy;
        const double gap2 = gapX * gapX + gapY * gapY;
        if (gap2 > mouth * mouth) continue;
        // Where the line first comes within the mouth: the nearest point of the whole line to
        // the pocket lies `across` from it.
        const double across2 = (px * px + py * py) - along * along;
        const double entry = std::max(0.0, along - std::sqrt(std::max(0.0, mouth * mouth - across2)));
        if (entered == 0 || entry < firstEntry) {
            entered = k + 1;
            firstEntry = entry;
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
    if (!Finite(from) || !Finite(to) || !std::isfinite(r) || r < 0.0) return 0.0;
    const double length = Distance(from, to);
    if (!(length > 0.0)) return 0.0;
    const double ux = (static_cast<double>(to.x) - from.x) / length, uy = (static_cast<double>(to.y) - from.y) / length;
    double best = length;
    int touched = BallMap::kNoArea;
    VisitCorridor(map, from, to, r, excludeA, excludeB, [&](double x, double y, int pixelArea) {
        if (pixelArea == excludeA || pixelArea == excludeB || !WithinReach(x, y, from, to, r) ||
            InAnyPocketMouth(pockets, r, x, y))
            return false;
        // The ball's centre first comes within r of the pixel `across` beside the line.
        const double wx = x - from.x, wy = y - from.y;
        const double along = wx * ux + wy * uy;
        const double across2 = wx * wx + wy * wy - along * along;
        const double first = std::max(0.0, along - std::sqrt(std::max(0.0, r * r - across2)));
        if (first < best || (first == best && touched == BallMap::kNoArea)) {
            best = first;
            touched = pixelArea;
        }
        return false;
    });
    if (area != nullptr) *area = touched;
    return best;
}

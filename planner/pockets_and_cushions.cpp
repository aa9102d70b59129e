#include "planner/pockets_and_cushions.h"

#include <cmath>

namespace {

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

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

bool BankContact(const Cushion& cushion, PlanPoint from, PlanPoint to, PlanPoint* contact)
{
    if (!Finite(from) || !Finite(to)) return false;
    const bool horizontal = cushion.side == CushionSide::Top || cushion.side == CushionSide::Bottom;
    // Across the line (distance from it, positive on the table's side) and along it.
    const double inward = cushion.side == CushionSide::Top || cushion.side == CushionSide::Left ? 1.0 : -1.0;
    const double fromAcross = ((horizontal ? from.y : from.x) - static_cast<double>(cushion.line)) * inward;
    const double toAcross = ((horizontal ? to.y : to.x) - static_cast<double>(cushion.line)) * inward;
    if (!(fromAcross > 0.0) || !(toAcross > 0.0)) return false;
    // The straight line to the mirrored point (toAcross beyond the line) meets the line at the
    // share fromAcross / (fromAcross + toAcross) of the way.
    const double fromAlong = horizontal ? from.x : from.y;
    const double toAlong = horizontal ? to.x : to.y;
    const double along = fromAlong + (toAlong - fromAlong) * fromAcross / (fromAcross + toAcross);
    if (!(cushion.spanFrom < along && along < cushion.spanTo)) return false;
    if (contact != nullptr) {
        *contact = horizontal ? PlanPoint{static_cast<float>(along), cushion.line}
                              : PlanPoint{cushion.line, static_cast<float>(along)};
    }
    return true;
}

bool TwoCushionContacts(const Cushion& first, const Cushion& second, PlanPoint from, PlanPoint to,
                        PlanPoint* firstContact, PlanPoint* secondContact)
{
    if (first.side == second.side) return false;
    const PlanPoint mirrored = MirrorAcross(second, to);
    PlanPoint one, two;
    if (!BankContact(first, from, mirrored, &one) || !BankContact(second, one, to, &two)) return false;
    if (firstContact != nullptr) *firstContact = one;
    if (secondContact != nullptr) *secondContact = two;
    return true;
}

int CushionNumberAt(const Cushion (&cushions)[kCushions], CushionSide side, PlanPoint at)
{
    switch (side) {
    case CushionSide::Top: return at.x < cushions[0].spanTo ? 1 : 2;
    case CushionSide::Bottom: return at.x < cushions[2].spanTo ? 3 : 4;
    case CushionSide::Left: return 5;
    case CushionSide::Right: return 6;
    }
    return 0;
}

bool InPocketMouth(PlanPoint pocket, double radius, double x, double y)
{
    return std::hypot(x - pocket.x, y - pocket.y) <= kPocketMouthRadii * radius;
}

bool InAnyPocketMouth(const PlanPoint (&pockets)[kPockets], double radius, double x, double y)
{
    for (const PlanPoint& p : pockets)
        if (InPocketMouth(p, radius, x, y)) return true;
    return false;
}

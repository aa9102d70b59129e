#pragma once
// Tables for the planner's geometry tests: the snapshot a table search sets for a layout, an
// empty layout-1 table with its cushions and pockets, and small vector helpers.
#include <cmath>

#include "planner/shot_planner.h"
#include "vision/ball_map.h"
#include "vision/table_snapshot.h"

namespace table_geometry {

// The geometry a table search sets for a layout and a window at (left, top).
inline void SetTableGeometry(TableSnapshot& t, int layout, int left = 0, int top = 0)
{
    const bool one = layout == 1;
    t.windowLeft = left;
    t.windowTop = top;
    t.layout = layout;
    t.ballRadius = one ? 13.5f : 16.0f;
    t.ballDiameter = one ? 27.0f : 32.0f;
    t.playLeft = left + (one ? 28 : 56);
    t.playTop = top + (one ? 52 : 78);
    t.playRight = left + (one ? 997 : 969);
    t.playBottom = top + (one ? 558 : 540);
    t.pocketLeftX = left + (one ? 41 : 72);
    t.pocketRightX = left + (one ? 983 : 952);
    t.pocketTopY = top + (one ? 64 : 97);
    t.pocketBottomY = top + (one ? 546 : 521);
    t.pocketMiddleX = left + 513;
    t.pocketTopMiddleY = top + (one ? 56 : 83);
    t.pocketBottomMiddleY = top + (one ? 555 : 536);
    t.tableFound = 1;
}

inline constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y;
};
inline Vec Rotate(Vec v, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
inline PlanPoint Along(PlanPoint p, Vec v, double s)
{
    return {static_cast<float>(p.x + v.x * s), static_cast<float>(p.y + v.y * s)};
}

// A layout-1 table at the origin: cushion lines top 65.5, bottom 544.5, left 41.5, right
// 983.5; pockets (41, 64), (983, 64), (41, 546), (983, 546), (513, 56), (513, 555); one
// table length is 997 - 28 = 969.
struct EmptyTable {
    TableSnapshot t;
    Cushion cushions[kCushions];
    PlanPoint pockets[kPockets];
    BallMap map;  // never built: nothing on the table
    EmptyTable()
    {
        SetTableGeometry(t, 1);
        CushionsOf(t, cushions);
        PlanPocketPoints(t, pockets);
    }
    // The cue ball meets the target at `aim` with the given cut, coming from the side that
    // sends it off along `leave` (a unit vector) on a stun shot: the target leaves at right
    // angles to it. `length`: how far the cue ball runs in all.
    CuePath Shot(PlanPoint aim, Vec leave, double cutDegrees, double length = 969.0) const
    {
        const double side = cutDegrees >= 0 ? 1.0 : -1.0;
        const Vec n = Rotate(leave, -side * 90.0);  // the target's way
        const Vec d = Rotate(n, cutDegrees);         // the cue ball's approach
        const PlanPoint target = Along(aim, n, 27.0);
        const PlanPoint cue = Along(aim, d, -150.0);
        return TraceCueAfterContact(map, cushions, pockets, cue, aim, target, 13.5f, length, -1, -1, 0.0);
    }
};

// The empty table's cushion lines with their spans between the pocket points.
struct CushionLine {
    int number;
    bool horizontal;
    double line, from, to;
};
inline constexpr CushionLine kLines[] = {{1, true, 65.5, 41, 513},   {2, true, 65.5, 513, 983},
                                         {3, true, 544.5, 41, 513},  {4, true, 544.5, 513, 983},
                                         {5, false, 41.5, 64, 546},  {6, false, 983.5, 64, 546}};

}  // namespace table_geometry

#pragma once
// Paths of a ball across the ball map: what blocks them, how far a ball runs free, and which
// pocket's mouth it runs into.
//
// - A path from A to B is blocked when a pixel of a mapped area (ball or obstacle; specks are
//   ignored) other than the excluded ones lies within one ball radius of the segment A-B, the
//   distance at exactly one radius included. The map only holds pixels strictly inside the
//   play area.
// - A ball running along a path touches a mapped pixel when its centre comes within one radius
//   of it: a ball is touched when the two centres are about one diameter apart.
// - A ball scratches when its path, running towards a pocket, comes within the pocket's mouth:
//   on a leg that starts at S and runs along u, the point nearest the pocket point P
//   (S + u * clamp((P - S) . u, 0, leg length)) lies strictly after S and within the mouth.
//   Of several pockets the one entered first counts.
#include "planner/plan_types.h"
#include "vision/ball_map.h"

// Whether (px, py) lies within `radius` of the segment a-b (exactly at `radius` included).
bool WithinReach(double px, double py, PlanPoint a, PlanPoint b, double radius);

// Whether a mapped pixel, not of area excludeA or excludeB, lies within `radius` of a-b;
// *blocker (may be null) gets its area (of several, the one of the first such pixel row by row).
// Non-finite input counts as blocked. With a pocket (the path ends in it), pixels in its mouth
// are left out: the pocket's dark hole (and, in a copy of the screen that holds the overlay,
// its circle) lies there, and a ball that deep in the mouth does not stop the shot.
bool PathBlocked(const BallMap& map, PlanPoint a, PlanPoint b, float radius, int excludeA, int excludeB,
                 int* blocker, const PlanPoint* pocket = nullptr);

// Which pocket's mouth (1..6) a ball moving from `from` towards `to` enters first by the
// scratch rule above, 0 for none; *drop (may be null) gets the point where it drops: the
// nearest point to the pocket.
int PocketEntered(const PlanPoint (&pockets)[kPockets], float radius, PlanPoint from, PlanPoint to, PlanPoint* drop);

// How far a ball may move from `from` towards `to` (at most their distance) before its centre
// comes within `radius` of a mapped pixel not of area excludeA or excludeB and outside every
// pocket's mouth; *area (may be null) gets the pixel's area, kNoArea when nothing is touched.
double FreeRun(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint from, PlanPoint to, float radius,
               int excludeA, int excludeB, int* area);

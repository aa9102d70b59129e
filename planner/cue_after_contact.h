#pragma once
// Where the cue ball goes after contact. Equal balls, no spin:
// - The cue ball comes to the aim point G along its approach: from its centre, or from the
//   cushion contact of the pocket's kick when its direct line is blocked (with neither, or a
//   cut that cannot be made, there is no path). At contact the target leaves along G -> T;
//   the cue ball leaves along the part of its approach direction at right angles to G -> T.
//   Below a cut of kStopCutDegrees it stops at contact (no path); an aim point beyond a
//   cushion line leaves the cue ball no room there (no path).
// - It runs until it would touch a mapped pixel (planner/path_blocking.h; target and cue ball
//   are left out, and so are the pixels within the mouth of any pocket: the pocket's hole and
//   whatever lies in it), until its centre reaches a cushion line, or until it has run one
//   table length in all. Off the first cushion line it is reflected once (equal angles; at a
//   corner of the lines both directions turn) and runs on to the next ball, cushion line or
//   the end of its length.
// - One table length is the play area's long side, playRight - playLeft: cushion to cushion,
//   as a player measures a table.
// - It scratches by the rule of planner/path_blocking.h; the path then ends at the point
//   nearest the pocket (the ball drops) and has no further leg.
#include <cstdint>

#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "vision/ball_map.h"

inline constexpr double kStopCutDegrees = 5.0;

// Why the cue ball's path after contact ends.
enum class CuePathEnd : std::int32_t {
    None = 0,            // no path: no cue ball, no way to the aim point, or a cut that cannot be made
    StopsAtContact = 1,  // a cut below kStopCutDegrees
    Ball = 2,            // it would touch a mapped ball or obstacle (`endArea`)
    Cushion = 3,         // it reaches a cushion line after its one reflection
    Length = 4,          // one table length run
    Pocket = 5,          // it drops into the pocket `scratch`
};

struct CuePath {
    CuePathEnd end = CuePathEnd::None;
    std::int32_t legs = 0;           // 0, 1 or 2
    PlanPoint points[3];             // points[0] = the aim point; leg i runs points[i] -> points[i + 1]
    std::int32_t cushion = 0;        // 1..6: the cushion of the reflection (two legs); 0 for one leg
    std::int32_t endArea = BallMap::kNoArea;  // the area touched when end is Ball
    std::int32_t scratch = 0;        // 1..6: the pocket the cue ball drops into; 0 none
};

// The cue ball's path after contact at `aim` with the target at `target`, coming from
// `approach` (its centre, or a kick's contact), following the rules above; tableLength is one
// table length.
CuePath TraceCueAfterContact(const BallMap& map, const Cushion (&cushions)[kCushions],
                             const PlanPoint (&pockets)[kPockets], PlanPoint approach, PlanPoint aim, PlanPoint target,
                             float radius, double tableLength, int targetArea, int cueArea);

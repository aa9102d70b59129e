#pragma once
// Where the cue ball goes after contact, for three strokes. Equal balls, no throw, no side spin.
//
// - The cue ball comes to the aim point G along its approach, the unit vector d: from its
//   centre, or from the cushion contact of the pocket's kick when its direct line is blocked
//   (with neither, or a cut that cannot be made, there is no path). At contact the target
//   leaves along n = G -> T (unit); the cut angle φ has cos φ = d . n.
// - The collision takes the part of the cue ball's velocity v along n and leaves it the part
//   at right angles, u = v (d - cos φ n), of length v sin φ. It leaves the cue ball's spin as
//   it was: the roll of the stroke, k times the spin that rolling along d at v would give it
//   (k = 1 natural roll, 0 stun, -1 a firm draw); as a velocity at the cloth, w = k v d.
//   Sliding on the cloth then turns u and w into rolling at (5 u + 2 w) / 7 (a solid ball
//   keeps 5/7 of its sliding velocity and takes 2/7 from its spin), that is along
//       F = (5 + 2k) d - 5 cos φ n,
//   at the angle θ from d with tan θ = sin φ cos φ / (sin² φ + 0.4 k) (CueDeflectionDegrees,
//   0..180). k = 0 gives the tangent line (θ = 90° - φ); k = 1 about 30° to 34° near a
//   half-ball hit (φ = 30°); with draw θ can exceed 90°, and a straight draw shot comes
//   straight back.
// - The path is drawn along F from G. The cue ball itself first leaves G along the tangent
//   line and curves into F over a distance that grows with its speed, which the program
//   cannot see: near G the real path lies between the stun line and the drawn one.
// - It stops at contact when its speed after contact, |F| / 7 of its speed before, is below
//   that of a stun shot with a cut of kStopCutDegrees (5 sin 5° / 7): a stun shot stops below
//   that cut (no path), natural roll and draw never do (|F| >= 2). An aim point beyond a cushion
//   line leaves the cue ball no room there (no path).
// - It runs until it would touch a mapped pixel (planner/path_blocking.h; target and cue ball
//   are left out, and so are the pixels within the mouth of any pocket: the pocket's hole and
//   whatever lies in it), until its centre reaches a cushion line, or until it has run one
//   table length in all. Off a cushion line it is reflected (equal angles; at a corner of the
//   lines both directions turn) and runs on, up to kCueReflections times; the cushion line
//   met after the last reflection ends the path.
// - One table length is the play area's long side, playRight - playLeft: cushion to cushion,
//   as a player measures a table.
// - It scratches by the rule of planner/path_blocking.h; the path then ends at the point
//   nearest the pocket (the ball drops) and has no further leg.
#include <cstdint>

#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "vision/ball_map.h"

inline constexpr double kStopCutDegrees = 5.0;
inline constexpr int kCueReflections = 2;

// The three strokes the plan follows, natural roll the main one (what most shots are).
enum class CueStroke : std::int32_t { Roll = 0, Stun = 1, Draw = 2 };
inline constexpr int kCueStrokes = 3;
// The stroke's roll k: 1, 0 or -1.
double StrokeRoll(CueStroke stroke);

// θ in degrees (0..180) for the cut φ in degrees and the roll k, by the formula above; 0 for
// a straight stun shot, which has no direction.
double CueDeflectionDegrees(double cutDegrees, double roll);

// Why the cue ball's path after contact ends.
enum class CuePathEnd : std::int32_t {
    None = 0,            // no path: no cue ball, no way to the aim point, or a cut that cannot be made
    StopsAtContact = 1,  // too slow after contact (see above)
    Ball = 2,            // it would touch a mapped ball or obstacle (`endArea`)
    Cushion = 3,         // it reaches a cushion line after its last reflection
    Length = 4,          // one table length run
    Pocket = 5,          // it drops into the pocket `scratch`
};

struct CuePath {
    CuePathEnd end = CuePathEnd::None;
    std::int32_t legs = 0;                     // 0 .. kCueReflections + 1
    PlanPoint points[kCueReflections + 2];     // points[0] = the aim point; leg i runs points[i] -> points[i + 1]
    std::int32_t cushions[kCueReflections] = {};  // 1..6: the cushions of the reflections in order; 0 unused
    std::int32_t endArea = BallMap::kNoArea;   // the area touched when end is Ball
    std::int32_t scratch = 0;                  // 1..6: the pocket the cue ball drops into; 0 none
    float degrees = 0.0f;                      // θ of the first leg, while there is one
};

// The cue ball's path after contact at `aim` with the target at `target`, coming from
// `approach` (its centre, or a kick's contact), struck with the roll `roll` (k above), following
// the rules above; tableLength is one table length.
CuePath TraceCueAfterContact(const BallMap& map, const Cushion (&cushions)[kCushions],
                             const PlanPoint (&pockets)[kPockets], PlanPoint approach, PlanPoint aim, PlanPoint target,
                             float radius, double tableLength, int targetArea, int cueArea, double roll);

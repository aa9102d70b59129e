#pragma once
// Optional shot planner (off unless the caller runs it): from the ball map of one capture
// and the locked ball, which of the six pockets the locked ball can reach in a straight
// line, the cue ball's cut angle and path for each, and the best one-cushion banks.
//
// Frame: SCREEN pixels throughout, the frame of the table snapshot's geometry, of the lock's
// centre and of the ball map. A pixel's position is its integer coordinate, as for the
// measured ball bounds.
//
// Rules:
// - Pockets are numbered 1..6 as the aim points: top left, top right, bottom left, bottom
//   right, top middle, bottom middle, at the snapshot's pocket reference points.
// - A path from A to B is blocked when a pixel of a mapped area (ball or obstacle; specks
//   are ignored) other than the excluded ones lies within one ball radius of the segment
//   A-B, the distance at exactly one radius included. The map only holds pixels strictly
//   inside the play area.
// - Aim points are ghost-ball points: one ball diameter behind the target's centre on the
//   line from the goal (pocket, or cushion contact) through that centre. For a pocket this
//   is the point ComputeAimPoints gives for a ball inside the play area.
// - Cut angle: the angle in degrees between cue centre -> aim point and target -> goal;
//   a cut of kUnmakeableCutDegrees or more cannot be made. The cue ball's path, cue centre
//   -> aim point, is tested like any path with the target and the cue ball excluded.
// - Cushions are the lines a ball's centre reaches: each play-area edge moved inward by
//   one ball radius. The long sides are split at the middle pockets, so there are six:
//   1 top left (pockets 1-5), 2 top right (5-2), 3 bottom left (3-6), 4 bottom right (6-4),
//   5 left (1-3), 6 right (2-4). A bank off a cushion goes to a pocket of another side: the
//   target aims at the pocket mirrored across the cushion line; the bank is valid when the
//   contact point lies strictly between the cushion's two pocket points (along the line),
//   target and pocket lie strictly on the table's side of the line, and both legs (target ->
//   contact, contact -> pocket) are clear with the target excluded.
// - Banks are ranked by the smallest cut angle with a cue ball, else by the shortest total
//   path; equal keys keep the order cushion 1..6, then pocket 1..6.
//
// Where the cue ball goes after contact (with a cue ball, for every pocket; the overlay shows
// the one of the guide's pocket). Equal balls, no spin:
// - The cue ball comes to the aim point G along its approach: from its centre, or from the
//   cushion contact of the pocket's kick when its direct line is blocked (with neither, or a
//   cut that cannot be made, there is no path). At contact the target leaves along G -> T;
//   the cue ball leaves along the part of its approach direction at right angles to G -> T.
//   Below a cut of kStopCutDegrees it stops at contact (no path); an aim point beyond a
//   cushion line leaves the cue ball no room there (no path).
// - It runs until it would touch a mapped pixel (its centre within one ball radius of it, the
//   blocking rule of the paths above: a ball is touched when the two centres are about one
//   diameter apart; target and cue ball are left out, and so are the pixels within the mouth
//   of any pocket: the pocket's hole and whatever lies in it), until its centre reaches a
//   cushion line, or until it has run one table length in all. Off the first cushion line it
//   is reflected once (equal angles; at a corner of the lines both directions turn) and runs
//   on to the next ball, cushion line or the end of its length.
// - One table length is the play area's long side, playRight - playLeft: cushion to cushion,
//   as a player measures a table.
// - The cushion met is numbered as above; on a long side the middle pocket's x divides
//   cushions 1 | 2 and 3 | 4 (a contact exactly there is in the middle pocket's mouth anyway).
// - A pocket's mouth is the disc of kPocketMouthRadii ball radii (one diameter) around its
//   reference point, the same room that the blocking test leaves to the pocket: a ball whose
//   centre comes that near is in the jaws. The cue ball scratches when its path, running
//   towards the pocket, comes within the mouth: on a leg that starts at S and runs along u,
//   the point nearest the pocket point P (S + u * clamp((P - S) . u, 0, leg length)) lies
//   strictly after S and within the mouth. Of several pockets the one entered first counts;
//   the path then ends at that nearest point (the ball drops) and has no further leg.
//
// Kicks (with a cue ball): the cue ball to a cushion and off it to a goal.
// - Pocket kick: when the cue ball's direct line to a pocket's aim point is blocked, the goal
//   is that aim point. The contact is where the line from the cue centre to the goal mirrored
//   across the cushion line meets the line (BankContact with the cue ball for the target): it
//   must lie strictly inside the cushion's span and outside every pocket's mouth (there the
//   cue ball would drop), with cue centre and goal strictly on the table's side. The first
//   leg (cue centre -> contact) must be clear with only the cue ball left out (the target is
//   not to be hit first), the second (contact -> goal) with cue ball and target left out,
//   and the cut from the contact must be makeable.
// - Kicks are ranked by the angle at the cushion (between the two legs, at the contact)
//   nearest a right angle, counted in whole degrees (KickAngleKey: a player cannot tell a
//   fraction of a degree apart), then by the shorter path; equal keys keep the order 1..6.
// - Safety kick: when no pocket can be made at all (no pocket whose target path is clear, cut
//   makeable and cue ball's way to the aim point clear directly or by a kick, and no bank
//   with a clear, makeable cue line) and the cue ball's straight line to the target's centre
//   is blocked too, the best kick whose goal is the target's centre, so that the player at
//   least hits it (no cut condition).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "vision/ball_map.h"
#include "vision/table_layout.h"
#include "vision/table_snapshot.h"

inline constexpr double kUnmakeableCutDegrees = 85.0;
inline constexpr double kStopCutDegrees = 5.0;
inline constexpr int kPockets = kPocketCount;
inline constexpr int kCushions = 6;
inline constexpr int kBestBanks = 2;
// Room for "切角 84°" or "无法打进" and the terminating NUL, in GBK or in UTF-8 (the builds
// that keep UTF-8 texts).
inline constexpr int kCutLabelSize = 16;

struct PlanPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct PlanSegment {
    PlanPoint from;
    PlanPoint to;
};

enum class CushionSide : std::int32_t { Top, Bottom, Left, Right };

struct Cushion {
    std::int32_t number = 0;  // 1..6, see above
    CushionSide side = CushionSide::Top;
    float line = 0.0f;       // y of a top or bottom cushion, x of a left or right one
    float spanFrom = 0.0f;   // the two pocket points' coordinates along the line,
    float spanTo = 0.0f;     // spanFrom < spanTo; a contact must lie strictly between
    std::int32_t firstPocket = 0, secondPocket = 0;  // the pockets at the ends
};

// How far a plan got.
enum class PlanStatus : std::int32_t {
    Planned = 0,
    NoTable = 1,         // no table recognised, or the map was not built
    NoTarget = 2,        // no ball locked
    TargetNotInMap = 3,  // no map ball's centre within one radius of the lock's centre
                         // (the locked ball touches another and is mapped as an obstacle)
};

// The cue ball's part of a shot, meaningful while ShotPlan::cue is CueBallState::Found.
struct CueLine {
    float cutDegrees = 0.0f;
    bool makeable = false;       // cutDegrees < kUnmakeableCutDegrees
    bool blocked = false;        // the path cue centre -> aim point
    std::int32_t blocker = BallMap::kNoArea;  // map area in the way, or kUncountedArea
    char label[kCutLabelSize] = {};           // FormatCutLabel of cutDegrees
};

// A one-cushion route of the cue ball, meaningful while `found`.
struct KickShot {
    bool found = false;
    std::int32_t cushion = 0;    // 1..6
    PlanPoint contact;           // on the cushion line
    PlanPoint goal;              // the aim point, or the target's centre for a safety kick
    PlanSegment toCushion;       // cue centre -> contact
    PlanSegment toGoal;          // contact -> goal
    float cushionDegrees = 0.0f; // angle between the two legs at the contact
    float pathLength = 0.0f;     // both legs
    float cutDegrees = 0.0f;     // of the shot from the contact (pocket kicks)
    char label[kCutLabelSize] = {};  // FormatCutLabel of cutDegrees (found pocket kicks)
};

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

struct PocketShot {
    PlanPoint pocket;  // reference point
    PlanPoint aim;     // ghost-ball aim point
    bool blocked = false;                     // the path target centre -> pocket
    std::int32_t blocker = BallMap::kNoArea;  // map area in the way, or kUncountedArea
    CueLine cue;
    KickShot kick;     // sought when cue.blocked
    CuePath after;     // the cue ball after contact
};

struct BankShot {
    std::int32_t cushion = 0;  // 1..6
    std::int32_t pocket = 0;   // 1..6
    PlanPoint mirroredPocket;
    PlanPoint contact;         // on the cushion line
    PlanPoint aim;             // ghost-ball aim point towards the contact
    PlanSegment toCushion;     // target centre -> contact
    PlanSegment toPocket;      // contact -> pocket
    float pathLength = 0.0f;   // length of both legs
    CueLine cue;               // goal direction: target -> contact
};

// Everything one planning pass produces; plain values only, so it can be copied whole to
// the thread that draws it.
struct ShotPlan {
    PlanStatus status = PlanStatus::NoTable;
    CueBallState cue = CueBallState::NoWhiteBall;
    float ballRadius = 0.0f;

    // The map's areas (filled whenever the map was built, even without a target).
    std::int32_t areaCount = 0;
    MapArea areas[kMaxMapAreas];
    std::int32_t uncountedAreas = 0;  // areas beyond the cap: they block but are not listed

    // Set while status is Planned.
    std::int32_t targetArea = BallMap::kNoArea;
    PlanPoint target;                            // the map's centre of the locked ball
    std::int32_t cueArea = BallMap::kNoArea;     // set while cue is Found
    PlanPoint cueBall;
    PocketShot pockets[kPockets];                // pocket number k at index k - 1
    std::int32_t validBanks = 0;                 // every valid bank found
    std::int32_t bankCount = 0;                  // the best of them kept: min(validBanks, 2)
    BankShot banks[kBestBanks];                  // best first
    bool pocketable = false;                     // with a cue ball: some pocket can be made (see the rules)
    KickShot safetyKick;                         // found only when none can
};

// Plans for the snapshot's locked ball (targetX, targetY) on a map built from the same pass.
void PlanShots(const TableSnapshot& table, const BallMap& map, ShotPlan* plan);

// --- The geometry the plan is made of ---

// Pocket reference points 1..6 at index 0..5.
void PlanPocketPoints(const TableSnapshot& table, PlanPoint (&pockets)[kPockets]);

// Cushions 1..6 at index 0..5.
void CushionsOf(const TableSnapshot& table, Cushion (&cushions)[kCushions]);

// Whether the pocket (1..6) lies on the cushion's side of the table (then no bank off it).
bool PocketOnSide(const Cushion& cushion, int pocket);

// The point mirrored across the cushion line.
PlanPoint MirrorAcross(const Cushion& cushion, PlanPoint point);

// Contact point of a bank of the target off the cushion into the pocket. False when the
// target or pocket is not strictly on the table's side of the line, or the contact does not
// lie strictly between the cushion's pocket points.
bool BankContact(const Cushion& cushion, PlanPoint target, PlanPoint pocket, PlanPoint* contact);

// One diameter behind the target on the line from `goal` through the target; the target
// itself when goal and target coincide.
PlanPoint GhostBallAim(PlanPoint target, PlanPoint goal, float diameter);

// Whether (px, py) lies within `radius` of the segment a-b (exactly at `radius` included).
bool WithinReach(double px, double py, PlanPoint a, PlanPoint b, double radius);

// Whether a mapped pixel, not of area excludeA or excludeB, lies within `radius` of a-b;
// *blocker (may be null) gets its area. Non-finite input counts as blocked. With a pocket
// (the path ends in it), pixels within kPocketMouthRadii radii of its point are left out: the
// pocket's dark hole (and, in a copy of the screen that holds the overlay, its circle) lies
// there, and a ball that deep in the mouth does not stop the shot.
inline constexpr double kPocketMouthRadii = 2.0;
bool PathBlocked(const BallMap& map, PlanPoint a, PlanPoint b, float radius, int excludeA, int excludeB,
                 int* blocker, const PlanPoint* pocket = nullptr);

// Which pocket's mouth (1..6) a ball moving from `from` towards `to` enters first by the
// scratch rule above, 0 for none; *drop (may be null) gets the point where it drops.
int PocketEntered(const PlanPoint (&pockets)[kPockets], float radius, PlanPoint from, PlanPoint to, PlanPoint* drop);

// How far a ball may move from `from` towards `to` (at most their distance) before its centre
// comes within `radius` of a mapped pixel not of area excludeA or excludeB and outside every
// pocket's mouth; *area (may be null) gets the pixel's area, kNoArea when nothing is touched.
double FreeRun(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint from, PlanPoint to, float radius,
               int excludeA, int excludeB, int* area);

// The cue ball's path after contact at `aim` with the target at `target`, coming from
// `approach` (its centre, or a kick's contact), following the rules above; tableLength is one
// table length.
CuePath TraceCueAfterContact(const BallMap& map, const Cushion (&cushions)[kCushions],
                             const PlanPoint (&pockets)[kPockets], PlanPoint approach, PlanPoint aim, PlanPoint target,
                             float radius, double tableLength, int targetArea, int cueArea);

// The ranking key of a kick: |angle at the cushion - 90| rounded to whole degrees (halves up).
double KickAngleKey(double cushionDegrees);

// The best one-cushion kick from `cue` to `goal` by the rules above (`pocket` set: a pocket
// kick, whose cut towards it must be makeable; null: a safety kick at the target's centre).
KickShot BestKick(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
                  PlanPoint cue, PlanPoint goal, PlanPoint target, const PlanPoint* pocket, float radius, int targetArea,
                  int cueArea);

// Angle in degrees (0..180) between cue -> aim and target -> goal; 0 when either has no length.
double CutAngleDegrees(PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal);
bool IsMakeableCut(double degrees);  // 0 <= degrees < kUnmakeableCutDegrees

// Label piece: "切角 N°" with N the whole degrees cut down (so a makeable cut never reads
// 85°), or "无法打进" when the cut cannot be made. Always NUL-terminated when size > 0;
// a piece that does not fit whole is left out, so no character is ever split.
void FormatCutLabel(double degrees, char* text, std::size_t size);

// The latest plan, handed from the vision thread (Publish, Clear) to the painting (Read)
// under a short lock: a copy of plain values, never a wait for a pass.
class SharedShotPlan {
public:
    // Both return whether what a reader gets has changed. Plans are compared byte for byte (and
    // stored so), so two equal plans may at worst count as changed, never the other way round.
    bool Publish(const ShotPlan& plan)
    {
        static_assert(std::is_trivially_copyable_v<ShotPlan>, "plans are compared and copied as bytes");
        std::lock_guard<std::mutex> lock(m_lock);
        const bool changed = !m_valid || std::memcmp(&m_plan, &plan, sizeof plan) != 0;
        if (changed) std::memcpy(&m_plan, &plan, sizeof plan);
        m_valid = true;
        return changed;
    }
    bool Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const bool changed = m_valid;
        m_valid = false;
        return changed;
    }
    // Copies the plan out; false (and *out untouched) while none is published.
    bool Read(ShotPlan* out) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_valid) *out = m_plan;
        return m_valid;
    }

private:
    mutable std::mutex m_lock;
    ShotPlan m_plan;
    bool m_valid = false;
};

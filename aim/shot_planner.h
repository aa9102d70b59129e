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
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "vision/ball_map.h"
#include "vision/table_layout.h"
#include "vision/table_snapshot.h"

inline constexpr double kUnmakeableCutDegrees = 85.0;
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

struct PocketShot {
    PlanPoint pocket;  // reference point
    PlanPoint aim;     // ghost-ball aim point
    bool blocked = false;                     // the path target centre -> pocket
    std::int32_t blocker = BallMap::kNoArea;  // map area in the way, or kUncountedArea
    CueLine cue;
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
    void Publish(const ShotPlan& plan)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_plan = plan;
        m_valid = true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_valid = false;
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

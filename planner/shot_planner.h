#pragma once
// Optional shot planner (off unless the caller runs it): from the ball map of one capture
// and the locked ball, which of the six pockets the locked ball can reach in a straight
// line, the cue ball's cut angle and path for each, where the cue ball goes after contact,
// the best banks and the cue ball's kicks. Its parts and their rules:
//   planner/plan_types.h            frame, points, numbering of pockets
//   planner/pockets_and_cushions.h  pockets, cushions, mirrors, contacts, pocket mouths
//   planner/path_blocking.h         blocked paths, free runs, scratches
//   planner/cut_angle.h             aim points, cut angles, the cue ball's line
//   planner/cue_after_contact.h     the cue ball after contact
//   planner/banks_and_kicks.h       banks, kicks
//   planner/ranking.h               the order of banks and kicks
//
// A plan, with a cue ball:
// - For every pocket: its aim point, whether the target's path is blocked, the cue ball's
//   line; when that line is blocked, the best kick to the aim point; where the cue ball goes
//   after contact with each of the three strokes, coming from its centre or from the kick's
//   contact.
// - Every valid bank off one or two cushions; the best kBestBanks kept.
// - Safety kick: when no pocket can be made at all (no pocket whose target path is clear, cut
//   makeable and cue ball's way to the aim point clear directly or by a kick, and no bank
//   with a clear, makeable cue line) and the cue ball's straight line to the target's centre
//   is blocked too, the best kick whose goal is the target's centre.
// - With strokes reckoned on this table (PlanShots' `strokes`; planner/shot_strokes.h), the
//   routes found by the rules above are then aimed by the model: the kept banks (as the best
//   shot that is the same bank, else for the route stroke) and the kicks (the route stroke)
//   move onto the cushion contacts the model's way meets (RerouteBank, RerouteKick: where the
//   moved route breaks a rule, the mirror's stays), and each pocket the cue ball reaches
//   directly gets its three ways after contact by the model too (PocketShot::modelled). Which
//   routes there are, and their order, stay the mirror's.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "planner/banks_and_kicks.h"
#include "planner/cue_after_contact.h"
#include "planner/cut_angle.h"
#include "planner/legal_balls.h"
#include "planner/path_blocking.h"
#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "planner/ranking.h"
#include "planner/shot_strokes.h"
#include "planner/table_shots.h"
#include "vision/ball_map.h"
#include "vision/table_snapshot.h"

inline constexpr int kBestBanks = 2;
static_assert(kFanStrokes == kCueStrokes, "the model's ways after contact are the traced strokes'");
// The best shots of the whole table a plan keeps (ball and first ball as map area indices).
inline constexpr int kPlannedTableShots = 5;

// How far a plan got.
enum class PlanStatus : std::int32_t {
    Planned = 0,
    NoTable = 1,         // no table recognised, or the map was not built
    NoTarget = 2,        // no ball locked
    TargetNotInMap = 3,  // no map ball's centre within one radius of the lock's centre
                         // (the locked ball touches another and is mapped as an obstacle)
};

struct PocketShot {
    PlanPoint pocket;  // reference point
    PlanPoint aim;     // ghost-ball aim point
    bool blocked = false;                     // the path target centre -> pocket
    std::int32_t blocker = BallMap::kNoArea;  // map area in the way, or kUncountedArea
    CueLine cue;
    KickShot kick;     // sought when cue.blocked
    CuePath after[kCueStrokes];  // the cue ball after contact, by CueStroke (natural roll first)
    // With strokes, for a direct shot: the same by the model (planner/shot_strokes.h), which the
    // drawing and the scratch warning then take; empty otherwise.
    PlannedCuePath modelled[kCueStrokes];
    // The chance to pot it (planner/pot_chance.h) where the cue ball's line and the target's
    // way are clear and the cut makeable; -1 otherwise.
    float chance = -1.0f;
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
    std::int32_t validBanks = 0;                 // every valid one-cushion bank found
    std::int32_t validTwoCushionBanks = 0;       // every valid two-cushion bank found
    std::int32_t bankCount = 0;                  // the best of all of them kept: at most 2
    BankShot banks[kBestBanks];                  // best first
    bool pocketable = false;                     // with a cue ball: some pocket can be made (see the rules)
    KickShot safetyKick;                         // found only when none can
    // With a cue ball (locked ball or not, the cue ball locked too): every ball of the map into
    // every pocket, straight, off one cushion or as a combination of two balls, ranked by the
    // chance to pot it (planner/table_shots.h) with the player's aiming spread; the best
    // kPlannedTableShots kept, best first, shot from the cue ball's centre rankedFrom.
    float sigmaDegrees = 0.0f;
    PlanPoint rankedFrom;
    std::int32_t tableShotCandidates = 0;
    std::int32_t tableShotCount = 0;
    TableShot tableShots[kPlannedTableShots];
    // With strokes asked for (PlanShots): the stroke of each of tableShots (ball indices as map
    // areas), which are then ranked by the stroke's value, best first; strokeCount 0 otherwise.
    std::int32_t strokeCount = 0;
    PlannedStroke strokes[kPlannedTableShots];
    // With strokes, when the strokes are asked for it (ShotStrokes::WantTerrain): where the cue
    // ball is worth leaving after the best of them; empty otherwise.
    PlannedTerrain terrain;
};

// Plans for the snapshot's locked ball (targetX, targetY) on a map built from the same pass,
// and ranks the whole table. `legal`: the balls the ranking may shoot at (every ball by
// default); `sigmaDegrees`: the player's aiming spread the chances are reckoned with;
// `strokes`: when given, the whole table's best shots get their strokes and are ranked by their
// value (kept by the caller while the table stands still; planner/shot_strokes.h).
void PlanShots(const TableSnapshot& table, const BallMap& map, ShotPlan* plan, LegalChoice legal = LegalChoice::All,
               double sigmaDegrees = kSkilledSigmaDegrees, ShotStrokes* strokes = nullptr);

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

#pragma once
// Every shot on the table, ranked by its chance (planner/pot_chance.h), from plain inputs: the
// cue ball's centre, the object balls' centres each with a legal flag, the pockets, the
// cushions, the radius and a path test the caller plugs in.
//
// - Legal: the player may hit the ball first and pot it. Straight shots and banks pot a legal
//   ball; a combination needs both its balls legal.
// - Candidates, for every legal ball and pocket 1..6, in this order:
//   straight   the object ball's way to the pocket and the cue ball's way to its ghost-ball
//              aim point clear, the cut makeable;
//   bank       off one cushion not on the pocket's side (BankContact), the contact outside
//              every pocket's mouth, both legs and the cue ball's way clear, the cut makeable;
//   combination the cue ball sends another legal ball onto it: the cue ball's way to the first
//              ball's aim point, the first ball's way to the second's and the second's way to
//              the pocket clear, both cuts makeable.
//   A candidate whose chance comes out 0 (a mouth it cannot fit) is none.
// - Path tests leave out the moving ball and the ball it goes to hit (the cue ball and its
//   target; the first and second ball), and the cue ball on an object ball's way to a pocket or
//   cushion (it has left its place by then).
// - Ranking: the higher chance first, then the shorter total path (the cue ball's way to its
//   aim point and every object ball's way); equal keys keep the order found.
#include <cstdint>

#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "planner/pot_chance.h"

// Object balls a table holds at most (15 reds and 6 colours); balls beyond it are not shot at.
inline constexpr int kMaxTableBalls = 21;
// The longest list of best shots.
inline constexpr int kMaxBestShots = 10;
// Ball indices besides 0..count-1 in path tests and records.
inline constexpr int kCueBallIndex = -1;
inline constexpr int kNoBallIndex = -2;

struct TableBall {
    PlanPoint centre;
    bool legal = true;
};

enum class ShotKind : std::int32_t { Straight = 0, Bank = 1, Combination = 2 };

struct TableShot {
    std::int32_t ball = kNoBallIndex;       // the ball potted
    std::int32_t pocket = 0;                // 1..6
    ShotKind kind = ShotKind::Straight;
    std::int32_t firstBall = kNoBallIndex;  // combination: the ball the cue ball hits
    std::int32_t cushion = 0;               // bank: 1..6
    PlanPoint aim;                          // the cue ball's ghost-ball aim point
    PlanPoint contact;                      // bank: on the cushion line
    float cutDegrees = 0.0f;                // the cue ball's cut
    float secondCutDegrees = 0.0f;          // combination: the first ball's cut on the second
    float pathLength = 0.0f;                // the cue ball's way to its aim point plus the object balls'
    float chance = 0.0f;                    // 0..1
};

// Whether a goes strictly ahead of b: the higher chance, then the shorter path.
bool ShotBefore(const TableShot& a, const TableShot& b);

// The best shots offered, best first, at most `capacity` of them; no allocation.
class BestShots {
public:
    // capacity clamped to 1..kMaxBestShots.
    explicit BestShots(int capacity = kMaxBestShots);
    void Clear() { m_count = 0; }
    // Keeps the shot in its place by ShotBefore (after those it does not go ahead of) when it
    // beats the last one kept or there is room; false when it is not kept.
    bool Offer(const TableShot& shot);
    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    const TableShot* begin() const { return m_shots; }
    const TableShot* end() const { return m_shots + m_count; }
    // The i-th best; an empty record outside 0..Count()-1.
    const TableShot& operator[](int i) const;

private:
    std::int32_t m_capacity;
    std::int32_t m_count = 0;
    TableShot m_shots[kMaxBestShots];
};

// Whether a ball's way from (x0, y0) to (x1, y1) is blocked, leaving out the balls ignoreA and
// ignoreB (indices 0..count-1, kCueBallIndex or kNoBallIndex). `context` is the caller's.
using PathBlockedFn = bool (*)(const void* context, float x0, float y0, float x1, float y1, int ignoreA,
                               int ignoreB);

struct PathTest {
    PathBlockedFn blocked = nullptr;  // null: no way is ever blocked
    const void* context = nullptr;
};

// A path test on ball centres alone: a ball blocks a way when its centre lies within one
// diameter of the segment (exactly one diameter included). Non-finite ends count as blocked.
struct BallsOnTable {
    PlanPoint cue;
    const TableBall* balls = nullptr;
    int count = 0;
    float radius = 0.0f;
};
bool BallsBlockPath(const void* ballsOnTable, float x0, float y0, float x1, float y1, int ignoreA, int ignoreB);

struct TableShotSettings {
    float radius = 0.0f;
    float cornerWidth = 0.0f;  // mouth widths; 0 or less: kMouthWidthRadii radii
    float sideWidth = 0.0f;
    PotChanceOptions chance;
    bool banks = true;         // needs the cushions as well
    bool combinations = true;
};

// Pocket `pocket` (1..6) at `point` with the settings' mouth widths (kMouthWidthRadii radii
// where a width is not set).
PocketMouth TableMouth(int pocket, PlanPoint point, const TableShotSettings& settings);

// Takes each candidate as it is found.
using ShotSinkFn = void (*)(void* context, const TableShot& shot);
struct ShotSink {
    ShotSinkFn take = nullptr;  // null: candidates are only counted
    void* context = nullptr;
};

// Every candidate by the rules above, in their order, to `sink`; returns how many there were.
// `cushions`: kCushions of them, or null for no banks. ballCount beyond kMaxTableBalls counts
// as kMaxTableBalls; bad input gives no candidate.
int BuildTableShots(PlanPoint cue, const TableBall* balls, int ballCount, const PlanPoint (&pockets)[kPockets],
                    const Cushion* cushions, const TableShotSettings& settings, PathTest paths, ShotSink sink);

// The same candidates offered to *best, cleared first; returns how many there were.
int RankTableShots(PlanPoint cue, const TableBall* balls, int ballCount, const PlanPoint (&pockets)[kPockets],
                   const Cushion* cushions, const TableShotSettings& settings, PathTest paths, BestShots* best);

#pragma once
// Routes off cushions: banks of the target into a pocket, and kicks of the cue ball to an aim
// point or to the target. Contacts follow planner/pockets_and_cushions.h; the ranking is
// planner/ranking.h's.
//
// Banks:
// - One cushion: off a cushion to a pocket of another side (the target aims at the pocket
//   mirrored across the cushion line); valid when the contact is one BankContact gives and
//   both legs (target -> contact, contact -> pocket) are clear with the target excluded.
// - Two cushions: off two cushions of different sides in turn (the pocket mirrored across the
//   second line, then the first) to a pocket not on the second cushion's side; valid when both
//   contacts are ones TwoCushionContacts gives and lie outside every pocket's mouth, and all
//   three legs are clear with the target excluded.
//
// Kicks (with a cue ball): the cue ball off one cushion, or when no one-cushion route is clear
// off two, to a goal.
// - Pocket kick: when the cue ball's direct line to a pocket's aim point is blocked, the goal
//   is that aim point. The contacts (the cue ball for the target, the aim point for the pocket)
//   must be valid and lie outside every pocket's mouth (there the cue ball would drop). The
//   legs up to the last contact must be clear with only the cue ball left out (the target is
//   not to be hit first), the last (contact -> goal) with cue ball and target left out, and the
//   cut from the last contact must be makeable.
// - Safety kick: a kick whose goal is the target's centre, so that the player at least hits it
//   (no cut condition).
#include <cstdint>

#include "planner/cut_angle.h"
#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "vision/ball_map.h"

// A route of the cue ball off one or two cushions, meaningful while `found`.
struct KickShot {
    bool found = false;
    std::int32_t cushionCount = 1;  // 1 or 2
    std::int32_t cushion = 0;       // 1..6: the (first) cushion
    std::int32_t secondCushion = 0; // 1..6 off two cushions, else 0
    PlanPoint contact;              // on the (first) cushion line
    PlanPoint secondContact;        // on the second cushion line (two cushions)
    PlanPoint goal;                 // the aim point, or the target's centre for a safety kick
    PlanSegment toCushion;          // cue centre -> contact
    PlanSegment between;            // contact -> second contact (two cushions)
    PlanSegment toGoal;             // the last contact -> goal
    float cushionDegrees = 0.0f;    // angle between the legs at the (first) contact
    float secondCushionDegrees = 0.0f;  // at the second contact (two cushions)
    float pathLength = 0.0f;        // all legs
    float cutDegrees = 0.0f;        // of the shot from the last contact (pocket kicks)
    char label[kCutLabelSize] = {};  // FormatCutLabel of cutDegrees (found pocket kicks)
    bool aimedByModel = false;      // the contacts are where the model sends the cue ball (RerouteKick)
};

struct BankShot {
    std::int32_t cushionCount = 1;  // 1 or 2
    std::int32_t cushion = 0;       // 1..6: the (first) cushion
    std::int32_t secondCushion = 0; // 1..6 off two cushions, else 0
    std::int32_t pocket = 0;        // 1..6
    PlanPoint mirroredPocket;       // the point the target aims at: mirrored across the cushion line(s)
    PlanPoint contact;              // on the (first) cushion line
    PlanPoint secondContact;        // on the second cushion line (two cushions)
    PlanPoint aim;                  // ghost-ball aim point towards the contact
    PlanSegment toCushion;          // target centre -> contact
    PlanSegment between;            // contact -> second contact (two cushions)
    PlanSegment toPocket;           // the last contact -> pocket
    float pathLength = 0.0f;        // all legs
    CueLine cue;                    // goal direction: target -> contact
    bool aimedByModel = false;      // the contacts are where the model sends the target (RerouteBank)
};

// Ordered pairs of cushions on different sides: each long-side cushion with the 4 of other
// sides, each short side with 5.
inline constexpr int kCushionPairs = 4 * 4 + 2 * 5;
// One bank per cushion and pocket, and one per pair of cushions and pocket.
inline constexpr int kMaxBanks = (kCushions + kCushionPairs) * kPockets;

// Every valid bank of the target, ranked best first, into `found`; returns how many, and in
// *oneCushion (may be null) how many of them go off one cushion. With a cue ball (`cue` set,
// its area cueArea) each bank's cue line is filled in.
int FindBanks(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
              PlanPoint target, const PlanPoint* cue, float radius, int targetArea, int cueArea,
              BankShot (&found)[kMaxBanks], int* oneCushion);

// The best kick from `cue` to `goal` by the rules above (`pocket` set: a pocket kick, whose cut
// towards it must be makeable; null: a safety kick at the target's centre).
KickShot BestKick(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
                  PlanPoint cue, PlanPoint goal, PlanPoint target, const PlanPoint* pocket, float radius, int targetArea,
                  int cueArea);

// A found kick (bank) moved onto the cushion contacts a model of the balls' motion gives (the
// cushions and the goal or pocket kept; one contact per cushion, in turn), marked
// aimedByModel: its legs, angles, length and label (a bank's aim point and cue line) follow.
// False, with the route untouched, where the moved route breaks the rules above: a contact in
// a pocket's mouth, a leg blocked, a pocket kick's cut that cannot be made.
bool RerouteKick(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint cue, PlanPoint target,
                 const PlanPoint* pocket, float radius, int targetArea, int cueArea, const PlanPoint (&contacts)[2],
                 KickShot* kick);
bool RerouteBank(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint target, const PlanPoint* cue,
                 float radius, int targetArea, int cueArea, const PlanPoint (&contacts)[2], BankShot* bank);

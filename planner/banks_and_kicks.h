#pragma once
// Routes off a cushion: banks of the target into a pocket, and kicks of the cue ball to an aim
// point or to the target.
//
// Banks: a bank off a cushion goes to a pocket of another side: the target aims at the pocket
// mirrored across the cushion line (planner/pockets_and_cushions.h); the bank is valid when
// its contact is one BankContact gives and both legs (target -> contact, contact -> pocket)
// are clear with the target excluded.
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
// - Safety kick: a kick whose goal is the target's centre, so that the player at least hits it
//   (no cut condition).
// Both are ranked as planner/ranking.h says.
#include <cstdint>

#include "planner/cut_angle.h"
#include "planner/plan_types.h"
#include "planner/pockets_and_cushions.h"
#include "vision/ball_map.h"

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

inline constexpr int kMaxBanks = kCushions * kPockets;  // one per cushion and pocket

// Every valid bank of the target, ranked best first (planner/ranking.h), into `found`; returns
// how many. With a cue ball (`cue` set, its area cueArea) each bank's cue line is filled in.
int FindBanks(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
              PlanPoint target, const PlanPoint* cue, float radius, int targetArea, int cueArea,
              BankShot (&found)[kMaxBanks]);

// The best one-cushion kick from `cue` to `goal` by the rules above (`pocket` set: a pocket
// kick, whose cut towards it must be makeable; null: a safety kick at the target's centre).
KickShot BestKick(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
                  PlanPoint cue, PlanPoint goal, PlanPoint target, const PlanPoint* pocket, float radius, int targetArea,
                  int cueArea);

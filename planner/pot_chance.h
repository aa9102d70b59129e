#pragma once
// The chance that a shot drops: how far the cue ball's direction may stray and still pot the
// object ball, and what share of a player's strokes stays within that. Plain numbers only:
// centres, pocket points, the ball radius r and mouth widths in one unit (the planner's screen
// pixels); angles in radians unless a name says degrees.
//
// 1. The object ball's window. A mouth is `width` wide between its jaw points and faces the
//    table along its axis: a corner pocket along its corner's diagonal (45° to both rails), a
//    side pocket straight out of its rail. A ball arriving at the angle γ to the axis sees the
//    mouth foreshortened to width·cos γ (nothing from behind). Its centre must pass a radius
//    clear of each jaw point (a jaw touch counts as a miss), so it may pass the pocket point
//    sideways by at most h = width·cos γ / 2 − r, and after a way of length D its direction may
//    stray by Δψ = atan(h / D), 0 when h <= 0. A corner's γ runs from 0 (along the diagonal) to
//    45° (along a rail), a side pocket's from 0 to nearly 90°: shots along its rail never fit.
// 2. Through the contact (ghost ball). The cue ball runs from C along u to the aim point G,
//    d = |CG|; the object ball O = G + 2r·n leaves along n; the cut θ is the angle of u and n.
//    Turned by a small δ, the cue ball's line passes O at the offset b = L·sin α (L = |CO|, α
//    the angle from u to CO) and sends the object ball along u turned by θ, sin θ = b / 2r. So
//    dψ/dδ = 1 − L·cos α / (2r·cos θ), and L·cos α = d + 2r·cos θ (CO projected on u) leaves
//    dψ/dδ = −d / (2r·cos θ): the object ball turns the other way by the gain
//    g = d / (2r·cos θ), and the cue may stray by Δφmax = Δψ / g (to first order in δ).
// 3. Combinations (cue → A → B → pocket): A turns by g1 for each unit of the cue's error, B by
//    g2 for each unit of A's, so Δφmax = Δψ_B / (g1·g2).
// 4. Throw (optional). Friction at the contact turns the object ball off the line of centres
//    towards the cue ball's way. Equal solid balls, no spin (a stun shot, the most throw at a
//    given speed): the contact slides at v·sin θ against a normal impulse m·v·cos θ; friction
//    gives at most μ times that, or what stops the sliding (m·v·sin θ / 7), so the throw is
//    τ = atan(min(μ, tan θ / 7)). With μ = kMediumSpeedFriction it rises from 0 (straight) to
//    2.9° at a 19° cut and stays there. The player cannot tell it exactly, so it comes off the
//    window: Δψ − τ; a combination loses τ2 + g2·τ1 (A's throw is carried on to B).
// 5. The player's direction errors are normal with standard deviation σ:
//    P = erf(Δφmax / (σ·√2)).
// 6. Banks add the cushion's own spread (BankPotChance).
// 7. Clearance (PassingClearance). A ball the way passes narrows the window on its side: a
//    ball whose way runs along u from A, with the direction error k·δ for the cue's error δ
//    (k = 1 for the cue ball, −g for the object ball, +g on a bank's leg after the cushion,
//    which the mirror turns the other way), is a lateral t·k·δ off its line after the way t.
//    A ball beside the way at the signed offset s (left of u positive) and the way t along it
//    is touched once t·k·δ reaches s ∓ 2r, so δ may go at most (|s| − 2r)/(t·|k|) towards it.
//    The chance is then Φ(hi/σ) − Φ(lo/σ) over the narrowed window [lo, hi] (Φ the normal
//    distribution), no more than the open window's: a way that clears a ball by less than the
//    player's spread there is not a sure shot.
#include "planner/plan_types.h"

inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// σ of the cue's direction by level, in degrees. The reference is a medium straight shot into
// a corner along its diagonal, the cue ball a quarter table from its aim point and the object
// ball a quarter table from the pocket, mouths two ball diameters wide: 1° drops it 28 % of the
// time, a player who does not yet make such a shot reliably; each level halves the spread:
// 0.5° drops it 52 %, 0.25° 84 % (PotChance.LevelsOnTheReferenceShot).
inline constexpr double kBeginnerSigmaDegrees = 1.0;    // 新手
inline constexpr double kSkilledSigmaDegrees = 0.5;     // 熟练
inline constexpr double kExpertSigmaDegrees = 0.25;     // 高手

// Friction between two balls sliding at a medium stroke's speed (it falls as the speed rises).
inline constexpr double kMediumSpeedFriction = 0.05;

// A mouth the width of the planner's pocket disc (kPocketMouthRadii radii across it both
// ways): 4 radii, two ball diameters, for corner and side pockets alike.
inline constexpr double kMouthWidthRadii = 4.0;

struct PocketMouth {
    PlanPoint point;           // the pocket's reference point
    float axisX = 0.0f;        // unit vector from the pocket into the table along its axis
    float axisY = 0.0f;
    float width = 0.0f;        // between the jaw points; 0: nothing fits
};

// Pocket `pocket` (1..6, numbered as in planner/plan_types.h, screen y downwards) at `point`:
// corners 1..4 face their diagonals, sides 5 and 6 straight down and up, with cornerWidth or
// sideWidth. Any other number gets a mouth of width 0.
PocketMouth MouthOfPocket(int pocket, PlanPoint point, double cornerWidth, double sideWidth);

// The mouth's width seen from a ball arriving from `from`: width·cos γ, 0 from behind.
double ApparentMouthWidth(const PocketMouth& mouth, PlanPoint from);

// Δψ: how far the object ball's direction may stray, arriving from `from` (its own centre, or
// a bank's cushion contact) at the end of a way of length `travel`; 0 for bad input.
double ObjectBallWindow(const PocketMouth& mouth, PlanPoint from, double travel, double radius);

// g = d / (2r·cos θ); infinite at a cut of 90° or more, 0 for bad input.
double ContactErrorGain(double distanceToAim, double cutRadians, double radius);

// τ = atan(min(μ, tan θ / 7)), the object ball's throw at the cut θ (0 <= θ < 90°).
double ThrowRadians(double cutRadians, double friction = kMediumSpeedFriction);

// erf(Δφmax / (σ·√2)); 0 when Δφmax <= 0 or σ is not positive.
double ChanceWithin(double maxCueError, double sigmaRadians);

// A chance as the player reads it: whole percent, 0 to 100 (anything outside 0..1 held to it).
int ChancePercent(double chance);

// The spread of a bank's rebound off the cushion (speed, spin, the cushion's give), as a
// multiple of the player's own σ: a player who aims twice as steadily also judges a rebound
// about twice as well. It tells most where the cue ball stands close (a small gain g): there
// the cue's own error hardly counts, the cushion's does.
inline constexpr double kCushionSpreadPerSigma = 2.0;

struct PotChanceOptions {
    double sigmaDegrees = kSkilledSigmaDegrees;
    bool withThrow = false;
    double cushionSpreadPerSigma = kCushionSpreadPerSigma;  // 0: the ideal mirror
};

// One shot's reckoning; chance 0 unless makeable.
struct PotChance {
    bool makeable = false;          // valid geometry and every cut makeable (planner/cut_angle.h)
    double cutDegrees = 0.0;        // the cue ball's cut
    double secondCutDegrees = 0.0;  // combination: the first ball's cut on the second
    double window = 0.0;            // Δψ, before throw
    double throwLoss = 0.0;         // taken off the window by throw (withThrow)
    double gain = 0.0;              // g, or g1·g2
    double maxCueError = 0.0;       // Δφmax
    double chance = 0.0;
};

// The cue ball at `cue` pots `ball` straight into the mouth.
PotChance StraightPotChance(PlanPoint cue, PlanPoint ball, const PocketMouth& mouth, double radius,
                            const PotChanceOptions& options);

// The object ball goes off a cushion at `contact` into the mouth. A mirror rebound keeps the
// direction's error, so the window is the mouth seen along the last leg over both legs' length.
// The rebound's own spread σc = cushionSpreadPerSigma·σ, independent of the cue's, moves the
// ball sideways only over the last leg (its share q of the way): the ball's direction then
// strays with the spread s = √((g·σ)² + (q·σc)²), P = erf(Δψ / (s·√2)), and maxCueError is the
// cue's error that alone would give that chance (Δψ·σ / s).
PotChance BankPotChance(PlanPoint cue, PlanPoint ball, PlanPoint contact, const PocketMouth& mouth, double radius,
                        const PotChanceOptions& options);

// A way a ball runs, for PassingClearance: from `from` to `to`, its direction error `gain`
// times the cue's (sign included), `before` the way already run on the same line (a bank's
// first leg, for its leg after the cushion); the balls numbered skipA and skipB move or are
// its goal and are passed by.
struct PassingWay {
    PlanPoint from, to;
    double gain = 1.0;
    double before = 0.0;
    int skipA = -1, skipB = -1;
};

// The ways of a straight shot: the cue ball's to its aim point (its error the cue's), the object
// ball's from its place to the pocket (turned against the cue's error by the contact's gain);
// the object ball (index `ball`) is passed by.
void StraightShotWays(PlanPoint cue, PlanPoint aim, PlanPoint object, PlanPoint pocket, double gain, int ball,
                      PassingWay (&ways)[2]);
// A bank's: the same to the cushion contact, then the leg after the cushion, which the mirror
// turns the other way, its lever reaching back to the object ball's place.
void BankShotWays(PlanPoint cue, PlanPoint aim, PlanPoint object, PlanPoint contact, PlanPoint pocket, double gain,
                  int ball, PassingWay (&ways)[3]);

// The cushion's own spread of a bank's rebound as the object ball's heading takes it:
// q·cushionSpreadPerSigma·σ, q the last leg's share of the way (0 without a way).
double BankCushionSpread(double sigmaRadians, double firstLeg, double lastLeg, double cushionSpreadPerSigma);

// The chance of `pot` with its window narrowed by the balls the ways pass (7 above): `balls`
// the centres of the balls on the table (their index is what the ways skip), σ in radians.
// The pot's own chance when nothing narrows it; 0 for a pot without a chance or bad input.
double PassingClearance(const PotChance& pot, const PassingWay* ways, int wayCount, const PlanPoint* balls,
                        int ballCount, double radius, double sigmaRadians);

// The chance that the cue's error falls within [lowest, highest] (radians; an uneven window,
// as a bank aimed by the model has), narrowed the same way; 0 for an empty window or bad input.
double ClearanceWithin(double lowest, double highest, const PassingWay* ways, int wayCount, const PlanPoint* balls,
                       int ballCount, double radius, double sigmaRadians);

// The cue ball sends `first` onto `second`, which goes into the mouth.
PotChance CombinationPotChance(PlanPoint cue, PlanPoint first, PlanPoint second, const PocketMouth& mouth,
                               double radius, const PotChanceOptions& options);

#pragma once
// How hard to strike, and where on the cue ball, for a shot the chooser offers
// (planner/table_shots.h), and where the cue ball then stops. Metres and m/s throughout;
// nothing here knows pixels or screens.
//
// - A stroke is a speed v (m/s) and a tip t (radii above the centre, -0.5 .. 0.5; no side
//   spin), struck along the shot's line to its aim point. Its outcome comes from the table's
//   simulation (planner/table_sim.h) of the cue ball and the balls the shot moves (the object
//   ball; for a combination the first ball too): the others stay where they are and only the
//   cue ball's path is tested against them.
// - A sample works when the object ball drops into the shot's pocket still fast enough to roll
//   kSpareRoll further, the cue ball does not drop, its first ball is the shot's and its way
//   there meets no other ball. Its worth: the next chance from where the cue ball stops (the
//   next-shot map without the potted ball, planner/next_shot_map.h); 1 when no legal ball is
//   left; kUnknownLeave when the cue ball runs into another ball after its first (the leave
//   cannot be foreseen, the balls it moves neither).
// - A stroke's value is the shot's chance times the mean worth over the player's spreads of
//   speed σv and tip σt (by level, below) and aim σ (the chooser's): the stroke itself weighted
//   1/4, and for each of the three errors the stroke with that one off by ±2σ, 1/8 each (exact
//   for the mean of every polynomial of the errors up to the third degree). The aim's samples
//   judge the leave only: the chance already holds how the pot depends on the aim, so their
//   object ball counts as potted when the stroke's own sample pots (and they are worth nothing
//   when it does not). A stroke that works only at one exact speed, tip or line keeps at most a
//   quarter of its worth.
// - When a next shot is to be played the value is discounted by exp(-s / kScatterLength), s the
//   root mean square distance of the samples' stops from the stroke's own: about how far the
//   player's own stop lies from the planned one. A leave that strays far is played from
//   elsewhere than planned and the ghost ball drawn at the stop would promise what the stroke
//   does not hold; on the player's random tables this discount keeps the real stops within
//   about a ball of the planned ones and still clears more tables than without it
//   (tests/planner/table_player_test.cpp).
// - Search (straight shots): every tip from -0.5 to 0.5 in steps of tipStep and speedCount
//   speeds on a geometric grid from minSpeed to maxSpeed, each simulated at its own speed; the
//   `refine` best by their own sample (discounted as the value is, by the scatter their grid
//   neighbours foretell; then by how many grid speeds on either side also work, so that the
//   middle of a working range goes first, then the smaller tip) get their spreads simulated.
//   Of those the highest value wins (then the most working samples, the widest working range,
//   the smallest tip); it is tried again half a grid step slower and faster.
//   When no ball is left for a next shot every working sample is worth 1 and nothing is
//   discounted, so the stroke chosen is the one that pots most surely, in the middle of its
//   working range.
// - About 195 runs of two balls per straight shot with the defaults: 132 on the grid, 6 for
//   each of the 8 refined, 7 for each half step, 1 for the chosen one's path.
// - Banks are aimed by the model, stroke by stroke (stroke_plan.cpp): the object ball leaves
//   its contact sliding without spin at a speed the stroke gives it, and a cushion that takes
//   speed and keeps the spin sends it off well short of the mirror's angle; the aim is the
//   heading that drops a ball of that speed, alone on the table, at the pocket's point. The
//   search runs on a coarser grid (every other speed, tips every kBankTipStep), each stroke at
//   its own aim; the samples keep the stroke's aim (the player aims where told). The chosen
//   stroke's chance is the model's: the heading's room either way that still drops the ball
//   at that speed, through the contact's gain to the cue's error, the cushion's own spread as
//   the mirror's chance takes it, and the balls its ways pass. Where no heading drops the
//   ball the bank keeps the chooser's aim.
// - Combinations keep the fixed medium stroke (kMediumSpeed, centre) for now: the first ball
//   moves, so their lines would need aiming of their own. Their value is reckoned the same way.
#include <cstdint>
#include <vector>

#include "planner/next_shot_map.h"
#include "planner/table_shots.h"
#include "planner/table_sim.h"

// The spread of a player's stroke speed, a share of the speed (one standard deviation), by
// level. An expert repeats a pace within about 3 %; the spread grows more slowly than the
// aiming spread (which halves per level, planner/pot_chance.h) because pace is judged by
// feel over a wide range of speeds, so 5 % and 8 % for the two lower levels.
inline constexpr double kBeginnerSpeedSpread = 0.08;  // 新手
inline constexpr double kSkilledSpeedSpread = 0.05;   // 熟练
inline constexpr double kExpertSpeedSpread = 0.03;    // 高手

// The spread of where the tip meets the cue ball, radii (one standard deviation), by level: an
// expert strikes within about 0.03 of a radius (under 1 mm on a pool ball).
inline constexpr double kBeginnerTipSpread = 0.08;
inline constexpr double kSkilledTipSpread = 0.05;
inline constexpr double kExpertTipSpread = 0.03;

// The speed (tip) spread of the level whose aiming spread is `sigmaDegrees` (the nearer
// level's, by the ratio of the spreads); the skilled one's for input that is not a positive
// number.
double SpeedSpreadForSigma(double sigmaDegrees);
double TipSpreadForSigma(double sigmaDegrees);

inline constexpr double kMediumSpeed = 1.2;      // m/s: the fixed stroke of combinations
inline constexpr double kMinStrokeSpeed = 0.5;   // m/s: the slowest stroke searched
inline constexpr double kMaxStrokeSpeed = 6.0;   // m/s: the fastest
inline constexpr double kSpareRoll = 0.10;       // m: how far a potted ball must still be able to roll as it drops
inline constexpr double kUnknownLeave = 0.25;    // worth of a pot whose cue ball runs into another ball
inline constexpr double kScatterLength = 0.08;   // m (about 1.4 ball diameters): a leave that strays this far keeps 1/e of its value
inline constexpr int kMaxStrokeSpeeds = 64;      // largest speed grid
inline constexpr int kMaxStrokeTips = 101;       // largest tip grid

// Banks aimed by the model: the object ball's headings kept for speeds kBankAimLowestSpeed ×
// kBankAimSpeedRatio^k (0.1 .. 13 m/s), each found to kBankAimTolerance of the pocket point
// within kBankAimSteps secant steps; the window by steps from kBankWindowStep doubling up to
// kBankWindowWidest, then kBankWindowHalvings halvings; a bank's tips every kBankTipStep.
inline constexpr int kBankAimNodes = 23;
inline constexpr double kBankAimLowestSpeed = 0.1;   // m/s
inline constexpr double kBankAimSpeedRatio = 1.25;
inline constexpr double kBankAimTolerance = 1e-4;    // m
inline constexpr int kBankAimSteps = 12;
inline constexpr double kBankAimFirstStep = 0.002;   // rad
inline constexpr double kBankAimLargestStep = 0.05;  // rad
inline constexpr double kBankWindowStep = 0.002;     // rad
inline constexpr double kBankWindowWidest = 0.13;    // rad (7.3°)
inline constexpr int kBankWindowHalvings = 8;
inline constexpr double kBankTipStep = 0.25;

struct StrokeSettings {
    double speedSpread = kExpertSpeedSpread;  // σv, a share of the speed (0 .. 0.5)
    double tipSpread = kExpertTipSpread;      // σt, radii (0 .. physics::kMaxTip)
    double minSpeed = kMinStrokeSpeed;        // m/s, the speed grid (0 < min < max <= physics::kMaxSpeed)
    double maxSpeed = kMaxStrokeSpeed;
    int speedCount = 12;                      // 2 .. kMaxStrokeSpeeds
    double tipStep = 0.1;                     // radii; the tips -0.5, -0.5 + step, ..., 0.5 (at most kMaxStrokeTips)
    int refine = 8;                           // strokes whose spread is simulated, 1 .. 64
    physics::BallPhysics physics;             // the cloth and the restitutions
};

// What a stroke does by the model, at its own speed.
struct Stroke {
    bool valid = false;       // the input was usable; nothing else holds when false
    bool searched = false;    // speeds and tips searched; false: the fixed medium stroke
    double speed = 0.0;       // m/s
    double tip = 0.0;         // radii, positive above the centre (follow), negative below (draw)
    bool pots = false;        // the object ball drops into the shot's pocket, with speed to spare
    bool scratch = false;     // the cue ball drops
    bool foul = false;        // the cue ball's first ball is not the shot's, or its way there meets another
    bool disturbs = false;    // after its first ball the cue ball runs into another ball
    physics::Vec2 stop;       // where the cue ball stops (or drops)
    NextShot next;            // the best next shot from the stop (none after a failed sample or a disturbed leave)
    double worth = 0.0;       // the stop's worth: next chance, 1 with no legal ball left, kUnknownLeave, or 0
    double potShare = 0.0;    // the samples' weight that works (0 .. 1)
    double scatter = 0.0;     // m: root mean square distance of the samples' stops from `stop`
    double value = 0.0;       // the shot's chance times the mean worth over the speed spread
    std::vector<physics::Vec2> path;  // the cue ball's centre from its place to its stop, for drawing
    bool aimed = false;       // a bank aimed by the model (below); false: the chooser's aim
    physics::Vec2 aim;        // the cue ball's aim point of this stroke
    physics::Vec2 contact;    // a bank: where the object ball meets the cushion
    double chance = 0.0;      // the shot's chance as valued: the model's for an aimed bank, else the chooser's
};

// A way off cushions aimed by the model (StrokePlanner::AimRoute).
struct RouteAim {
    bool found = false;
    double heading = 0.0;        // rad: the ball's direction as it leaves
    physics::Vec2 contacts[2];   // where its centre meets the cushions' lines, in turn
};

// The cue ball's way after its contact with an object ball (StrokePlanner::CueAfterContact).
enum class AfterEnd : std::int32_t { Stops = 0, Ball = 1, Cushions = 2, Pocket = 3, Length = 4 };
struct CueAfter {
    bool found = false;                 // the run went, and the cue ball's first ball was the object ball
    AfterEnd end = AfterEnd::Stops;
    int pocket = -1;                    // end Pocket: where it dropped
    std::vector<physics::Vec2> path;    // its centre from the contact to the way's end
};

// A shot with its stroke.
struct ValuedShot {
    TableShot shot;
    Stroke stroke;
};

// The strokes of one still table: its balls, the cue ball, the settings, and the next-shot maps
// (kept while the object balls stay where they are; the cue ball may move).
class StrokePlanner {
public:
    // Balls and cue ball in metres, as the chooser took them; `shots` the chooser's settings
    // (radius the table's, the player's σ). False for bad input: a table the simulation
    // refuses, a radius other than the table's, a ball or the cue ball not finite or out of
    // range, count outside 1..kMaxTableBalls; every stroke then comes out not valid.
    bool SetTable(const MetreTable& table, PlanPoint cue, const TableBall* balls, int count,
                  const TableShotSettings& shots, const StrokeSettings& strokes);

    // The stroke of one shot by the rules above; not valid for a shot whose balls or pocket are
    // not the table's.
    Stroke Plan(const TableShot& shot);

    // The shots with their strokes (the first kMaxBestShots of them), best value first, then
    // the higher chance of a working stroke (chance times potShare), then the higher chance,
    // then the order given; at most `capacity`; returns how many.
    int Rank(const TableShot* shots, int count, ValuedShot* out, int capacity);

    // The worth of a cue ball stopping at `stop` after potting `ball` (the rules above): the
    // map's next chance, or 1 with no legal ball left.
    double LeaveWorth(int ball, physics::Vec2 stop);

    NextShotMaps& Maps() { return m_maps; }
    const MetreTable& Table() const { return m_table; }
    PlanPoint Cue() const { return m_cue; }

    // A ball's way off one or two cushions aimed by the model (a kick of the cue ball, or a bank
    // of an object ball that leaves its contact at `speed` without spin): struck from `from`
    // along `heading` at `speed` with `tip`, alone on the table, it meets the cushions
    // `cushions` (numbers 1..6, cushionCount of them) in turn, outside every pocket's mouth, and
    // on its way to the next cushion passes through `goal` (within kBankAimTolerance; secant
    // steps from the heading `guess`). With `pocket` (1..6) it must also drop there. Not found
    // for input the table refuses or a way that cannot be made so.
    RouteAim AimRoute(physics::Vec2 from, double speed, double tip, int cushionCount, const int (&cushions)[2],
                      physics::Vec2 goal, int pocket, double guess);

    // The cue ball struck from the table's cue ball at `speed` with `tip` towards `aim` (a
    // straight shot's ghost-ball point of `ball`), the object ball on the table, the others as
    // obstacles: its way from the contact with `ball` until it stops, drops, meets another ball
    // (ending where it touches it), reaches a cushion line after `cushions` others or has run
    // `length` metres. Not found when its first ball is not `ball` or it meets another ball
    // before.
    CueAfter CueAfterContact(int ball, PlanPoint aim, double speed, double tip, int cushions, double length);

    // A bank of the table's ball `ball` off the cushions `cushions` into `pocket`, for the cue
    // ball's stroke `speed`, `tip` from the table's cue ball: the object ball's speed from the
    // cue ball's run to it, then its way by AimRoute from the heading towards `firstContact`,
    // twice (the cut changes the speed). Its aim point is the cue ball's ghost-ball point.
    RouteAim AimBankRoute(int ball, int pocket, int cushionCount, const int (&cushions)[2], PlanPoint firstContact,
                          double speed, double tip, PlanPoint* aim);

private:
    struct Outcome;
    // The runs' options: this table's physics and bounds, ball 0 traced, `cueBall` the cue ball (-1 none).
    physics::SimOptions RunOptions(int cueBall) const;
    bool Simulate(const TableShot& shot, double speed, double tip, double turn, Outcome* out);
    double Worth(const TableShot& shot, const Outcome& o);

    // Banks aimed by the model (stroke_plan.cpp).
    struct BankRun {
        bool cushioned = false;  // ran, met a cushion, and passed the pocket somewhere after it
        bool drops = false;      // into the shot's pocket
        double miss = 0.0;       // m: the pocket point's signed distance from its way after the cushion
        physics::Vec2 contact;   // where it met the first cushion
    };
    struct BankAims {
        enum : unsigned char { kUnknown = 0, kFound = 1, kFailed = 2 };
        double heading[kBankAimNodes] = {};
        unsigned char state[kBankAimNodes] = {};
        void Reset();
    };
    BankRun RunObject(const TableShot& shot, double heading, double speed);
    struct RouteRun {
        bool cushioned = false;  // ran, met the route's cushions in turn, and went on after the last
        int pocket = -1;         // where it dropped, or -1
        double miss = 0.0;       // m: the goal's signed distance from its way after the last cushion
        physics::Vec2 contacts[2];
    };
    RouteRun RunRoute(physics::Vec2 from, double heading, double speed, double tip, int cushionCount,
                      const int (&cushions)[2], physics::Vec2 goal, bool toPocket);
    double ObjectSpeed(const TableShot& aimed, double speed, double tip);
    bool HeadingFor(const TableShot& shot, double objectSpeed, double* heading);
    TableShot AimBank(const TableShot& shot, double speed, double tip, bool* byModel);
    double BankChance(const TableShot& shot, double speed, double tip, TableShot* aimed);

    bool m_valid = false;
    MetreTable m_table;
    PlanPoint m_cue;
    TableBall m_balls[kMaxTableBalls] = {};
    int m_count = 0;
    TableShotSettings m_shots;
    StrokeSettings m_strokes;
    NextShotMaps m_maps;
    physics::SimResult m_result;  // reused run after run
    physics::SimResult m_objectRun;  // a bank's object ball alone, and the cue ball to its first contact
    BankAims m_bankAims;
    std::vector<double> m_worth;  // the search grid's samples, tip by tip
    std::vector<unsigned char> m_works;
    std::vector<physics::Vec2> m_stops;
};

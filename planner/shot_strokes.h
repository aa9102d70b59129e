#pragma once
// The stroke of each of the whole table's best shots, in the plan's pixels: how hard and where
// on the cue ball (planner/stroke_plan.h), where the cue ball stops, the next shot from there.
// The plan converts at this edge: metres = (pixel - play area's top-left corner) x the layout's
// metres per pixel (planner/next_shot_map.h, LayoutMetreTable).
//
// The search costs milliseconds; a still table is planned once. The inputs of a pass count as
// the last ones when every ball and the cue ball stand within kStillPixels of where they stood,
// with the same legal balls, the same shots (ball, pocket, kind, first ball, cushion) and the same
// spread: the last strokes then stand, with the last pixels, so that a pixel of jitter (or the
// overlay in a screen copy) neither costs a search nor moves the drawing.
#include <cstddef>
#include <cstdint>

#include "planner/plan_types.h"
#include "planner/stroke_plan.h"
#include "planner/table_shots.h"

// Points of the cue ball's modelled path a plan keeps (its first and last always among them).
inline constexpr int kStrokePathPoints = 40;
// Pixels a ball may stand off where it stood for the last strokes to stand.
inline constexpr float kStillPixels = 0.75f;

// One shot's stroke in the plan's pixels (plain values: the plan is copied as bytes).
struct PlannedStroke {
    bool valid = false;       // a stroke was reckoned; nothing else holds when false
    bool searched = false;    // speeds and tips searched (straight shots and banks); false: the fixed medium stroke
    bool aimed = false;       // a bank aimed by the model: the shot's aim, contact and chance are the model's
    bool pots = false;        // by the model the object ball drops, the cue ball stays, no foul
    bool scratch = false;     // by the model the cue ball drops
    float speed = 0.0f;       // m/s
    float tip = 0.0f;         // radii above the centre (follow), below it negative (draw)
    float potShare = 0.0f;    // 0..1: the share of the player's spread that works
    float value = 0.0f;       // the shot's chance times the mean worth of the stop (planner/stroke_plan.h)
    PlanPoint stop;           // where the cue ball stops (pixels)
    std::int32_t nextBall = kNoBallIndex;  // the next shot from the stop: ball (the caller's index), or none
    std::int32_t nextPocket = 0;           // 1..6, 0 none
    float nextChance = 0.0f;
    std::int32_t pathCount = 0;            // points in path
    PlanPoint path[kStrokePathPoints];     // the cue ball's centre from its place to its stop
};

// Where the cue ball is worth leaving after the best shot, for the overlay's dots: the grid
// points of its next-shot map (planner/next_shot_map.h, the potted ball gone) whose best next
// chance reaches kTerrainLevels' first step, in the plan's pixels, row by row, each with its
// step: 1 from a chance of 0.25, 2 from 0.5, 3 from 0.75. A layout's map (a grid about a ball
// radius apart) fits in kTerrainPoints; a finer one is thinned to every second (third, ...)
// column and row until it fits.
inline constexpr int kTerrainPoints = 3072;
inline constexpr float kTerrainLevels[] = {0.25f, 0.5f, 0.75f};
struct PlannedTerrain {
    std::int32_t count = 0;
    PlanPoint points[kTerrainPoints];
    std::uint8_t level[kTerrainPoints] = {};
};

// The speed of the game's full stroke (m/s) unless the player sets another: the fastest stroke
// the search tries (kMaxStrokeSpeed), so that every stroke planned reads 100 % or less. A firm
// stroke in real pool; a hard break runs at 8 to 12 m/s. The game's own is not measured yet.
inline constexpr double kDefaultFullStroke = kMaxStrokeSpeed;
inline constexpr double kMinFullStroke = 1.0;   // m/s: the settings accepted
inline constexpr double kMaxFullStroke = 20.0;

// The share of the game's full stroke a speed is (0..1; the speed over `fullStroke`, held to
// 0..1); 0 for a full stroke that is not a positive number.
double PowerShare(double speed, double fullStroke);

// The stroke as a player sets it in the game: the power as a whole percent of the full stroke
// (at least 1 %), the tip as 高杆 (above the centre) or 低杆 (below) with its amount in radii to
// one decimal, or 中杆 where that amount rounds to 0: "力度 35% 高杆 0.3", "力度 60% 中杆". An
// empty text for a stroke that is not valid. kStrokeLabelSize always holds the whole text.
inline constexpr char kFmtStrokePower[] = "力度 %d%%";
inline constexpr char kStrokeTipHigh[] = "高杆";
inline constexpr char kStrokeTipCentre[] = "中杆";
inline constexpr char kStrokeTipLow[] = "低杆";
inline constexpr std::size_t kStrokeLabelSize = 48;
void FormatStrokeLabel(const PlannedStroke& stroke, double fullStroke, char* text, std::size_t size);

// The stroke the kicks, and the locked ball's banks that are not among the best shots, are
// aimed for: they carry no stroke of their own, so the medium stroke through the centre, the
// pace a player takes for a kick when nothing else is said.
inline constexpr double kRouteSpeed = 3.0;
inline constexpr double kRouteTip = 0.0;
// Routes kept per still table.
inline constexpr int kKeptRoutes = 16;

// The cue ball after contact by the model for the locked ball's straight shots: struck at
// kRouteSpeed with the tips kFanTips, in the order of planner/cue_after_contact.h's strokes
// (natural roll, stun, draw: 高杆, 中杆 and 低杆 as the game sets them), each until it stops,
// drops, meets another ball, reaches a cushion line after kFanCushions others or has run one
// table length (the play area's long side), as the traced ways do; at most kFanPathPoints points.
inline constexpr int kFanStrokes = 3;
inline constexpr double kFanTips[kFanStrokes] = {0.4, 0.0, -0.4};
inline constexpr int kFanCushions = 2;
inline constexpr int kFanPathPoints = 24;
struct PlannedCuePath {
    std::int32_t count = 0;          // points; 0: no modelled way
    PlanPoint points[kFanPathPoints];  // from the contact on
    std::int32_t scratch = 0;        // 1..6: the pocket it drops into; 0 none
};

// A way off cushions aimed by the model, in the plan's pixels.
struct PixelRoute {
    bool found = false;
    PlanPoint contacts[2];  // where the ball's centre meets the cushions' lines, in turn
    PlanPoint aim;          // a bank: the cue ball's ghost-ball aim point
};

class ShotStrokes {
public:
    // Strokes for `shots` (count of them, as RankTableShots gave them, ball indices into `balls`)
    // from the cue ball `cue`, on layout `layout` whose play area's top-left corner is `corner`,
    // all in pixels; the player's aiming spread `sigmaDegrees` (its speed spread follows by
    // level). Reorders `shots` best value first (planner/stroke_plan.h: StrokePlanner::Rank) and
    // fills `strokes` alike. False, with both untouched, where no stroke can be reckoned: a
    // layout without metres, input the simulation refuses, no shot.
    bool Choose(int layout, PlanPoint corner, PlanPoint cue, const TableBall* balls, int ballCount,
                double sigmaDegrees, TableShot* shots, int count, PlannedStroke* strokes,
                PlannedTerrain* terrain = nullptr);
    // Whether Choose fills the terrain of the best shot (else it leaves an empty one).
    void WantTerrain(bool wanted) { m_terrainWanted = wanted; }

    // Searches made so far (a still table counts once).
    int Searches() const { return m_searches; }

    // Ways off one or two cushions (numbers `cushions`, cushionCount of them) aimed by the model
    // (StrokePlanner::AimRoute), on the table of the last Choose, which the caller has just
    // called and which returned true; each kept until the table changes. Not found where the
    // model finds no way (the caller keeps the mirror's).
    // The cue ball's kick to `goal`, struck at kRouteSpeed with kRouteTip, from the heading
    // towards `firstContact` (the mirror's).
    PixelRoute AimKick(PlanPoint goal, int cushionCount, const int (&cushions)[2], PlanPoint firstContact);
    // The cue ball's ways after contact for the straight shot of `ball` at the aim point `aim`,
    // one per kFanTips; those the model finds none for are left empty.
    void CuePathsAfter(int ball, PlanPoint aim, PlannedCuePath (&out)[kFanStrokes]);
    // A bank of `ball` (an index of Choose's balls) into `pocket` for the cue ball's stroke.
    PixelRoute AimBank(int ball, int pocket, int cushionCount, const int (&cushions)[2], PlanPoint firstContact,
                       double speed, double tip);

private:
    void HandOverTerrain(PlannedTerrain* out) const;  // the last terrain, or an empty one when not wanted
    bool SameAsLast(int layout, PlanPoint corner, PlanPoint cue, const TableBall* balls, int ballCount,
                    double sigmaDegrees, const TableShot* shots, int count) const;

    StrokePlanner m_planner;
    int m_searches = 0;
    // The last inputs and what came of them.
    bool m_have = false;
    int m_layout = 0;
    PlanPoint m_corner, m_cue;
    TableBall m_balls[kMaxTableBalls] = {};
    int m_ballCount = 0;
    double m_sigma = 0.0;
    TableShot m_shotsIn[kMaxBestShots] = {};
    TableShot m_shotsOut[kMaxBestShots] = {};
    PlannedStroke m_strokes[kMaxBestShots] = {};
    int m_count = 0;
    bool m_terrainWanted = false;
    bool m_terrainMade = false;  // m_terrain is the last inputs' (made while wanted)
    PlannedTerrain m_terrain;
    // Routes aimed on the last table, by what asked for them.
    struct KeptRoute {
        int ball = 0;  // a bank's ball; -1 for a kick
        int pocket = 0;
        int cushionCount = 0;
        int cushions[2] = {};
        PlanPoint goal;  // a kick's
        double speed = 0.0, tip = 0.0;
        PixelRoute route;
    };
    PixelRoute KeptOrAimed(const KeptRoute& key, PlanPoint firstContact);
    // Pixels of the last Choose's table to its metres and back; Converts: there is such a table.
    bool Converts() const;
    physics::Vec2 ToMetres(PlanPoint p) const;
    PlanPoint ToPixels(physics::Vec2 m) const;
    KeptRoute m_routes[kKeptRoutes];
    int m_routeCount = 0;
    struct KeptFan {
        int ball = 0;
        PlanPoint aim;
        PlannedCuePath paths[kFanStrokes];
    };
    static constexpr int kKeptFans = 2 * kPockets;
    KeptFan m_fans[kKeptFans];
    int m_fanCount = 0;
};

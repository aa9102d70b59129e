// The shot planner's work in one vision pass while 进阶辅助 is ticked: the ball map of the
// capture and the plan of the locked ball, on painted 1024 x 580 captures of layout 1.
//   demo:     the demo's five balls, the red one locked; the cue ball's way is clear
//   blocked:  a ball 45 % of the way to every pocket, the cue ball behind one of them (the
//             guide picture's table): every pocket blocked, banks off one and two cushions
//             and cushion routes searched
//   crowded:  fifteen balls spread over the table and the cue ball, the target in the middle
//   shut in:  the cue ball ringed by eight balls: every straight line and every route of the
//             cue ball off one and two cushions tried and blocked (the most work the kicks can
//             make)
// And the ranking of every shot on the table by its chance (planner/table_shots.h) for a full
// rack's worth of balls, 15 object balls and the cue ball: on their centres alone, and on the
// crowded scene's map with the planner's own path test plugged in.
// And the table's simulation of one stroke (planner/table_sim.h) on a pool table, 2.54 x 1.27 m,
// with 15 object balls and the cue ball:
//   stroke:         the cue ball rolls at 3 m/s into a cut on a ball among 15 spread over the table, and
//                   everything runs until it is still (what a planner's stroke costs)
//   first contact:  the same, ended at the cue ball's first contact
//   break:          the cue ball at 8 m/s into a tight rack of 15 (about the most events a
//                   stroke makes)
// And the strokes (planner/stroke_plan.h) on the full rack's 15 balls and cue ball in metres
// on layout 1:
//   next-shot map:  the map of the table without one ball (what the cue ball may leave)
//   five strokes:   the chooser's five best shots, each with its stroke searched (speeds and
//                   tips simulated) and valued on the maps of the table without its ball, every
//                   map built afresh: what a still table costs the first time
//   maps kept:      the same with the maps kept from the round before (the table stands still,
//                   the caller keeps its planner): the strokes' own search
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "planner/next_shot_map.h"
#include "planner/shot_planner.h"
#include "planner/stroke_plan.h"
#include "planner/table_shots.h"
#include "planner/table_sim.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

PaintedBall Ball(double x, double y, std::uint32_t colour) { return PaintedBall{x, y, 13.5, colour}; }

constexpr std::uint32_t kRed = MakeColour(200, 30, 30);
constexpr std::uint32_t kBlack = MakeColour(10, 10, 10);

struct Scene {
    PixelImage image;
    int pointerX, pointerY;
};

const Scene& Demo()
{
    static const Scene scene{
        PaintTable({1, 0, {Ball(260, 330, kWhiteBall), Ball(520, 210, kRed), Ball(700, 400, MakeColour(230, 200, 40)),
                           Ball(820, 150, MakeColour(30, 60, 200)), Ball(400, 470, MakeColour(20, 20, 20))}}),
        525, 215};
    return scene;
}

const Scene& Blocked()
{
    static const Scene scene{
        PaintTable({1, 0, {Ball(300, 400, MakeColour(230, 40, 40)), Ball(700, 300, kWhiteBall), Ball(183.5, 248.8, kBlack),
                           Ball(607.4, 248.8, kBlack), Ball(183.5, 465.7, kBlack), Ball(607.4, 465.7, kBlack),
                           Ball(395.9, 245.2, kBlack), Ball(395.9, 469.8, kBlack)}}),
        305, 405};
    return scene;
}

const Scene& Crowded()
{
    static const Scene scene = [] {
        std::vector<PaintedBall> balls = {Ball(500, 300, kRed), Ball(180, 420, kWhiteBall)};
        const std::uint32_t colours[] = {MakeColour(230, 200, 40), MakeColour(30, 60, 200), kBlack,
                                         MakeColour(120, 30, 140), MakeColour(240, 120, 20)};
        for (int i = 0; i < 14; ++i) {
            const double x = 150 + (i % 7) * 115 + (i / 7) * 40;
            const double y = i / 7 == 0 ? 160 : 450;
            balls.push_back(Ball(x, y, colours[i % 5]));
        }
        return Scene{PaintTable({1, 0, balls}), 505, 305};
    }();
    return scene;
}

// The cue ball shut in by eight balls: every straight line and every route of the cue ball off
// one and two cushions is tried and found blocked, and the safety kick is sought as well.
const Scene& ShutIn()
{
    static const Scene scene = [] {
        std::vector<PaintedBall> balls = {Ball(300, 200, kRed), Ball(760, 380, kWhiteBall)};
        for (int i = 0; i < 8; ++i)
            balls.push_back(Ball(760 + 40 * std::cos(i * 0.785398163), 380 + 40 * std::sin(i * 0.785398163), kBlack));
        return Scene{PaintTable({1, 0, balls}), 305, 205};
    }();
    return scene;
}

// What the vision loop adds to a pass that locked a ball: the map of the same capture, then
// the plan. `planOnly` times the plan alone on a map built once.
void PlannerPass(benchmark::State& state, const Scene& scene, bool planOnly)
{
    const CaptureImage capture = scene.image.View();
    TableSnapshot table;
    const PassVerdict verdict = RecognizeCapture(table, capture, scene.pointerX, scene.pointerY);
    BallMap map;
    ShotPlan plan;
    map.Build(table, capture);
    PlanShots(table, map, &plan);
    if (!verdict.locked || plan.status != PlanStatus::Planned || plan.cue != CueBallState::Found) {
        state.SkipWithError("the scene does not give a plan with a cue ball");
        return;
    }
    for (auto _ : state) {
        if (!planOnly) map.Build(table, capture);
        PlanShots(table, map, &plan);
        benchmark::DoNotOptimize(plan);
    }
}

// The ball map alone (every pass with the planner on builds it).
void BM_BallMapDemo(benchmark::State& state)
{
    const CaptureImage capture = Demo().image.View();
    TableSnapshot table;
    RecognizeCapture(table, capture, Demo().pointerX, Demo().pointerY);
    BallMap map;
    for (auto _ : state) {
        map.Build(table, capture);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_BallMapDemo)->Unit(benchmark::kMicrosecond);

void BM_PlannerPassDemo(benchmark::State& state) { PlannerPass(state, Demo(), false); }
void BM_PlannerPassBlocked(benchmark::State& state) { PlannerPass(state, Blocked(), false); }
void BM_PlannerPassCrowded(benchmark::State& state) { PlannerPass(state, Crowded(), false); }
void BM_PlannerPassShutIn(benchmark::State& state) { PlannerPass(state, ShutIn(), false); }
void BM_PlanOnlyDemo(benchmark::State& state) { PlannerPass(state, Demo(), true); }
void BM_PlanOnlyBlocked(benchmark::State& state) { PlannerPass(state, Blocked(), true); }
void BM_PlanOnlyCrowded(benchmark::State& state) { PlannerPass(state, Crowded(), true); }
void BM_PlanOnlyShutIn(benchmark::State& state) { PlannerPass(state, ShutIn(), true); }
BENCHMARK(BM_PlannerPassDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlannerPassBlocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlannerPassCrowded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlannerPassShutIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanOnlyDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanOnlyBlocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanOnlyCrowded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanOnlyShutIn)->Unit(benchmark::kMicrosecond);

// 15 object balls, every other one legal, and the cue ball, spread over a layout-1 table
// (pockets and cushions of the painted captures).
struct Rack {
    TableSnapshot table;
    PlanPoint pockets[kPockets];
    Cushion cushions[kCushions];
    PlanPoint cue{250, 300};
    TableBall balls[15];
    TableShotSettings settings;
    Rack()
    {
        const CaptureImage capture = Demo().image.View();
        RecognizeCapture(table, capture, Demo().pointerX, Demo().pointerY);
        PlanPocketPoints(table, pockets);
        CushionsOf(table, cushions);
        settings.radius = table.ballRadius;
        const float centres[15][2] = {{700, 300}, {724, 286}, {724, 314}, {748, 272}, {748, 300},
                                      {748, 328}, {400, 150}, {600, 450}, {200, 480}, {850, 120},
                                      {520, 200}, {320, 420}, {900, 480}, {150, 130}, {640, 110}};
        for (int i = 0; i < 15; ++i) balls[i] = {{centres[i][0], centres[i][1]}, i % 2 == 0};
    }
};

void BM_RankTableShotsFullRack(benchmark::State& state)
{
    const Rack rack;
    const BallsOnTable on{rack.cue, rack.balls, 15, rack.settings.radius};
    BestShots best;
    int candidates = 0;
    for (auto _ : state) {
        candidates = RankTableShots(rack.cue, rack.balls, 15, rack.pockets, rack.cushions, rack.settings,
                                    PathTest{BallsBlockPath, &on}, &best);
        benchmark::DoNotOptimize(best);
    }
    state.counters["candidates"] = candidates;
}
BENCHMARK(BM_RankTableShotsFullRack)->Unit(benchmark::kMicrosecond);

// The crowded scene's balls as the ranking's input, its map as the path test: ball i is map
// area areas[i], the cue ball the map's; a way that ends on a pocket point leaves out the mouth
// as the planner's own ways do.
struct MapPaths {
    const BallMap* map;
    const PlanPoint* pockets;
    int areas[kMaxTableBalls];
    int AreaOf(int index) const
    {
        if (index == kCueBallIndex) return map->CueBall();
        return index >= 0 && index < kMaxTableBalls ? areas[index] : BallMap::kNoArea;
    }
};

bool MapBlocksPath(const void* context, float x0, float y0, float x1, float y1, int ignoreA, int ignoreB)
{
    const auto* paths = static_cast<const MapPaths*>(context);
    const PlanPoint* pocket = nullptr;
    for (int k = 0; k < kPockets; ++k)
        if (paths->pockets[k].x == x1 && paths->pockets[k].y == y1) pocket = &paths->pockets[k];
    return PathBlocked(*paths->map, {x0, y0}, {x1, y1}, paths->map->BallRadius(), paths->AreaOf(ignoreA),
                       paths->AreaOf(ignoreB), nullptr, pocket);
}

void BM_RankTableShotsCrowdedMap(benchmark::State& state)
{
    const CaptureImage capture = Crowded().image.View();
    TableSnapshot table;
    RecognizeCapture(table, capture, Crowded().pointerX, Crowded().pointerY);
    BallMap map;
    map.Build(table, capture);
    PlanPoint pockets[kPockets];
    Cushion cushions[kCushions];
    PlanPocketPoints(table, pockets);
    CushionsOf(table, cushions);
    MapPaths paths{&map, pockets, {}};
    TableBall balls[kMaxTableBalls];
    int count = 0;
    for (int a = 0; a < map.AreaCount() && count < kMaxTableBalls; ++a) {
        const MapArea& area = map.Area(a);
        if (area.kind != MapAreaKind::Ball || a == map.CueBall()) continue;
        paths.areas[count] = a;
        balls[count] = {{area.centreX, area.centreY}, count % 2 == 0};
        ++count;
    }
    if (count != 15 || map.CueBall() == BallMap::kNoArea) {
        state.SkipWithError("the crowded scene does not map 15 balls and a cue ball");
        return;
    }
    const MapArea& cueArea = map.Area(map.CueBall());
    const PlanPoint cue{cueArea.centreX, cueArea.centreY};
    TableShotSettings settings;
    settings.radius = map.BallRadius();
    BestShots best;
    int candidates = 0;
    for (auto _ : state) {
        candidates = RankTableShots(cue, balls, count, pockets, cushions, settings, PathTest{MapBlocksPath, &paths}, &best);
        benchmark::DoNotOptimize(best);
    }
    state.counters["candidates"] = candidates;
}
BENCHMARK(BM_RankTableShotsCrowdedMap)->Unit(benchmark::kMicrosecond);

// 15 object balls spread over a pool table and the cue ball struck with natural roll into a
// cut on ball 1, or into a tight rack of 15 at the foot spot.
struct SimTable {
    physics::Table table = physics::SixPocketTable(2.54, 1.27, physics::kPoolBallRadius);
    std::vector<physics::BallState> balls;
    explicit SimTable(bool rack)
    {
        using physics::Vec2;
        const double r = physics::kPoolBallRadius;
        physics::BallState cue;
        if (rack) {
            physics::StrikeBall({0.635, 0.635}, {1.0, 0.002}, 8.0, 0.0, r, &cue);
            balls.push_back(cue);
            const double gap = 2.0 * r + 1e-6;
            for (int row = 0; row < 5; ++row)
                for (int k = 0; k <= row; ++k) {
                    physics::BallState b;
                    b.position = {1.905 + row * gap * std::sqrt(3.0) / 2.0, 0.635 + (k - row / 2.0) * gap};
                    balls.push_back(b);
                }
            return;
        }
        const Vec2 spots[15] = {{1.60, 0.45}, {1.10, 0.90}, {2.10, 0.30}, {0.40, 1.00}, {1.90, 1.05},
                                {0.80, 0.20}, {2.30, 0.80}, {1.35, 0.25}, {0.25, 0.35}, {1.75, 0.75},
                                {0.95, 0.55}, {2.05, 0.55}, {0.55, 0.75}, {1.40, 1.10}, {2.40, 1.10}};
        // Ball 1 cut towards the pocket at (2.54, 0): the cue ball aimed at the ghost ball.
        const Vec2 toPocket = Vec2{2.54, 0.0} - spots[0];
        const Vec2 ghost = spots[0] - (2.0 * r / physics::Length(toPocket)) * toPocket;
        physics::StrikeBall({0.90, 0.95}, ghost - Vec2{0.90, 0.95}, 3.0, physics::kNaturalRollTip, r, &cue);
        balls.push_back(cue);
        for (const Vec2& p : spots) {
            physics::BallState b;
            b.position = p;
            balls.push_back(b);
        }
    }
};

void TableSim(benchmark::State& state, bool rack, bool firstContact)
{
    const SimTable scene(rack);
    physics::SimOptions options;
    options.stopAtFirstContact = firstContact;
    options.tracedBall = 0;
    physics::SimResult result;
    const physics::SimEnd end = physics::SimulateTable(scene.table, scene.balls.data(), static_cast<int>(scene.balls.size()),
                                                       options, &result);
    if (end != (firstContact ? physics::SimEnd::FirstContact : physics::SimEnd::AllStill)) {
        state.SkipWithError("the stroke does not run as the case says");
        return;
    }
    for (auto _ : state) {
        physics::SimulateTable(scene.table, scene.balls.data(), static_cast<int>(scene.balls.size()), options, &result);
        benchmark::DoNotOptimize(result);
    }
    int contacts = 0, dropped = 0;
    for (const physics::SimEvent& e : result.events) {
        contacts += e.kind == physics::EventKind::BallBall;
        dropped += e.kind == physics::EventKind::Pocket;
    }
    state.counters["events"] = static_cast<double>(result.events.size());
    state.counters["contacts"] = contacts;
    state.counters["dropped"] = dropped;
    state.counters["seconds"] = result.time;
}

void BM_TableSimStroke(benchmark::State& state) { TableSim(state, false, false); }
void BM_TableSimFirstContact(benchmark::State& state) { TableSim(state, false, true); }
void BM_TableSimBreak(benchmark::State& state) { TableSim(state, true, false); }
BENCHMARK(BM_TableSimStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableSimFirstContact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableSimBreak)->Unit(benchmark::kMicrosecond);

// The full rack's balls (every other one legal) and cue ball on layout 1 in metres: the
// painted rack's pixel centres from the play area's corner, times the layout's scale.
struct MetreRack {
    MetreTable table;
    TableBall balls[15];
    PlanPoint cue;
    TableShotSettings settings;
    MetreRack()
    {
        LayoutMetreTable(1, &table);
        const Rack rack;
        const double scale = table.metresPerPixel;
        const auto metres = [&](PlanPoint p) {
            return PlanPoint{static_cast<float>((p.x - kLayout1.playLeft) * scale),
                             static_cast<float>((p.y - kLayout1.playTop) * scale)};
        };
        for (int i = 0; i < 15; ++i) balls[i] = {metres(rack.balls[i].centre), rack.balls[i].legal};
        cue = metres(rack.cue);
        settings = MetreShotSettings(table, kExpertSigmaDegrees);
    }
};

void BM_NextShotMapFullRack(benchmark::State& state)
{
    const MetreRack rack;
    NextShotMap map;
    for (auto _ : state) {
        map.Build(rack.table, rack.balls, 15, 0, rack.settings);
        benchmark::DoNotOptimize(map);
    }
    int usable = 0;
    for (int r = 0; r < map.Rows(); ++r)
        for (int c = 0; c < map.Columns(); ++c) usable += map.Usable(c, r) ? 1 : 0;
    state.counters["points"] = map.Columns() * map.Rows();
    state.counters["usable"] = usable;
}
BENCHMARK(BM_NextShotMapFullRack)->Unit(benchmark::kMicrosecond);

void BM_StrokesFiveBestFullRack(benchmark::State& state)
{
    const MetreRack rack;
    const BallsOnTable on{rack.cue, rack.balls, 15, rack.settings.radius};
    BestShots best;
    RankTableShots(rack.cue, rack.balls, 15, rack.table.pockets, rack.table.cushions, rack.settings,
                   PathTest{BallsBlockPath, &on}, &best);
    const int shots = best.Count() < 5 ? best.Count() : 5;
    if (shots < 5) {
        state.SkipWithError("the rack does not offer five shots");
        return;
    }
    ValuedShot valued[5];
    int maps = 0;
    for (auto _ : state) {
        StrokePlanner planner;  // no map kept from the last round
        planner.SetTable(rack.table, rack.cue, rack.balls, 15, rack.settings, StrokeSettings{});
        planner.Rank(best.begin(), shots, valued, 5);
        maps = planner.Maps().MapsBuilt();
        benchmark::DoNotOptimize(valued);
    }
    state.counters["maps"] = maps;
    state.counters["best value"] = valued[0].stroke.value;
}
BENCHMARK(BM_StrokesFiveBestFullRack)->Unit(benchmark::kMillisecond);

void BM_StrokesFiveBestFullRackMapsKept(benchmark::State& state)
{
    const MetreRack rack;
    const BallsOnTable on{rack.cue, rack.balls, 15, rack.settings.radius};
    BestShots best;
    RankTableShots(rack.cue, rack.balls, 15, rack.table.pockets, rack.table.cushions, rack.settings,
                   PathTest{BallsBlockPath, &on}, &best);
    if (best.Count() < 5) {
        state.SkipWithError("the rack does not offer five shots");
        return;
    }
    ValuedShot valued[5];
    StrokePlanner planner;
    for (auto _ : state) {
        planner.SetTable(rack.table, rack.cue, rack.balls, 15, rack.settings, StrokeSettings{});
        planner.Rank(best.begin(), 5, valued, 5);
        benchmark::DoNotOptimize(valued);
    }
    state.counters["maps"] = planner.Maps().MapsBuilt();
}
BENCHMARK(BM_StrokesFiveBestFullRackMapsKept)->Unit(benchmark::kMillisecond);

// A whole plan with strokes, as a pass makes it on a new still table: the rack's 15 balls and
// the cue ball painted, on the map of that capture (built once: BM_BallMapDemo times a map), the
// chooser's five best shots, their strokes and next-shot maps (none kept from the round
// before). "StillTable" is every later pass on that table: the strokes kept. "Locked" with a
// ball of the rack locked: its banks, kicks and ways after contact by the model too.
void PlanWithStrokes(benchmark::State& state, bool still, bool locked = false)
{
    const Rack rack;
    std::vector<PaintedBall> painted = {Ball(rack.cue.x, rack.cue.y, kWhiteBall)};
    const std::uint32_t colours[] = {kRed, MakeColour(230, 200, 40), MakeColour(30, 60, 200), kBlack};
    for (int i = 0; i < 15; ++i) painted.push_back(Ball(rack.balls[i].centre.x, rack.balls[i].centre.y, colours[i % 4]));
    const PixelImage image = PaintTable({1, 0, painted});
    TableSnapshot table;
    const PlanPoint pointer = locked ? rack.balls[14].centre : PlanPoint{0.0f, 0.0f};
    const bool lock = RecognizeCapture(table, image.View(), static_cast<int>(pointer.x), static_cast<int>(pointer.y)).locked;
    if (lock != locked) {
        state.SkipWithError("the lock is not as asked");
        return;
    }
    BallMap map;
    ShotPlan plan;
    map.Build(table, image.View());
    ShotStrokes kept;
    PlanShots(table, map, &plan, LegalChoice::All, kExpertSigmaDegrees, &kept);
    if (plan.strokeCount < 5) {
        state.SkipWithError("the rack does not give five shots with strokes");
        return;
    }
    for (auto _ : state) {
        ShotStrokes fresh;
        PlanShots(table, map, &plan, LegalChoice::All, kExpertSigmaDegrees, still ? &kept : &fresh);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["balls"] = map.AreaCount();
    state.counters["searches"] = kept.Searches();
}
void BM_PlanWithStrokesFullRack(benchmark::State& state) { PlanWithStrokes(state, false); }
void BM_PlanWithStrokesFullRackStillTable(benchmark::State& state) { PlanWithStrokes(state, true); }
void BM_PlanWithStrokesFullRackLocked(benchmark::State& state) { PlanWithStrokes(state, false, true); }
void BM_PlanWithStrokesFullRackLockedStillTable(benchmark::State& state) { PlanWithStrokes(state, true, true); }
BENCHMARK(BM_PlanWithStrokesFullRack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanWithStrokesFullRackStillTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanWithStrokesFullRackLocked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanWithStrokesFullRackLockedStillTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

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
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "planner/shot_planner.h"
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

}  // namespace

BENCHMARK_MAIN();

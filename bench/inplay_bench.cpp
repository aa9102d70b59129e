// Tables in play: what the ball map, the lock and the planner see on frames with known truth,
// per kind of clutter (printed as a table first), then the time of the map and of the lock by
// shape on such frames.
//   inplay_bench [--variants N] [--details] [benchmark options]
// --details lists, frame by frame, the balls missed, false balls, obstacles, changed plans and
// balls the pointer could not lock.
// The same source builds against a tree without the shape finder (the figures "before").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/helpers/in_play_score.h"

namespace {

struct KindTotals {
    int frames = 0, truth = 0, found = 0, falseBalls = 0, obstacles = 0;
    double worstFlat = 0.0, worstLit = 0.0;
    int cueExpected = 0, cueFound = 0, planChecked = 0, planUnchanged = 0, lockTried = 0, locked = 0, lockedOther = 0;
    double worstLock = 0.0, worstFinder = 0.0;
};

void PrintFigures(int variants, bool details)
{
    std::printf("| clutter | frames | balls found | false balls | obstacles | worst centre error, flat / lit (px) | finder's own worst centre error (px) "
                "| cue ball found | pockets unchanged | pointer on a ball's centre: that ball locked / another / tried |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    KindTotals all;
    for (ClutterKind kind : kClutterKinds) {
        KindTotals t;
        for (int layout : {1, 2})
            for (BallStyle style : {BallStyle::Flat, BallStyle::Lit})
                for (int v = 0; v < variants; ++v) {
                    const InPlayFrame frame = MakeInPlayFrame(kind, layout, style, v);
                    const in_play::FrameScore s = in_play::ScoreFrame(frame, true);
                    if (details && !s.misses.empty()) std::printf("%s:%s\n", frame.name.c_str(), s.misses.c_str());
                    ++t.frames;
                    t.worstFinder = std::max(t.worstFinder, s.worstFinderError);
                    t.truth += s.truth;
                    t.found += s.found;
                    t.falseBalls += s.falseBalls;
                    t.obstacles += s.obstacles;
                    double& worst = style == BallStyle::Flat ? t.worstFlat : t.worstLit;
                    worst = std::max(worst, s.worstError);
                    t.cueExpected += s.cueExpected ? 1 : 0;
                    t.cueFound += s.cueFound ? 1 : 0;
                    t.planChecked += s.planChecked ? 1 : 0;
                    t.planUnchanged += s.planUnchanged ? 1 : 0;
                    t.lockTried += s.lockTried;
                    t.locked += s.locked;
                    t.lockedOther += s.lockedOther;
                    t.worstLock = std::max(t.worstLock, s.worstLockError);
                }
        std::printf("| %s | %d | %d / %d | %d | %d | %.2f / %.2f | %.2f | %d / %d | %d / %d | %d / %d / %d |\n",
                    ClutterKindName(kind), t.frames, t.found, t.truth, t.falseBalls, t.obstacles, t.worstFlat, t.worstLit,
                    t.worstFinder, t.cueFound,
                    t.cueExpected, t.planUnchanged, t.planChecked, t.locked, t.lockedOther, t.lockTried);
        all.frames += t.frames;
        all.truth += t.truth;
        all.found += t.found;
        all.falseBalls += t.falseBalls;
        all.obstacles += t.obstacles;
        all.worstFlat = std::max(all.worstFlat, t.worstFlat);
        all.worstLit = std::max(all.worstLit, t.worstLit);
        all.worstFinder = std::max(all.worstFinder, t.worstFinder);
        all.cueExpected += t.cueExpected;
        all.cueFound += t.cueFound;
        all.planChecked += t.planChecked;
        all.planUnchanged += t.planUnchanged;
        all.lockTried += t.lockTried;
        all.locked += t.locked;
        all.lockedOther += t.lockedOther;
    }
    std::printf("| all | %d | %d / %d | %d | %d | %.2f / %.2f | %.2f | %d / %d | %d / %d | %d / %d / %d |\n\n", all.frames,
                all.found, all.truth, all.falseBalls, all.obstacles, all.worstFlat, all.worstLit, all.worstFinder,
                all.cueFound, all.cueExpected,
                all.planUnchanged, all.planChecked, all.locked, all.lockedOther, all.lockTried);
    std::fflush(stdout);
}

void MapOn(benchmark::State& state, ClutterKind kind, int layout)
{
    const InPlayFrame frame = MakeInPlayFrame(kind, layout, BallStyle::Lit, 0);
    TableSnapshot table;
    ball_fixtures::FindTable(table, frame.image);
    BallMap map;
    for (auto _ : state) {
        map.Build(table, frame.image.View());
        benchmark::DoNotOptimize(map);
    }
}
void BM_MapClean(benchmark::State& state) { MapOn(state, ClutterKind::Clean, 1); }
void BM_MapEverything(benchmark::State& state) { MapOn(state, ClutterKind::Everything, 1); }
void BM_MapRack(benchmark::State& state) { MapOn(state, ClutterKind::Rack, 2); }
BENCHMARK(BM_MapClean)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapEverything)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapRack)->Unit(benchmark::kMicrosecond);

// A red ball frozen to the cue ball, lit, on layout 1; the pointer is to go left of it.
PixelImage FrozenPair()
{
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    for (double x : {400.3, 427.3}) {
        LitBall ball;
        ball.centreX = x;
        ball.centreY = 300.6;
        ball.colour = x < 410 ? MakeColour(220, 30, 30) : MakeColour(235, 235, 230);
        PaintLitBall(image, ball);
    }
    return image;
}

// A whole recognition pass with the pointer beside a frozen pair (lit balls on layout 1): the
// designed lock tries every seed and finds nothing, then (where built, /1) the lock by shape
// takes the nearer ball of the pair.
void BM_PassOnFrozenBall(benchmark::State& state)
{
    const PixelImage image = FrozenPair();
    const bool shape = state.range(0) != 0;
    for (auto _ : state) {
        TableSnapshot table;
        table.captureWidth = image.width;
        table.captureHeight = image.height;
#ifdef STARDUST_HAS_SHAPE_LOCK
        BallFinder finder;
        const PassVerdict verdict = RecognizeCapture(table, image.View(), 380, 300, shape ? &finder : nullptr);
#else
        (void)shape;
        const PassVerdict verdict = RecognizeCapture(table, image.View(), 380, 300);
#endif
        benchmark::DoNotOptimize(verdict);
#ifdef STARDUST_HAS_SHAPE_LOCK
        if (verdict.locked != shape) state.SkipWithError("the lock is not the one this case measures");
#endif
    }
}
#ifdef STARDUST_HAS_SHAPE_LOCK
// The lock by shape alone, on the frame above (what it adds to a pass whose designed lock failed).
void BM_LockByShape(benchmark::State& state)
{
    const PixelImage image = FrozenPair();
    TableSnapshot table;
    ball_fixtures::FindTable(table, image);
    BallFinder finder;
    for (auto _ : state) {
        LockResult lock;
        if (!LockFoundBall(table, image.View(), 380, 300, finder, &lock)) state.SkipWithError("no lock");
        benchmark::DoNotOptimize(lock);
    }
}
BENCHMARK(BM_LockByShape)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_PassOnFrozenBall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    int variants = 4;
    bool details = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--details") == 0) {
            details = true;
            continue;
        }
        if (i > 0 && std::strcmp(argv[i], "--variants") == 0 && i + 1 < argc) {
            variants = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        rest.push_back(argv[i]);
    }
    PrintFigures(variants, details);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

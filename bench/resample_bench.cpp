// The extra work of a pass on a scaled display: the copy of the stretched table (round(1024·s)
// x round(580·s)) averaged back to the game's 1024 x 580 pixels before the recognition.
#include <benchmark/benchmark.h>

#include "tools/painter/table_painter.h"
#include "vision/display_scale.h"
#include "vision/resample.h"

namespace {

// Arg: the display scale in percent.
void BM_ResampleStretchedCapture(benchmark::State& state)
{
    const std::int32_t scale = static_cast<std::int32_t>(state.range(0)) * kScaleOne / 100;
    const PixelImage table = PaintTable(TableScene{1, 0, {PaintedBall{260, 330, 13.5, kWhiteBall}}});
    const PixelImage screen =
        StretchBilinear(table, ScreenSpan(kCaptureWidth, scale), ScreenSpan(kCaptureHeight, scale));
    PixelImage game;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResampleAreaAverage(screen.View(), kCaptureWidth, kCaptureHeight, &game));
        benchmark::DoNotOptimize(game.bits.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(screen.bits.size()));
}
BENCHMARK(BM_ResampleStretchedCapture)->Arg(125)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The guide's paint in the line widths of the settings window: recording the paint of one state
// (what the overlay does at every refresh), the comparison with the picture on the screen when
// the pointer has moved onto the aim point, and drawing the whole picture (a full repaint), on
// the layout-1 frame of the tests with the ball locked. Counters: the drawing calls recorded.
#include <benchmark/benchmark.h>

#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/guide_picture.h"
#include "overlay/raster_canvas.h"
#include "tests/overlay/guide_frames.h"

namespace {

GuideStyle Style(int width) { return GuideStyle{PlannerColours::Of(GuideScheme::kHighContrast), width}; }

const GuideFrame kFrame = Layout1Frame(true, true);
// The pointer beside the ball, and then on the aim point its line goes to.
constexpr int kPointerX = 205, kPointerY = 205;
const int kNearest = NearestAimPoint(kFrame.aimPoints, kPointerX, kPointerY) - 1;
const int kAimX = RoundCoord(kFrame.aimPoints[kNearest].x), kAimY = RoundCoord(kFrame.aimPoints[kNearest].y);

void BM_Record(benchmark::State& state)
{
    const GuideStyle style = Style(static_cast<int>(state.range(0)));
    GuidePicture picture;
    for (auto _ : state) {
        picture.Record(kFrame, kPointerX, kPointerY, nullptr, style);
        benchmark::DoNotOptimize(picture.Calls().data());
    }
    state.counters["calls"] = static_cast<double>(picture.Calls().size());
}
BENCHMARK(BM_Record)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

void BM_ChangedArea(benchmark::State& state)
{
    const GuideStyle style = Style(static_cast<int>(state.range(0)));
    GuidePicture before, after;
    before.Record(kFrame, kPointerX, kPointerY, nullptr, style);
    after.Record(kFrame, kAimX, kAimY, nullptr, style);
    std::vector<PixelRect> area;
    for (auto _ : state) {
        ChangedArea(before, after, &area);
        benchmark::DoNotOptimize(area.data());
    }
    long long pixels = 0;
    for (const PixelRect& r : area) pixels += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    state.counters["area_pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_ChangedArea)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

void BM_FullReplay(benchmark::State& state)
{
    const GuideStyle style = Style(static_cast<int>(state.range(0)));
    GuidePicture picture;
    picture.Record(kFrame, kPointerX, kPointerY, nullptr, style);
    PixelImage image(1024, 580);
    RasterCanvas canvas(image);
    for (auto _ : state) {
        picture.Replay(canvas, PixelRect{0, 0, 1024, 580});
        benchmark::DoNotOptimize(image.bits.data());
    }
}
BENCHMARK(BM_FullReplay)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

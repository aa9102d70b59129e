// One recognition pass (table search, visibility probe, target lock) on a painted 1024 x 580
// capture, against one full read of the same frame and against OpenCV's HoughCircles
// locating the same ball (a peer for comparison only, never part of the program).
//   best case:  the layout found last is tried first and matches; ball next to the pointer
//   worst case: no table at all, so both layouts walk all 66 grid points
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "vision/recognition.h"
#include "tools/painter/table_painter.h"

#if __has_include(<opencv2/imgproc.hpp>)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define STARDUST_HAVE_OPENCV 1
#endif

namespace {

// 20 pixels left of the white ball (the red one is as bright as the cloth in grey, which
// would leave the peer blind).
constexpr int kPointerX = 240, kPointerY = 330;
constexpr float kBallX = 260.0f, kBallY = 330.0f;

PaintedBall Ball(double x, double y, std::uint32_t colour)
{
    PaintedBall ball;
    ball.centreX = x;
    ball.centreY = y;
    ball.colour = colour;
    return ball;
}

// The demo's table: five balls of radius 13.5 on layout 1 cloth; the white one at (260, 330).
const PixelImage& TableFrame()
{
    static const PixelImage image = PaintTable(
        {1, 0, {Ball(260, 330, kWhiteBall), Ball(520, 210, MakeColour(200, 30, 30)), Ball(700, 400, MakeColour(230, 200, 40)),
                Ball(820, 150, MakeColour(30, 60, 200)), Ball(400, 470, MakeColour(20, 20, 20))}});
    return image;
}

const PixelImage& EmptyFrame()
{
    static const PixelImage image = PaintTable({0, 0, {}});  // frame colour only
    return image;
}

CaptureImage Capture(const PixelImage& image)
{
    CaptureImage capture;
    capture.width = image.width;
    capture.height = image.height;
    capture.widthBytes = image.WidthBytes();
    capture.bitsPixel = 32;
    capture.bits = image.bits.data();
    return capture;
}

void RecognitionPass(benchmark::State& state, const PixelImage& image, int startLayout, bool wantLock)
{
    const CaptureImage capture = Capture(image);
    TableSnapshot table;
    table.layout = startLayout;
    const PassVerdict check = RecognizeCapture(table, capture, kPointerX, kPointerY);
    if (check.locked != wantLock || check.tableFound != wantLock) {
        state.SkipWithError("the frame does not give the expected verdict");
        return;
    }
    for (auto _ : state) {
        table.layout = startLayout;
        PassVerdict verdict = RecognizeCapture(table, capture, kPointerX, kPointerY);
        benchmark::DoNotOptimize(verdict);
    }
}

void BM_RecognitionPassBest(benchmark::State& state)
{
    RecognitionPass(state, TableFrame(), 1, true);
}
BENCHMARK(BM_RecognitionPassBest);

void BM_RecognitionPassWorstNoTable(benchmark::State& state)
{
    RecognitionPass(state, EmptyFrame(), 1, false);
}
BENCHMARK(BM_RecognitionPassWorstNoTable);

// Reference: every byte of the frame read once.
void BM_FullFrameRead(benchmark::State& state)
{
    const PixelImage& image = TableFrame();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const std::uint8_t byte : image.bits) {
            sum += byte;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.bits.size()));
}
BENCHMARK(BM_FullFrameRead);

#if defined(STARDUST_HAVE_OPENCV)
// The peer: grey conversion of the 32-bit frame and a circle transform for balls of radius
// 12 to 15 (edge threshold 50 and accumulator threshold 8, the strictest that still finds
// four of the five balls), then the circle nearest the pointer. Single-threaded, like the
// recognition pass.
void BM_HoughCirclesPeer(benchmark::State& state)
{
    cv::setNumThreads(1);
    const PixelImage& image = TableFrame();
    const cv::Mat frame(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.bits.data()));
    const auto locate = [&frame](cv::Vec3f* best) {
        cv::Mat grey;
        cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
        std::vector<cv::Vec3f> circles;
        cv::HoughCircles(grey, circles, cv::HOUGH_GRADIENT, 1, 20, 50, 8, 12, 15);
        float bestDistance = 1e9f;
        for (const cv::Vec3f& c : circles) {
            const float d = (c[0] - kPointerX) * (c[0] - kPointerX) + (c[1] - kPointerY) * (c[1] - kPointerY);
            if (d < bestDistance) {
                bestDistance = d;
                *best = c;
            }
        }
        return !circles.empty();
    };
    cv::Vec3f ball;
    if (!locate(&ball) || std::abs(ball[0] - kBallX) > 2.0f || std::abs(ball[1] - kBallY) > 2.0f) {
        state.SkipWithError("HoughCircles did not find the white ball");
        return;
    }
    for (auto _ : state) {
        cv::Vec3f found;
        benchmark::DoNotOptimize(locate(&found));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HoughCirclesPeer)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();

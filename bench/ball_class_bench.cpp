// The classes of the 16 balls of a pool table (the cue ball and 1 to 15, lit, with highlights,
// the stripes turned every which way) on a painted 1024 x 580 capture: the time to classify all
// 16 given their centres and radius, as a pass would after finding them.
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/painter/ball_palette.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_class.h"

namespace {

struct Table {
    PixelImage image;
    std::vector<LitBall> balls;  // index = pool number, 0 the cue ball
};

// Sixteen balls in four rows across the play area, none touching.
Table PoolTable(int layout)
{
    Table table{PaintTable(TableScene{layout, 0, {}}), {}};
    const double radius = layout == 1 ? 13.5 : 16.0;
    for (int number = 0; number <= kPoolBallCount; ++number) {
        LitBall ball;
        ball.centreX = 200.0 + 160.0 * (number % 4) + 0.3;
        ball.centreY = 140.0 + 90.0 * (number / 4) + 0.6;
        ball.radius = radius;
        ball.striped = PoolBallStriped(number);
        ball.colour = ball.striped ? kStripeCapColour : PoolBallColour(number);
        ball.stripeColour = PoolBallColour(number);
        ball.stripeAngle = 25.0 * number;
        PaintLitBall(table.image, ball);
        table.balls.push_back(ball);
    }
    return table;
}

// Arg: the layout (1: radius 13.5, 2: radius 16).
void BM_ClassifySixteenPoolBalls(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const Table table = PoolTable(layout);
    const CaptureImage view = table.image.View();
    for (std::size_t n = 0; n < table.balls.size(); ++n) {
        const LitBall& ball = table.balls[n];
        const BallClass c = ClassifyBall(view, static_cast<float>(ball.centreX), static_cast<float>(ball.centreY),
                                         static_cast<float>(ball.radius), layout);
        if (c.poolNumber != static_cast<int>(n)) {
            state.SkipWithError("a ball of the table is misread");
            return;
        }
    }
    for (auto _ : state) {
        int sum = 0;
        for (const LitBall& ball : table.balls)
            sum += ClassifyBall(view, static_cast<float>(ball.centreX), static_cast<float>(ball.centreY),
                                static_cast<float>(ball.radius), layout)
                       .poolNumber;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 16);
}
BENCHMARK(BM_ClassifySixteenPoolBalls)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Recognition on a scaled display: the painted game stretched as the system stretches it, the
// copy averaged back to the game's pixels, and the unchanged recognition run on that.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vision/display_scale.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "vision/table_layout.h"
#include "tools/painter/table_painter.h"

namespace {

struct BallCase {
    double x, y;
    std::uint32_t colour;
    int pointerDx, pointerDy;  // game pixels from the centre
};

struct SceneCase {
    int layout;
    std::vector<BallCase> balls;  // far enough apart that each pointer finds its own
};

// What one pass makes of a capture (window at the origin), the pointer in game pixels.
PassVerdict Recognise(const PixelImage& capture, int pointerX, int pointerY, TableSnapshot* table)
{
    table->layout = 0;
    return RecognizeCapture(*table, capture.View(), pointerX, pointerY);
}

TEST(ScaledRecognition, StretchedAndAveragedBackLocksTheSameBall)
{
    const std::int32_t scales[] = {3000, 3600, 4200, 4800, 5400, 6000, 7200,
                                   2640,   // 110 %, a custom percent
                                   2650};  // 106 DPI, a custom DPI
    const SceneCase scenes[] = {
        {1,
         {{400, 300, kWhiteBall, -20, 0}, {700, 150, MakeColour(230, 40, 40), 0, 22},
          {250, 480, MakeColour(10, 10, 10), 18, -12}}},
        {2,
         {{600.5, 250.5, kWhiteBall, -25, -10},
          {300.5, 400.5, MakeColour(240, 200, 0), 24, 0}}},  // 32 across, as the game's balls
    };
    for (const SceneCase& scene : scenes) {
        TableScene painting{scene.layout, 0, {}};
        for (const BallCase& b : scene.balls)
            painting.balls.push_back(PaintedBall{b.x, b.y, scene.layout == 1 ? 13.5 : 16.0, b.colour});
        const PixelImage painted = PaintTable(painting);
        for (const std::int32_t scale : scales) {
            const PixelImage screen =
                StretchBilinear(painted, ScreenSpan(kCaptureWidth, scale), ScreenSpan(kCaptureHeight, scale));
            PixelImage back;
            ASSERT_TRUE(ResampleAreaAverage(screen.View(), kCaptureWidth, kCaptureHeight, &back));
            for (const BallCase& b : scene.balls) {
                SCOPED_TRACE(testing::Message() << "ball " << b.x << "," << b.y << " layout " << scene.layout
                                                << " at " << scale * 100.0 / kScaleOne << " %");
                const int pointerX = static_cast<int>(b.x) + b.pointerDx;
                const int pointerY = static_cast<int>(b.y) + b.pointerDy;
                TableSnapshot unscaled;
                ASSERT_TRUE(Recognise(painted, pointerX, pointerY, &unscaled).locked);
                TableSnapshot table;
                const PassVerdict verdict = Recognise(back, pointerX, pointerY, &table);
                EXPECT_TRUE(verdict.tableFound);
                EXPECT_TRUE(verdict.visible);
                EXPECT_EQ(table.layout.Get(), scene.layout);
                ASSERT_TRUE(verdict.locked);
                EXPECT_NEAR(table.targetX.Get(), b.x, 0.5);
                EXPECT_NEAR(table.targetY.Get(), b.y, 0.5);
                EXPECT_NEAR(table.targetX.Get(), unscaled.targetX.Get(), 0.5);
                EXPECT_NEAR(table.targetY.Get(), unscaled.targetY.Get(), 0.5);
                EXPECT_TRUE(FitsBallSize(table.ballDiameter, verdict.lock.width)) << verdict.lock.width;
                EXPECT_TRUE(FitsBallSize(table.ballDiameter, verdict.lock.height)) << verdict.lock.height;
            }
        }
    }
}

TEST(ScaledRecognition, AveragedBackCopyOfAGameThatIsNotGreenFindsNoTable)
{
    const PixelImage painted = PaintTable(TableScene{1, MakeColour(48, 80, 160), {}});
    const PixelImage screen = StretchBilinear(painted, 1536, 870);
    PixelImage back;
    ASSERT_TRUE(ResampleAreaAverage(screen.View(), kCaptureWidth, kCaptureHeight, &back));
    TableSnapshot table;
    EXPECT_FALSE(Recognise(back, 500, 300, &table).tableFound);
}

}  // namespace

#include "tools/painter/table_painter.h"

#include <cmath>

void PaintBall(PixelImage& image, const PaintedBall& ball)
{
    const int left = static_cast<int>(std::floor(ball.centreX - ball.radius));
    const int right = static_cast<int>(std::ceil(ball.centreX + ball.radius));
    const int top = static_cast<int>(std::floor(ball.centreY - ball.radius));
    const int bottom = static_cast<int>(std::ceil(ball.centreY + ball.radius));
    const double r2 = ball.radius * ball.radius;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double dx = x - ball.centreX, dy = y - ball.centreY;
            if (dx * dx + dy * dy <= r2) image.SetPixel(x, y, ball.colour);
        }
    }
}

PixelImage PaintTable(const TableScene& scene, int width, int height)
{
    PixelImage image(width, height, kFrameColour);
    if (const LayoutRules* rules = RulesOf(scene.layout)) {
        // The cloth covers the table frame of the layout (window at the capture's origin).
        const std::uint32_t cloth =
            scene.cloth != 0 ? scene.cloth : (scene.layout == 1 ? kClothLayout1 : kClothLayout2);
        image.FillRect(rules->tableLeft, rules->tableTop, rules->tableRight, rules->tableBottom, cloth);
    }
    for (const PaintedBall& ball : scene.balls) PaintBall(image, ball);
    return image;
}

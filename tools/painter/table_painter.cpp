#include "tools/painter/table_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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

namespace {

// Where target pixel i's centre falls between two source pixels: the lower one and the share
// of the upper one.
struct Sample {
    int low, high;
    double share;
};

std::vector<Sample> Samples(int sourceSize, int targetSize)
{
    std::vector<Sample> samples(static_cast<std::size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        double u = (i + 0.5) * sourceSize / targetSize - 0.5;
        u = std::min(std::max(u, 0.0), static_cast<double>(sourceSize - 1));
        const int low = static_cast<int>(std::floor(u));
        samples[i] = Sample{low, std::min(low + 1, sourceSize - 1), u - low};
    }
    return samples;
}

}  // namespace

PixelImage StretchBilinear(const PixelImage& source, int width, int height)
{
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return PixelImage();
    const std::vector<Sample> across = Samples(source.width, width);
    const std::vector<Sample> down = Samples(source.height, height);
    PixelImage out(width, height);
    for (int y = 0; y < height; ++y) {
        const Sample& v = down[y];
        for (int x = 0; x < width; ++x) {
            const Sample& h = across[x];
            const std::uint32_t corners[4] = {source.Pixel(h.low, v.low), source.Pixel(h.high, v.low),
                                              source.Pixel(h.low, v.high), source.Pixel(h.high, v.high)};
            int channels[3];
            for (int c = 0; c < 3; ++c) {
                const auto level = [&](int i) { return static_cast<double>((corners[i] >> (8 * c)) & 0xFF); };
                const double top = level(0) + (level(1) - level(0)) * h.share;
                const double bottom = level(2) + (level(3) - level(2)) * h.share;
                channels[c] = static_cast<int>(std::floor(top + (bottom - top) * v.share + 0.5));
            }
            out.SetPixel(x, y, MakeColour(channels[0], channels[1], channels[2]));
        }
    }
    return out;
}

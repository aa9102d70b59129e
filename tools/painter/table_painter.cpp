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

namespace {

int Channel(std::uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// The direction across a turned stripe: (acrossX, acrossY) is the unit normal of the band.
struct StripeNormal {
    double acrossX = 0.0, acrossY = 1.0;
};
StripeNormal NormalOf(double angleDegrees)
{
    const double radians = angleDegrees * 3.14159265358979323846 / 180.0;
    return StripeNormal{-std::sin(radians), std::cos(radians)};
}

// The lit ball's colour at a point (dx, dy) from its centre, channels unrounded.
void LitColour(const LitBall& ball, const StripeNormal& normal, double dx, double dy, double out[3])
{
    const double r = ball.radius;
    const double share = std::min(std::hypot(dx, dy) / r, 1.0);
    const double gain = ball.centreGain + (ball.rimGain - ball.centreGain) * share;
    // Unturned, the distance across the band is dy itself, so those pictures keep every byte.
    const double across = ball.stripeAngle == 0.0 ? dy : dx * normal.acrossX + dy * normal.acrossY;
    const std::uint32_t base =
        ball.striped && std::fabs(across) <= ball.stripeHalfWidth * r ? ball.stripeColour : ball.colour;
    // The highlight: a spot of a quarter radius, 0.35 radius up and left, white at its middle.
    const double spot = std::hypot(dx + 0.35 * r, dy + 0.35 * r) / (0.25 * r);
    const double white = ball.highlight && spot < 1.0 ? 0.9 * (1.0 - spot * spot) : 0.0;
    for (int c = 0; c < 3; ++c) {
        const double lit = std::min(Channel(base, 8 * c) * gain, 255.0);
        out[c] = lit + (255.0 - lit) * white;
    }
}

}  // namespace

void PaintLitBall(PixelImage& image, const LitBall& ball)
{
    constexpr int kSamples = 4;
    const double r = ball.radius;
    const int left = static_cast<int>(std::floor(ball.centreX - r - 1));
    const int right = static_cast<int>(std::ceil(ball.centreX + r + 1));
    const int top = static_cast<int>(std::floor(ball.centreY - r - 1));
    const int bottom = static_cast<int>(std::ceil(ball.centreY + r + 1));
    const StripeNormal normal = NormalOf(ball.stripeAngle);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            double sum[3] = {0.0, 0.0, 0.0};
            int inside = 0;
            for (int i = 0; i < kSamples; ++i) {
                for (int j = 0; j < kSamples; ++j) {
                    const double dx = x - 0.5 + (j + 0.5) / kSamples - ball.centreX;
                    const double dy = y - 0.5 + (i + 0.5) / kSamples - ball.centreY;
                    if (dx * dx + dy * dy > r * r) continue;
                    double colour[3];
                    LitColour(ball, normal, dx, dy, colour);
                    for (int c = 0; c < 3; ++c) sum[c] += colour[c];
                    ++inside;
                }
            }
            if (inside == 0) continue;
            const double coverage = static_cast<double>(inside) / (kSamples * kSamples);
            const std::uint32_t under = image.Pixel(x, y);
            int channels[3];
            for (int c = 0; c < 3; ++c) {
                const double v = sum[c] / inside * coverage + Channel(under, 8 * c) * (1.0 - coverage);
                channels[c] = static_cast<int>(std::floor(std::min(std::max(v, 0.0), 255.0) + 0.5));
            }
            image.SetPixel(x, y, MakeColour(channels[0], channels[1], channels[2]));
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

#pragma once
// Painted tables for the ball map and the shot planner: the table found as a pass finds it,
// and balls drawn the way the game draws them (shaded towards the lower right, with a
// highlight towards the upper left), plain or striped.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vision/recognition.h"
#include "tools/painter/table_painter.h"

namespace ball_fixtures {

inline constexpr std::uint32_t kRed = MakeColour(230, 40, 40);
inline constexpr std::uint32_t kYellow = MakeColour(240, 200, 0);
inline constexpr std::uint32_t kBlue = MakeColour(30, 60, 200);
inline constexpr std::uint32_t kBlack = MakeColour(10, 10, 10);
inline constexpr std::uint32_t kPurple = MakeColour(120, 30, 140);

inline double RadiusOf(int layout)
{
    return layout == 1 ? 13.5 : 16.0;
}

// The snapshot as a pass sets it for a capture at window corner (left, top), and the table
// search on `image`; false when no table was found.
inline bool FindTable(TableSnapshot& table, const PixelImage& image, int left = 0, int top = 0)
{
    table.windowLeft = left;
    table.windowTop = top;
    table.layout = 0;
    table.captureWidth = image.width;
    table.captureHeight = image.height;
    return SearchTable(table, image.View());
}

inline std::uint32_t Scale(std::uint32_t colour, double factor, double towardsWhite)
{
    auto channel = [&](int shift) {
        const double c = static_cast<double>((colour >> shift) & 0xFF) * factor;
        const double v = c + (255.0 - c) * towardsWhite;
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return MakeColour(channel(0), channel(8), channel(16));
}

// A ball lit from the upper left: brightness falls to 65% at the far rim, and a highlight
// spot of a quarter radius turns 85% white. `stripe` (0: none) paints the band
// |y - centre| <= 0.55 radius in that colour over a white ball, as the striped balls are.
inline void PaintShadedBall(PixelImage& image, double cx, double cy, double radius, std::uint32_t colour,
                            std::uint32_t stripe = 0)
{
    const double lightX = cx - 0.4 * radius, lightY = cy - 0.4 * radius;
    const double farthest = radius * (1.0 + 0.4 * std::sqrt(2.0));
    for (int y = static_cast<int>(std::floor(cy - radius)); y <= static_cast<int>(std::ceil(cy + radius)); ++y) {
        for (int x = static_cast<int>(std::floor(cx - radius)); x <= static_cast<int>(std::ceil(cx + radius)); ++x) {
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            const double fromLight = std::hypot(x - lightX, y - lightY);
            const double share = fromLight / farthest;
            const double factor = 1.0 - 0.35 * share * share;
            const double highlight = fromLight <= 0.25 * radius ? 0.85 : 0.0;
            const std::uint32_t base = stripe != 0 && std::fabs(dy) <= 0.55 * radius ? stripe : colour;
            image.SetPixel(x, y, Scale(base, factor, highlight));
        }
    }
}

}  // namespace ball_fixtures

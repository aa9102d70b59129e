#include "vision/display_scale.h"

#include <cstdlib>

#include "vision/table_layout.h"

namespace {

bool FitsSide(std::int64_t side, int own, std::int32_t scale)
{
    // |side − own·s| ≤ 1 with s = scale / kScaleOne, in whole numbers.
    const std::int64_t difference = side * kScaleOne - static_cast<std::int64_t>(own) * scale;
    return difference >= -kScaleOne && difference <= kScaleOne;
}

bool FitsEitherGameSize(std::int64_t width, std::int64_t height, std::int32_t scale)
{
    return FitsScaledSize(width, height, kGameWindowWidth, kGameWindowHeight, scale) ||
           FitsScaledSize(width, height, kSmallGameWindowWidth, kSmallGameWindowHeight, scale);
}

}  // namespace

bool FitsScaledSize(std::int64_t width, std::int64_t height, int gameWidth, int gameHeight,
                    std::int32_t scale)
{
    if (scale == kScaleOne) return width == gameWidth && height == gameHeight;
    // Sides beyond any screen would overflow the products; no game window is that large.
    const std::int64_t limit = std::int64_t{1} << 40;
    if (scale <= 0 || std::llabs(width) > limit || std::llabs(height) > limit) return false;
    return FitsSide(width, gameWidth, scale) && FitsSide(height, gameHeight, scale);
}

std::int32_t StretchedGameScale(std::int64_t width, std::int64_t height, const WindowDpi& dpi)
{
    constexpr int kUnitsPerPercent = kScaleOne / 100;  // 24
    constexpr int kUnitsPerDpi = kScaleOne / 96;       // 25
    if (dpi.known) {
        // Only a DPI-unaware window is stretched, by its monitor's DPI over 96.
        if (dpi.windowDpi != 96 || dpi.monitorDpi <= 96 || dpi.monitorDpi * 100 > 96 * kMaxScalePercent) return 0;
        const std::int32_t scale = dpi.monitorDpi * kUnitsPerDpi;
        return FitsEitherGameSize(width, height, scale) ? scale : 0;
    }
    for (int percent = 101; percent <= kMaxScalePercent; ++percent) {
        const std::int32_t scale = percent * kUnitsPerPercent;
        if (FitsEitherGameSize(width, height, scale)) return scale;
    }
    return 0;
}

int ScreenSpan(int gamePixels, std::int32_t scale)
{
    const std::int64_t span = (static_cast<std::int64_t>(gamePixels) * scale + kScaleOne / 2) / kScaleOne;
    return static_cast<int>(span);
}

#include "vision/display_scale.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "aim/aim_geometry.h"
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

std::int32_t ClampToInt32(double value)
{
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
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

ScreenMapping ScreenMapping::Of(const TableSnapshot& table)
{
    ScreenMapping mapping;
    mapping.originX = table.windowLeft;
    mapping.originY = table.windowTop;
    mapping.scale = table.displayScale;
    return mapping;
}

double ScreenMapping::ScreenX(double gameX) const
{
    return Scaled() ? originX + Factor() * (gameX - originX) : gameX;
}

double ScreenMapping::ScreenY(double gameY) const
{
    return Scaled() ? originY + Factor() * (gameY - originY) : gameY;
}

std::int32_t ScreenMapping::ScreenPixelX(std::int32_t gameX) const
{
    return Scaled() ? RoundCoord(static_cast<float>(ScreenX(gameX))) : gameX;
}

std::int32_t ScreenMapping::ScreenPixelY(std::int32_t gameY) const
{
    return Scaled() ? RoundCoord(static_cast<float>(ScreenY(gameY))) : gameY;
}

float ScreenMapping::ScreenLength(float gameLength) const
{
    return Scaled() ? static_cast<float>(Factor() * gameLength) : gameLength;
}

AimPoint ScreenMapping::ToScreen(const AimPoint& game) const
{
    if (!Scaled()) return game;
    return AimPoint{static_cast<float>(ScreenX(game.x)), static_cast<float>(ScreenY(game.y)), game.tag};
}

namespace {

// The game pixel whose span [g·s, (g + 1)·s) holds the centre d + 1/2 of the screen pixel d
// pixels from the corner: floor((2d + 1)·kScaleOne / (2·scale)), in whole numbers so that a
// centre on a boundary always goes the same way.
std::int32_t GamePixel(std::int32_t screen, std::int32_t origin, std::int32_t scale)
{
    if (scale <= 0) return origin;
    const std::int64_t numerator = (2 * (std::int64_t{screen} - origin) + 1) * kScaleOne;
    const std::int64_t denominator = 2 * std::int64_t{scale};
    std::int64_t offset = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --offset;  // floor, not truncation
    return ClampToInt32(static_cast<double>(origin + offset));
}

}  // namespace

std::int32_t ScreenMapping::GamePixelX(std::int32_t screenX) const
{
    return Scaled() ? GamePixel(screenX, originX, scale) : screenX;
}

std::int32_t ScreenMapping::GamePixelY(std::int32_t screenY) const
{
    return Scaled() ? GamePixel(screenY, originY, scale) : screenY;
}

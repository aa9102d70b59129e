/*
 * Converts coordinates between the game's own pixels and the screen for a window whose top-left
 * corner stays put while the display stretches the game by scale / kScaleOne. Game-to-screen goes
 * through doubles and RoundCoord; screen-to-game uses whole-number arithmetic. At kScaleOne every
 * conversion returns its input.
 */
#include "aim/screen_mapping.h"

#include <limits>

#include "aim/aim_geometry.h"

namespace {

std::int32_t ClampToInt32(double value)
{
    // The negated comparisons send NaN to the minimum and clamp anything past either end.
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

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
    // Scales about the window corner: with originX 100 and a factor of 1.5, game x 200 maps to 100
    // + 1.5·100 = 250.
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
    // With a factor of 1.5, screen pixel d = 1 has its centre at 1.5, exactly 1.0 game pixels in,
    // which is on a boundary. 3·kScaleOne over 3·kScaleOne gives exactly 1.
    const std::int64_t numerator = (2 * (std::int64_t{screen} - origin) + 1) * kScaleOne;
    const std::int64_t denominator = 2 * std::int64_t{scale};
    std::int64_t offset = numerator / denominator;
    // Integer division truncates towards zero, so a negative inexact quotient is stepped down: d =
    // −1 gives −kScaleOne / 3·kScaleOne = 0, which becomes −1.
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

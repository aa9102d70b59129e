// Scaled displays: the size rules of a stretched game window.
#include "vision/display_scale.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t Percent(int p) { return p * kScaleOne / 100; }
constexpr std::int32_t FromDpi(int dpi) { return dpi * kScaleOne / 96; }

WindowDpi Dpi(int windowDpi, int monitorDpi) { return WindowDpi{true, windowDpi, monitorDpi}; }

TEST(FitsScaledSize, ExactUnscaledWithinOnePixelScaled)
{
    const struct {
        std::int64_t width, height;
        std::int32_t scale;
        bool fits;
    } cases[] = {
        {1024, 738, kScaleOne, true},
        {1025, 738, kScaleOne, false},  // at 100 %: the exact size, no tolerance
        {1024, 737, kScaleOne, false},
        {1536, 1107, Percent(150), true},
        {1537, 1108, Percent(150), true},
        {1535, 1106, Percent(150), true},
        {1538, 1107, Percent(150), false},
        {1536, 1105, Percent(150), false},
        {1280, 922, Percent(125), true},  // 922.5 either way
        {1280, 923, Percent(125), true},
        {1281, 924, Percent(125), false},
        {1279, 921, Percent(125), false},
        {1126, 812, Percent(110), true},  // 1126.4 x 811.8
        {1127, 811, Percent(110), true},
        {1128, 812, Percent(110), false},
        {-1536, 1107, Percent(150), false},
        {std::int64_t{1} << 50, 1107, Percent(150), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsScaledSize(c.width, c.height, 1024, 738, c.scale), c.fits)
            << c.width << " x " << c.height << " at " << c.scale;
    }
}

TEST(StretchedGameScale, SizeRuleWithoutDpiInformation)
{
    const struct {
        std::int64_t width, height;
        std::int32_t scale;  // 0: not the game
    } cases[] = {
        {1280, 923, Percent(125)},  {1536, 1107, Percent(150)}, {1792, 1292, Percent(175)},
        {2048, 1476, Percent(200)}, {2304, 1661, Percent(225)}, {2560, 1845, Percent(250)},
        {3072, 2214, Percent(300)}, {1126, 812, Percent(110)},  {5120, 3690, Percent(500)},
        {1034, 745, Percent(101)},
        // The small size stretched: found, and refused later by the size check.
        {1000, 750, Percent(125)},  {1200, 900, Percent(150)},  {1600, 1200, Percent(200)},
        // No scale of either size.
        {1024, 738, 0},  // unscaled: the exact-size rule's, not this one's
        {800, 600, 0},   {1300, 900, 0},  {1100, 700, 0},   {2048, 1200, 0}, {1536, 1110, 0},
        {1540, 1107, 0}, {5130, 3700, 0}, {0, 0, 0},        {-1536, -1107, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StretchedGameScale(c.width, c.height, WindowDpi{}), c.scale) << c.width << " x " << c.height;
    }
}

TEST(StretchedGameScale, DpiInformationConfirmsTheScale)
{
    const struct {
        const char* why;
        std::int64_t width, height;
        WindowDpi dpi;
        std::int32_t scale;
    } cases[] = {
        {"unaware window on a 144 DPI monitor", 1536, 1107, Dpi(96, 144), Percent(150)},
        {"unaware window at 120 DPI", 1280, 923, Dpi(96, 120), Percent(125)},
        {"unaware window at 192 DPI", 2048, 1476, Dpi(96, 192), Percent(200)},
        {"small size at 144 DPI", 1200, 900, Dpi(96, 144), Percent(150)},
        {"custom 106 DPI", 1131, 815, Dpi(96, 106), FromDpi(106)},  // 1130.7 x 814.9
        {"size of 150 % on a 120 DPI monitor", 1536, 1107, Dpi(96, 120), 0},
        {"aware window of that size", 1536, 1107, Dpi(144, 144), 0},
        {"system-aware window of that size", 1536, 1107, Dpi(120, 144), 0},
        {"unscaled monitor", 1536, 1107, Dpi(96, 96), 0},
        {"monitor beyond 500 %", 5130, 3698, Dpi(96, 481), 0},
        {"no scale of either size", 1300, 900, Dpi(96, 144), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StretchedGameScale(c.width, c.height, c.dpi), c.scale) << c.why;
    }
}

TEST(ScreenSpan, RoundsHalfUpAsTheStretchedWindow)
{
    const struct {
        int game;
        std::int32_t scale;
        int screen;
    } cases[] = {
        {1024, kScaleOne, 1024}, {580, kScaleOne, 580},     {1024, Percent(125), 1280}, {580, Percent(125), 725},
        {738, Percent(125), 923}, {1024, Percent(110), 1126}, {738, Percent(110), 812},   {580, Percent(300), 1740},
        {1024, FromDpi(106), 1131},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenSpan(c.game, c.scale), c.screen) << c.game << " at " << c.scale;
}

}  // namespace

// Scaled displays: the size rules of a stretched game window, and the mapping between the
// game's frame and the screen.
#include "vision/display_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(ScreenMapping, UnscaledIsTheIdentityForEveryValue)
{
    TableSnapshot table;
    table.windowLeft = 123;
    table.windowTop = -45;
    const ScreenMapping screen = ScreenMapping::Of(table);
    ASSERT_FALSE(screen.Scaled());
    const std::int32_t ints[] = {0, 1, -1, 513, 123, -45, 1 << 24, (1 << 24) + 1, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t v : ints) {
        EXPECT_EQ(screen.ScreenPixelX(v), v);
        EXPECT_EQ(screen.ScreenPixelY(v), v);
        EXPECT_EQ(screen.GamePixelX(v), v);
        EXPECT_EQ(screen.GamePixelY(v), v);
    }
    const float floats[] = {0.0f, 220.518f, -2.7f, 100.5f, 12.500001f, 1.0e9f, 13.5f};
    for (const float v : floats) {
        const AimPoint mapped = screen.ToScreen(AimPoint{v, -v, 900});
        EXPECT_EQ(mapped.x, v);
        EXPECT_EQ(mapped.y, -v);
        EXPECT_EQ(mapped.tag, 900);
        EXPECT_EQ(screen.ScreenLength(v), v);
        EXPECT_EQ(screen.ScreenX(v), static_cast<double>(v));
    }
}

TEST(ScreenMapping, GamePointsLieAtTheOriginPlusTheScaledOffset)
{
    ScreenMapping screen;
    screen.originX = 100;
    screen.originY = 50;
    screen.scale = Percent(150);
    // Layout 1's frame corner (L + 20, T + 44) and a pocket (L + 983, T + 546).
    EXPECT_EQ(screen.ScreenPixelX(120), 130);
    EXPECT_EQ(screen.ScreenPixelY(94), 116);
    EXPECT_EQ(screen.ScreenPixelX(1083), 1574);  // 100 + 1474.5, rounded as aim points: down
    EXPECT_EQ(screen.ScreenPixelY(596), 869);
    EXPECT_DOUBLE_EQ(screen.ScreenX(100.0), 100.0);  // the corner is the same in both frames
    EXPECT_DOUBLE_EQ(screen.ScreenX(300.5), 400.75);
    EXPECT_FLOAT_EQ(screen.ScreenLength(13.5f), 20.25f);
    const AimPoint aim = screen.ToScreen(AimPoint{200.5f, 300.7f, 900});
    EXPECT_FLOAT_EQ(aim.x, 250.75f);
    EXPECT_FLOAT_EQ(aim.y, 426.05f);
    EXPECT_EQ(aim.tag, 900);
}

TEST(ScreenMapping, EveryScreenPixelMapsToTheGamePixelUnderItsCentre)
{
    for (const std::int32_t scale : {Percent(125), Percent(150), Percent(175), Percent(200), Percent(300), FromDpi(106)}) {
        ScreenMapping screen;
        screen.originX = -37;
        screen.originY = 11;
        screen.scale = scale;
        for (int offset = -50; offset < 3200; ++offset) {
            // In units of 1/(2·kScaleOne) screen pixels: the game pixel g spans [2g·scale, 2(g + 1)·scale)
            // and the screen pixel's centre is at (2·offset + 1)·kScaleOne.
            const std::int64_t game = screen.GamePixelX(screen.originX + offset) - screen.originX;
            const std::int64_t centre = (2 * std::int64_t{offset} + 1) * kScaleOne;
            EXPECT_LE(2 * game * scale, centre) << scale << " " << offset;
            EXPECT_GT(2 * (game + 1) * scale, centre) << scale << " " << offset;
            EXPECT_EQ(screen.GamePixelY(screen.originY + offset) - screen.originY, game);
        }
    }
    // At 200 % both screen pixels of a game pixel go back to it; left of the corner too.
    ScreenMapping two;
    two.scale = Percent(200);
    const std::int32_t screenX[] = {-3, -2, -1, 0, 1, 2, 3, 800, 801};
    const std::int32_t gameX[] = {-2, -1, -1, 0, 0, 1, 1, 400, 400};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(two.GamePixelX(screenX[i]), gameX[i]) << screenX[i];
}

TEST(ScreenMapping, ReadsTheWindowCornerAndScaleOfTheSnapshot)
{
    TableSnapshot table;
    table.windowLeft = 7;
    table.windowTop = 9;
    table.displayScale = Percent(200);
    const ScreenMapping screen = ScreenMapping::Of(table);
    EXPECT_EQ(screen.originX, 7);
    EXPECT_EQ(screen.originY, 9);
    EXPECT_TRUE(screen.Scaled());
    EXPECT_DOUBLE_EQ(screen.Factor(), 2.0);
    EXPECT_EQ(screen.ScreenPixelX(17), 27);
    EXPECT_EQ(screen.GamePixelY(29), 19);
}

}  // namespace

// The mapping between the game's frame and the screen of a display that stretches the game.
#include "aim/screen_mapping.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int32_t Percent(int p) { return p * kScaleOne / 100; }
constexpr std::int32_t FromDpi(int dpi) { return dpi * kScaleOne / 96; }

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

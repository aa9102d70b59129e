// The simulated game's command language.
#include "tools/simgame/sim_commands.h"

#include <gtest/gtest.h>

namespace {

TEST(SimCommands, ScriptBuildsTheState)
{
    SimGameState s;
    std::string error;
    for (const std::string& line :
         SplitSimScript("layout 2;ball 400 300\nball 500 250 13.5 ff0000;pos 30 40\r\nsize 800 600;cover 1 2 3 4;;"))
        ASSERT_TRUE(ApplySimCommand(s, line, &error)) << line << ": " << error;
    EXPECT_EQ(s.layout, 2);
    ASSERT_EQ(s.balls.size(), 2u);
    EXPECT_EQ(s.balls[0].radius, 16.0);  // the layout's own ball
    EXPECT_EQ(s.balls[1].radius, 13.5);
    EXPECT_EQ(s.balls[1].colour, MakeColour(255, 0, 0));
    EXPECT_EQ(s.x, 30);
    EXPECT_EQ(s.y, 40);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_TRUE(s.covered);
    EXPECT_EQ(s.cover.right, 3);

    ASSERT_TRUE(ApplySimCommand(s, "move 1 10 20", &error));
    EXPECT_EQ(s.balls[1].centreX, 10.0);
    for (const char* c : {"hide", "minimise", "uncover", "clear", "cloth 123456", "close"})
        ASSERT_TRUE(ApplySimCommand(s, c, &error)) << c;
    EXPECT_FALSE(s.shown);
    EXPECT_TRUE(s.minimised);
    EXPECT_FALSE(s.covered);
    EXPECT_TRUE(s.balls.empty());
    EXPECT_EQ(s.cloth, MakeColour(0x12, 0x34, 0x56));
    EXPECT_TRUE(s.closed);
}

TEST(SimCommands, BadCommandsAreRefusedAndChangeNothing)
{
    const char* bad[] = {"layout 3",     "layout",      "ball 1",        "ball x 2",       "ball 1 2 0",
                         "ball 1 2 3 red", "move 0 1 2", "pos 1",         "size 0 600",     "cover 5 5 5 9",
                         "cloth 12345",  "jump",        "pos 1 2 3",     "ball 1e9 2",     "layout 1x",
                         "scale 0.99",   "scale 5.01",  "scale",         "scale 1.5x",     "scale nan",
                         "size 10001 600"};
    for (const char* command : bad) {
        SimGameState s;
        std::string error;
        EXPECT_FALSE(ApplySimCommand(s, command, &error)) << command;
        EXPECT_FALSE(error.empty()) << command;
        EXPECT_EQ(s.layout, 1) << command;
        EXPECT_TRUE(s.balls.empty()) << command;
        EXPECT_EQ(s.x, 0) << command;
        EXPECT_EQ(s.width, 1024) << command;
        EXPECT_EQ(s.scale, 1.0) << command;
    }
}

TEST(SimCommands, ScaleStretchesTheWindowAsTheSystemDoes)
{
    const struct {
        const char* script;
        int screenWidth, screenHeight;
    } cases[] = {
        {"", 1024, 738},
        {"scale 1.25", 1280, 923},  // 922.5 rounds up
        {"scale 1.5", 1536, 1107},
        {"scale 1.75", 1792, 1292},
        {"scale 2", 2048, 1476},
        {"scale 1.1", 1126, 812},
        {"scale 1.5;size 800 600", 1200, 900},
        {"scale 2;scale 1", 1024, 738},
        {"size 2000 1000;scale 5", 10000, 5000},
    };
    for (const auto& c : cases) {
        SimGameState s;
        std::string error;
        for (const std::string& line : SplitSimScript(c.script)) ASSERT_TRUE(ApplySimCommand(s, line, &error)) << error;
        EXPECT_EQ(s.ScreenWidth(), c.screenWidth) << c.script;
        EXPECT_EQ(s.ScreenHeight(), c.screenHeight) << c.script;
    }
    // A scale that would make the window larger than any screen is refused.
    SimGameState s;
    std::string error;
    ASSERT_TRUE(ApplySimCommand(s, "size 2001 1000", &error));
    EXPECT_FALSE(ApplySimCommand(s, "scale 5", &error));
    EXPECT_EQ(s.scale, 1.0);
}

TEST(StretchBilinear, BlendsTheFourSourcePixelsAroundEachCentre)
{
    // A row of black and white doubled: centres at -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    PixelImage row(2, 1);
    row.SetPixel(1, 0, MakeColour(255, 255, 255));
    const PixelImage wide = StretchBilinear(row, 4, 2);
    ASSERT_EQ(wide.width, 4);
    ASSERT_EQ(wide.height, 2);
    const int want[4] = {0, 64, 191, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.Pixel(x, y), MakeColour(want[x], want[x], want[x])) << x << "," << y;

    // Channels apart, and a uniform picture stays uniform at an uneven ratio.
    const PixelImage cloth(1024, 738, MakeColour(20, 128, 0));
    const PixelImage stretched = StretchBilinear(cloth, 1280, 923);
    int wrong = 0;
    for (int y = 0; y < stretched.height; ++y)
        for (int x = 0; x < stretched.width; ++x) wrong += stretched.Pixel(x, y) != MakeColour(20, 128, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(StretchBilinear(PixelImage(), 10, 10).width, 0);
    EXPECT_EQ(StretchBilinear(cloth, 0, 10).width, 0);
}

}  // namespace

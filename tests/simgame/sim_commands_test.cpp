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
                         "cloth 12345",  "jump",        "pos 1 2 3",     "ball 1e9 2",     "layout 1x"};
    for (const char* command : bad) {
        SimGameState s;
        std::string error;
        EXPECT_FALSE(ApplySimCommand(s, command, &error)) << command;
        EXPECT_FALSE(error.empty()) << command;
        EXPECT_EQ(s.layout, 1) << command;
        EXPECT_TRUE(s.balls.empty()) << command;
        EXPECT_EQ(s.x, 0) << command;
        EXPECT_EQ(s.width, 1024) << command;
    }
}

}  // namespace

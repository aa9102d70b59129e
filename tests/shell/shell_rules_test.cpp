// Plain rules of the application shell.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_rules.h"

namespace {

// The cases probe both ends of each kind range. Kind 4 has its own text. Kinds 1 to 998 return
// themselves with the plugin-list text, so 998 gives 998 but 999 gives 0. Zero, negatives and
// INT_MIN give status 0 with the not-started text. INT_MIN is written as -2147483647 - 1 because
// the literal 2147483648 does not fit in an int.
TEST(ShellRules, RobotStatusKindRanges)
{
    struct Case {
        int kind;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {4, 4, "星尘机器人已经启动"},   {5, 5, "星尘插件列表已经启动"}, {1, 1, "星尘插件列表已经启动"},
        {998, 998, "星尘插件列表已经启动"}, {999, 0, "zoviv没有启动"}, {0, 0, "zoviv没有启动"},
        {-1, 0, "zoviv没有启动"},       {-2147483647 - 1, 0, "zoviv没有启动"},
    };
    for (const Case& c : cases) {
        char text[64];
        EXPECT_EQ(RobotStatusText(c.kind, text, sizeof text), c.status) << c.kind;
        EXPECT_STREQ(text, c.text) << c.kind;
    }
    // With two-byte characters, which these expectations assume, a 5-byte buffer holds two whole
    // characters (4 bytes) plus the terminator. The third character is dropped whole rather than
    // split.
    char small[5];
    RobotStatusText(4, small, sizeof small);
    EXPECT_STREQ(small, "星尘") << "cut on a character boundary";
}

TEST(ShellRules, RobotTitles)
{
    EXPECT_STREQ(GetRobotTitle(4), "星尘机器人");
    for (int kind : {0, 3, 5, -4, 999}) {
        EXPECT_STREQ(GetRobotTitle(kind), "星尘插件列表") << kind;
    }
}

// x is the screen width minus the dock width (1024 - 200 = 824, 1280 - 201 = 1079). y is a tenth
// of the height with integer division, so 768 and 767 both give 76.
TEST(ShellRules, DockPosition)
{
    const DockPoint small = DockPosition(1024, 768, 200);
    EXPECT_EQ(small.x, 824);
    EXPECT_EQ(small.y, 76);
    const DockPoint large = DockPosition(1280, 1024, 201);
    EXPECT_EQ(large.x, 1079);
    EXPECT_EQ(large.y, 102);
    EXPECT_EQ(DockPosition(1024, 767, 10).y, 76);
}

// Up to 31767 nothing is removed. From 31768 on, a third of the length is removed, rounded down:
// 31768 / 3 = 10589, 32767 / 3 = 10922, 40000 / 3 = 13333.
TEST(ShellRules, TrimmingArithmetic)
{
    struct Case {
        unsigned length, removed;
    };
    const Case cases[] = {{0, 0}, {31767, 0}, {31768, 10589}, {32767, 10922}, {40000, 13333}};
    for (const Case& c : cases) {
        EXPECT_EQ(LogTrimCount(c.length), c.removed) << c.length;
    }
}

TEST(ShellRules, RightsLine)
{
    char line[64];
    // The full line is the prefix, the year, a space and the name, which fits easily in 64 bytes.
    FormatRightsLine(2026, "翠岭软件工作室", line, sizeof line);
    EXPECT_STREQ(line, "版权所有 (C) 2026 翠岭软件工作室");
    char cut[20];
    // In 20 bytes the eight-byte prefix plus " (C) 2026 " takes 18 bytes. The terminator makes 19,
    // and the next two-byte character would need 21, so it is left out entirely.
    FormatRightsLine(2026, "翠岭软件工作室", cut, sizeof cut);
    EXPECT_STREQ(cut, "版权所有 (C) 2026 ") << "cut before the half character";
}

// The text must stay under 320 bytes and the address under 1024. 319 and 1023 pass, and one more
// in either is refused. Two empty strings are accepted.
TEST(ShellRules, LinkLengthLimits)
{
    const std::string text319(319, 't'), text320(320, 't');
    const std::string url1023(1023, 'u'), url1024(1024, 'u');
    EXPECT_TRUE(LinkFits(text319.c_str(), url1023.c_str()));
    EXPECT_FALSE(LinkFits(text320.c_str(), "u"));
    EXPECT_FALSE(LinkFits("t", url1024.c_str()));
    EXPECT_TRUE(LinkFits("", ""));
}

TEST(ShellRules, CentredIcon)
{
    // Each axis is centred in the leftover space: (100 - 32) / 2 = 34. For y, 51 - 32 = 19 rows
    // are left over and the result is 10, so the odd half is rounded up.
    const DockPoint p = CentredIconOrigin(100, 51, 32, 32);
    EXPECT_EQ(p.x, 34);
    EXPECT_EQ(p.y, 10);
}

}  // namespace

// The control panel's start checks, read-outs, slider mapping and instructions.
#include "panel/panel_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StartCheck, ColourDepthFirstThenScreenSize)
{
    const struct {
        int bits, width, height;
        const char* expected;
    } cases[] = {
        {32, 1024, 768, nullptr},
        {32, 1920, 1080, nullptr},
        {16, 1280, 1024, kMsgNeedColour32},
        {16, 800, 600, kMsgNeedColour32},  // depth is checked first
        {24, 1280, 1024, kMsgNeedColour32},
        {32, 1024, 767, kMsgNeedScreen1024x768},
        {32, 1023, 768, kMsgNeedScreen1024x768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartCheckMessage(c.bits, c.width, c.height), c.expected) << c.bits << " " << c.width << "x" << c.height;
}

TEST(SliderText, SecondsWithOneDecimal)
{
    const struct {
        int position;
        const char* seconds;
    } cases[] = {{100, "0.1"}, {200, "0.2"}, {250, "0.3"}, {2000, "2.0"}, {1050, "1.1"}, {1049, "1.0"}};
    for (const auto& c : cases) EXPECT_EQ(SliderText(c.position), std::string(c.seconds) + "秒识别一次\n") << c.position;
}

TEST(MouseLabel, Format)
{
    EXPECT_EQ(MouseLabelText(12, -3), "鼠标位置屏幕坐标：X12 Y-3");
}

TEST(Instructions, OrderAndAddress)
{
    const std::string text = InstructionText("someone@example.org");
    EXPECT_EQ(text.rfind("1.桌球的游戏背景需设置成绿色", 0), 0u);
    const char* order[] = {"2.将鼠标", "3.快捷键\r\nALT+D / ALT+F", "ALT+W 显示或隐藏瞄准器软件\r\n\r\n4.", "精确度超过95%",
                           "7.如果在Vista/Win7", "8.更多智能", "9.如果有任何功能上的问题请与我们联系，我们将在第一时间升级.\r\nsomeone@example.org\r\n"};
    std::size_t at = 0;
    for (const char* piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found;
    }
    EXPECT_EQ(text.size() - text.rfind("someone@example.org\r\n"), std::strlen("someone@example.org\r\n"));
}

}  // namespace

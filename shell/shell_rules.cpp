/*
 * Pure helpers that compute shell texts, positions and limits without touching any window. The
 * text builders format into a local buffer first, then use CopyCut to fit the result into the
 * caller's buffer.
 */
#include "shell/shell_rules.h"

#include <cstdio>
#include <cstring>

#include "profile/gbk_text.h"

const char* GetRobotTitle(int robotKind)
{
    return robotKind == kAimingRobot ? "星尘机器人" : "星尘插件列表";
}

int RobotStatusText(int robotKind, char* out, std::size_t capacity)
{
    // Only kinds 1..998 count as started. For example, 4 gives the aiming robot's title and 7 the
    // plug-in list's title, while 0, 999 or -1 give the not-started text and kNoRobot.
    if (robotKind >= 1 && robotKind <= 998) {
        char text[64];
        std::snprintf(text, sizeof text, "%s已经启动", GetRobotTitle(robotKind));
        CopyCut(out, capacity, text);
        return robotKind;
    }
    CopyCut(out, capacity, "zoviv没有启动");
    return kNoRobot;
}

DockPoint DockPosition(int screenWidth, int screenHeight, int windowWidth)
{
    return {screenWidth - windowWidth, screenHeight / 10};
}

unsigned LogTrimCount(unsigned length)
{
    // Trimming starts once length passes 31767. For example, 32000 removes 10666 positions, while
    // 31767 removes none.
    return length + kLogTrimMargin > kLogTextLimit ? length / 3 : 0;
}

void FormatRightsLine(int year, const char* studio, char* out, std::size_t capacity)
{
    char text[1200];
    std::snprintf(text, sizeof text, "版权所有 (C) %d %s", year, studio);
    CopyCut(out, capacity, text);
}

bool LinkFits(const char* text, const char* target)
{
    return std::strlen(text) < kLinkTextCapacity && std::strlen(target) < kLinkUrlCapacity;
}

DockPoint CentredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight)
{
    // The +1 rounds an odd margin up. For example, a client 33 wide with a 32-wide icon gives x =
    // 1, where (33 - 32) / 2 alone would give 0.
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

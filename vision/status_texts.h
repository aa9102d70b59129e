#pragma once
// Status lines of the vision loop, shown in the message log (GBK in the binary).

inline constexpr char kMsgOpenGame[] = "-:请打开桌球游戏\r\n";
inline constexpr char kMsgWindowInvalid[] = "-:请打开桌球游戏,窗口失效\r\n";
inline constexpr char kMsgNotMinimised[] = "-:请不要最小化桌球\r\n";
inline constexpr char kMsgEnlargeWindow[] = "-:请调大桌球窗口\r\n";
inline constexpr char kMsgGreenBackground[] = "-:请打开QQ桌球游戏窗口，并将背景设置成绿色\r\n";
inline constexpr char kMsgTableHidden[] =
    "-:桌球游戏的窗口大小或者位置不对，或者被挡住，请设置正确!\r\n";
inline constexpr char kMsgGameNormal[] = "-:桌球游戏正常\r\n";
inline constexpr char kFmtTargetLocked[] = "-:锁定%d,%d,%d,%d目标球\r\n";

#pragma once
// Plain rules of the application shell: robot status texts, docking position, log trimming,
// the rights line and the hyperlink's size limits.
#include <cstddef>
#include <cstdint>

// Colours as 0x00BBGGRR.
inline constexpr std::uint32_t kLogBackground = 0xCCFFCC;
inline constexpr std::uint32_t kStatusRunningBackground = 0x2FFFAD;
inline constexpr std::uint32_t kStatusIdleBackground = 0x32CD68;
inline constexpr std::uint32_t kStatusText = 0x000000;
inline constexpr std::uint32_t kLinkColour = 0xFF0000;
inline constexpr std::uint32_t kLinkHoverColour = 0x0000FF;

inline constexpr int kAimingRobot = 4;
inline constexpr int kNoRobot = 0;

// Constant title of a robot kind: 4 is the aiming robot, everything else the plug-in list.
const char* GetRobotTitle(int robotKind);

// Text of the status label for a robot kind and the status it stands for (0 when the kind
// lies outside 1..998). `out` receives the text, cut to `capacity`.
int RobotStatusText(int robotKind, char* out, std::size_t capacity);

// Main window position when docked: at the right screen edge, a tenth of the screen down.
struct DockPoint {
    int x, y;
};
DockPoint DockPosition(int screenWidth, int screenHeight, int windowWidth);

// Message log: the control's text limit and how many leading positions an append removes
// first from a log of `length` positions (the oldest third once length + 1000 passes the limit).
inline constexpr unsigned kLogTextLimit = 32767;
inline constexpr unsigned kLogTrimMargin = 1000;
unsigned LogTrimCount(unsigned length);

// Rights line of the About box: "版权所有 (C) <year> <studio>".
void FormatRightsLine(int year, const char* studio, char* out, std::size_t capacity);

// A hyperlink accepts display texts below 320 bytes and targets below 1,024 bytes.
inline constexpr std::size_t kLinkTextCapacity = 320;
inline constexpr std::size_t kLinkUrlCapacity = 1024;
bool LinkFits(const char* text, const char* target);

// Top-left corner of an icon drawn centred in a client area (minimised window).
DockPoint CentredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

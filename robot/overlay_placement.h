#pragma once
// Which monitor the overlay covers. On one monitor it covers the whole screen, as it always
// did. With several, the guide must appear where the game is: the overlay covers the monitor
// that shows the larger part of the game's table, follows the game when it moves to another
// monitor, and goes back to the primary monitor while no game is found.
#include <cstdint>

// A screen rectangle, right and bottom exclusive. Coordinates may be negative: monitors left
// of or above the primary one lie there.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const ScreenRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const ScreenRect& other) const { return !(*this == other); }
    bool Empty() const { return right <= left || bottom <= top; }
};

// The desktop's monitors as the system lists them. More than kMaxMonitors are cut off.
inline constexpr int kMaxMonitors = 16;
struct MonitorList {
    ScreenRect monitors[kMaxMonitors];
    int count = 0;
    int primary = -1;  // index of the primary monitor; -1 when the system named none

    // Adds a monitor; false (and nothing added) when the list is full.
    bool Add(const ScreenRect& monitor, bool isPrimary);
    // The primary monitor's rectangle, or `fallback` when none is listed.
    ScreenRect Primary(const ScreenRect& fallback) const;
};

// The monitor for a table shown at `table`: the one that holds the largest part of it (on a
// tie the primary one, else the first listed); when none holds any of it, the nearest one;
// with no monitor listed, `fallback`.
ScreenRect MonitorForTable(const MonitorList& list, const ScreenRect& table, const ScreenRect& fallback);

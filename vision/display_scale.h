#pragma once
// Scaled displays. The game declares no DPI awareness: on a display set above 100 % the system
// draws its window at 96 DPI and stretches the picture by the display's scale s, so that the
// window covers round(1024·s) x round(738·s) screen pixels. This program is per-monitor aware
// and sees that rectangle, those stretched pixels and the pointer in the same screen pixels.
//
// Two frames follow (see TableSnapshot). The screen: where the window rectangle, the pointer,
// the overlay and the panel's read-outs live. The game frame: the game's own pixels, laid so
// that the window's top-left corner (L, T) sits where it sits on the screen; the capture
// (resampled back to 1024 x 580), the table geometry, the target and the aim points live
// there, so that the recognition and the aim geometry run unchanged. The game-frame point
// (x, y) lies on the screen at (L + s·(x − L), T + s·(y − T)). At s = 1 the frames are one and
// every mapping (aim/screen_mapping.h) returns its argument unchanged.
#include <cstdint>

#include "vision/table_snapshot.h"

// Scales are whole multiples of 1/kScaleOne (table_snapshot.h), so the size rules below compare
// integers.
inline constexpr int kMaxScalePercent = 500;  // the system's largest custom scale

// What the system tells about a window's scaling: the window's own DPI (96 for a DPI-unaware
// window) and the effective DPI of its monitor. `known` is false where the system offers no
// such information; then the size rule alone decides.
struct WindowDpi {
    bool known = false;
    int windowDpi = 96;
    int monitorDpi = 96;
};

// Whether an outer size is one of the game's own sizes (gameWidth x gameHeight) at a scale:
// exactly at kScaleOne, each side within one pixel of the own size times s otherwise.
bool FitsScaledSize(std::int64_t width, std::int64_t height, int gameWidth, int gameHeight,
                    std::int32_t scale);

// The scale above kScaleOne at which a window of this outer size is the game window (its large
// or its small size) as the system stretches it; 0 when it is not. With DPI information the
// window must be DPI-unaware (96 DPI) and the scale its monitor's DPI / 96; without it, the
// scale is the whole percent from 101 % to 500 % whose stretched size the window has.
std::int32_t StretchedGameScale(std::int64_t width, std::int64_t height, const WindowDpi& dpi);

// Screen pixels that a run of game pixels covers at a scale, rounded half up as the stretched
// window's own size is.
int ScreenSpan(int gamePixels, std::int32_t scale);

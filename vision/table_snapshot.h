#pragma once
// The process-wide record of the vision results. Written only by the vision thread,
// read by the overlay painting and the hotkey handler on the user-interface thread.
// The geometry is meaningful only while tableFound is 1; the target and the aim points
// only while tableFound and targetLocked are both 1.
//
// Frames. The window rectangle is in screen pixels, as GetWindowRect reports it. Everything
// else (capture size, geometry, target, aim points) is in the game frame: the game's own
// pixels, laid so that the window's top-left corner (windowLeft, windowTop) sits where it sits
// on the screen. On an unscaled display (s = 1) the two frames are one, and all of it is
// screen pixels. On a display that stretches the game by s, the game-frame point (x, y) is
// on the screen at (windowLeft + s·(x − windowLeft), windowTop + s·(y − windowTop)); readers
// that draw or place the pointer map through ScreenMapping (aim/screen_mapping.h).
#include <cstdint>

#include "vision/shared_value.h"

using WindowHandle = std::uintptr_t;  // a window handle as an integer; 0 = none

// Display scales are whole multiples of 1/2400: the system's percent steps (24 units each) and a
// monitor's DPI steps (DPI / 96, 25 units each) are both exact.
inline constexpr std::int32_t kScaleOne = 2400;  // an unscaled display

// A ghost-ball aim point in game-frame pixels (plain copy, for readers and tests).
struct AimPoint {
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t tag = 0;
};

struct SharedAimPoint {
    SharedValue<float> x;
    SharedValue<float> y;
    SharedValue<std::int32_t> tag;

    AimPoint Load() const { return AimPoint{x, y, tag}; }
};

struct TableSnapshot {
    // Game window (found and checked on every pass).
    SharedValue<WindowHandle> gameWindow;
    SharedValue<std::int32_t> windowLeft, windowTop, windowRight, windowBottom;
    // Screen pixels per game pixel of that window, in units of 1/kScaleOne (3600 at 150 %).
    SharedValue<std::int32_t> displayScale{kScaleOne};

    // Size of the image being recognised: 1024 x 580 during a pass.
    SharedValue<std::int32_t> captureWidth, captureHeight;

    // Layout: 0 none found yet, 1 or 2. Ball size in pixels.
    SharedValue<std::int32_t> layout;
    SharedValue<float> ballRadius, ballDiameter;

    // Table geometry in game-frame pixels, set when a layout is recognised.
    SharedValue<std::int32_t> tableLeft, tableTop, tableRight, tableBottom;
    SharedValue<std::int32_t> playLeft, playTop, playRight, playBottom;
    SharedValue<std::int32_t> pocketLeftX, pocketRightX, pocketTopY, pocketBottomY;
    SharedValue<std::int32_t> pocketMiddleX, pocketTopMiddleY, pocketBottomMiddleY;

    SharedValue<std::int32_t> tableFound;
    SharedValue<std::int32_t> targetLocked;

    // Bounds of the ball being measured (working values), inclusive, game-frame pixels.
    SharedValue<std::int32_t> targetLeft, targetRight, targetTop, targetBottom;
    SharedValue<float> targetX, targetY;  // centre of the locked ball
    SharedValue<std::int32_t> targetTag;  // 900 for every lock

    // Aim points 1..6 stored at index 0..5: top left, top right, bottom left,
    // bottom right, top middle, bottom middle.
    SharedAimPoint aimPoints[6];

    // Where the pointer stood (screen pixels) when the ball was last looked for, by a pass or a
    // quick lock between passes, and the last lock asked for by the hotkeys that this answers:
    // ALT+D takes the lock only when it was made where the pointer is now.
    SharedValue<std::int32_t> lockPointerX, lockPointerY;
    SharedValue<std::int32_t> lockAnswered;

    // How many passes and quick locks the running robot has made (for tests and measurements).
    SharedValue<std::int32_t> passes, quickLocks;

    // Brackets the vision pass's writes of the table geometry, the lock (with where it was made)
    // and the aim points, so that the painting and the hotkeys never take a fresh lock with the
    // aim points of an older one (or of none: at the first lock they are still 0, 0).
    UpdateBracket updates;
};

// The one snapshot of the running program.
extern TableSnapshot g_snapshot;

#pragma once
// The process-wide record of the vision results. Written only by the vision thread,
// read by the overlay painting and the hotkey handler on the user-interface thread.
// The geometry is meaningful only while tableFound is 1; the target and the aim points
// only while tableFound and targetLocked are both 1.
#include <cstdint>

#include "vision/shared_value.h"

using WindowHandle = std::uintptr_t;  // a window handle as an integer; 0 = none

// A ghost-ball aim point in screen pixels (plain copy, for readers and tests).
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

    // Size of the image being recognised: 1024 x 580 during a pass.
    SharedValue<std::int32_t> captureWidth, captureHeight;

    // Layout: 0 none found yet, 1 or 2. Ball size in pixels.
    SharedValue<std::int32_t> layout;
    SharedValue<float> ballRadius, ballDiameter;

    // Table geometry in screen pixels, set when a layout is recognised.
    SharedValue<std::int32_t> tableLeft, tableTop, tableRight, tableBottom;
    SharedValue<std::int32_t> playLeft, playTop, playRight, playBottom;
    SharedValue<std::int32_t> pocketLeftX, pocketRightX, pocketTopY, pocketBottomY;
    SharedValue<std::int32_t> pocketMiddleX, pocketTopMiddleY, pocketBottomMiddleY;

    SharedValue<std::int32_t> tableFound;
    SharedValue<std::int32_t> targetLocked;

    // Bounds of the ball being measured (working values), inclusive, screen pixels.
    SharedValue<std::int32_t> targetLeft, targetRight, targetTop, targetBottom;
    SharedValue<float> targetX, targetY;  // centre of the locked ball
    SharedValue<std::int32_t> targetTag;  // 900 for every lock

    // Aim points 1..6 stored at index 0..5: top left, top right, bottom left,
    // bottom right, top middle, bottom middle.
    SharedAimPoint aimPoints[6];
};

// The one snapshot of the running program.
extern TableSnapshot g_snapshot;

#pragma once
// A guide frame of layout 1 for the renderer and canvas tests.
#include "overlay/guide_renderer.h"

// Layout 1 with the game window at (0, 0), ball locked at (200, 200); the aim points are
// those of the worked aim example (pixels (221, 218), (173, 205), (211, 175), (175, 189),
// (175, 211), (182, 180)).
inline GuideFrame Layout1Frame(bool found, bool locked)
{
    GuideFrame frame;
    frame.tableFound = found;
    frame.targetLocked = locked;
    frame.tableLeft = 20;
    frame.tableTop = 44;
    frame.tableRight = 1006;
    frame.tableBottom = 567;
    const int px[6] = {41, 983, 41, 983, 513, 513};
    const int py[6] = {64, 64, 546, 546, 56, 555};
    const float ax[6] = {220.518f, 173.398f, 211.274f, 175.304f, 175.471f, 182.144f};
    const float ay[6] = {217.550f, 204.620f, 175.466f, 189.087f, 211.285f, 179.748f};
    for (int k = 0; k < 6; ++k) {
        frame.pocketX[k] = px[k];
        frame.pocketY[k] = py[k];
        frame.aimPoints[k] = AimPoint{ax[k], ay[k], 900};
    }
    frame.ballRadius = 13.5f;
    frame.targetX = 200.0f;
    frame.targetY = 200.0f;
    return frame;
}

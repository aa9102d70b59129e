#pragma once
// The mapping between the game frame and the screen of a display that stretches the game
// (the frames and scales are explained in vision/display_scale.h). The guide, the hotkeys and
// the robot use it to put what was computed in the game's own pixels where the screen shows it.
#include <cstdint>

#include "vision/display_scale.h"
#include "vision/table_snapshot.h"

// The mapping between the game frame and the screen for one window placement and scale.
struct ScreenMapping {
    std::int32_t originX = 0, originY = 0;  // the window's top-left corner: the same in both frames
    std::int32_t scale = kScaleOne;

    static ScreenMapping Of(const TableSnapshot& table);

    bool Scaled() const { return scale != kScaleOne; }
    double Factor() const { return static_cast<double>(scale) / kScaleOne; }  // screen pixels per game pixel

    double ScreenX(double gameX) const;
    double ScreenY(double gameY) const;
    // The screen pixel of a game pixel coordinate, rounded as aim points are (RoundCoord).
    std::int32_t ScreenPixelX(std::int32_t gameX) const;
    std::int32_t ScreenPixelY(std::int32_t gameY) const;
    float ScreenLength(float gameLength) const;
    AimPoint ToScreen(const AimPoint& game) const;

    // The game pixel under a screen pixel: the one that covers the screen pixel's centre.
    std::int32_t GamePixelX(std::int32_t screenX) const;
    std::int32_t GamePixelY(std::int32_t screenY) const;
};

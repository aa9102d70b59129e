#pragma once
// The guide laid onto the screen of a display that stretches the game (aim/screen_mapping.h):
// the snapshot's game-frame points mapped to where the stretched game shows them, the ball
// radius (and with it the pocket circles, aim rings and aim discs) times the scale, the lines
// still one pixel wide. On an unscaled display the frame is returned unchanged.
#include "overlay/guide_renderer.h"
#include "aim/screen_mapping.h"

GuideFrame MapGuideToScreen(const GuideFrame& game, const ScreenMapping& screen);

// The shot planner's plan (made in the game frame) laid onto the screen the same way.
ShotPlan MapPlanToScreen(const ShotPlan& game, const ScreenMapping& screen);

#pragma once
// The analyser on captures and screenshots of a scaled display, where the system shows the
// game stretched (vision/display_scale.h): the stretched table is averaged back to the game's
// pixels for the recognition, and the verdict is reported in the game's frame and on the screen.
#include <cstdint>
#include <string>

#include "overlay/guide_renderer.h"
#include "tools/analyser/analyse.h"

// --scale S: a factor from 1 to 5 ("1.5" for 150 %) in units of 1/kScaleOne; false for anything else.
bool ParseScale(const std::string& text, std::int32_t* scale);

// The scale of a capture from its size alone: kScaleOne for 1024 x 580, the whole percent from
// 101 % to 500 % whose stretched table (each side within one pixel) it is, 0 for any other size.
std::int32_t CaptureScaleOfSize(int width, int height);

// Where the capture lies in an image: the scale, the capture's size on the screen, and whether
// it is the whole image (or sits at the window origin of a larger screenshot). With no scale
// given, an image of a capture's size at some scale is that capture.
struct CaptureShape {
    std::int32_t scale = kScaleOne;
    int width = 0, height = 0;
    bool wholeImage = false;
};
CaptureShape ShapeOfCapture(int imageWidth, int imageHeight, std::int32_t givenScale);

// On a scaled display, replaces `capture` by its area average at 1024 x 580, held in `pixels`;
// unscaled, leaves it as it is. False when the capture cannot be read.
bool AveragedBackToGamePixels(std::int32_t scale, CaptureImage* capture, PixelImage* pixels);

// The verdict's screen fields from the guide as the overlay draws it (nearest: 0 for none).
void FillScreenFrame(const GuideFrame& guide, int nearest, FrameVerdict* verdict);

// The screen frame as a text line and as JSON members; both empty on an unscaled display.
std::string ScreenFrameText(const FrameVerdict& verdict);
std::string ScreenFrameJson(const FrameVerdict& verdict);

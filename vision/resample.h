#pragma once
// The copy of a stretched game window brought back to the game's own pixels.
#include "vision/capture_image.h"

// Area average of the whole `source` onto a width x height image: every target pixel is the
// mean of the source area it covers (the source's size over the target's on each axis),
// channel by channel, rounded to the nearest level; a uniform area keeps its colour exactly.
// False, with `target` left as it was, when the source cannot be read or a size is not
// positive.
bool ResampleAreaAverage(const CaptureImage& source, int width, int height, PixelImage* target);

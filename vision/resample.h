#pragma once
// The copy of a stretched game window brought back to the game's own pixels.
#include "vision/capture_image.h"

// Area average of the whole `source` onto a width x height image: every target pixel is the
// mean of the source area it covers (the source's size over the target's on each axis),
// channel by channel, rounded to the nearest level; a uniform area keeps its colour exactly.
// False, with `target` left as it was, when the source cannot be read or a size is not
// positive.
bool ResampleAreaAverage(const CaptureImage& source, int width, int height, PixelImage* target);

// Target pixels (inclusive bounds) of one rectangle of a width x height resample.
struct PixelSpan {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return left > right || top > bottom; }
};

// The same average for the target pixels of `part` only, into a `target` that already holds
// the resample of a source of this size: what a changed part of the source changes. False,
// with `target` untouched, when the sizes do not match, the source cannot be read or `part`
// leaves the target.
bool ResampleAreaAveragePart(const CaptureImage& source, const PixelSpan& part, PixelImage* target);

// The source pixels (inclusive) that the target pixels of `part` average, for a source of
// sourceWidth x sourceHeight resampled to width x height: what must be fresh for them.
PixelSpan SourcePixelsOf(const PixelSpan& part, int sourceWidth, int sourceHeight, int width, int height);

#pragma once
// Paints synthetic captures of the game's table for tests, tools and the simulated game (never
// part of the program): the upper 1024 x 580 pixels of a game window at (0, 0), with the cloth
// of a layout over its table frame, a frame colour outside every cloth band, and balls as
// filled discs.
#include <cstdint>
#include <vector>

#include "vision/capture_image.h"
#include "vision/table_layout.h"

inline constexpr std::uint32_t kClothLayout1 = MakeColour(20, 128, 0);  // hue 74
inline constexpr std::uint32_t kClothLayout2 = MakeColour(70, 128, 0);  // hue 58
inline constexpr std::uint32_t kFrameColour = MakeColour(150, 80, 40);  // hue 15, wood
inline constexpr std::uint32_t kWhiteBall = MakeColour(255, 255, 255);

struct PaintedBall {
    double centreX = 0.0;  // capture pixels; pixel (x, y) is covered when
    double centreY = 0.0;  // (x - centreX)^2 + (y - centreY)^2 <= radius^2
    double radius = 13.5;
    std::uint32_t colour = kWhiteBall;
};

struct TableScene {
    int layout = 1;                  // 1 or 2; 0 paints no cloth at all
    std::uint32_t cloth = 0;         // 0: the layout's own cloth colour
    std::vector<PaintedBall> balls;
};

// Paints the scene into a capture of width x height (1024 x 580 by default): frame colour
// everywhere, the cloth over the table frame of the layout, then the balls in order.
PixelImage PaintTable(const TableScene& scene, int width = kCaptureWidth, int height = kCaptureHeight);

// Paints a disc onto an existing image.
void PaintBall(PixelImage& image, const PaintedBall& ball);

// A ball as many 2D games draw one: lit from the front, so its brightness falls from
// `centreGain` times its colour at the centre to `rimGain` times at the rim (every channel
// clamped to 255), a soft white highlight up and to the left of the centre, and an
// anti-aliased rim: each pixel is sampled 4 x 4 times over its square (pixel (x, y) covers
// x - 0.5 .. x + 0.5) and blended with what lies under it by the share of samples inside the
// disc. A striped ball has the band |y - centreY| <= stripeHalfWidth * radius in
// `stripeColour` and its caps in `colour` (white for the game's striped balls); `stripeAngle`
// turns the band by that many degrees about the centre, clockwise on the screen (y grows
// downwards), so that 90 is an upright band. An angle of 0 paints exactly the unturned band.
struct LitBall {
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 13.5;
    std::uint32_t colour = MakeColour(235, 235, 230);
    double centreGain = 1.15;
    double rimGain = 0.70;
    bool highlight = true;
    bool striped = false;
    std::uint32_t stripeColour = 0;
    double stripeHalfWidth = 0.5;
    double stripeAngle = 0.0;  // degrees
};
void PaintLitBall(PixelImage& image, const LitBall& ball);

// The picture as a scaled display shows a program that declares no DPI awareness: stretched to
// width x height with a bilinear filter (pixel centres aligned, edges clamped), every channel
// rounded to the nearest level. An empty source or size gives an empty image.
PixelImage StretchBilinear(const PixelImage& source, int width, int height);

#pragma once
// What a found ball is, from its own pixels: the white cue ball, the black, a solid or a striped
// ball, and its colour, with the pool number or the snooker colour it stands for.
//
// Method: every pixel whose centre lies within kClassCoreShare of a radius of the ball's centre
// (and inside the image) is sorted into one of three tones by its brightness (largest channel)
// and colour spread (largest minus smallest channel):
// - white: at least kClassWhiteBrightMin bright, spread at most kClassWhiteSpreadPercent of the
//   brightness: the cue ball, a striped ball's caps, highlights;
// - dark: below kClassDarkBrightMax, or below kClassGreyBrightMax with a spread under half the
//   brightness: the black ball and the greys of its highlight's fringe;
// - colour: everything else. Pixels of the cloth's own hue (the layout's band that holds no ball
//   pixel) are left out: they are cloth the centre or radius let in, not ball.
// Why this way: shading and a highlight change how bright a pixel is and how white, but seldom
// which of the three it falls in, and leaving out the outer ring keeps the anti-aliased rim, the
// cloth and a touching neighbour out. The shares then decide: a substantial white share
// (kClassStripeWhitePercent; the caps are about 30 % of the core, a highlight whitens under 5 %)
// together with a substantial colour share (kClassStripeColourPercent) is a striped ball,
// whichever way its band lies; otherwise the largest share decides between cue (white), black
// (dark) and solid (colour). The colour is the game's colour nearest to the mean of the colour
// pixels, compared by hue, saturation and the logarithm of brightness (shading scales a colour,
// which moves it little, while red and maroon or orange and brown, which differ mostly in
// brightness, stay apart). A pool ball is read among the pool colours, a snooker ball among the
// snooker colours (no striped balls there).
//
// Cost: one pass over the core, about 580 pixels of a ball of radius 16 (410 of 13.5), integer
// tests per pixel; the colour comparison runs once per ball.
#include <cstdint>

#include "vision/capture_image.h"

inline constexpr float kClassCoreShare = 0.85f;  // of the radius: the pixels read
inline constexpr float kMaxClassRadius = 64.0f;  // a larger radius is no ball of the game
inline constexpr int kClassMinPixels = 12;       // fewer pixels read: Unknown
inline constexpr int kClassWhiteBrightMin = 100;  // channel levels, 0..255
inline constexpr int kClassWhiteSpreadPercent = 25;
inline constexpr int kClassDarkBrightMax = 40;
inline constexpr int kClassGreyBrightMax = 100;
inline constexpr int kClassStripeWhitePercent = 10;  // of the pixels read
inline constexpr int kClassStripeColourPercent = 20;

enum class BallKind { Unknown, Cue /*white*/, Black, Solid, Striped };
enum class BallColour { None, White, Yellow, Blue, Red, Purple, Orange, Green, Maroon, Black, Pink, Brown };

struct BallClass {
    BallKind kind = BallKind::Unknown;
    BallColour colour = BallColour::None;
    int poolNumber = -1;  // 1..15, 0 the cue ball, -1 unknown (and every snooker ball but the cue)
};

// What the core of a ball held.
struct BallReading {
    int read = 0;  // pixels read: inside the image and the core, not of the cloth's hue
    int white = 0, dark = 0, colour = 0;
    std::uint32_t meanColour = 0;  // of the colour pixels, 0x00BBGGRR; 0 when there are none
};

// Reads the core of the ball centred at (centreX, centreY), capture pixels. `radius` is the
// finder's; one of 0 or less, infinite or not a number takes the layout's (1: 13.5, 2: 16).
// `layout` (1 or 2) also names the cloth hue left out; any other layout leaves out none. Nothing
// is read (all counts 0) from an image that cannot be read, a centre that is not finite, a
// radius above kMaxClassRadius, or one that needs the layout's when the layout is unknown.
BallReading ReadBall(const CaptureImage& image, float centreX, float centreY, float radius, int layout);

// The class of a pool ball (pool colours, striped balls, numbers 0 to 15), or of a snooker ball
// (snooker colours, no stripes; the game's snooker table is layout 2). Unknown, colour None and
// number -1 when fewer than kClassMinPixels were read.
BallClass ClassifyBall(const CaptureImage& image, float centreX, float centreY, float radius, int layout);
BallClass ClassifySnookerBall(const CaptureImage& image, float centreX, float centreY, float radius, int layout);

// The same decisions on a reading already made.
BallClass ClassifyPoolReading(const BallReading& reading);
BallClass ClassifySnookerReading(const BallReading& reading);

// Points of a snooker colour (red 1, yellow 2, green 3, brown 4, blue 5, pink 6, black 7), 0 for
// the white, -1 for a colour snooker has not; and the snooker ball's English name ("pink",
// "white"), nullptr for a colour snooker has not. Names are for logs and test messages.
int SnookerPoints(BallColour colour);
const char* SnookerName(BallColour colour);

// Any colour's English name in lower case ("maroon", "none"), for logs and test messages; never
// shown to the player.
const char* ColourName(BallColour colour);

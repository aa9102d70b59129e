#pragma once
// The colours the painter gives the balls of a game in play: the usual colours of pool balls by
// number (1 to 8 solid, 9 to 15 striped with white caps around a band of the colour of their
// number less eight) and the balls of snooker. Chosen so that every colour lies outside both
// cloth bands; the brown stays clear of the hue band that the lock never seeds on (18 to 22).
#include <cstdint>

#include "vision/capture_image.h"

inline constexpr std::uint32_t kCueBallColour = MakeColour(235, 235, 230);
inline constexpr std::uint32_t kStripeCapColour = MakeColour(240, 240, 232);

inline constexpr int kPoolBallCount = 15;

// Colour of the solid ball with the number, 1 to 8 (index 0 is number 1).
inline constexpr std::uint32_t kPoolSolidColours[8] = {
    MakeColour(250, 200, 20),  // 1 yellow
    MakeColour(20, 60, 200),   // 2 blue
    MakeColour(220, 30, 30),   // 3 red
    MakeColour(110, 40, 150),  // 4 purple
    MakeColour(250, 100, 20),  // 5 orange
    MakeColour(20, 130, 60),   // 6 green
    MakeColour(130, 30, 30),   // 7 maroon
    MakeColour(20, 20, 20),    // 8 black
};

// The colour of pool ball 1..15: a solid's own colour, or a striped ball's band colour.
constexpr std::uint32_t PoolBallColour(int number)
{
    return number >= 1 && number <= 8 ? kPoolSolidColours[number - 1]
           : number >= 9 && number <= 15 ? kPoolSolidColours[number - 9]
                                         : kCueBallColour;
}
constexpr bool PoolBallStriped(int number) { return number >= 9 && number <= 15; }

enum class SnookerColour { Red, Yellow, Green, Brown, Blue, Pink, Black };
inline constexpr int kSnookerColourCount = 7;

constexpr std::uint32_t SnookerBallColour(SnookerColour colour)
{
    switch (colour) {
    case SnookerColour::Red: return MakeColour(200, 20, 20);
    case SnookerColour::Yellow: return MakeColour(240, 210, 30);
    case SnookerColour::Green: return MakeColour(20, 140, 50);
    case SnookerColour::Brown: return MakeColour(120, 60, 20);
    case SnookerColour::Blue: return MakeColour(20, 60, 200);
    case SnookerColour::Pink: return MakeColour(240, 130, 170);
    case SnookerColour::Black: return MakeColour(20, 20, 20);
    }
    return kCueBallColour;
}

// The cue stick's wood (hue 20, inside the band the lock never seeds on) and its darker butt.
inline constexpr std::uint32_t kCueStickColour = MakeColour(200, 145, 90);
inline constexpr std::uint32_t kCueButtColour = MakeColour(120, 70, 30);

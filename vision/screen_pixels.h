#pragma once
// Pixel arithmetic that gives the same result wherever the game stands: on a monitor left of
// or above the primary one screen coordinates are negative, where C++'s division rounds toward
// zero and so one pixel the other way.
#include <cstdint>

// Half of a sum of two coordinates, rounded down (toward minus infinity).
inline std::int64_t FloorHalf(std::int64_t sum)
{
    return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
}

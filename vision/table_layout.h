#pragma once
// The game's fixed geometry, in one place: the game window's sizes, the rectangle of it that a
// pass copies, the two table layouts (cloth and ball hue bands, ball size, and the frame, play
// area and pocket offsets from the window's top-left corner), and the numbering of the pockets.
#include <cstdint>

#include "vision/table_snapshot.h"

// Outer size of the game window at its large size, and the small size that is found but refused.
inline constexpr int kGameWindowWidth = 1024;
inline constexpr int kGameWindowHeight = 738;
inline constexpr int kSmallGameWindowWidth = 800;
inline constexpr int kSmallGameWindowHeight = 600;

// The rectangle of the window that a pass copies and recognises, from its top-left corner.
inline constexpr int kCaptureWidth = 1024;
inline constexpr int kCaptureHeight = 580;

// Cloth hue bands and ball sizes of the two layouts, and their geometry offsets.
struct LayoutRules {
    int clothCentre, clothBelow;  // cloth: |hue - centre| < below
    int ballCentre, ballAbove;    // ball pixel: |hue - centre| > above
    float radius, diameter;
    // Offsets from the window's top-left corner.
    int tableLeft, tableTop, tableRight, tableBottom;
    int playLeft, playTop, playRight, playBottom;
    int pocketLeftX, pocketRightX, pocketTopY, pocketBottomY;
    int pocketTopMiddleY, pocketBottomMiddleY;
};

inline constexpr LayoutRules kLayout1 = {73, 4, 75, 3, 13.5f, 27.0f, 20, 44, 1006, 567, 28, 52, 997, 558,
                                         41, 983, 64, 546, 56, 555};
inline constexpr LayoutRules kLayout2 = {57, 2, 58, 4, 16.0f, 32.0f, 41, 64, 986, 554, 56, 78, 969, 540,
                                         72, 952, 97, 521, 83, 536};

// The rules of layout 1 or 2; nullptr for any other number.
constexpr const LayoutRules* RulesOf(int layout)
{
    return layout == 1 ? &kLayout1 : layout == 2 ? &kLayout2 : nullptr;
}

// The six pockets, numbered 1 to 6 and stored at index 0 to 5 wherever they are listed: top
// left, top right, bottom left, bottom right, top middle, bottom middle.
inline constexpr int kPocketCount = 6;
struct PocketPoints {
    std::int32_t x[kPocketCount];
    std::int32_t y[kPocketCount];
};
inline PocketPoints ReadPocketPoints(const TableSnapshot& table)
{
    const std::int32_t left = table.pocketLeftX, right = table.pocketRightX, middle = table.pocketMiddleX;
    const std::int32_t top = table.pocketTopY, bottom = table.pocketBottomY;
    return PocketPoints{{left, right, left, right, middle, middle},
                        {top, top, bottom, bottom, table.pocketTopMiddleY, table.pocketBottomMiddleY}};
}

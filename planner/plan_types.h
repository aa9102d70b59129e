#pragma once
// The shot planner's plain values. Frame: SCREEN pixels throughout, the frame of the table
// snapshot's geometry, of the lock's centre and of the ball map. A pixel's position is its
// integer coordinate, as for the measured ball bounds.
#include "vision/table_layout.h"

// Pockets are numbered 1..6 as the aim points: top left, top right, bottom left, bottom right,
// top middle, bottom middle, at the snapshot's pocket reference points; wherever they are
// listed, pocket k is at index k - 1.
inline constexpr int kPockets = kPocketCount;
inline constexpr int kCushions = 6;

struct PlanPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct PlanSegment {
    PlanPoint from;
    PlanPoint to;
};

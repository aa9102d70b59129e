#pragma once
// Ghost-ball aim points and cut angles, and the cue ball's line to an aim point.
//
// - Aim points are ghost-ball points (GhostBallPoint of aim/aim_geometry.h): one ball diameter
//   behind the target's centre on the line from the goal (pocket, or cushion contact) through
//   that centre.
// - Cut angle: the angle in degrees between cue centre -> aim point and target -> goal; a cut
//   of kUnmakeableCutDegrees or more cannot be made. The cue ball's path, cue centre -> aim
//   point, is tested like any path (planner/path_blocking.h) with the target and the cue ball
//   excluded.
#include <cstddef>
#include <cstdint>

#include "planner/plan_types.h"
#include "vision/ball_map.h"

inline constexpr double kUnmakeableCutDegrees = 85.0;
// Room for "切角 84°" or "无法打进" and the terminating NUL, in GBK or in UTF-8 (the builds
// that keep UTF-8 texts).
inline constexpr int kCutLabelSize = 16;

// The ghost ball of the target for `goal`.
PlanPoint GhostBallAim(PlanPoint target, PlanPoint goal, float diameter);

// Angle in degrees (0..180) between cue -> aim and target -> goal; 0 when either has no length.
double CutAngleDegrees(PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal);
bool IsMakeableCut(double degrees);  // 0 <= degrees < kUnmakeableCutDegrees

// Label piece: "切角 N°" with N the whole degrees cut down (so a makeable cut never reads
// 85°), or "无法打进" when the cut cannot be made. Always NUL-terminated when size > 0;
// a piece that does not fit whole is left out, so no character is ever split.
void FormatCutLabel(double degrees, char* text, std::size_t size);
// The same in fewer characters, "切N°" (or "无法打进"), for a label that says more after it.
void FormatShortCutLabel(double degrees, char* text, std::size_t size);

// The cue ball's part of a shot, meaningful while the plan has a cue ball.
struct CueLine {
    float cutDegrees = 0.0f;
    bool makeable = false;       // cutDegrees < kUnmakeableCutDegrees
    bool blocked = false;        // the path cue centre -> aim point
    std::int32_t blocker = BallMap::kNoArea;  // map area in the way, or kUncountedArea
    char label[kCutLabelSize] = {};           // FormatCutLabel of cutDegrees
};

// The cue ball's line from `cue` to `aim` for the target sent towards `goal`.
void FillCueLine(const BallMap& map, PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal, float radius,
                 int targetArea, int cueArea, CueLine* line);

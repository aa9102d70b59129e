/*
 * Computes ghost-ball aim points and the cut angle between the cue ball's approach and the
 * target's way out, and turns a cut into a short label. FillCueLine brings these together for one
 * shot: it measures the cut, judges whether it is makeable, tests the cue ball's path for a
 * blocker and writes the label into the CueLine. Labels are built piece by piece through
 * AppendWhole, so a short buffer loses whole pieces and never half a character.
 */
#include "planner/cut_angle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "aim/aim_geometry.h"
#include "planner/path_blocking.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends a piece only when all of it fits, so that a short buffer never ends inside a
// multi-byte character; false when it did not fit (the caller then stops).
bool AppendWhole(char* text, std::size_t size, std::size_t* used, const char* piece)
{
    const std::size_t length = std::strlen(piece);
    // The +1 keeps room for the NUL; copying length + 1 bytes leaves the text terminated after
    // every piece, so a later piece that does not fit still leaves a valid string.
    if (*used + length + 1 > size) return false;
    std::memcpy(text + *used, piece, length + 1);
    *used += length;
    return true;
}

}  // namespace

PlanPoint GhostBallAim(PlanPoint target, PlanPoint goal, float diameter)
{
    const AimPoint ghost = GhostBallPoint(target.x, target.y, goal.x, goal.y, diameter);
    return {ghost.x, ghost.y};
}

double CutAngleDegrees(PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal)
{
    const double ux = static_cast<double>(aim.x) - cue.x, uy = static_cast<double>(aim.y) - cue.y;
    const double vx = static_cast<double>(goal.x) - target.x, vy = static_cast<double>(goal.y) - target.y;
    // A vector of no length would make atan2(0, 0) the answer; 0 is returned for it instead.
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0)) return 0.0;
    // atan2 of the cross product's size and the dot product gives the unsigned angle 0..180
    // without normalising either vector; for example, at right angles the dot product is 0 and the
    // result is 90.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / kPi;
}

bool IsMakeableCut(double degrees)
{
    // NaN fails the first test, so it is never makeable.
    return degrees >= 0.0 && degrees < kUnmakeableCutDegrees;
}

namespace {

// "无法打进", or `word` followed by the whole degrees cut down and "°".
void FormatCut(double degrees, const char* word, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    std::size_t used = 0;
    if (!IsMakeableCut(degrees)) {
        AppendWhole(text, size, &used, "无法打进");
        return;
    }
    char number[8];
    // floor cuts down, so 84.9 reads 84; a makeable cut is below 85, so the number has at most two
    // digits.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::floor(degrees)));  // 0..84
    const char* const pieces[] = {word, number, "°"};
    for (const char* piece : pieces)
        if (!AppendWhole(text, size, &used, piece)) break;
}

}  // namespace

void FormatCutLabel(double degrees, char* text, std::size_t size)
{
    FormatCut(degrees, "切角 ", text, size);
}

void FormatShortCutLabel(double degrees, char* text, std::size_t size)
{
    FormatCut(degrees, "切", text, size);
}

void FillCueLine(const BallMap& map, PlanPoint cue, PlanPoint aim, PlanPoint target, PlanPoint goal, float radius,
                 int targetArea, int cueArea, CueLine* line)
{
    const double degrees = CutAngleDegrees(cue, aim, target, goal);
    line->cutDegrees = static_cast<float>(degrees);
    line->makeable = IsMakeableCut(degrees);
    line->blocked = PathBlocked(map, cue, aim, radius, targetArea, cueArea, &line->blocker);
    FormatCutLabel(degrees, line->label, sizeof line->label);
}

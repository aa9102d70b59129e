#pragma once
// Ghost-ball aim geometry: for each pocket, the point one ball diameter beyond the locked
// ball's centre on the line from the pocket through that centre.
#include <cstdint>

#include "vision/table_snapshot.h"

// Fills aimPoints (in the order 1 to 6) from the target centre, tag, ball radius and pockets.
void ComputeAimPoints(TableSnapshot& table);

// The ghost ball: where the cue ball's centre must be at contact to send the target (centre
// targetX, targetY) towards a goal, one ball diameter behind the target on the line from the
// goal through it; the target itself when goal and target coincide. For a pocket and a ball
// inside the play area this is the pocket's aim point of ComputeAimPoints. The tag is 0.
AimPoint GhostBallPoint(float targetX, float targetY, float goalX, float goalY, float diameter);

// Number (1..6) of the aim point nearest the pointer; 1 when none is nearer than the
// squared distance 9000; the lower number wins a tie. Aim points and pointer in screen pixels
// of a display that stretches the game by `scale` reach as far as at 1 in the game's pixels:
// 9000·scale².
int NearestAimPoint(const AimPoint (&points)[6], int pointerX, int pointerY, double scale = 1.0);
int NearestAimPoint(const TableSnapshot& table, int pointerX, int pointerY);

// Pixel of an aim coordinate: the whole part below it, plus one when the fraction exceeds 0.5
// (12.5 -> 12, 12.51 -> 13, -223.6 -> -224). Measured from the pixel below, not from zero, so
// that a game on a monitor left of or above the primary one (negative coordinates) gets the same
// pixels as the same game anywhere else.
std::int32_t RoundCoord(float value);

// Whether the pixel lies strictly inside the disc of radius ballRadius - 1 around any aim point.
bool InsideAnyAimDisc(const AimPoint (&points)[6], float ballRadius, std::int32_t x, std::int32_t y);
bool InsideAnyAimDisc(const TableSnapshot& table, std::int32_t x, std::int32_t y);

/*
 * Builds the six ghost-ball aim points for the locked ball, each one ball diameter beyond its
 * centre and away from a pocket, and stores them with the target's tag in the snapshot. It also
 * rounds aim coordinates to pixels and tests a pointer or a pixel against the points. The snapshot
 * overloads of NearestAimPoint and InsideAnyAimDisc read the stored points first, so they see
 * whatever ComputeAimPoints last wrote.
 */
#include "aim/aim_geometry.h"

#include <cmath>

#include "vision/table_layout.h"

namespace {

struct Pocket {
    float x, y;
};

// Offset of one ball diameter from the centre, away from the pocket.
void UnitAway(Pocket pocket, float cx, float cy, float* ux, float* uy)
{
    // ux and uy are magnitudes and never negative; the caller supplies the direction for each
    // pocket. Centre (200, 100) and pocket (0, 0) give d ≈ 223.6, ux ≈ 0.894, uy ≈ 0.447.
    const float adx = std::fabs(pocket.x - cx);
    const float ady = std::fabs(pocket.y - cy);
    const float d = static_cast<float>(std::sqrt(static_cast<double>(adx) * adx + static_cast<double>(ady) * ady));
    if (d == 0.0f) {  // cannot happen for a locked ball; keep the point finite all the same
        *ux = *uy = 0.0f;
        return;
    }
    *ux = adx / d;
    *uy = ady / d;
}

}  // namespace

AimPoint GhostBallPoint(float targetX, float targetY, float goalX, float goalY, float diameter)
{
    const double dx = static_cast<double>(targetX) - goalX, dy = static_cast<double>(targetY) - goalY;
    const double length = std::hypot(dx, dy);
    // The negated test also catches NaN, so a zero or NaN length returns the target instead of
    // dividing by it.
    if (!(length > 0.0)) return AimPoint{targetX, targetY, 0};
    return AimPoint{static_cast<float>(targetX + diameter * dx / length),
                    static_cast<float>(targetY + diameter * dy / length), 0};
}

void ComputeAimPoints(TableSnapshot& table)
{
    const float cx = table.targetX, cy = table.targetY;
    const float radius = table.ballRadius;
    const float distance = radius + radius;
    const std::int32_t tag = table.targetTag;
    const PocketPoints points = ReadPocketPoints(table);
    const float middleX = static_cast<float>(table.pocketMiddleX.Get());
    Pocket pockets[kPocketCount];
    for (int k = 0; k < kPocketCount; ++k) {
        pockets[k] = {static_cast<float>(points.x[k]), static_cast<float>(points.y[k])};
    }
    // Signs of the x and y offsets of the corner pockets 1..4 and the y sign of 5 and 6.
    const float signX[4] = {+1.0f, -1.0f, +1.0f, -1.0f};
    const float signY[6] = {+1.0f, +1.0f, -1.0f, -1.0f, +1.0f, -1.0f};

    for (int k = 0; k < 6; ++k) {
        float ux = 0.0f, uy = 0.0f;
        UnitAway(pockets[k], cx, cy, &ux, &uy);
        float x;
        // The fixed signs point the offset away from pocket 1 when it lies above-left of the
        // centre (smaller x and y), 2 above-right, 3 below-left and 4 below-right. With radius 10
        // and the figures above, x ≈ 200 + 20·0.894 = 217.9 and y ≈ 108.9.
        if (k < 4) {
            x = cx + signX[k] * (distance * ux);
        } else if (cx < middleX) {
            // Middle pockets 5 and 6 lie at middleX, so x moves left for a centre left of it and
            // right for a centre right of it.
            x = cx - distance * ux;
        } else if (cx > middleX) {
            x = cx + distance * ux;
        } else {
            x = cx;
        }
        const float y = cy + signY[k] * (distance * uy);
        table.aimPoints[k].x = x;
        table.aimPoints[k].y = y;
        table.aimPoints[k].tag = tag;
    }
}

int NearestAimPoint(const AimPoint (&points)[6], int pointerX, int pointerY, double scale)
{
    // Squared distances avoid a square root: 9000 is about 94.9 pixels squared, so scale 2 reaches
    // about 189.7 pixels.
    double best = 9000.0 * scale * scale;
    int result = 1;
    for (int k = 0; k < 6; ++k) {
        const double dx = std::fabs(pointerX - static_cast<double>(points[k].x));
        const double dy = std::fabs(pointerY - static_cast<double>(points[k].y));
        const double s = dx * dx + dy * dy;
        if (s < best) {
            best = s;
            result = k + 1;
        }
    }
    return result;
}

namespace {
void LoadAimPoints(const TableSnapshot& table, AimPoint (&points)[6])
{
    for (int k = 0; k < 6; ++k) points[k] = table.aimPoints[k].Load();
}
}  // namespace

int NearestAimPoint(const TableSnapshot& table, int pointerX, int pointerY)
{
    AimPoint points[6];
    LoadAimPoints(table, points);
    return NearestAimPoint(points, pointerX, pointerY);
}

std::int32_t RoundCoord(float value)
{
    // 2.0e9 is below the int32 maximum of about 2.147e9, so the cast after floor cannot overflow;
    // NaN and infinities fail the test and give 0.
    if (!(std::fabs(value) < 2.0e9f)) return 0;  // not a screen coordinate: no undefined conversion
    const float below = std::floor(value);
    const std::int32_t pixel = static_cast<std::int32_t>(below);
    return value - below > 0.5f ? pixel + 1 : pixel;
}

bool InsideAnyAimDisc(const AimPoint (&points)[6], float ballRadius, std::int32_t x, std::int32_t y)
{
    const float r = ballRadius - 1.0f;
    const float r2 = r * r;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (const AimPoint& p : points) {
        const float dx = fx - p.x, dy = fy - p.y;
        if (dx * dx + dy * dy < r2) return true;
    }
    return false;
}

bool InsideAnyAimDisc(const TableSnapshot& table, std::int32_t x, std::int32_t y)
{
    AimPoint points[6];
    LoadAimPoints(table, points);
    return InsideAnyAimDisc(points, table.ballRadius, x, y);
}

// The planner's reading of the map along a path, against a reading of every pixel around it:
// blocked or not, the blocking area, how far a ball runs free and what it touches, on crowded
// tables with balls, touching balls, a thick bar (an obstacle) and more areas than the map lists.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "planner/shot_planner.h"
#include "tests/vision/ball_fixtures.h"
#include "vision/ball_map.h"

namespace {

using namespace ball_fixtures;

struct Table {
    PixelImage image;
    TableSnapshot table;
    BallMap map;
    PlanPoint pockets[kPockets];
};

// A layout-1 table at window corner (left, top) with the balls, a thick black bar and, when `many`,
// a grid of 60 small balls (more areas than the map lists).
void Build(Table* t, int left, int top, bool many)
{
    t->image = PaintTable(TableScene{1, 0, {}});
    const double balls[][2] = {{500, 300}, {527, 300}, {200, 150}, {820, 420}, {60, 80}, {960, 530}, {513, 90}, {700, 200}};
    const std::uint32_t colours[] = {kRed, kBlue, kYellow, kPurple};
    int c = 0;
    for (const auto& b : balls) PaintShadedBall(t->image, b[0], b[1], 13.5, colours[c++ % 4]);
    t->image.FillRect(300, 380, 330, 520, kBlack);
    if (many) {
        for (int i = 0; i < 60; ++i) PaintShadedBall(t->image, 90 + (i % 12) * 72, 120 + (i / 12) * 80, 13.0, kBlue);
    }
    ASSERT_TRUE(FindTable(t->table, t->image, left, top));
    ASSERT_TRUE(t->map.Build(t->table, t->image.View()));
    PlanPocketPoints(t->table, t->pockets);
}

// Every mapped pixel around the segment, read row by row, left to right.
template <typename Pixel>
void ReadAround(const BallMap& map, PlanPoint a, PlanPoint b, double r, Pixel pixel)
{
    const long long top = static_cast<long long>(std::floor(std::min(a.y, b.y) - r)) - 2;
    const long long bottom = static_cast<long long>(std::ceil(std::max(a.y, b.y) + r)) + 2;
    const long long left = static_cast<long long>(std::floor(std::min(a.x, b.x) - r)) - 2;
    const long long right = static_cast<long long>(std::ceil(std::max(a.x, b.x) + r)) + 2;
    for (long long y = top; y <= bottom; ++y)
        for (long long x = left; x <= right; ++x) {
            const int area = map.AreaAt(x, y);
            if (area != BallMap::kNoArea) pixel(static_cast<double>(x), static_cast<double>(y), area);
        }
}

bool NearSegment(double x, double y, PlanPoint a, PlanPoint b, double r)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, wx = x - a.x, wy = y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp((wx * dx + wy * dy) / l2, 0.0, 1.0) : 0.0;
    const double ex = wx - t * dx, ey = wy - t * dy;
    return ex * ex + ey * ey <= r * r * (1 + 1e-12);
}

void CompareAlongRandomPaths(const Table& t, unsigned seed, int paths)
{
    std::mt19937 random(seed);
    const double x0 = t.table.playLeft, x1 = t.table.playRight, y0 = t.table.playTop, y1 = t.table.playBottom;
    std::uniform_real_distribution<double> ux(x0 - 10, x1 + 10), uy(y0 - 10, y1 + 10), length(0, 420), turn(0, 6.2832);
    std::uniform_int_distribution<int> choose(-1, t.map.AreaCount() - 1);
    int blockedSeen = 0, touchedSeen = 0;
    for (int i = 0; i < paths; ++i) {
        // End points on quarter pixels: exact as floats, so that no build can read them with more
        // precision in one place than in another.
        const auto quarter = [](double v) { return static_cast<float>(std::round(v * 4.0) / 4.0); };
        const PlanPoint a{quarter(ux(random)), quarter(uy(random))};
        const double l = i % 10 == 0 ? 0.0 : length(random), angle = turn(random);
        // Some paths along the axes, where pixels lie exactly one radius away.
        const double snapped = i % 4 == 0 ? std::round(angle / 1.5708) * 1.5708 : angle;
        const PlanPoint b{quarter(a.x + l * std::cos(snapped)), quarter(a.y + l * std::sin(snapped))};
        const int excludeA = choose(random), excludeB = choose(random);
        const PlanPoint* pocket = i % 3 == 0 ? &t.pockets[i % kPockets] : nullptr;
        const double r = 13.5;

        // Blocked: the first pixel row by row within r, not excluded, not in the pocket's mouth.
        int wantBlocker = BallMap::kNoArea;
        ReadAround(t.map, a, b, r, [&](double x, double y, int area) {
            if (wantBlocker != BallMap::kNoArea || area == excludeA || area == excludeB) return;
            if (pocket != nullptr && std::hypot(x - pocket->x, y - pocket->y) <= 2 * r) return;
            if (WithinReach(x, y, a, b, r)) wantBlocker = area;
        });
        int blocker = 12345;
        const bool blocked = PathBlocked(t.map, a, b, 13.5f, excludeA, excludeB, &blocker, pocket);
        ASSERT_EQ(blocked, wantBlocker != BallMap::kNoArea) << "path " << i;
        ASSERT_EQ(blocker, wantBlocker) << "path " << i;
        blockedSeen += blocked ? 1 : 0;

        // Free run: the least distance at which the centre comes within r of such a pixel
        // (outside every mouth), the first pixel row by row on a tie.
        const double l2 = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        double wantRun = l2;
        int wantArea = BallMap::kNoArea;
        if (l2 > 0) {
            const double dx = (double(b.x) - a.x) / l2, dy = (double(b.y) - a.y) / l2;
            ReadAround(t.map, a, b, r, [&](double x, double y, int area) {
                if (area == excludeA || area == excludeB || !NearSegment(x, y, a, b, r)) return;
                for (const PlanPoint& p : t.pockets)
                    if (std::hypot(x - p.x, y - p.y) <= 2 * r) return;
                const double along = (x - a.x) * dx + (y - a.y) * dy;
                const double across2 = std::max(0.0, (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y) - along * along);
                const double first = std::max(0.0, along - std::sqrt(std::max(0.0, r * r - across2)));
                if (first < wantRun - 1e-9 || (wantArea == BallMap::kNoArea && first <= wantRun + 1e-9)) {
                    wantRun = std::min(first, wantRun);
                    wantArea = area;
                }
            });
        } else {
            wantRun = 0.0;
        }
        int area = 12345;
        const double run = FreeRun(t.map, t.pockets, a, b, 13.5f, excludeA, excludeB, &area);
        ASSERT_NEAR(run, wantRun, 1e-6) << "path " << i;
        if (l2 > 0) {
            ASSERT_EQ(area, wantArea) << "path " << i << " run " << run;
        }
        touchedSeen += area != BallMap::kNoArea ? 1 : 0;
    }
    EXPECT_GT(blockedSeen, paths / 10) << "the paths met balls";
    EXPECT_GT(touchedSeen, paths / 10);
    EXPECT_LT(blockedSeen, paths) << "and missed them";
}

TEST(PathReading, AgreesWithAReadingOfEveryPixelAroundThePath)
{
    Table t;
    Build(&t, 0, 0, false);
    ASSERT_EQ(t.map.UncountedAreas(), 0);
    ASSERT_GE(t.map.AreaCount(), 9) << "balls, the touching pair and the bar";
    CompareAlongRandomPaths(t, 1, 400);

    Table moved;  // a window off the screen's origin, partly at negative coordinates
    Build(&moved, -300, 45, false);
    CompareAlongRandomPaths(moved, 2, 200);
}

TEST(PathReading, AgreesAlsoWithMoreAreasThanTheMapLists)
{
    Table t;
    Build(&t, 0, 0, true);
    ASSERT_GT(t.map.UncountedAreas(), 0) << "some areas beyond the list";
    CompareAlongRandomPaths(t, 3, 200);
}

}  // namespace

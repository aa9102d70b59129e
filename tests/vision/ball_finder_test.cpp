// The shape-based ball finder on small painted fixtures: touching balls, balls cut by the play
// area's edge, thin things over and beside balls, discs of the wrong size, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/vision/ball_fixtures.h"
#include "tools/painter/ball_palette.h"
#include "vision/ball_finder.h"
#include "vision/table_layout.h"

namespace {

using ball_fixtures::FindTable;
using ball_fixtures::RadiusOf;

// Paints table pictures with the fixture painter, adds balls and clutter such as sticks, lines and
// rings, then runs BallFinder on them and checks the balls and obstacles it reports. FindAll is
// the shared path: it locates the table, checks the layout, builds PixelTests from the snapshot
// and picture, calls Find over the whole picture, and copies out Balls and Obstacles. The
// table-driven test paints each FixtureCase through PaintCase and then its clutter function. The
// other tests paint single scenes to check the size limits, thin marks, per-ball labels, the
// searched rectangle, refused input, and random captures whose play area reaches past the picture.
constexpr std::uint32_t kStick = kCueStickColour;
constexpr std::uint32_t kLine = MakeColour(230, 230, 230);

struct Spot {
    double x, y;
};

// A bar of the given width between two points (the pixels whose centres lie within width / 2
// of the segment), as a stick or a painted line.
void PaintBar(PixelImage& image, Spot a, Spot b, double width, std::uint32_t colour)
{
    const double vx = b.x - a.x, vy = b.y - a.y, length2 = vx * vx + vy * vy;
    // The scan box is padded by the full width on each side, twice the half-width the distance
    // test needs, so every pixel the bar can reach is visited; floor and ceil keep fractional ends
    // inside the box.
    const int left = static_cast<int>(std::floor(std::min(a.x, b.x) - width)), right = static_cast<int>(std::ceil(std::max(a.x, b.x) + width));
    const int top = static_cast<int>(std::floor(std::min(a.y, b.y) - width)), bottom = static_cast<int>(std::ceil(std::max(a.y, b.y) + width));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // t is the pixel centre's projection onto the segment as a fraction of its length,
            // clamped to 0..1 so pixels beyond either end measure to the nearer endpoint, which
            // gives the bar round ends.
            const double t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / length2, 0.0, 1.0);
            const double dx = x - (a.x + t * vx), dy = y - (a.y + t * vy);
            // Compares squared distances with (width / 2) squared to avoid a square root: for
            // width 6 the limit is 9, so a pixel 3 px from the axis is still painted.
            if (dx * dx + dy * dy <= width * width / 4.0) image.SetPixel(x, y, colour);
        }
}

// A ring of the given thickness: the ghost-ball outline some games draw.
void PaintRing(PixelImage& image, Spot c, double radius, double thickness, std::uint32_t colour)
{
    // The loop bounds truncate c ± (radius + thickness), which is half a thickness wider than the
    // painted band needs on each side.
    for (int y = static_cast<int>(c.y - radius - thickness); y <= static_cast<int>(c.y + radius + thickness); ++y)
        for (int x = static_cast<int>(c.x - radius - thickness); x <= static_cast<int>(c.x + radius + thickness); ++x) {
            const double d = std::hypot(x - c.x, y - c.y);
            // Keeps pixels whose centre distance is within half the thickness of the radius:
            // radius 13.5 with thickness 2 paints distances from 12.5 to 14.5.
            if (std::fabs(d - radius) <= thickness / 2.0) image.SetPixel(x, y, colour);
        }
}

// Holds the finder's ball and obstacle lists by value, so a test can check them after the finder
// itself is gone.
struct Found {
    std::vector<FoundBall> balls;
    std::vector<FoundObstacle> obstacles;
};

// Uses EXPECT rather than ASSERT, so a missing table, a wrong layout or a failed Find is recorded,
// but the function still returns whatever the finder holds.
Found FindAll(const PixelImage& image, int layout)
{
    TableSnapshot table;
    EXPECT_TRUE(FindTable(table, image));
    EXPECT_EQ(table.layout, layout);
    BallFinder finder;
    // The span runs from 0,0 to width - 1, height - 1, so its corners are inclusive pixel
    // coordinates.
    EXPECT_TRUE(finder.Find(PixelTests::From(table, image.View()), PixelSpan{0, 0, image.width - 1, image.height - 1}));
    return Found{finder.Balls(), finder.Obstacles()};
}

// The worst distance from each truth centre to the nearest ball found, and whether every
// ball found is near some truth centre (no false ball).
double WorstError(const std::vector<FoundBall>& balls, const std::vector<Spot>& truth)
{
    // For each truth centre it takes the distance to the closest found ball and returns the
    // largest of these; with no balls found, each best stays at 1e9 and fails any tolerance, and
    // an empty truth list returns 0.
    double worst = 0.0;
    for (const Spot& t : truth) {
        double best = 1e9;
        for (const FoundBall& b : balls) best = std::min(best, std::hypot(b.x - t.x, b.y - t.y));
        worst = std::max(worst, best);
    }
    return worst;
}

// One row of the table-driven test: layout picks the ball radius, lit picks the shaded painter
// with stripes, balls holds the true centres with the cue ball first, and clutter paints the extra
// marks after the balls.
struct FixtureCase {
    std::string name;
    int layout;
    bool lit;
    std::vector<Spot> balls;
    void (*clutter)(PixelImage&, const std::vector<Spot>&, double radius);
};

void NoClutter(PixelImage&, const std::vector<Spot>&, double) {}
void StickOnFirst(PixelImage& image, const std::vector<Spot>& balls, double r)
{
    // The stick's tip touches the first ball's rim, lying back to the lower left: 6 px wide.
    const double a = 2.4;
    // The tip sits on the rim at angle a, and the bar runs 250 px further along that same
    // direction, so the stick leaves the ball radially.
    const Spot tip{balls[0].x + r * std::cos(a), balls[0].y + r * std::sin(a)};
    PaintBar(image, tip, Spot{tip.x + 250 * std::cos(a), tip.y + 250 * std::sin(a)}, 6.0, kStick);
}
void StickAcrossFirst(PixelImage& image, const std::vector<Spot>& balls, double)
{
    // A 9-pixel bar right across the first ball, as a stick lying over it.
    PaintBar(image, Spot{balls[0].x - 60, balls[0].y - 25}, Spot{balls[0].x + 60, balls[0].y + 25}, 9.0, kStick);
}
void AimLineFromFirst(PixelImage& image, const std::vector<Spot>& balls, double r)
{
    // A 1-px line starts at the first ball's rightmost rim point, 0.4 px below centre, and runs to
    // 300 px right and 80 px down.
    PaintBar(image, Spot{balls[0].x + r, balls[0].y + 0.4}, Spot{balls[0].x + 300, balls[0].y + 80}, 1.0, kLine);
}
void GhostBesideFirst(PixelImage& image, const std::vector<Spot>& balls, double r)
{
    // The ghost-ball outline where the cue ball would meet the first ball, touching it.
    PaintRing(image, Spot{balls[0].x - 2 * r, balls[0].y + 3}, r, 2.0, kLine);
}
void BaulkLineThrough(PixelImage& image, const std::vector<Spot>& balls, double)
{
    // A vertical 2-px line at the first ball's x + 4, from y 60 to 540, crosses that ball just
    // right of its centre; the second ball lies about 36 px to its right, off the line.
    PaintBar(image, Spot{balls[0].x + 4, 60}, Spot{balls[0].x + 4, 540}, 2.0, kLine);
}

void PaintCase(PixelImage& image, const FixtureCase& c)
{
    const double r = RadiusOf(c.layout);
    for (std::size_t i = 0; i < c.balls.size(); ++i) {
        // Index 0 is the cue ball; the others take pool colours by i % 15 + 1, so numbers cycle
        // from 1 to 15 and index 15 reuses number 1.
        const std::uint32_t colour = i == 0 ? kCueBallColour : PoolBallColour(static_cast<int>(i % 15) + 1);
        if (c.lit) {
            LitBall ball;
            ball.centreX = c.balls[i].x;
            ball.centreY = c.balls[i].y;
            ball.radius = r;
            // On the lit path a striped number is painted with the stripe-cap colour as its body
            // and its own colour as the stripe; the cue ball is never striped.
            ball.colour = PoolBallStriped(static_cast<int>(i % 15) + 1) && i != 0 ? kStripeCapColour : colour;
            ball.striped = i != 0 && PoolBallStriped(static_cast<int>(i % 15) + 1);
            ball.stripeColour = colour;
            PaintLitBall(image, ball);
        } else {
            PaintBall(image, PaintedBall{c.balls[i].x, c.balls[i].y, r, colour});
        }
    }
}

std::vector<Spot> Rack(double x, double y, double r, double gap)
{
    std::vector<Spot> spots;
    // Five rows holding 1 to 5 spots, 15 in all; rows step along x by step·√3/2 and each row is
    // centred on y, so with gap 0 every pair of neighbours is exactly 2r apart and touching.
    const double step = 2 * r + gap;
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k <= row; ++k)
            spots.push_back(Spot{x + row * step * std::sqrt(3.0) / 2, y + (k - row / 2.0) * step});
    return spots;
}

TEST(BallFinder, FindsEveryBallOfTheFixtureWithItsCentreAndNothingElse)
{
    const double r1 = RadiusOf(1), r2 = RadiusOf(2);
    // The play-edge coordinates place the cushion case exactly one radius inside the left edge and
    // the cut case with 4 px of the ball above the top edge.
    const int playLeft1 = kLayout1.playLeft, playTop2 = kLayout2.playTop;
    const std::vector<FixtureCase> cases = {
        {"lone ball", 1, false, {{300.3, 200.7}}, NoClutter},
        {"lone lit ball", 2, true, {{500.6, 300.2}}, NoClutter},
        {"frozen pair", 1, false, {{400.2, 250.4}, {400.2 + 2 * r1, 250.4}}, NoClutter},
        {"frozen pair, diagonal, lit", 2, true, {{400.5, 250.5}, {400.5 + 2 * r2 * 0.6, 250.5 + 2 * r2 * 0.8}}, NoClutter},
        {"three touching", 1, false, {{600, 300}, {600 + 2 * r1, 300}, {600 + r1, 300 - r1 * std::sqrt(3.0)}}, NoClutter},
        {"three touching, lit", 2, true, {{600, 300}, {600 + 2 * r2, 300}, {600 + r2, 300 - r2 * std::sqrt(3.0)}}, NoClutter},
        {"rack", 1, false, Rack(650, 300, r1, 0.0), NoClutter},
        {"rack, lit", 2, true, Rack(600, 300, r2, 0.0), NoClutter},
        {"frozen to the left cushion", 1, false, {{playLeft1 + r1, 300.0}}, NoClutter},
        {"cut by the top edge", 2, true, {{500.0, playTop2 + r2 - 4.0}}, NoClutter},
        {"stick touching", 1, false, {{420.3, 260.6}, {600, 300}}, StickOnFirst},
        {"stick touching, lit", 2, true, {{420.3, 260.6}, {600, 300}}, StickOnFirst},
        {"stick across", 1, false, {{420.5, 260.5}}, StickAcrossFirst},
        {"aim line from the rim", 1, true, {{420.5, 260.5}}, AimLineFromFirst},
        {"ghost outline touching", 2, false, {{500.5, 300.5}}, GhostBesideFirst},
        {"baulk line through", 2, true, {{300.5, 300.5}, {340.2, 200.7}}, BaulkLineThrough},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableScene scene;
        scene.layout = c.layout;
        PixelImage image = PaintTable(scene);
        PaintCase(image, c);
        // Clutter is painted after the balls, so it lies over them.
        c.clutter(image, c.balls, RadiusOf(c.layout));
        const Found found = FindAll(image, c.layout);
        EXPECT_EQ(found.balls.size(), c.balls.size());
        // The centre tolerance is 1 px for lit balls and 0.5 px for flat ones.
        EXPECT_LE(WorstError(found.balls, c.balls), c.lit ? 1.0 : 0.5);
        // No case may yield an obstacle, so sticks, lines and rings touching or crossing balls
        // must all be dropped.
        EXPECT_TRUE(found.obstacles.empty());
        // Each found diameter, rounded to whole pixels, must pass FitsBallSize against the
        // layout's expected diameter.
        for (const FoundBall& b : found.balls) EXPECT_TRUE(FitsBallSize(static_cast<float>(2 * RadiusOf(c.layout)), static_cast<int>(std::lround(2 * b.radius))));
    }
}

TEST(BallFinder, DiscsOutsideTheSizeToleranceAreObstaclesNeverBalls)
{
    // Layout 1 locks 24..29 pixels: a 23 and a 30-pixel disc are thick things, not balls.
    for (double diameter : {23.0, 30.0, 40.0}) {
        SCOPED_TRACE(diameter);
        TableScene scene;
        scene.layout = 1;
        // A flat red disc; each size must come back as exactly one obstacle whose left and right
        // edges lie within 1.5 px of the disc's.
        scene.balls = {PaintedBall{400.5, 300.5, diameter / 2, MakeColour(220, 30, 30)}};
        const Found found = FindAll(PaintTable(scene), 1);
        EXPECT_TRUE(found.balls.empty());
        ASSERT_EQ(found.obstacles.size(), 1u);
        EXPECT_NEAR(found.obstacles[0].left, 400.5 - diameter / 2, 1.5);
        EXPECT_NEAR(found.obstacles[0].right, 400.5 + diameter / 2, 1.5);
    }
}

TEST(BallFinder, ThinThingsAloneAreNeitherBallsNorObstacles)
{
    TableScene scene;
    scene.layout = 1;
    PixelImage image = PaintTable(scene);
    // Each mark is thinner than a ball: the widest bar is 11 px, the ring band 2 px and the spot 6
    // px across, and none may be reported as anything.
    PaintBar(image, {100, 100}, {700, 400}, 11.0, kStick);    // the stick's butt at its widest
    PaintBar(image, {100, 500}, {900, 450}, 1.0, kLine);      // an aiming line
    PaintRing(image, {800, 200}, 13.5, 2.0, kLine);           // a ghost outline
    PaintBall(image, PaintedBall{300, 450, 3.0, kLine});      // a spot
    const Found found = FindAll(image, 1);
    EXPECT_TRUE(found.balls.empty());
    EXPECT_TRUE(found.obstacles.empty());
}

TEST(BallFinder, LabelsGiveEachTouchingBallItsOwnPixelsAndThinThingsNone)
{
    TableScene scene;
    scene.layout = 1;
    PixelImage image = PaintTable(scene);
    // Centres 27 px apart with radius 13.5 make the discs touch at x = 413.5, so 412 and 415 fall
    // on either side of the contact point.
    PaintBall(image, PaintedBall{400, 300, 13.5, kCueBallColour});
    PaintBall(image, PaintedBall{427, 300, 13.5, PoolBallColour(3)});
    // The stick runs from the left ball's rim leftward to x 150, joined to that ball.
    PaintBar(image, {400 - 13.5, 300}, {150, 300}, 6.0, kStick);
    TableSnapshot table;
    ASSERT_TRUE(FindTable(table, image));
    BallFinder finder;
    ASSERT_TRUE(finder.Find(PixelTests::From(table, image.View()), PixelSpan{0, 0, 1023, 579}));
    ASSERT_EQ(finder.Balls().size(), 2u);
    const int left = finder.BallAt(400, 300), right = finder.BallAt(427, 300);
    EXPECT_NE(left, BallFinder::kNone);
    EXPECT_NE(right, BallFinder::kNone);
    EXPECT_NE(left, right);
    EXPECT_EQ(finder.BallAt(412, 300), left);   // this side of the contact point
    EXPECT_EQ(finder.BallAt(415, 300), right);  // that side
    EXPECT_EQ(finder.BallAt(300, 300), BallFinder::kNone);  // the stick
    EXPECT_EQ(finder.ObstacleAt(300, 300), BallFinder::kNone);
    EXPECT_EQ(finder.BallAt(600, 300), BallFinder::kNone);  // cloth
}

TEST(BallFinder, SearchesOnlyTheRectangleAskedForAndRefusesWhatItCannotRead)
{
    TableScene scene;
    scene.layout = 2;
    // The two balls are 400 px apart, and the span 200..400 covers only the left one.
    scene.balls = {PaintedBall{300, 300, 16.0, kCueBallColour}, PaintedBall{700, 300, 16.0, kCueBallColour}};
    const PixelImage image = PaintTable(scene);
    TableSnapshot table;
    ASSERT_TRUE(FindTable(table, image));
    const PixelTests tests = PixelTests::From(table, image.View());
    BallFinder finder;
    ASSERT_TRUE(finder.Find(tests, PixelSpan{200, 200, 400, 400}));
    ASSERT_EQ(finder.Balls().size(), 1u);
    EXPECT_NEAR(finder.Balls()[0].x, 300.0, 0.5);
    EXPECT_EQ(finder.BallAt(700, 300), BallFinder::kNone);
    // An empty rectangle, one off the capture: nothing, and no failure.
    EXPECT_TRUE(finder.Find(tests, PixelSpan{5, 5, 4, 4}));
    // Balls is empty after this call, so each Find replaces the earlier results rather than adding
    // to them.
    EXPECT_TRUE(finder.Balls().empty());
    // A span lying wholly outside the capture, at negative coordinates, is also accepted and finds
    // nothing.
    EXPECT_TRUE(finder.Find(tests, PixelSpan{-5000, -5000, -4000, -4000}));
    EXPECT_TRUE(finder.Balls().empty());
    // No layout, no pixels.
    PixelTests noLayout = tests;
    // Layout 0 makes Find return false, as does a null pixel pointer below.
    noLayout.layout = 0;
    EXPECT_FALSE(finder.Find(noLayout, PixelSpan{0, 0, 1023, 579}));
    PixelTests noPixels = tests;
    noPixels.image.bits = nullptr;
    EXPECT_FALSE(finder.Find(noPixels, PixelSpan{0, 0, 1023, 579}));
    // A refused Find also leaves Balls empty.
    EXPECT_TRUE(finder.Balls().empty());
}

TEST(BallFinder, RandomPicturesNeverCrashOrReadOutsideTheCapture)
{
    // Small captures of noise, blobs and lines in random places, with play areas that reach
    // beyond the capture: the sanitizers catch any read outside it.
    std::mt19937 random(20261213);
    for (int round = 0; round < 60; ++round) {
        // Widths run from 20 to 319 px and heights from 20 to 219 px.
        const int width = 20 + static_cast<int>(random() % 300), height = 20 + static_cast<int>(random() % 200);
        PixelImage image(width, height, kClothLayout1);
        for (int k = 0; k < 40; ++k) {
            const double x = random() % width, y = random() % height, r = 1 + random() % 30;
            // Masking to the low 24 bits gives a random colour with a zero top byte.
            const std::uint32_t colour = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
            if (random() % 2) PaintBall(image, PaintedBall{x, y, r, colour});
            else PaintBar(image, {x, y}, {x + static_cast<double>(random() % 80), y + static_cast<double>(random() % 80)}, 1 + random() % 20, colour);
        }
        // Scatters single random pixels over about one tenth of the area.
        for (int k = 0; k < width * height / 10; ++k)
            image.SetPixel(static_cast<int>(random() % width), static_cast<int>(random() % height), static_cast<std::uint32_t>(random()) & 0xFFFFFF);
        PixelTests tests;
        tests.image = image.View();
        tests.layout = 1 + static_cast<int>(random() % 2);
        // playLeft and playTop range from 0 to -49, and playRight and playBottom from 25 below to
        // 24 above the picture size, so the play area may overhang the picture or stop short of
        // it.
        tests.playLeft = -static_cast<int>(random() % 50);
        tests.playTop = -static_cast<int>(random() % 50);
        tests.playRight = width + static_cast<int>(random() % 50) - 25;
        tests.playBottom = height + static_cast<int>(random() % 50) - 25;
        tests.ballDiameter = tests.layout == 1 ? 27.0f : 32.0f;
        BallFinder finder;
        // The span overhangs the picture by 10 px on every side, and Find must still succeed.
        ASSERT_TRUE(finder.Find(tests, PixelSpan{-10, -10, width + 10, height + 10}));
        for (const FoundBall& b : finder.Balls()) {
            // Every ball centre must lie within the picture's bounds.
            EXPECT_GE(b.x, 0.0f);
            EXPECT_LT(b.x, static_cast<float>(width));
            EXPECT_GE(b.y, 0.0f);
            EXPECT_LT(b.y, static_cast<float>(height));
        }
        for (const FoundObstacle& o : finder.Obstacles()) {
            // Every obstacle box must keep its edges in order.
            EXPECT_LE(o.left, o.right);
            EXPECT_LE(o.top, o.bottom);
        }
    }
}

}  // namespace

// The strokes of planner/stroke_plan.h and the next-shot map of planner/next_shot_map.h: the
// game's layouts in metres against their pixels; the map against the chooser's own ranking at
// grid points; strokes that need pace, that stop or draw for the next ball, that keep the cue
// ball out of the pocket the obvious pace sends it into, that pot the last ball in the middle of
// their working range; the ranking by value; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "planner/next_shot_map.h"
#include "planner/cut_angle.h"
#include "planner/pockets_and_cushions.h"
#include "planner/pot_chance.h"
#include "planner/shot_strokes.h"
#include "planner/stroke_plan.h"
#include "planner/table_shots.h"
#include "planner/table_sim.h"
#include "tests/planner/stroke_tables.h"
#include "tests/planner/table_geometry.h"

namespace {

using physics::Vec2;
using stroke_tables::FreePlace;
using stroke_tables::Random;
using stroke_tables::RunStroke;
using stroke_tables::ToVec;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PlanPoint At(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// A layout's table with its balls and cue ball, the chooser's settings for a level and the
// strokes' for the same level.
struct Scene {
    MetreTable table;
    std::vector<TableBall> balls;
    PlanPoint cue;
    TableShotSettings settings;
    StrokeSettings strokes;
    explicit Scene(double sigmaDegrees, int layout = 1)
    {
        LayoutMetreTable(layout, &table);
        settings = MetreShotSettings(table, sigmaDegrees);
        strokes.speedSpread = SpeedSpreadForSigma(sigmaDegrees);
        strokes.tipSpread = TipSpreadForSigma(sigmaDegrees);
    }
    int Count() const { return static_cast<int>(balls.size()); }
    // The chooser's candidates, in its order.
    std::vector<TableShot> Candidates() const
    {
        std::vector<TableShot> found;
        const BallsOnTable on{cue, balls.data(), Count(), settings.radius};
        BuildTableShots(cue, balls.data(), Count(), table.pockets, table.cushions, settings, PathTest{BallsBlockPath, &on},
                        ShotSink{[](void* list, const TableShot& s) { static_cast<std::vector<TableShot>*>(list)->push_back(s); },
                                 &found});
        return found;
    }
    // The chooser's straight shot of `ball` into `pocket`.
    TableShot Straight(int ball, int pocket) const
    {
        for (const TableShot& s : Candidates())
            if (s.kind == ShotKind::Straight && s.ball == ball && s.pocket == pocket) return s;
        ADD_FAILURE() << "no straight shot of ball " << ball << " into pocket " << pocket;
        return {};
    }
    Stroke Plan(const TableShot& shot, StrokePlanner* planner) const
    {
        EXPECT_TRUE(planner->SetTable(table, cue, balls.data(), Count(), settings, strokes));
        return planner->Plan(shot);
    }
};

// ---------------------------------------------------------------------------------------------
// The table in metres.

TEST(MetreTable, LayoutsFromTheGamePixels)
{
    struct Case {
        int layout;
        double pixelRadius, ballRadius, lengthPixels, widthPixels;
    };
    const Case cases[] = {{1, 13.5, 0.028575, 969, 506}, {2, 16.0, 0.02625, 913, 462}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        MetreTable t;
        ASSERT_TRUE(LayoutMetreTable(c.layout, &t));
        const double scale = c.ballRadius / c.pixelRadius;
        EXPECT_DOUBLE_EQ(t.metresPerPixel, scale);
        EXPECT_DOUBLE_EQ(t.sim.radius, c.ballRadius);
        EXPECT_EQ(t.sim.xMin, 0.0);
        EXPECT_EQ(t.sim.yMin, 0.0);
        EXPECT_NEAR(t.sim.xMax, c.lengthPixels * scale, 1e-12);
        EXPECT_NEAR(t.sim.yMax, c.widthPixels * scale, 1e-12);
        EXPECT_EQ(t.sim.pocketCount, kPockets);
        // The chooser's pockets and cushions of a snapshot of the layout (window at the origin),
        // moved to the play area's corner and scaled, are the table's.
        TableSnapshot snapshot;
        table_geometry::SetTableGeometry(snapshot, c.layout);
        PlanPoint pixels[kPockets];
        PlanPocketPoints(snapshot, pixels);
        Cushion cushions[kCushions];
        CushionsOf(snapshot, cushions);
        const double left = snapshot.playLeft.Get(), top = snapshot.playTop.Get();
        for (int k = 0; k < kPockets; ++k) {
            EXPECT_NEAR(t.sim.pockets[k].x, (pixels[k].x - left) * scale, 1e-9) << k;
            EXPECT_NEAR(t.sim.pockets[k].y, (pixels[k].y - top) * scale, 1e-9) << k;
            EXPECT_NEAR(t.pockets[k].x, t.sim.pockets[k].x, 1e-6);
            EXPECT_NEAR(t.pockets[k].y, t.sim.pockets[k].y, 1e-6);
        }
        for (int k = 0; k < kCushions; ++k) {
            const bool alongX = cushions[k].side == CushionSide::Top || cushions[k].side == CushionSide::Bottom;
            const double origin = alongX ? top : left, spanOrigin = alongX ? left : top;
            EXPECT_EQ(t.cushions[k].number, cushions[k].number);
            EXPECT_EQ(t.cushions[k].side, cushions[k].side);
            EXPECT_NEAR(t.cushions[k].line, (cushions[k].line - origin) * scale, 1e-6) << k;
            EXPECT_NEAR(t.cushions[k].spanFrom, (cushions[k].spanFrom - spanOrigin) * scale, 1e-6) << k;
            EXPECT_NEAR(t.cushions[k].spanTo, (cushions[k].spanTo - spanOrigin) * scale, 1e-6) << k;
            EXPECT_EQ(t.cushions[k].firstPocket, cushions[k].firstPocket);
            EXPECT_EQ(t.cushions[k].secondPocket, cushions[k].secondPocket);
        }
    }
    // Layout 1 is a pool table of about 2.05 x 1.07 m.
    MetreTable pool;
    ASSERT_TRUE(LayoutMetreTable(1, &pool));
    EXPECT_NEAR(pool.sim.xMax, 2.051, 0.001);
    EXPECT_NEAR(pool.sim.yMax, 1.071, 0.001);
    // Any other layout: refused, the table left as it was.
    MetreTable untouched;
    untouched.metresPerPixel = 7.0;
    EXPECT_FALSE(LayoutMetreTable(0, &untouched));
    EXPECT_FALSE(LayoutMetreTable(3, &untouched));
    EXPECT_EQ(untouched.metresPerPixel, 7.0);
    EXPECT_FALSE(LayoutMetreTable(1, nullptr));
}

TEST(MetreTable, CueBallFits)
{
    MetreTable t;
    ASSERT_TRUE(LayoutMetreTable(1, &t));
    const double r = t.sim.radius;
    const std::vector<TableBall> balls = {{At(1.0, 0.5), true}};
    struct Case {
        const char* what;
        PlanPoint at;
        bool fits;
    };
    const Case cases[] = {
        {"open cloth", At(0.5, 0.5), true},
        {"touching the ball", At(1.0 + 2.0 * r + 1e-6, 0.5), true},
        {"over the ball", At(1.0 + 1.9 * r, 0.5), false},
        {"on the top cushion line", At(0.5, r + 1e-6), true},
        {"beyond the top cushion line", At(0.5, 0.9 * r), false},
        {"beyond the right cushion line", At(t.sim.xMax - 0.9 * r, 0.5), false},
        {"in a pocket's drop disc", At(t.sim.pockets[0].x + 0.5 * r, t.sim.pockets[0].y + 0.5 * r), false},
        {"not a number", At(kNaN, 0.5), false},
        {"far off", At(1e30, 0.5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(CueBallFits(t, balls.data(), 1, c.at), c.fits) << c.what;
}

// A ball behind a cushion line in a pocket's mouth (past the line, no cushion there) that heads
// out of the mouth along the rail meets the jaw, the cushion's end, and never comes to rest
// inside the rail: it drops, or it stops in the mouth or within the cushion lines, where a new
// run takes it.
TEST(PocketJaws, ABallPastTheCushionLineStaysInTheMouth)
{
    for (int layout = 1; layout <= 2; ++layout)
        for (int pocket = 0; pocket < kPockets; ++pocket)
            for (double heading : {0.0, 20.0, -20.0, 160.0, 180.0, 200.0, 90.0, 270.0})
                for (double speed : {0.1, 0.2, 0.6}) {
                SCOPED_TRACE(testing::Message() << "layout " << layout << " pocket " << pocket + 1 << " heading " << heading
                                                << " speed " << speed);
                MetreTable t;
                ASSERT_TRUE(LayoutMetreTable(layout, &t));
                const double r = t.sim.radius;
                const Vec2 p = t.sim.pockets[pocket];
                // Past the nearest cushion line, 1.5 radii from the pocket point.
                const double lines[4] = {t.sim.xMin + r, t.sim.xMax - r, t.sim.yMin + r, t.sim.yMax - r};
                int side = 0;
                double nearest = 1e9;
                for (int k = 0; k < 4; ++k) {
                    const double d = std::fabs((k < 2 ? p.x : p.y) - lines[k]);
                    if (d < nearest) {
                        nearest = d;
                        side = k;
                    }
                }
                const double out = side % 2 == 0 ? -1.0 : 1.0;  // towards the rail
                Vec2 start = p;
                const double beyond = lines[side] + out * 0.2 * r;
                const double across = std::sqrt(std::max(0.0, 2.25 * r * r - std::pow(beyond - (side < 2 ? p.x : p.y), 2)));
                // Along the rail towards the table's middle.
                const Vec2 middle{0.5 * (t.sim.xMin + t.sim.xMax), 0.5 * (t.sim.yMin + t.sim.yMax)};
                if (side < 2) start = {beyond, p.y + std::copysign(across, middle.y - p.y)};
                else start = {p.x + std::copysign(across, middle.x - p.x), beyond};
                const double a = heading * stroke_tables::kPi / 180.0;
                physics::BallState ball;
                ASSERT_EQ(physics::StrikeBall(start, {std::cos(a), std::sin(a)}, speed, physics::kNaturalRollTip, r, &ball),
                          physics::Refusal::None);
                physics::SimResult result;
                physics::SimOptions options;
                const physics::SimEnd end = physics::SimulateTable(t.sim, &ball, 1, options, &result);
                ASSERT_EQ(end, physics::SimEnd::AllStill) << physics::RefusalText(result.refusal);
                if (result.balls[0].pocket >= 0) continue;
                // Where it rests a new run may start.
                physics::BallState rest = result.balls[0].state;
                EXPECT_EQ(physics::SimulateTable(t.sim, &rest, 1, options, &result), physics::SimEnd::AllStill)
                    << physics::RefusalText(result.refusal) << " at " << rest.position.x << ", " << rest.position.y;
            }
}

// ---------------------------------------------------------------------------------------------
// The next-shot map.

// Random tables of both layouts, some balls not legal: at every seventh grid point, with the
// potted ball left out, the map says what the chooser's own ranking of straight shots says
// from there, and the point is usable exactly where a cue ball fits.
TEST(NextShotMap, AgreesWithTheChooserAtGridPoints)
{
    int compared = 0, withShot = 0;
    for (int layout = 1; layout <= 2; ++layout)
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            Scene scene(seed == 2 ? kExpertSigmaDegrees : kBeginnerSigmaDegrees, layout);
            scene.settings.banks = false;
            scene.settings.combinations = false;
            scene.settings.chance.withThrow = seed == 3;
            Random random(seed * 77 + layout);
            for (int i = 0; i < 9; ++i) scene.balls.push_back({FreePlace(scene.table, scene.balls, random), i % 3 != 2});
            for (int without : {kNoBallIndex, 0, 4}) {
                SCOPED_TRACE(testing::Message() << "layout " << layout << " seed " << seed << " without " << without);
                NextShotMap map;
                ASSERT_TRUE(map.Build(scene.table, scene.balls.data(), scene.Count(), without, scene.settings));
                EXPECT_TRUE(map.LegalLeft());
                std::vector<TableBall> left;
                for (int i = 0; i < scene.Count(); ++i)
                    if (i != without) left.push_back(scene.balls[i]);
                std::vector<int> index;  // left's balls in the scene's numbering
                for (int i = 0; i < scene.Count(); ++i)
                    if (i != without) index.push_back(i);
                for (int p = 0; p < map.Columns() * map.Rows(); p += 7) {
                    const int column = p % map.Columns(), row = p / map.Columns();
                    const PlanPoint cue = map.Point(column, row);
                    ASSERT_EQ(map.Usable(column, row), CueBallFits(scene.table, left.data(), static_cast<int>(left.size()), cue))
                        << column << ", " << row;
                    if (!map.Usable(column, row)) continue;
                    ++compared;
                    const BallsOnTable on{cue, left.data(), static_cast<int>(left.size()), scene.settings.radius};
                    BestShots best;
                    RankTableShots(cue, left.data(), static_cast<int>(left.size()), scene.table.pockets, nullptr,
                                   scene.settings, PathTest{BallsBlockPath, &on}, &best);
                    const NextShot shot = map.At(column, row);
                    const float want = best.Count() > 0 ? best[0].chance : 0.0f;
                    ASSERT_NEAR(shot.chance, want, 1e-6) << column << ", " << row;
                    if (want > 0.0f) {
                        ++withShot;
                        // The shot it names is one of the chooser's with that chance.
                        bool named = false;
                        for (const TableShot& s : best)
                            named = named || (index[s.ball] == shot.ball && s.pocket == shot.pocket && s.chance == shot.chance);
                        EXPECT_TRUE(named) << column << ", " << row;
                    }
                    const NextShot exact = map.From(cue);
                    EXPECT_EQ(exact.chance, shot.chance);
                    EXPECT_EQ(exact.ball, shot.ball);
                    EXPECT_EQ(exact.pocket, shot.pocket);
                }
            }
        }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(withShot, compared / 2);
}

TEST(NextShotMap, ChanceBetweenGridPoints)
{
    Scene scene(kSkilledSigmaDegrees);
    Random random(5);
    for (int i = 0; i < 6; ++i) scene.balls.push_back({FreePlace(scene.table, scene.balls, random), true});
    NextShotMap map;
    ASSERT_TRUE(map.Build(scene.table, scene.balls.data(), scene.Count(), 2, scene.settings));
    // About a ball radius apart, the grid's outer points on the cushion lines.
    const double r = scene.table.sim.radius;
    EXPECT_NEAR(map.StepX(), r, 0.05 * r);
    EXPECT_NEAR(map.StepY(), r, 0.05 * r);
    EXPECT_NEAR(map.Point(0, 0).x, r, 1e-6);
    EXPECT_NEAR(map.Point(map.Columns() - 1, map.Rows() - 1).x, scene.table.sim.xMax - r, 1e-6);
    EXPECT_NEAR(map.Point(map.Columns() - 1, map.Rows() - 1).y, scene.table.sim.yMax - r, 1e-6);
    int between = 0;
    for (int row = 0; row + 1 < map.Rows(); ++row)
        for (int column = 0; column + 1 < map.Columns(); ++column) {
            const PlanPoint p = map.Point(column, row), q = map.Point(column + 1, row + 1);
            if (map.Usable(column, row)) {
                EXPECT_NEAR(map.ChanceAt(p.x, p.y), map.At(column, row).chance, 1e-5);
            }
            double low = 1.0, high = 0.0;
            int usable = 0;
            for (int k = 0; k < 4; ++k) {
                if (!map.Usable(column + (k & 1), row + (k >> 1))) continue;
                ++usable;
                low = std::min<double>(low, map.At(column + (k & 1), row + (k >> 1)).chance);
                high = std::max<double>(high, map.At(column + (k & 1), row + (k >> 1)).chance);
            }
            const double middle = map.ChanceAt(0.5 * (p.x + q.x), 0.3 * p.y + 0.7 * q.y);
            if (usable == 0) {
                EXPECT_EQ(middle, 0.0);
                continue;
            }
            ++between;
            EXPECT_GE(middle, low - 1e-9);
            EXPECT_LE(middle, high + 1e-9);
        }
    EXPECT_GT(between, 1000);
    // Off the grid: held to its edge. Not a number: nothing.
    EXPECT_EQ(map.ChanceAt(-5.0, -5.0), map.ChanceAt(map.Point(0, 0).x, map.Point(0, 0).y));
    EXPECT_EQ(map.ChanceAt(kNaN, 0.5), 0.0);
    EXPECT_EQ(map.ChanceAt(0.5, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(NextShotMap, NoLegalBallLeft)
{
    Scene scene(kExpertSigmaDegrees);
    scene.balls = {{At(0.6, 0.5), true}, {At(1.2, 0.4), false}, {At(1.5, 0.7), false}};
    NextShotMap map;
    ASSERT_TRUE(map.Build(scene.table, scene.balls.data(), scene.Count(), 0, scene.settings));
    EXPECT_FALSE(map.LegalLeft());
    double most = 0.0;
    for (int row = 0; row < map.Rows(); ++row)
        for (int column = 0; column < map.Columns(); ++column) most = std::max<double>(most, map.At(column, row).chance);
    EXPECT_EQ(most, 0.0);
    ASSERT_TRUE(map.Build(scene.table, scene.balls.data(), scene.Count(), 1, scene.settings));
    EXPECT_TRUE(map.LegalLeft());
    EXPECT_GT(map.ChanceAt(0.3, 0.5), 0.0);
}

TEST(NextShotMap, BadInputGivesAnEmptyMap)
{
    Scene scene(kSkilledSigmaDegrees);
    const std::vector<TableBall> good = {{At(0.6, 0.5), true}, {At(1.2, 0.4), true}};
    struct Case {
        const char* what;
        MetreTable table;
        std::vector<TableBall> balls;
        int count;
        float radius;
    };
    MetreTable nanTable = scene.table, hugeTable = scene.table, fourPockets = scene.table, flat = scene.table;
    nanTable.sim.xMax = kNaN;
    hugeTable.sim.xMax = 50.0;
    fourPockets.sim.pocketCount = 4;
    flat.sim.yMax = scene.table.sim.radius;
    std::vector<TableBall> nanBall = good, hugeBall = good, infBall = good;
    nanBall[1].centre.x = static_cast<float>(kNaN);
    hugeBall[1].centre.y = 1e7f;
    infBall[0].centre.y = std::numeric_limits<float>::infinity();
    const float r = scene.settings.radius;
    const std::vector<Case> cases = {
        {"a ball not a number", scene.table, nanBall, 2, r},
        {"a ball far off", scene.table, hugeBall, 2, r},
        {"a ball at infinity", scene.table, infBall, 2, r},
        {"too many balls", scene.table, std::vector<TableBall>(kMaxTableBalls + 1), kMaxTableBalls + 1, r},
        {"a negative count", scene.table, good, -1, r},
        {"a radius other than the table's", scene.table, good, 2, 1.5f * r},
        {"a table not a number", nanTable, good, 2, r},
        {"a table too large", hugeTable, good, 2, r},
        {"four pockets", fourPockets, good, 2, r},
        {"a table narrower than a ball", flat, good, 2, r},
    };
    for (const Case& c : cases) {
        TableShotSettings settings = scene.settings;
        settings.radius = c.radius;
        NextShotMap map;
        EXPECT_FALSE(map.Build(c.table, c.balls.data(), c.count, kNoBallIndex, settings)) << c.what;
        EXPECT_FALSE(map.Built()) << c.what;
        EXPECT_FALSE(map.Usable(0, 0)) << c.what;
        EXPECT_EQ(map.ChanceAt(0.5, 0.5), 0.0) << c.what;
        EXPECT_EQ(map.From(At(0.5, 0.5)).chance, 0.0f) << c.what;
        EXPECT_EQ(map.At(0, 0).pocket, 0) << c.what;
    }
    NextShotMap map;
    EXPECT_FALSE(map.Build(scene.table, nullptr, 2, kNoBallIndex, scene.settings));
    // No ball at all: a map with nothing to shoot at.
    ASSERT_TRUE(map.Build(scene.table, nullptr, 0, kNoBallIndex, scene.settings));
    EXPECT_FALSE(map.LegalLeft());
    // A step far too fine is widened to the bound; one far too coarse leaves the four corners.
    ASSERT_TRUE(map.Build(scene.table, good.data(), 2, kNoBallIndex, scene.settings, 1e-9));
    EXPECT_LE(map.Columns() * map.Rows(), kMaxMapPoints);
    EXPECT_GT(map.Columns() * map.Rows(), kMaxMapPoints / 2);
    ASSERT_TRUE(map.Build(scene.table, good.data(), 2, kNoBallIndex, scene.settings, 1e9));
    EXPECT_EQ(map.Columns(), 2);
    EXPECT_EQ(map.Rows(), 2);
    ASSERT_TRUE(map.Build(scene.table, good.data(), 2, kNoBallIndex, scene.settings, kNaN));
    EXPECT_NEAR(map.StepX(), scene.table.sim.radius, 0.05 * scene.table.sim.radius);
    // Points off the grid are not usable.
    EXPECT_FALSE(map.Usable(-1, 0));
    EXPECT_FALSE(map.Usable(0, map.Rows()));
}

TEST(NextShotMaps, KeptWhileTheTableStandsStill)
{
    Scene scene(kSkilledSigmaDegrees);
    scene.balls = {{At(0.6, 0.5), true}, {At(1.2, 0.4), true}, {At(1.5, 0.7), true}};
    NextShotMaps maps;
    ASSERT_TRUE(maps.Reset(scene.table, scene.balls.data(), 3, scene.settings));
    EXPECT_EQ(maps.MapsBuilt(), 0);
    const NextShotMap& first = maps.Without(1);
    EXPECT_TRUE(first.Built());
    EXPECT_EQ(first.Without(), 1);
    maps.Without(1);
    maps.Without(kNoBallIndex);
    EXPECT_EQ(maps.MapsBuilt(), 2);
    ASSERT_TRUE(maps.Reset(scene.table, scene.balls.data(), 3, scene.settings));
    EXPECT_EQ(maps.MapsBuilt(), 2);
    // A ball moved, a legal flag changed, another level: forgotten.
    std::vector<TableBall> moved = scene.balls;
    moved[2].centre.x += 0.01f;
    ASSERT_TRUE(maps.Reset(scene.table, moved.data(), 3, scene.settings));
    EXPECT_EQ(maps.MapsBuilt(), 0);
    maps.Without(0);
    moved[2].legal = false;
    ASSERT_TRUE(maps.Reset(scene.table, moved.data(), 3, scene.settings));
    EXPECT_EQ(maps.MapsBuilt(), 0);
    maps.Without(0);
    TableShotSettings other = scene.settings;
    other.chance.sigmaDegrees = kExpertSigmaDegrees;
    ASSERT_TRUE(maps.Reset(scene.table, moved.data(), 3, other));
    EXPECT_EQ(maps.MapsBuilt(), 0);
    // Indices that name no ball, and a refused table: empty maps.
    for (int bad : {kCueBallIndex, -3, 3, 100}) EXPECT_FALSE(maps.Without(bad).Built()) << bad;
    EXPECT_FALSE(maps.Reset(scene.table, moved.data(), kMaxTableBalls + 1, scene.settings));
    EXPECT_FALSE(maps.Without(0).Built());
}

// ---------------------------------------------------------------------------------------------
// Strokes.

// The stroke run on the whole table with no error: what the planner said it does.
void ExpectReplayed(const Scene& scene, const TableShot& shot, const Stroke& stroke)
{
    physics::SimResult result;
    stroke_tables::CueContacts contacts;
    ASSERT_EQ(RunStroke(scene.table, scene.cue, shot.aim, stroke.speed, stroke.tip, scene.balls, &result, 0.0, shot.ball,
                        &contacts),
              physics::SimEnd::AllStill);
    EXPECT_EQ(result.balls[static_cast<std::size_t>(shot.ball) + 1].pocket, shot.pocket - 1);
    EXPECT_EQ(result.balls[0].pocket < 0, !stroke.scratch);
    EXPECT_TRUE(contacts.touchedObject);
    if (!contacts.touchedOther) {
        EXPECT_NEAR(result.balls[0].state.position.x, stroke.stop.x, 1e-9);
        EXPECT_NEAR(result.balls[0].state.position.y, stroke.stop.y, 1e-9);
    }
    // The path runs from the cue ball to its stop within the play area.
    ASSERT_GE(stroke.path.size(), 2u);
    EXPECT_NEAR(stroke.path.front().x, scene.cue.x, 1e-6);
    EXPECT_NEAR(stroke.path.front().y, scene.cue.y, 1e-6);
    EXPECT_NEAR(stroke.path.back().x, stroke.stop.x, 1e-9);
    EXPECT_NEAR(stroke.path.back().y, stroke.stop.y, 1e-9);
    for (const Vec2& p : stroke.path) {
        EXPECT_GE(p.x, scene.table.sim.xMin);
        EXPECT_LE(p.x, scene.table.sim.xMax);
        EXPECT_GE(p.y, scene.table.sim.yMin);
        EXPECT_LE(p.y, scene.table.sim.yMax);
    }
}

// What a stroke does on the whole table with no error: the object ball's pocket (-1 none) and
// whether the cue ball drops.
struct Plain {
    int pocket;
    bool scratch;
    Vec2 stop;
};
Plain Strike(const Scene& scene, const TableShot& shot, double speed, double tip)
{
    physics::SimResult result;
    EXPECT_EQ(RunStroke(scene.table, scene.cue, shot.aim, speed, tip, scene.balls, &result), physics::SimEnd::AllStill);
    return {result.balls[static_cast<std::size_t>(shot.ball) + 1].pocket, result.balls[0].pocket >= 0,
            result.balls[0].state.position};
}

// A thin cut with the object ball 0.6 m from the corner pocket: at the medium stroke it stops
// short; the chosen stroke is harder and pots it.
TEST(Strokes, ThinCutNeedsPace)
{
    for (double cut : {70.0, 78.0}) {
        SCOPED_TRACE(cut);
        Scene scene(kExpertSigmaDegrees);
        const Vec2 pocket = scene.table.sim.pockets[1];  // top right
        const Vec2 along{-0.866, 0.5};                   // from the pocket into the table
        const Vec2 object = pocket + 0.6 * along;
        scene.balls = {{At(object.x, object.y), true}, {At(0.4, 0.8), true}};
        const double r = scene.table.sim.radius;
        const Vec2 ghost = object + (2.0 * r) * along;
        // The cue ball 0.12 m from the ghost ball, coming in at the cut from the table's bottom.
        const double a = (180.0 - cut) * stroke_tables::kPi / 180.0;
        const Vec2 in{along.x * std::cos(a) - along.y * std::sin(a), along.x * std::sin(a) + along.y * std::cos(a)};
        const Vec2 cue = ghost + 0.12 * Vec2{-in.x, -in.y};
        scene.cue = At(cue.x, cue.y);
        const TableShot shot = scene.Straight(0, 2);
        ASSERT_NEAR(shot.cutDegrees, cut, 0.5);
        EXPECT_EQ(Strike(scene, shot, kMediumSpeed, 0.0).pocket, -1);  // short at the obvious pace
        StrokePlanner planner;
        const Stroke stroke = scene.Plan(shot, &planner);
        ASSERT_TRUE(stroke.valid);
        EXPECT_TRUE(stroke.searched);
        EXPECT_TRUE(stroke.pots);
        EXPECT_FALSE(stroke.scratch);
        EXPECT_GT(stroke.speed, 1.5 * kMediumSpeed);
        EXPECT_GT(stroke.value, 0.0);
        EXPECT_LE(stroke.value, shot.chance);
        ExpectReplayed(scene, shot, stroke);
    }
}

// A straight shot into the top side pocket, the object ball 0.4 m out, the cue ball 0.4 m behind
// it, for the skilled and the expert player. The next ball lies straight in from the object
// ball's place (stop; two balls that may not be hit hide it from the cue ball's line nearer the
// side pocket, where the medium stroke rolls it) or from 0.25 m behind the contact (draw; two
// such balls hide it from the line between). The stop comes by pace: at the soft speeds that
// leave the cue ball near the object ball's place any tip rolls before the contact, so the tip
// is not asked. (A long draw is unsure with the players' spreads of tip and pace: a draw of a
// third of a metre strays by a ball or more, and the planner then leaves the cue ball where a
// surer stroke reaches; a beginner's spreads make even this one too unsure.)
TEST(Strokes, StraightShotStopsOrDrawsForTheNextBall)
{
    enum class Want { Stop, Draw };
    struct Case {
        const char* what;
        double level;  // σ, degrees
        double spotY;  // where the next ball is straight in from, on the cue ball's line
        int nextPocket;
        Want want;
        std::vector<PlanPoint> hiding;
    };
    const std::vector<PlanPoint> hideForward = {At(0.80, 0.21), At(0.80, 0.10)};
    const std::vector<PlanPoint> hideBetween = {At(0.80, 0.52), At(0.80, 0.63)};
    const Case cases[] = {{"stop, skilled", kSkilledSigmaDegrees, 0.40, 1, Want::Stop, hideForward},
                          {"stop, expert", kExpertSigmaDegrees, 0.40, 1, Want::Stop, hideForward},
                          {"draw, skilled", kSkilledSigmaDegrees, 0.70, 3, Want::Draw, hideBetween},
                          {"draw, expert", kExpertSigmaDegrees, 0.70, 3, Want::Draw, hideBetween}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.level);
        const Vec2 side = scene.table.sim.pockets[4];
        const Vec2 object{side.x, 0.40}, spot{side.x, c.spotY};
        const Vec2 next = spot + 0.62 * (scene.table.sim.pockets[c.nextPocket - 1] - spot);
        scene.balls = {{At(object.x, object.y), true}, {At(next.x, next.y), true}};
        for (PlanPoint p : c.hiding) scene.balls.push_back({p, false});
        scene.cue = At(side.x, 0.80);
        const TableShot shot = scene.Straight(0, 5);
        ASSERT_NEAR(shot.cutDegrees, 0.0, 1e-3);
        const Plain medium = Strike(scene, shot, kMediumSpeed, 0.0);
        ASSERT_EQ(medium.pocket, 4);
        StrokePlanner planner;
        const Stroke stroke = scene.Plan(shot, &planner);
        ASSERT_TRUE(stroke.valid);
        EXPECT_TRUE(stroke.pots);
        EXPECT_FALSE(stroke.scratch);
        EXPECT_FALSE(stroke.disturbs);
        ExpectReplayed(scene, shot, stroke);
        // The next shot named is the next ball's, and its chance is the map's from the stop.
        EXPECT_EQ(stroke.next.ball, 1);
        EXPECT_NEAR(stroke.next.chance, planner.Maps().Without(0).From(At(stroke.stop.x, stroke.stop.y)).chance, 1e-9);
        // Where the leave is nearly the best the cue ball's line offers.
        double best = 0.0;
        for (double y = 0.05; y < 1.05; y += 0.005) best = std::max(best, planner.LeaveWorth(0, {side.x, y}));
        EXPECT_GE(planner.LeaveWorth(0, stroke.stop), 0.85 * best);
        // The medium stroke pots too, but leaves the next ball worse.
        EXPECT_LT(planner.LeaveWorth(0, medium.stop), 0.8 * planner.LeaveWorth(0, stroke.stop));
        EXPECT_NEAR(stroke.stop.x, side.x, 1e-6);
        const double ghostY = shot.aim.y;
        if (c.want == Want::Stop) {
            EXPECT_LT(std::fabs(stroke.stop.y - object.y), 0.1);
        } else {
            EXPECT_GT(stroke.stop.y - ghostY, 0.1);
            EXPECT_LT(stroke.tip, 0.0);
        }
    }
}

// The object ball near a corner pocket with the cue ball in line behind it: natural roll at the
// medium pace follows it in, at every speed of the player's spread too; the chosen stroke does
// not, over its spread either.
TEST(Strokes, KeepsTheCueBallOutOfThePocketTheObviousPaceSendsItInto)
{
    for (int layout = 1; layout <= 2; ++layout) {
        SCOPED_TRACE(layout);
        Scene scene(kSkilledSigmaDegrees, layout);
        const Vec2 pocket = scene.table.sim.pockets[3];  // bottom right
        const Vec2 into{-0.8, -0.6};                     // from the pocket into the table
        const Vec2 object = pocket + 0.25 * into, cue = pocket + 0.7 * into;
        scene.balls = {{At(object.x, object.y), true}, {At(0.3, 0.3), true}};
        scene.cue = At(cue.x, cue.y);
        const TableShot shot = scene.Straight(0, 4);
        for (double share : {0.9, 1.0, 1.1}) {
            const Plain roll = Strike(scene, shot, share * kMediumSpeed, physics::kNaturalRollTip);
            EXPECT_EQ(roll.pocket, 3) << share;
            EXPECT_TRUE(roll.scratch) << share;
        }
        StrokePlanner planner;
        const Stroke stroke = scene.Plan(shot, &planner);
        ASSERT_TRUE(stroke.valid);
        EXPECT_TRUE(stroke.pots);
        EXPECT_FALSE(stroke.scratch);
        EXPECT_DOUBLE_EQ(stroke.potShare, 1.0);
        ExpectReplayed(scene, shot, stroke);
        const double spread = 2.0 * scene.strokes.speedSpread;
        for (double share : {1.0 - spread, 1.0 + spread}) {
            const Plain near = Strike(scene, shot, share * stroke.speed, stroke.tip);
            EXPECT_EQ(near.pocket, 3) << share;
            EXPECT_FALSE(near.scratch) << share;
        }
    }
}

// The last legal ball: every working stroke is worth the chance, so the one chosen pots at
// every speed of its spread, and its speed lies in the middle half of the speeds (on a geometric
// scale) that pot without a scratch at its tip.
TEST(Strokes, LastBallPotsInTheMiddleOfItsWorkingRange)
{
    struct Case {
        PlanPoint object, cue;
        int pocket;
    };
    const Case cases[] = {{At(1.6, 0.3), At(1.1, 0.6), 2}, {At(0.5, 0.8), At(1.2, 0.5), 3}, {At(1.0, 0.7), At(0.8, 0.4), 6}};
    for (const Case& c : cases) {
        Scene scene(kSkilledSigmaDegrees);
        scene.balls = {{c.object, true}, {At(1.5, 0.9), false}};
        scene.cue = c.cue;
        const TableShot shot = scene.Straight(0, c.pocket);
        StrokePlanner planner;
        const Stroke stroke = scene.Plan(shot, &planner);
        ASSERT_TRUE(stroke.pots) << c.pocket;
        EXPECT_FALSE(stroke.scratch);
        EXPECT_NEAR(stroke.value, shot.chance, 1e-6);
        EXPECT_DOUBLE_EQ(stroke.worth, 1.0);
        EXPECT_EQ(stroke.next.pocket, 0);  // nothing left to shoot at
        // The working speeds around the chosen one at its tip, 2 % apart.
        const auto works = [&](double v) {
            const Plain p = Strike(scene, shot, v, stroke.tip);
            return p.pocket == shot.pocket - 1 && !p.scratch;
        };
        double low = stroke.speed, high = stroke.speed;
        while (low > 0.2 && works(low / 1.02)) low /= 1.02;
        while (high < physics::kMaxSpeed / 1.02 && works(high * 1.02)) high *= 1.02;
        const double place = std::log(stroke.speed / low) / std::log(high / low);
        EXPECT_GT(place, 0.25) << c.pocket << ": " << low << " .. " << stroke.speed << " .. " << high;
        EXPECT_LT(place, 0.75) << c.pocket << ": " << low << " .. " << stroke.speed << " .. " << high;
    }
}

// With one ball on the table every working sample is worth 1, so a stroke's value is its
// chance times the weight of the samples that work: its own (1/4), its speed times 1 ± 2σv,
// its tip ± 2σt and its aim turned by ±2σ (1/8 each; the aim's count when the stroke itself
// pots and the cue ball stays up); its scatter is how far those samples' stops lie from its own. Reckoned here
// from runs of the whole table at the stroke's own aim (a bank's is the model's), for straight
// shots and banks, some of which do not pot at all; the chance is the one the stroke was valued
// with (an aimed bank's the model's).
TEST(Strokes, ValueIsTheMeanOverTheSpreads)
{
    int banks = 0, partial = 0, aimed = 0;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        Scene scene(kBeginnerSigmaDegrees, seed % 2 == 0 ? 2 : 1);
        Random random(seed * 31);
        scene.balls.push_back({FreePlace(scene.table, scene.balls, random), true});
        scene.cue = FreePlace(scene.table, scene.balls, random);
        StrokePlanner planner;
        ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 1, scene.settings, scene.strokes));
        const double spare = std::sqrt(2.0 * physics::kRollFriction * physics::kGravity * kSpareRoll);
        for (const TableShot& shot : scene.Candidates()) {
            if (shot.kind == ShotKind::Bank && ++banks > 6) continue;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << static_cast<int>(shot.kind) << " pocket "
                                            << shot.pocket << " cushion " << shot.cushion);
            const Stroke stroke = planner.Plan(shot);
            ASSERT_TRUE(stroke.valid);
            std::vector<Vec2> stops;  // of the samples that keep the cue ball up
            const auto sample = [&](double speed, double turn, bool* pots, double tip) {
                physics::SimResult result;
                stroke_tables::CueContacts contacts;
                const PlanPoint aim{static_cast<float>(stroke.aim.x), static_cast<float>(stroke.aim.y)};
                EXPECT_EQ(RunStroke(scene.table, scene.cue, aim, speed, tip, scene.balls, &result, turn, 0, &contacts),
                          physics::SimEnd::AllStill);
                const physics::SimBall& object = result.balls[1];
                *pots = object.pocket == shot.pocket - 1 && physics::Length(object.state.velocity) >= spare;
                if (result.balls[0].pocket < 0) stops.push_back(result.balls[0].state.position);
                return contacts.touchedObject && result.balls[0].pocket < 0;
            };
            bool pots = false;
            const bool centre = sample(stroke.speed, 0.0, &pots, stroke.tip) && pots;
            EXPECT_EQ(centre, stroke.pots && !stroke.scratch);
            const Vec2 own = stroke.stop;
            stops.clear();
            double expected = centre ? 1.0 / 4.0 : 0.0;
            const double speedStep = 2.0 * scene.strokes.speedSpread;
            const double turnStep = 2.0 * scene.settings.chance.sigmaDegrees * stroke_tables::kPi / 180.0;
            const double tipStep = 2.0 * scene.strokes.tipSpread;
            for (int side = -1; side <= 1; side += 2) {
                if (sample(stroke.speed * (1.0 + side * speedStep), 0.0, &pots, stroke.tip) && pots) expected += 1.0 / 8.0;
                if (centre && sample(stroke.speed, side * turnStep, &pots, stroke.tip)) expected += 1.0 / 8.0;
                const double tip = std::min(physics::kMaxTip, std::max(-physics::kMaxTip, stroke.tip + side * tipStep));
                if (sample(stroke.speed, 0.0, &pots, tip) && pots) expected += 1.0 / 8.0;
            }
            EXPECT_NEAR(stroke.potShare, expected, 1e-12);
            // Nothing to play next: no discount for the leave's scatter, which is still told.
            EXPECT_NEAR(stroke.value, stroke.chance * expected, 1e-6);
            if (!stroke.aimed) {
                EXPECT_EQ(stroke.chance, shot.chance);
                EXPECT_EQ(stroke.aim.x, shot.aim.x);
                EXPECT_EQ(stroke.aim.y, shot.aim.y);
            }
            aimed += stroke.aimed;
            double scatter = 0.0;
            for (const Vec2& p : stops) scatter += physics::Dot(p - own, p - own);
            EXPECT_NEAR(stroke.scatter, stops.empty() ? 0.0 : std::sqrt(scatter / stops.size()), 1e-9);
            partial += expected > 0.0 && expected < 1.0;
        }
    }
    EXPECT_GT(banks, 0);
    EXPECT_GT(partial, 0);
    EXPECT_GT(aimed, 0);
}

TEST(Strokes, CombinationsKeepTheMediumStrokeAndBanksAreSearched)
{
    Scene scene(kSkilledSigmaDegrees);
    scene.balls = {{At(1.0, 0.5), true}, {At(1.2, 0.62), true}, {At(0.3, 0.85), true}};
    scene.cue = At(0.6, 0.4);
    int banks = 0, combinations = 0;
    StrokePlanner planner;
    ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), scene.Count(), scene.settings, scene.strokes));
    for (const TableShot& shot : scene.Candidates()) {
        if (shot.kind == ShotKind::Straight) continue;
        banks += shot.kind == ShotKind::Bank;
        combinations += shot.kind == ShotKind::Combination;
        const Stroke stroke = planner.Plan(shot);
        ASSERT_TRUE(stroke.valid);
        EXPECT_LE(stroke.value, stroke.chance);
        EXPECT_EQ(stroke.value > 0.0, stroke.potShare > 0.0);
        if (shot.kind == ShotKind::Combination) {
            EXPECT_FALSE(stroke.searched);
            EXPECT_FALSE(stroke.aimed);
            EXPECT_EQ(stroke.speed, kMediumSpeed);
            EXPECT_EQ(stroke.tip, 0.0);
        } else {
            EXPECT_TRUE(stroke.searched);
        }
    }
    EXPECT_GT(banks, 0);
    EXPECT_GT(combinations, 0);
}

// Banks by the model, on random tables of one ball: an aimed bank's stroke, struck at its own
// aim, drops the ball into the pocket; at the mirror's aim the same stroke mostly does not (a
// rolling ball comes off a cushion that takes speed well short of the mirror's angle). Its
// chance, with the cushion's own spread off, is the share of the player's aiming errors that
// drop the ball in the simulation (the error swept over ±4σ with its normal weights).
TEST(Strokes, BanksAimedByTheModelDropWhereTheMirrorMisses)
{
    int aimed = 0, mirrorMisses = 0, checked = 0;
    for (std::uint32_t seed = 1; seed <= 12 && checked < 8; ++seed) {
        Scene scene(kSkilledSigmaDegrees, seed % 2 == 0 ? 2 : 1);
        scene.settings.chance.cushionSpreadPerSigma = 0.0;
        Random random(seed * 7919);
        scene.balls.push_back({FreePlace(scene.table, scene.balls, random), true});
        scene.cue = FreePlace(scene.table, scene.balls, random);
        StrokePlanner planner;
        ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 1, scene.settings, scene.strokes));
        for (const TableShot& shot : scene.Candidates()) {
            if (shot.kind != ShotKind::Bank || checked >= 8) continue;
            const Stroke stroke = planner.Plan(shot);
            if (!stroke.aimed || !stroke.pots) continue;
            ++aimed;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " pocket " << shot.pocket << " cushion " << shot.cushion
                                            << " speed " << stroke.speed << " tip " << stroke.tip);
            const PlanPoint aim{static_cast<float>(stroke.aim.x), static_cast<float>(stroke.aim.y)};
            const auto drops = [&](PlanPoint at, double turn) {
                physics::SimResult result;
                EXPECT_EQ(RunStroke(scene.table, scene.cue, at, stroke.speed, stroke.tip, scene.balls, &result, turn),
                          physics::SimEnd::AllStill);
                return result.balls[1].pocket == shot.pocket - 1 && result.balls[0].pocket < 0;
            };
            EXPECT_TRUE(drops(aim, 0.0));
            mirrorMisses += !drops(shot.aim, 0.0);
            // The contact lies on a cushion line.
            const physics::Table& t = scene.table.sim;
            const double r = t.radius;
            const double off = std::min({std::fabs(stroke.contact.x - (t.xMin + r)), std::fabs(stroke.contact.x - (t.xMax - r)),
                                         std::fabs(stroke.contact.y - (t.yMin + r)), std::fabs(stroke.contact.y - (t.yMax - r))});
            EXPECT_LT(off, 1e-6);
            // The chance against the simulation.
            const double sigma = scene.settings.chance.sigmaDegrees * stroke_tables::kPi / 180.0;
            double share = 0.0, weights = 0.0;
            for (int k = -40; k <= 40; ++k) {
                const double z = k / 10.0, w = std::exp(-0.5 * z * z);
                weights += w;
                share += drops(aim, z * sigma) ? w : 0.0;
            }
            EXPECT_NEAR(stroke.chance, share / weights, 0.08);
            ++checked;
        }
    }
    EXPECT_GE(checked, 4);
    EXPECT_GT(mirrorMisses, aimed / 2);
}

// Kicks aimed by the model for the route stroke (planner/shot_strokes.h), off one and two
// cushions, on random tables of one ball: struck along the model's heading with the ball on the
// table, the cue ball meets it with its centre at the goal (the ghost-ball point towards a
// pocket) and pots it; along the mirror's heading it mostly meets it elsewhere or not at all
// (a cushion that takes speed sends it off short of the mirror's angle, and its roll bends the
// way after the cushion).
// A table of one ball and the cue ball, both at random (the layout by the seed's parity).
Scene OneBallTable(std::uint32_t seed, std::uint32_t salt)
{
    Scene scene(kSkilledSigmaDegrees, seed % 2 == 0 ? 2 : 1);
    Random random(seed * salt);
    scene.balls.push_back({FreePlace(scene.table, scene.balls, random), true});
    scene.cue = FreePlace(scene.table, scene.balls, random);
    return scene;
}

struct FirstTouch {
    bool touched = false;
    Vec2 at;
    static void Call(void* context, const physics::SimEvent& e, const physics::BallState* balls, int)
    {
        auto* self = static_cast<FirstTouch*>(context);
        if (self->touched || e.kind != physics::EventKind::BallBall || (e.ball != 0 && e.other != 0)) return;
        self->touched = true;
        self->at = balls[0].position;
    }
};

// The mirror's routes off one cushion and off two from `from` to `to`, each clear of the balls
// but the cue ball (and `ignoreFirst` on the legs up to the last contact, `ignoreLast` on the
// last), with no contact in a pocket's mouth.
struct MirrorRoute {
    int count = 1;
    int cushions[2] = {};
    PlanPoint contacts[2];
};
std::vector<MirrorRoute> MirrorRoutes(const Scene& scene, PlanPoint from, PlanPoint to, int ignoreFirst, int ignoreLast)
{
    std::vector<MirrorRoute> routes;
    const float r = static_cast<float>(scene.table.sim.radius);
    const BallsOnTable on{from, scene.balls.data(), scene.Count(), r};
    const auto clear = [&](PlanPoint a, PlanPoint b, int leaveOut) {
        return !BallsBlockPath(&on, a.x, a.y, b.x, b.y, kCueBallIndex, leaveOut);
    };
    const auto inMouth = [&](PlanPoint p) { return InAnyPocketMouth(scene.table.pockets, r, p.x, p.y); };
    for (const Cushion& c : scene.table.cushions) {
        MirrorRoute route;
        route.cushions[0] = c.number;
        if (BankContact(c, from, to, &route.contacts[0]) && !inMouth(route.contacts[0]) &&
            clear(from, route.contacts[0], ignoreFirst) && clear(route.contacts[0], to, ignoreLast))
            routes.push_back(route);
    }
    for (const Cushion& a : scene.table.cushions)
        for (const Cushion& b : scene.table.cushions) {
            MirrorRoute route;
            route.count = 2;
            route.cushions[0] = a.number;
            route.cushions[1] = b.number;
            if (TwoCushionContacts(a, b, from, to, &route.contacts[0], &route.contacts[1]) &&
                !inMouth(route.contacts[0]) && !inMouth(route.contacts[1]) &&
                clear(from, route.contacts[0], ignoreFirst) && clear(route.contacts[0], route.contacts[1], ignoreFirst) &&
                clear(route.contacts[1], to, ignoreLast))
                routes.push_back(route);
        }
    return routes;
}

TEST(Routes, KicksMeetTheirGoalWhereTheMirrorMisses)
{
    int found = 0, atGoal = 0, potted = 0, mirrorPotted = 0, mirrorOff = 0, twoCushions = 0;
    for (std::uint32_t seed = 1; seed <= 40 && found < 24; ++seed) {
        const Scene scene = OneBallTable(seed, 104729);
        StrokePlanner planner;
        ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 1, scene.settings, scene.strokes));
        const double r = scene.table.sim.radius;
        const PlanPoint ball = scene.balls[0].centre;
        for (int pocket = 1; pocket <= kPockets && found < 24; ++pocket) {
            const PlanPoint goal = GhostBallAim(ball, scene.table.pockets[pocket - 1], static_cast<float>(2.0 * r));
            for (const MirrorRoute& mirror : MirrorRoutes(scene, scene.cue, goal, kNoBallIndex, 0)) {
                if (!IsMakeableCut(CutAngleDegrees(mirror.contacts[mirror.count - 1], goal, ball,
                                                   scene.table.pockets[pocket - 1])))
                    continue;
                const double towards =
                    std::atan2(mirror.contacts[0].y - scene.cue.y, mirror.contacts[0].x - scene.cue.x);
                const RouteAim route = planner.AimRoute(ToVec(scene.cue), kRouteSpeed, kRouteTip, mirror.count,
                                                        mirror.cushions, ToVec(goal), 0, towards);
                if (!route.found) continue;
                ++found;
                twoCushions += mirror.count == 2;
                SCOPED_TRACE(testing::Message() << "seed " << seed << " pocket " << pocket << " cushions "
                                                << mirror.cushions[0] << "," << mirror.cushions[1]);
                const auto strike = [&](double heading, FirstTouch* touch, physics::SimResult* result) {
                    const PlanPoint towardsAim{static_cast<float>(scene.cue.x + std::cos(heading)),
                                               static_cast<float>(scene.cue.y + std::sin(heading))};
                    physics::BallState run[2];
                    ASSERT_EQ(physics::StrikeBall(ToVec(scene.cue), ToVec(towardsAim) - ToVec(scene.cue), kRouteSpeed,
                                                  kRouteTip, r, &run[0]),
                              physics::Refusal::None);
                    run[1].position = ToVec(ball);
                    physics::SimOptions options;
                    options.maxEvents = 20000;
                    options.maxTime = 600.0;
                    options.observer = {FirstTouch::Call, touch};
                    EXPECT_EQ(physics::SimulateTable(scene.table.sim, run, 2, options, result), physics::SimEnd::AllStill);
                };
                FirstTouch touch, mirrorTouch;
                physics::SimResult result, mirrorResult;
                strike(route.heading, &touch, &result);
                const double off = touch.touched ? physics::Length(touch.at - ToVec(goal)) : HUGE_VAL;
                atGoal += off < 1e-3;
                potted += result.balls[1].pocket == pocket - 1;
                strike(towards, &mirrorTouch, &mirrorResult);
                const double mirrorMiss = mirrorTouch.touched ? physics::Length(mirrorTouch.at - ToVec(goal)) : HUGE_VAL;
                mirrorOff += mirrorMiss > 5e-3;
                mirrorPotted += mirrorResult.balls[1].pocket == pocket - 1;
            }
        }
    }
    EXPECT_GE(found, 24);
    EXPECT_GT(twoCushions, 0);
    EXPECT_GE(atGoal, found - found / 10);
    // After the contact the cue ball may still kiss the ball it sent, or the ball rattle in the jaws.
    EXPECT_GE(potted, found / 2);
    EXPECT_GT(potted, mirrorPotted + found / 4);
    EXPECT_GT(mirrorOff, found / 2);
}

// The locked ball's banks off one and two cushions, aimed by the model for the route stroke
// from the cue ball: struck at the aim point the model gives, the ball drops; at the mirror's
// ghost-ball point the same stroke mostly misses.
TEST(Routes, BanksOffOneAndTwoCushionsDropWhereTheMirrorMisses)
{
    int found = 0, drops = 0, mirrorDrops = 0, twoCushions = 0;
    for (std::uint32_t seed = 1; seed <= 60 && found < 24; ++seed) {
        const Scene scene = OneBallTable(seed, 15485863);
        StrokePlanner planner;
        ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 1, scene.settings, scene.strokes));
        const float diameter = static_cast<float>(2.0 * scene.table.sim.radius);
        const PlanPoint ball = scene.balls[0].centre;
        for (int pocket = 1; pocket <= kPockets && found < 24; ++pocket) {
            for (const MirrorRoute& mirror : MirrorRoutes(scene, ball, scene.table.pockets[pocket - 1], 0, 0)) {
                if (PocketOnSide(scene.table.cushions[mirror.cushions[mirror.count - 1] - 1], pocket)) continue;
                const PlanPoint mirrorAim = GhostBallAim(ball, mirror.contacts[0], diameter);
                if (!IsMakeableCut(CutAngleDegrees(scene.cue, mirrorAim, ball, mirror.contacts[0]))) continue;
                PlanPoint aim;
                const RouteAim route = planner.AimBankRoute(0, pocket, mirror.count, mirror.cushions, mirror.contacts[0],
                                                            kRouteSpeed, kRouteTip, &aim);
                if (!route.found || !IsMakeableCut(CutAngleDegrees(scene.cue, aim, ball, mirror.contacts[0]))) continue;
                ++found;
                twoCushions += mirror.count == 2;
                const auto dropsAt = [&](PlanPoint at) {
                    physics::SimResult result;
                    EXPECT_EQ(RunStroke(scene.table, scene.cue, at, kRouteSpeed, kRouteTip, scene.balls, &result),
                              physics::SimEnd::AllStill);
                    return result.balls[1].pocket == pocket - 1;
                };
                SCOPED_TRACE(testing::Message() << "seed " << seed << " pocket " << pocket << " cushions "
                                                << mirror.cushions[0] << "," << mirror.cushions[1]);
                drops += dropsAt(aim);
                mirrorDrops += dropsAt(mirrorAim);
            }
        }
    }
    EXPECT_GE(found, 24);
    EXPECT_GT(twoCushions, 0);
    // The cue ball, run on after its contact, sometimes meets the ball again on its way.
    EXPECT_GE(drops, found * 3 / 4);
    EXPECT_LT(mirrorDrops, found / 3);
}

// The cue ball's way after contact by the model (the locked ball's fan): a 30-degree cut struck
// at the route stroke. Stunned it leaves along the tangent line; rolling it settles into the 5/7
// law, θ off its way in with tan θ = 5c sin φ / (7 - 5c cos φ), c = (1 + e) cos φ / 2 (33.7
// degrees for e = 1, 32.3 for the model's 0.95); the way ends after the given length, or where
// it touches a ball placed on it.
TEST(Routes, TheCueBallsWayAfterContactByTheModel)
{
    Scene scene(kSkilledSigmaDegrees);
    const double r = scene.table.sim.radius;
    const Vec2 object{0.6, 0.3};
    const double alpha = 1.08;  // the object ball's way, rad: the cue ball then rolls along the table
    const Vec2 n{std::cos(alpha), std::sin(alpha)};
    const double cut = 30.0 * stroke_tables::kPi / 180.0;
    const Vec2 d{std::cos(alpha - cut), std::sin(alpha - cut)};  // the cue ball's way in
    const Vec2 ghost = object - 2.0 * r * n;
    const Vec2 cue = ghost - 0.3 * d;
    scene.balls.push_back({At(object.x, object.y), true});
    scene.cue = At(cue.x, cue.y);
    StrokePlanner planner;
    ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 1, scene.settings, scene.strokes));
    const auto degreesOff = [&](Vec2 way) {
        return std::fabs(std::atan2(d.x * way.y - d.y * way.x, physics::Dot(d, way))) * 180.0 / stroke_tables::kPi;
    };
    const PlanPoint aim = At(ghost.x, ghost.y);
    const CueAfter stun = planner.CueAfterContact(0, aim, kRouteSpeed, 0.0, 0, 0.15);
    ASSERT_TRUE(stun.found);
    EXPECT_LT(physics::Length(stun.path.front() - ghost), 1e-4);
    EXPECT_NEAR(degreesOff(stun.path[1] - stun.path[0]), 60.0, 3.0) << "the tangent line";
    double length = 0.0;
    for (std::size_t k = 0; k + 1 < stun.path.size(); ++k) length += physics::Length(stun.path[k + 1] - stun.path[k]);
    EXPECT_NEAR(length, 0.15, 1e-9);
    EXPECT_EQ(stun.end, AfterEnd::Length);

    const CueAfter roll = planner.CueAfterContact(0, aim, kRouteSpeed, 0.4, 0, 10.0);
    ASSERT_TRUE(roll.found);
    ASSERT_GE(roll.path.size(), 3u);
    const std::size_t last = roll.path.size() - 1;
    const double c = (1.0 + scene.strokes.physics.ballRestitution) * std::cos(cut) / 2.0;
    const double theta = std::atan(5.0 * c * std::sin(cut) / (7.0 - 5.0 * c * std::cos(cut))) * 180.0 / stroke_tables::kPi;
    EXPECT_NEAR(theta, 32.3, 0.1);
    EXPECT_NEAR(degreesOff(roll.path[last] - roll.path[last - 1]), theta, 0.5) << "rolling, into the 5/7 law";
    EXPECT_EQ(roll.end, AfterEnd::Cushions) << "the first cushion ends it with no other allowed";

    // A ball on the rolling way: the way ends one diameter short of it.
    const Vec2 on = roll.path[last - 1] + 0.5 * (roll.path[last] - roll.path[last - 1]);
    scene.balls.push_back({At(on.x, on.y), true});
    ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 2, scene.settings, scene.strokes));
    const CueAfter blocked = planner.CueAfterContact(0, aim, kRouteSpeed, 0.4, 0, 10.0);
    ASSERT_TRUE(blocked.found);
    EXPECT_EQ(blocked.end, AfterEnd::Ball);
    EXPECT_NEAR(physics::Length(blocked.path.back() - on), 2.0 * r, 1e-6);
    // Not found when the cue ball's first ball is another one.
    EXPECT_FALSE(planner.CueAfterContact(1, aim, kRouteSpeed, 0.4, 0, 10.0).found);
}

// The chooser's five best on random tables come back with their strokes, ordered by value
// (then chance), each as Plan gives it; on some tables the order is not the chooser's.
TEST(Strokes, RankOrdersTheBestShotsByValue)
{
    int reordered = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Scene scene(kSkilledSigmaDegrees, seed % 2 == 0 ? 2 : 1);
        Random random(seed);
        for (int i = 0; i < 6; ++i) scene.balls.push_back({FreePlace(scene.table, scene.balls, random), true});
        scene.cue = FreePlace(scene.table, scene.balls, random);
        const BallsOnTable on{scene.cue, scene.balls.data(), scene.Count(), scene.settings.radius};
        BestShots best(5);
        RankTableShots(scene.cue, scene.balls.data(), scene.Count(), scene.table.pockets, scene.table.cushions,
                       scene.settings, PathTest{BallsBlockPath, &on}, &best);
        ASSERT_GE(best.Count(), 2);
        StrokePlanner planner;
        ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), scene.Count(), scene.settings, scene.strokes));
        ValuedShot ranked[kMaxBestShots];
        ASSERT_EQ(planner.Rank(best.begin(), best.Count(), ranked, kMaxBestShots), best.Count());
        // Every shot offered once, in the order of value, then chance.
        std::vector<bool> seen(static_cast<std::size_t>(best.Count()), false);
        for (int k = 0; k < best.Count(); ++k) {
            if (k > 0) {
                EXPECT_GE(ranked[k - 1].stroke.value, ranked[k].stroke.value);
                if (ranked[k - 1].stroke.value == ranked[k].stroke.value) {
                    EXPECT_GE(ranked[k - 1].shot.chance * ranked[k - 1].stroke.potShare,
                              ranked[k].shot.chance * ranked[k].stroke.potShare);
                }
            }
            int from = -1;
            for (int j = 0; j < best.Count(); ++j)
                if (!seen[j] && best[j].ball == ranked[k].shot.ball && best[j].pocket == ranked[k].shot.pocket &&
                    best[j].kind == ranked[k].shot.kind && best[j].cushion == ranked[k].shot.cushion &&
                    best[j].firstBall == ranked[k].shot.firstBall)
                    from = j;
            ASSERT_GE(from, 0);
            seen[from] = true;
            if (k == 0 && from != 0) ++reordered;
        }
        // The first as Plan gives it.
        const Stroke again = planner.Plan(ranked[0].shot);
        EXPECT_EQ(again.speed, ranked[0].stroke.speed);
        EXPECT_EQ(again.tip, ranked[0].stroke.tip);
        EXPECT_EQ(again.value, ranked[0].stroke.value);
        if (seed == 1) {  // room for two: the two best
            ValuedShot two[2];
            ASSERT_EQ(planner.Rank(best.begin(), best.Count(), two, 2), 2);
            EXPECT_EQ(two[0].stroke.value, ranked[0].stroke.value);
            EXPECT_EQ(two[1].stroke.value, ranked[1].stroke.value);
        }
    }
    EXPECT_GT(reordered, 0);
}

TEST(Strokes, SpreadsByLevel)
{
    EXPECT_EQ(TipSpreadForSigma(kBeginnerSigmaDegrees), kBeginnerTipSpread);
    EXPECT_EQ(TipSpreadForSigma(kSkilledSigmaDegrees), kSkilledTipSpread);
    EXPECT_EQ(TipSpreadForSigma(kExpertSigmaDegrees), kExpertTipSpread);
    EXPECT_EQ(TipSpreadForSigma(kNaN), kSkilledTipSpread);
    EXPECT_GT(kBeginnerTipSpread, kSkilledTipSpread);
    EXPECT_GT(kSkilledTipSpread, kExpertTipSpread);
    EXPECT_EQ(SpeedSpreadForSigma(kBeginnerSigmaDegrees), kBeginnerSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(kSkilledSigmaDegrees), kSkilledSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(kExpertSigmaDegrees), kExpertSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(2.0), kBeginnerSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(0.1), kExpertSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(0.0), kSkilledSpeedSpread);
    EXPECT_EQ(SpeedSpreadForSigma(kNaN), kSkilledSpeedSpread);
    EXPECT_GT(kBeginnerSpeedSpread, kSkilledSpeedSpread);
    EXPECT_GT(kSkilledSpeedSpread, kExpertSpeedSpread);
}

TEST(Strokes, BadInput)
{
    Scene scene(kSkilledSigmaDegrees);
    scene.balls = {{At(1.0, 0.5), true}, {At(1.4, 0.8), true}};
    scene.cue = At(0.5, 0.6);
    const TableShot shot = scene.Straight(0, 2);
    StrokePlanner planner;
    // Before any table: nothing.
    EXPECT_FALSE(planner.Plan(shot).valid);

    struct TableCase {
        const char* what;
        PlanPoint cue;
        int count;
        bool nullBalls;
        float radius;
    };
    const TableCase tables[] = {
        {"cue ball not a number", At(kNaN, 0.5), 2, false, scene.settings.radius},
        {"cue ball far off", At(1e9, 0.5), 2, false, scene.settings.radius},
        {"no balls", scene.cue, 0, false, scene.settings.radius},
        {"null balls", scene.cue, 2, true, scene.settings.radius},
        {"too many balls", scene.cue, kMaxTableBalls + 1, false, scene.settings.radius},
        {"another radius", scene.cue, 2, false, 2.0f * scene.settings.radius},
    };
    std::vector<TableBall> many(kMaxTableBalls + 1, TableBall{At(1.0, 0.5), true});
    for (const TableCase& c : tables) {
        TableShotSettings settings = scene.settings;
        settings.radius = c.radius;
        const TableBall* balls = c.nullBalls ? nullptr : c.count > 2 ? many.data() : scene.balls.data();
        EXPECT_FALSE(planner.SetTable(scene.table, c.cue, balls, c.count, settings, scene.strokes)) << c.what;
        EXPECT_FALSE(planner.Plan(shot).valid) << c.what;
    }
    std::vector<TableBall> nanBall = scene.balls;
    nanBall[1].centre.y = static_cast<float>(kNaN);
    EXPECT_FALSE(planner.SetTable(scene.table, scene.cue, nanBall.data(), 2, scene.settings, scene.strokes));

    struct SettingsCase {
        const char* what;
        StrokeSettings s;
    };
    std::vector<SettingsCase> settings;
    const auto with = [&](const char* what, auto change) {
        StrokeSettings s;
        change(s);
        settings.push_back({what, s});
    };
    with("spread not a number", [](StrokeSettings& s) { s.speedSpread = kNaN; });
    with("negative spread", [](StrokeSettings& s) { s.speedSpread = -0.1; });
    with("tip spread not a number", [](StrokeSettings& s) { s.tipSpread = kNaN; });
    with("negative tip spread", [](StrokeSettings& s) { s.tipSpread = -0.01; });
    with("tip spread beyond the ball", [](StrokeSettings& s) { s.tipSpread = 0.6; });
    with("slowest not below fastest", [](StrokeSettings& s) { s.minSpeed = s.maxSpeed; });
    with("fastest beyond the model", [](StrokeSettings& s) { s.maxSpeed = 100.0; });
    with("slowest zero", [](StrokeSettings& s) { s.minSpeed = 0.0; });
    with("one speed", [](StrokeSettings& s) { s.speedCount = 1; });
    with("too many speeds", [](StrokeSettings& s) { s.speedCount = kMaxStrokeSpeeds + 1; });
    with("tip step zero", [](StrokeSettings& s) { s.tipStep = 0.0; });
    with("tip step infinite", [](StrokeSettings& s) { s.tipStep = std::numeric_limits<double>::infinity(); });
    with("nothing refined", [](StrokeSettings& s) { s.refine = 0; });
    with("no friction", [](StrokeSettings& s) { s.physics.slideFriction = 0.0; });
    for (const SettingsCase& c : settings)
        EXPECT_FALSE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 2, scene.settings, c.s)) << c.what;

    // A good table; shots that are not its own.
    ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 2, scene.settings, scene.strokes));
    struct ShotCase {
        const char* what;
        TableShot shot;
    };
    std::vector<ShotCase> shots;
    const auto shotWith = [&](const char* what, auto change) {
        TableShot s = shot;
        change(s);
        shots.push_back({what, s});
    };
    shotWith("no ball", [](TableShot& s) { s.ball = kNoBallIndex; });
    shotWith("ball beyond the table's", [](TableShot& s) { s.ball = 2; });
    shotWith("pocket 0", [](TableShot& s) { s.pocket = 0; });
    shotWith("pocket 7", [](TableShot& s) { s.pocket = 7; });
    shotWith("aim not a number", [](TableShot& s) { s.aim.x = static_cast<float>(kNaN); });
    shotWith("chance not a number", [](TableShot& s) { s.chance = static_cast<float>(kNaN); });
    shotWith("combination without a first ball", [](TableShot& s) { s.kind = ShotKind::Combination; });
    shotWith("combination off its own ball", [](TableShot& s) {
        s.kind = ShotKind::Combination;
        s.firstBall = s.ball;
    });
    for (const ShotCase& c : shots) {
        const Stroke stroke = planner.Plan(c.shot);
        EXPECT_FALSE(stroke.valid) << c.what;
        EXPECT_EQ(stroke.value, 0.0) << c.what;
    }
    ValuedShot out[2];
    EXPECT_EQ(planner.Rank(nullptr, 2, out, 2), 0);
    EXPECT_EQ(planner.Rank(&shot, 1, nullptr, 2), 0);
    EXPECT_EQ(planner.Rank(&shot, 0, out, 2), 0);
    EXPECT_EQ(planner.Rank(&shot, 1, out, 0), 0);

    // A cue ball over the object ball, and an aim off the table: the simulation refuses or
    // nothing pots; the stroke is worth nothing, found in bounded work.
    ASSERT_TRUE(planner.SetTable(scene.table, At(1.0 + 0.5 * scene.table.sim.radius, 0.5), scene.balls.data(), 2,
                                 scene.settings, scene.strokes));
    Stroke over = planner.Plan(shot);
    EXPECT_TRUE(over.valid);
    EXPECT_FALSE(over.pots);
    EXPECT_EQ(over.value, 0.0);
    ASSERT_TRUE(planner.SetTable(scene.table, scene.cue, scene.balls.data(), 2, scene.settings, scene.strokes));
    TableShot away = shot;
    away.aim = At(-50.0, 80.0);
    over = planner.Plan(away);
    EXPECT_TRUE(over.valid);
    EXPECT_FALSE(over.pots);
    EXPECT_EQ(over.value, 0.0);
    // A chance above one counts as one.
    TableShot sure = shot;
    sure.chance = 7.0f;
    EXPECT_LE(planner.Plan(sure).value, 1.0);
}

}  // namespace

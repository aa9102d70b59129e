// A player in the table's simulation: random tables of seven object balls on both layouts, the
// cue ball placed at random where it fits. Each turn the chooser's best shots
// (RankTableShots with the player's σ), the stroke planner's pick among the five best with its
// stroke (or, to compare, the chooser's best at a fixed medium stroke), struck with a player's
// errors and run on the whole table. A ball potted goes on; a miss or a scratch ends the table.
// The figures are printed; the test asserts only floors far below the goals, so that it catches
// a collapse without timing anything. STARDUST_PLAYER_TABLES=N plays N tables per layout
// (10 by default, which keeps the sanitised run to a few seconds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "planner/next_shot_map.h"
#include "planner/pot_chance.h"
#include "planner/stroke_plan.h"
#include "planner/table_shots.h"
#include "planner/table_sim.h"
#include "tests/planner/stroke_tables.h"

namespace {

using physics::Vec2;

using stroke_tables::CueContacts;
using stroke_tables::FreePlace;
using stroke_tables::kPi;
using stroke_tables::Random;

constexpr int kObjectBalls = 7;
constexpr int kConsidered = 5;  // the chooser's best shots the stroke planner values

struct Errors {
    double aimDegrees = 0.0;
    double speedShare = 0.0;
    double tip = 0.0;
};

enum class Mode { Stroke, Medium };

struct Tally {
    int tables = 0, cleared = 0, shots = 0, potted = 0, scratches = 0, misses = 0, noShot = 0;
    int banks = 0, banksPotted = 0;  // of the shots, banks played and potted
    std::vector<double> stopErrors;  // ball diameters, strokes whose cue ball touched only its object ball
};

void PlayTable(const MetreTable& table, std::uint32_t seed, Mode mode, const Errors& errors, Tally* tally)
{
    Random place(seed);
    std::vector<TableBall> balls;
    for (int i = 0; i < kObjectBalls; ++i) balls.push_back({FreePlace(table, balls, place), true});
    PlanPoint cue = FreePlace(table, balls, place);
    Random strike(seed ^ 0x9E3779B9u);
    const double r = table.sim.radius;
    const TableShotSettings settings = MetreShotSettings(table, kExpertSigmaDegrees);
    StrokeSettings strokeSettings;
    strokeSettings.speedSpread = kExpertSpeedSpread;
    strokeSettings.tipSpread = kExpertTipSpread;
    StrokePlanner planner;
    ++tally->tables;
    while (!balls.empty()) {
        const BallsOnTable on{cue, balls.data(), static_cast<int>(balls.size()), settings.radius};
        BestShots best;
        RankTableShots(cue, balls.data(), static_cast<int>(balls.size()), table.pockets, table.cushions, settings,
                       PathTest{BallsBlockPath, &on}, &best);
        if (best.Count() == 0) {
            ++tally->noShot;
            return;
        }
        TableShot shot = best[0];
        double speed = kMediumSpeed, tip = 0.0;
        Vec2 predicted{};
        bool predictedPots = false;
        if (mode == Mode::Stroke) {
            EXPECT_TRUE(planner.SetTable(table, cue, balls.data(), static_cast<int>(balls.size()), settings, strokeSettings));
            ValuedShot valued[kConsidered];
            const int n = planner.Rank(best.begin(), std::min(best.Count(), kConsidered), valued, kConsidered);
            EXPECT_GE(n, 1);
            shot = valued[0].shot;
            speed = valued[0].stroke.speed;
            tip = valued[0].stroke.tip;
            predicted = valued[0].stroke.stop;
            predictedPots = valued[0].stroke.pots;
            // Where the assistant says to aim: a bank aimed by the model has an aim of its own.
            shot.aim = {static_cast<float>(valued[0].stroke.aim.x), static_cast<float>(valued[0].stroke.aim.y)};
        }
        // The player's stroke: aim turned, speed and tip off by normal errors.
        const double turn = errors.aimDegrees * strike.Normal() * kPi / 180.0;
        const double struckSpeed = std::min(physics::kMaxSpeed, std::max(0.05, speed * (1.0 + errors.speedShare * strike.Normal())));
        const double struckTip = std::min(physics::kMaxTip, std::max(-physics::kMaxTip, tip + errors.tip * strike.Normal()));
        physics::SimResult result;
        CueContacts contacts;
        const int object = shot.kind == ShotKind::Combination ? shot.firstBall : shot.ball;
        const physics::SimEnd end = stroke_tables::RunStroke(table, cue, shot.aim, struckSpeed, struckTip, balls, &result,
                                                             turn, object, &contacts);
        ++tally->shots;
        if (end != physics::SimEnd::AllStill) {
            ADD_FAILURE() << "a stroke's run ended early: " << static_cast<int>(end) << ", "
                          << physics::RefusalText(result.refusal);
            return;
        }
        const Vec2 stop = result.balls[0].state.position;
        if (mode == Mode::Stroke && predictedPots && contacts.touchedObject && !contacts.touchedOther &&
            result.balls[0].pocket < 0)
            tally->stopErrors.push_back(physics::Length(stop - predicted) / (2.0 * r));
        std::vector<TableBall> left;
        for (std::size_t i = 0; i < balls.size(); ++i)
            if (result.balls[i + 1].pocket < 0)
                left.push_back({{static_cast<float>(result.balls[i + 1].state.position.x),
                                 static_cast<float>(result.balls[i + 1].state.position.y)},
                                true});
        const bool potted = left.size() < balls.size();
        if (shot.kind == ShotKind::Bank) {
            ++tally->banks;
            tally->banksPotted += potted && result.balls[0].pocket < 0;
        }
        if (result.balls[0].pocket >= 0) {  // a foul, whatever dropped with it
            ++tally->scratches;
            return;
        }
        if (!potted) {
            ++tally->misses;
            return;
        }
        ++tally->potted;
        balls = left;
        cue = {static_cast<float>(stop.x), static_cast<float>(stop.y)};
    }
    ++tally->cleared;
}

int TablesPerLayout()
{
    const char* asked = std::getenv("STARDUST_PLAYER_TABLES");
    return asked != nullptr ? std::max(1, std::min(std::atoi(asked), 10000)) : 10;
}

double Percentile(std::vector<double> v, double share)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t k = static_cast<std::size_t>(std::floor(share * (v.size() - 1) + 0.5));
    return v[std::min(k, v.size() - 1)];
}

Tally Play(Mode mode, const Errors& errors)
{
    Tally tally;
    const int perLayout = TablesPerLayout();
    for (int layout = 1; layout <= 2; ++layout) {
        MetreTable table;
        EXPECT_TRUE(LayoutMetreTable(layout, &table));
        for (int k = 0; k < perLayout; ++k) PlayTable(table, 1000u * layout + static_cast<std::uint32_t>(k), mode, errors, &tally);
    }
    return tally;
}

void Print(const char* name, const Tally& t)
{
    const double shots = std::max(1, t.shots);
    std::printf("%-34s tables %3d  cleared %3d (%5.1f %%)  shots %4d  potted %4d (%5.1f %%)  scratches %3d (%4.1f %%)  "
                "misses %3d  no shot %3d  banks %3d potted %3d",
                name, t.tables, t.cleared, 100.0 * t.cleared / std::max(1, t.tables), t.shots, t.potted,
                100.0 * t.potted / shots, t.scratches, 100.0 * t.scratches / shots, t.misses, t.noShot, t.banks,
                t.banksPotted);
    if (!t.stopErrors.empty())
        std::printf("  stop vs prediction (diameters, %zu strokes): median %.2f, 90 %% %.2f", t.stopErrors.size(),
                    Percentile(t.stopErrors, 0.5), Percentile(t.stopErrors, 0.9));
    std::printf("\n");
}

// The expert of the figures: aim σ 0.25°, speed 3 %, tip 0.03 radii, all normal.
const Errors kExpert{0.25, 0.03, 0.03};
const Errors kNone{};

struct Results {
    Tally strokes, medium, strokesExact, mediumExact;
};

// Played once for all the tests below, and printed.
const Results& Played()
{
    static const Results results = [] {
        Results r{Play(Mode::Stroke, kExpert), Play(Mode::Medium, kExpert), Play(Mode::Stroke, kNone),
                  Play(Mode::Medium, kNone)};
        Print("strokes, expert's errors", r.strokes);
        Print("medium stroke, expert's errors", r.medium);
        Print("strokes, no error", r.strokesExact);
        Print("medium stroke, no error", r.mediumExact);
        return r;
    }();
    return results;
}

double Share(int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

// Goal: 60 % of the tables cleared with the expert's errors.
TEST(TablePlayer, ClearsTablesWithTheExpertsErrors)
{
    const Tally& t = Played().strokes;
    ASSERT_GT(t.tables, 0);
    EXPECT_GE(Share(t.cleared, t.tables), 0.25);
    EXPECT_GE(Share(t.potted, t.shots), 0.85);
}

// Goal: 95 % of the shots potted without error (every table cleared but for shots that have no
// stroke that pots).
TEST(TablePlayer, PotsNearlyEveryShotWithoutError)
{
    const Tally& t = Played().strokesExact;
    EXPECT_GE(Share(t.potted, t.shots), 0.9);
    EXPECT_GE(Share(t.cleared, t.tables), 0.6);
}

// Goal: at most 2 % of the shots scratch.
TEST(TablePlayer, ScratchesRarely)
{
    EXPECT_LE(Share(Played().strokes.scratches, Played().strokes.shots), 0.1);
    EXPECT_LE(Share(Played().strokesExact.scratches, Played().strokesExact.shots), 0.05);
}

// On the same tables with the same errors the chosen strokes clear more tables and pot more of
// their shots than the medium stroke (which clears hardly any).
TEST(TablePlayer, StrokesBeatTheMediumStroke)
{
    const Results& r = Played();
    EXPECT_GT(r.strokes.cleared, r.medium.cleared + r.strokes.tables / 5);
    EXPECT_GT(Share(r.strokes.potted, r.strokes.shots), Share(r.medium.potted, r.medium.shots));
    EXPECT_GT(r.strokesExact.cleared, r.mediumExact.cleared + r.strokesExact.tables / 5);
}

// Where the cue ball touched only its object ball: without error it stops where the stroke
// planner said (its model is the table's simulation of those two balls); with the expert's
// errors mostly within a ball (goal: median 0.5, 90 % within 1.5 diameters; the floors below
// catch a planner that stops weighing how far its leaves stray).
TEST(TablePlayer, StopsWhereTheModelSays)
{
    const Results& r = Played();
    ASSERT_GT(r.strokesExact.stopErrors.size(), 20u);
    EXPECT_LE(Percentile(r.strokesExact.stopErrors, 0.9), 1e-3);
    ASSERT_GT(r.strokes.stopErrors.size(), 20u);
    EXPECT_LE(Percentile(r.strokes.stopErrors, 0.5), 1.0);
    EXPECT_LE(Percentile(r.strokes.stopErrors, 0.9), 3.0);
}

}  // namespace

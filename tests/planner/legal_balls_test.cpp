// Which balls the player may hit, by choice and class.
#include <gtest/gtest.h>

#include <cstring>

#include "planner/legal_balls.h"

namespace {

BallClass Pool(BallKind kind, int number, BallColour colour) { return BallClass{kind, colour, number}; }
BallClass Snooker(BallColour colour) { return BallClass{colour == BallColour::White ? BallKind::Cue : BallKind::Solid, colour, -1}; }

TEST(LegalBalls, ByChoiceAndClass)
{
    const BallClass cue = Pool(BallKind::Cue, 0, BallColour::White), one = Pool(BallKind::Solid, 1, BallColour::Yellow),
                    seven = Pool(BallKind::Solid, 7, BallColour::Maroon), eight = Pool(BallKind::Black, 8, BallColour::Black),
                    nine = Pool(BallKind::Striped, 9, BallColour::Yellow), fifteen = Pool(BallKind::Striped, 15, BallColour::Maroon),
                    unknown = BallClass{};
    const BallClass red = Snooker(BallColour::Red), pink = Snooker(BallColour::Pink), black = Snooker(BallColour::Black),
                    none = BallClass{};
    const struct {
        LegalChoice choice;
        BallClass pool, snooker;
        int lowest;
        bool legal;
    } cases[] = {
        {LegalChoice::All, one, none, 1, true},        {LegalChoice::All, unknown, none, 1, true},
        {LegalChoice::All, cue, none, 1, false},       {LegalChoice::Solids, one, none, 1, true},
        {LegalChoice::Solids, seven, none, 1, true},   {LegalChoice::Solids, eight, none, 1, false},
        {LegalChoice::Solids, nine, none, 1, false},   {LegalChoice::Solids, unknown, none, 1, false},
        {LegalChoice::Stripes, nine, none, 1, true},   {LegalChoice::Stripes, fifteen, none, 1, true},
        {LegalChoice::Stripes, one, none, 1, false},   {LegalChoice::Stripes, eight, none, 1, false},
        {LegalChoice::NineBall, one, none, 1, true},   {LegalChoice::NineBall, nine, none, 1, false},
        {LegalChoice::NineBall, nine, none, 9, true},  {LegalChoice::NineBall, unknown, none, 0, false},
        {LegalChoice::SnookerReds, unknown, red, 0, true},    {LegalChoice::SnookerReds, unknown, pink, 0, false},
        {LegalChoice::SnookerColours, unknown, pink, 0, true}, {LegalChoice::SnookerColours, unknown, black, 0, true},
        {LegalChoice::SnookerColours, unknown, red, 0, false}, {LegalChoice::SnookerColours, cue, Snooker(BallColour::White), 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLegalBall(c.choice, c.pool, c.snooker, c.lowest), c.legal)
            << static_cast<int>(c.choice) << " " << c.pool.poolNumber << " " << static_cast<int>(c.snooker.colour);
}

TEST(LegalBalls, LowestNumber)
{
    const BallClass classes[] = {BallClass{BallKind::Cue, BallColour::White, 0}, BallClass{BallKind::Solid, BallColour::Red, 3},
                                 BallClass{}, BallClass{BallKind::Striped, BallColour::Yellow, 9}};
    EXPECT_EQ(LowestPoolNumber(classes, 4), 3);
    EXPECT_EQ(LowestPoolNumber(classes, 1), 0);
    EXPECT_EQ(LowestPoolNumber(nullptr, 0), 0);
}

}  // namespace

/*
 * Decides which balls may be played under the player's choice. LowestPoolNumber is found once over
 * the table's pool classes and then passed to IsLegalBall, which uses it only for 9-ball. The pool
 * choices read a ball's pool class and the snooker choices read its snooker class.
 */
#include "planner/legal_balls.h"

#include <cstring>
#include <iterator>

int LowestPoolNumber(const BallClass* poolClasses, int count)
{
    int lowest = 0;
    for (int i = 0; i < count; ++i) {
        const int n = poolClasses[i].poolNumber;
        // Numbers outside 1..15 are skipped; lowest stays 0 until a first valid number is seen.
        if (n >= 1 && n <= 15 && (lowest == 0 || n < lowest)) lowest = n;
    }
    return lowest;
}

bool IsLegalBall(LegalChoice choice, const BallClass& pool, const BallClass& snooker, int lowestNumber)
{
    if (pool.kind == BallKind::Cue) return false;
    switch (choice) {
    case LegalChoice::All: return true;
    case LegalChoice::Solids: return pool.kind == BallKind::Solid && pool.poolNumber >= 1 && pool.poolNumber <= 7;
    case LegalChoice::Stripes: return pool.kind == BallKind::Striped && pool.poolNumber >= 9 && pool.poolNumber <= 15;
    // With lowestNumber 0 (no numbered ball read), no ball is legal under 9-ball.
    case LegalChoice::NineBall: return lowestNumber >= 1 && pool.poolNumber == lowestNumber;
    case LegalChoice::SnookerReds: return snooker.colour == BallColour::Red;
    case LegalChoice::SnookerColours:
        return snooker.colour == BallColour::Yellow || snooker.colour == BallColour::Green ||
               snooker.colour == BallColour::Brown || snooker.colour == BallColour::Blue ||
               snooker.colour == BallColour::Pink || snooker.colour == BallColour::Black;
    }
    // Reached only for a value outside the listed choices.
    return false;
}

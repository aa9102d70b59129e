#pragma once
// The settings window's choices for the best shots, as the planner takes them: the balls the
// player may hit, and the player's level as the spread of the cue's direction in degrees.
#include <cstddef>
#include <iterator>

#include "planner/legal_balls.h"
#include "planner/pot_chance.h"
#include "profile/guide_settings.h"

static_assert(std::size(kBallsChoices) == std::size(kLegalChoices), "one planner choice for each choice of balls");

inline LegalChoice LegalChoiceOf(BallsToPlay balls)
{
    for (std::size_t i = 0; i < std::size(kBallsChoices); ++i)
        if (kBallsChoices[i] == balls) return kLegalChoices[i];
    return LegalChoice::All;
}

inline double SigmaDegreesOf(PlayerLevel level)
{
    switch (level) {
    case PlayerLevel::kBeginner: return kBeginnerSigmaDegrees;
    case PlayerLevel::kSkilled: break;
    case PlayerLevel::kExpert: return kExpertSigmaDegrees;
    }
    return kSkilledSigmaDegrees;
}

#pragma once
// Which balls the player may hit and pot, as the player chooses it: every ball, the solids
// (1 to 7) or the stripes (9 to 15) of 8-ball, the lowest-numbered ball of 9-ball, or snooker's
// reds or colours. A ball is judged by the class read from its pixels (vision/ball_class.h); a
// ball whose class cannot be read is legal only under "every ball".
#include "vision/ball_class.h"

enum class LegalChoice { All, Solids, Stripes, NineBall, SnookerReds, SnookerColours };

// The choices in the order a list shows them (the first is the default); the settings and
// qv.ini keep them in the same order (profile/guide_settings.h).
inline constexpr LegalChoice kLegalChoices[] = {LegalChoice::All,      LegalChoice::Solids,
                                                LegalChoice::Stripes,  LegalChoice::NineBall,
                                                LegalChoice::SnookerReds, LegalChoice::SnookerColours};

// The lowest pool number (1..15) among the classes given, or 0 when none has one.
int LowestPoolNumber(const BallClass* poolClasses, int count);

// Whether a ball of these classes is legal under the choice; `lowestNumber` is the table's
// lowest pool number (for 9-ball). The cue ball is never legal.
bool IsLegalBall(LegalChoice choice, const BallClass& pool, const BallClass& snooker, int lowestNumber);

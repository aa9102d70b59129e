/*
 * Holds the comparators the header's StableSort uses to order banks and kicks; each returns true
 * only when its first argument goes strictly ahead, so equal keys keep their found order.
 */
#include "planner/ranking.h"

#include <cmath>

bool BankPlayable(const BankShot& bank, bool withCue)
{
    return !withCue || (bank.cue.makeable && !bank.cue.blocked);
}

bool BankBefore(const BankShot& a, const BankShot& b, bool withCue)
{
    const bool playA = BankPlayable(a, withCue), playB = BankPlayable(b, withCue);
    // A playable bank goes first, whatever its cushions or cut.
    if (playA != playB) return playA;
    if (a.cushionCount != b.cushionCount) return a.cushionCount < b.cushionCount;
    const auto key = [withCue](const BankShot& bank) {
        return withCue ? static_cast<double>(bank.cue.cutDegrees) : static_cast<double>(bank.pathLength);
    };
    return key(a) < key(b);
}

double KickAngleKey(double cushionDegrees)
{
    // Example: 97.5 degrees gives 7.5 + 0.5, floored to 8; 82.4 gives 8.1, floored to 8, so the
    // two tie.
    return std::floor(std::fabs(cushionDegrees - 90.0) + 0.5);
}

bool KickBefore(const KickShot& a, const KickShot& b)
{
    if (a.cushionCount == 2 || b.cushionCount == 2) return a.pathLength < b.pathLength;
    const double ka = KickAngleKey(a.cushionDegrees), kb = KickAngleKey(b.cushionDegrees);
    return ka < kb || (ka == kb && a.pathLength < b.pathLength);
}

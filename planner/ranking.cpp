#include "planner/ranking.h"

#include <cmath>

bool BankBefore(const BankShot& a, const BankShot& b, bool withCue)
{
    const auto key = [withCue](const BankShot& bank) {
        return withCue ? static_cast<double>(bank.cue.cutDegrees) : static_cast<double>(bank.pathLength);
    };
    return key(a) < key(b);
}

double KickAngleKey(double cushionDegrees)
{
    return std::floor(std::fabs(cushionDegrees - 90.0) + 0.5);
}

bool KickBefore(const KickShot& a, const KickShot& b)
{
    const double ka = KickAngleKey(a.cushionDegrees), kb = KickAngleKey(b.cushionDegrees);
    return ka < kb || (ka == kb && a.pathLength < b.pathLength);
}

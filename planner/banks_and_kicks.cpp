#include "planner/banks_and_kicks.h"

#include <cmath>

#include "planner/path_blocking.h"
#include "planner/ranking.h"

namespace {

double Distance(PlanPoint a, PlanPoint b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

}  // namespace

int FindBanks(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
              PlanPoint target, const PlanPoint* cue, float radius, int targetArea, int cueArea,
              BankShot (&found)[kMaxBanks])
{
    const float diameter = radius + radius;
    int count = 0;
    for (const Cushion& cushion : cushions) {
        for (int k = 0; k < kPockets; ++k) {
            const int pocket = k + 1;
            if (PocketOnSide(cushion, pocket)) continue;
            PlanPoint contact;
            if (!BankContact(cushion, target, pockets[k], &contact)) continue;
            if (PathBlocked(map, target, contact, radius, targetArea, targetArea, nullptr) ||
                PathBlocked(map, contact, pockets[k], radius, targetArea, targetArea, nullptr, &pockets[k]))
                continue;
            BankShot& bank = found[count++];
            bank = BankShot{};
            bank.cushion = cushion.number;
            bank.pocket = pocket;
            bank.mirroredPocket = MirrorAcross(cushion, pockets[k]);
            bank.contact = contact;
            bank.aim = GhostBallAim(target, contact, diameter);
            bank.toCushion = {target, contact};
            bank.toPocket = {contact, pockets[k]};
            bank.pathLength = static_cast<float>(Distance(target, contact) + Distance(contact, pockets[k]));
            if (cue != nullptr)
                FillCueLine(map, *cue, bank.aim, target, contact, radius, targetArea, cueArea, &bank.cue);
        }
    }
    const bool withCue = cue != nullptr;
    StableSort(found, count, [withCue](const BankShot& moving, const BankShot& ahead) {
        return BankBefore(moving, ahead, withCue);
    });
    return count;
}

KickShot BestKick(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
                  PlanPoint cue, PlanPoint goal, PlanPoint target, const PlanPoint* pocket, float radius, int targetArea,
                  int cueArea)
{
    KickShot found[kCushions];
    int count = 0;
    for (const Cushion& cushion : cushions) {
        PlanPoint contact;
        if (!BankContact(cushion, cue, goal, &contact) || InAnyPocketMouth(pockets, radius, contact.x, contact.y))
            continue;
        KickShot kick;
        if (pocket != nullptr) {
            const double cut = CutAngleDegrees(contact, goal, target, *pocket);
            if (!IsMakeableCut(cut)) continue;
            kick.cutDegrees = static_cast<float>(cut);
        }
        kick.cushion = cushion.number;
        kick.contact = contact;
        kick.goal = goal;
        kick.toCushion = {cue, contact};
        kick.toGoal = {contact, goal};
        // Neither leg is empty: BankContact puts the contact on the line, and cue and goal
        // strictly off it.
        kick.cushionDegrees = static_cast<float>(CutAngleDegrees(contact, cue, contact, goal));
        kick.pathLength = static_cast<float>(Distance(cue, contact) + Distance(contact, goal));
        found[count++] = kick;
    }
    StableSort(found, count, KickBefore);
    for (int i = 0; i < count; ++i) {
        KickShot& kick = found[i];
        if (PathBlocked(map, cue, kick.contact, radius, cueArea, cueArea, nullptr) ||
            PathBlocked(map, kick.contact, goal, radius, targetArea, cueArea, nullptr))
            continue;
        kick.found = true;
        if (pocket != nullptr) FormatCutLabel(kick.cutDegrees, kick.label, sizeof kick.label);
        return kick;
    }
    return KickShot{};
}

#include "planner/banks_and_kicks.h"

#include <cmath>

#include "planner/path_blocking.h"
#include "planner/ranking.h"

namespace {

double Distance(PlanPoint a, PlanPoint b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

bool InMouth(const PlanPoint (&pockets)[kPockets], float radius, PlanPoint p)
{
    return InAnyPocketMouth(pockets, radius, p.x, p.y);
}

// The bank's aim point, length and cue line, once its route is set.
void CompleteBank(const BallMap& map, PlanPoint target, const PlanPoint* cue, float radius, int targetArea,
                  int cueArea, BankShot* bank)
{
    bank->aim = GhostBallAim(target, bank->contact, radius + radius);
    bank->toCushion = {target, bank->contact};
    double length = Distance(target, bank->contact) + Distance(bank->toPocket.from, bank->toPocket.to);
    if (bank->cushionCount == 2) length += Distance(bank->contact, bank->secondContact);
    bank->pathLength = static_cast<float>(length);
    if (cue != nullptr) FillCueLine(map, *cue, bank->aim, target, bank->contact, radius, targetArea, cueArea, &bank->cue);
}

// Whether a kick's legs are clear: up to the last contact with only the cue ball left out, the
// last with the target too.
bool KickLegsClear(const BallMap& map, const KickShot& kick, PlanPoint cue, PlanPoint goal, float radius,
                   int targetArea, int cueArea)
{
    const PlanPoint last = kick.cushionCount == 2 ? kick.secondContact : kick.contact;
    return !PathBlocked(map, cue, kick.contact, radius, cueArea, cueArea, nullptr) &&
           !(kick.cushionCount == 2 && PathBlocked(map, kick.contact, kick.secondContact, radius, cueArea, cueArea, nullptr)) &&
           !PathBlocked(map, last, goal, radius, targetArea, cueArea, nullptr);
}

// A kick's legs, angles and length from its contacts and goal.
void SetKickLegs(PlanPoint cue, KickShot* kick)
{
    const PlanPoint a = kick->contact, b = kick->secondContact, goal = kick->goal;
    kick->toCushion = {cue, a};
    if (kick->cushionCount == 2) {
        kick->between = {a, b};
        kick->toGoal = {b, goal};
        kick->cushionDegrees = static_cast<float>(CutAngleDegrees(a, cue, a, b));
        kick->secondCushionDegrees = static_cast<float>(CutAngleDegrees(b, a, b, goal));
        kick->pathLength = static_cast<float>(Distance(cue, a) + Distance(a, b) + Distance(b, goal));
    } else {
        kick->toGoal = {a, goal};
        // Neither leg is empty: the contact lies on the line, cue and goal strictly off it.
        kick->cushionDegrees = static_cast<float>(CutAngleDegrees(a, cue, a, goal));
        kick->pathLength = static_cast<float>(Distance(cue, a) + Distance(a, goal));
    }
}

// Kicks sorted best first; the first whose legs are clear, or none.
KickShot FirstClearKick(const BallMap& map, KickShot* kicks, int count, PlanPoint cue, PlanPoint goal,
                        const PlanPoint* pocket, float radius, int targetArea, int cueArea)
{
    for (int i = 0; i < count; ++i) {
        KickShot& kick = kicks[i];
        if (!KickLegsClear(map, kick, cue, goal, radius, targetArea, cueArea)) continue;
        kick.found = true;
        if (pocket != nullptr) FormatCutLabel(kick.cutDegrees, kick.label, sizeof kick.label);
        return kick;
    }
    return KickShot{};
}

}  // namespace

int FindBanks(const BallMap& map, const Cushion (&cushions)[kCushions], const PlanPoint (&pockets)[kPockets],
              PlanPoint target, const PlanPoint* cue, float radius, int targetArea, int cueArea,
              BankShot (&found)[kMaxBanks], int* oneCushion)
{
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
            bank.toPocket = {contact, pockets[k]};
            CompleteBank(map, target, cue, radius, targetArea, cueArea, &bank);
        }
    }
    if (oneCushion != nullptr) *oneCushion = count;
    for (const Cushion& first : cushions) {
        for (const Cushion& second : cushions) {
            for (int k = 0; k < kPockets; ++k) {
                const int pocket = k + 1;
                if (PocketOnSide(second, pocket)) continue;
                PlanPoint one, two;
                if (!TwoCushionContacts(first, second, target, pockets[k], &one, &two) ||
                    InMouth(pockets, radius, one) || InMouth(pockets, radius, two))
                    continue;
                if (PathBlocked(map, target, one, radius, targetArea, targetArea, nullptr) ||
                    PathBlocked(map, one, two, radius, targetArea, targetArea, nullptr) ||
                    PathBlocked(map, two, pockets[k], radius, targetArea, targetArea, nullptr, &pockets[k]))
                    continue;
                BankShot& bank = found[count++];
                bank = BankShot{};
                bank.cushionCount = 2;
                bank.cushion = first.number;
                bank.secondCushion = second.number;
                bank.pocket = pocket;
                bank.mirroredPocket = MirrorAcross(first, MirrorAcross(second, pockets[k]));
                bank.contact = one;
                bank.secondContact = two;
                bank.between = {one, two};
                bank.toPocket = {two, pockets[k]};
                CompleteBank(map, target, cue, radius, targetArea, cueArea, &bank);
            }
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
    // The cut towards the pocket from the last contact; false when it cannot be made.
    const auto cutFrom = [&](PlanPoint last, KickShot* kick) {
        if (pocket == nullptr) return true;
        const double cut = CutAngleDegrees(last, goal, target, *pocket);
        kick->cutDegrees = static_cast<float>(cut);
        return IsMakeableCut(cut);
    };
    KickShot found[kCushionPairs];
    static_assert(kCushionPairs >= kCushions, "room for the one-cushion kicks too");
    int count = 0;
    for (const Cushion& cushion : cushions) {
        PlanPoint contact;
        if (!BankContact(cushion, cue, goal, &contact) || InMouth(pockets, radius, contact)) continue;
        KickShot kick;
        if (!cutFrom(contact, &kick)) continue;
        kick.cushion = cushion.number;
        kick.contact = contact;
        kick.goal = goal;
        SetKickLegs(cue, &kick);
        found[count++] = kick;
    }
    StableSort(found, count, KickBefore);
    const KickShot one = FirstClearKick(map, found, count, cue, goal, pocket, radius, targetArea, cueArea);
    if (one.found) return one;

    count = 0;
    for (const Cushion& first : cushions) {
        for (const Cushion& second : cushions) {
            PlanPoint a, b;
            if (!TwoCushionContacts(first, second, cue, goal, &a, &b) || InMouth(pockets, radius, a) ||
                InMouth(pockets, radius, b))
                continue;
            KickShot kick;
            if (!cutFrom(b, &kick)) continue;
            kick.cushionCount = 2;
            kick.cushion = first.number;
            kick.secondCushion = second.number;
            kick.contact = a;
            kick.secondContact = b;
            kick.goal = goal;
            SetKickLegs(cue, &kick);
            found[count++] = kick;
        }
    }
    StableSort(found, count, KickBefore);
    return FirstClearKick(map, found, count, cue, goal, pocket, radius, targetArea, cueArea);
}

bool RerouteKick(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint cue, PlanPoint target,
                 const PlanPoint* pocket, float radius, int targetArea, int cueArea, const PlanPoint (&contacts)[2],
                 KickShot* kick)
{
    if (!kick->found) return false;
    KickShot moved = *kick;
    moved.contact = contacts[0];
    if (moved.cushionCount == 2) moved.secondContact = contacts[1];
    if (InMouth(pockets, radius, moved.contact) || (moved.cushionCount == 2 && InMouth(pockets, radius, moved.secondContact)))
        return false;
    SetKickLegs(cue, &moved);
    if (!KickLegsClear(map, moved, cue, moved.goal, radius, targetArea, cueArea)) return false;
    if (pocket != nullptr) {
        const double cut = CutAngleDegrees(moved.toGoal.from, moved.goal, target, *pocket);
        if (!IsMakeableCut(cut)) return false;
        moved.cutDegrees = static_cast<float>(cut);
        FormatCutLabel(moved.cutDegrees, moved.label, sizeof moved.label);
    }
    moved.aimedByModel = true;
    *kick = moved;
    return true;
}

bool RerouteBank(const BallMap& map, const PlanPoint (&pockets)[kPockets], PlanPoint target, const PlanPoint* cue,
                 float radius, int targetArea, int cueArea, const PlanPoint (&contacts)[2], BankShot* bank)
{
    if (bank->pocket < 1 || bank->pocket > kPockets) return false;
    const PlanPoint hole = pockets[bank->pocket - 1];
    const bool two = bank->cushionCount == 2;
    const PlanPoint last = two ? contacts[1] : contacts[0];
    if (InMouth(pockets, radius, contacts[0]) || (two && InMouth(pockets, radius, contacts[1])) ||
        PathBlocked(map, target, contacts[0], radius, targetArea, targetArea, nullptr) ||
        (two && PathBlocked(map, contacts[0], contacts[1], radius, targetArea, targetArea, nullptr)) ||
        PathBlocked(map, last, hole, radius, targetArea, targetArea, nullptr, &hole))
        return false;
    bank->contact = contacts[0];
    if (two) {
        bank->secondContact = contacts[1];
        bank->between = {contacts[0], contacts[1]};
    }
    bank->toPocket = {last, hole};
    CompleteBank(map, target, cue, radius, targetArea, cueArea, bank);
    bank->aimedByModel = true;
    return true;
}

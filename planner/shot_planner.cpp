#include "planner/shot_planner.h"

#include <algorithm>

namespace {

// The map's balls as the ranking sees them: object balls by index, each with its map area.
struct RankedTable {
    const BallMap* map = nullptr;
    float radius = 0.0f;
    int cueArea = BallMap::kNoArea;
    int count = 0;
    TableBall balls[kMaxTableBalls];
    int areaOf[kMaxTableBalls] = {};

    int AreaOf(int ball) const
    {
        if (ball == kCueBallIndex) return cueArea;
        return ball >= 0 && ball < count ? areaOf[ball] : BallMap::kNoArea;
    }
};

bool MapBlocksPath(const void* context, float x0, float y0, float x1, float y1, int ignoreA, int ignoreB)
{
    const auto* t = static_cast<const RankedTable*>(context);
    return PathBlocked(*t->map, PlanPoint{x0, y0}, PlanPoint{x1, y1}, t->radius, t->AreaOf(ignoreA), t->AreaOf(ignoreB),
                       nullptr);
}

// Ranks the whole table into the plan, with strokes when given; true when the strokes were
// reckoned on this table (their routes may then be asked for). The table's balls in *ranked.
bool RankWholeTable(const TableSnapshot& table, const BallMap& map, const PlanPoint (&pockets)[kPockets],
                    const Cushion* cushions, int cueArea, PlanPoint cue, const TableShotSettings& settings,
                    LegalChoice legal, ShotStrokes* strokes, ShotPlan* plan, RankedTable* ranked)
{
    RankedTable& t = *ranked;
    t.map = &map;
    t.radius = settings.radius;
    t.cueArea = cueArea;
    BallClass classes[kMaxTableBalls];
    for (int i = 0; i < map.AreaCount() && t.count < kMaxTableBalls; ++i) {
        const MapArea& area = map.Area(i);
        if (area.kind != MapAreaKind::Ball || i == cueArea) continue;
        classes[t.count] = area.poolClass;
        t.balls[t.count] = TableBall{PlanPoint{area.centreX, area.centreY}, true};
        t.areaOf[t.count++] = i;
    }
    const int lowest = LowestPoolNumber(classes, t.count);
    for (int b = 0; b < t.count; ++b) {
        const MapArea& area = map.Area(t.areaOf[b]);
        t.balls[b].legal = IsLegalBall(legal, area.poolClass, area.snookerClass, lowest);
    }
    BestShots best(kPlannedTableShots);
    plan->tableShotCandidates =
        RankTableShots(cue, t.balls, t.count, pockets, cushions, settings, PathTest{MapBlocksPath, &t}, &best);
    plan->tableShotCount = best.Count();
    TableShot shots[kPlannedTableShots];
    std::copy(best.begin(), best.end(), shots);
    PlannedStroke planned[kPlannedTableShots];
    const PlanPoint corner{static_cast<float>(table.playLeft.Get()), static_cast<float>(table.playTop.Get())};
    const bool stroked =
        strokes != nullptr && best.Count() > 0 &&
        strokes->Choose(table.layout, corner, cue, t.balls, t.count, settings.chance.sigmaDegrees, shots, best.Count(),
                        planned, &plan->terrain);
    if (stroked) {
        plan->strokeCount = best.Count();
        for (int i = 0; i < best.Count(); ++i) {
            plan->strokes[i] = planned[i];
            plan->strokes[i].nextBall = t.AreaOf(planned[i].nextBall);
        }
    }
    for (int i = 0; i < best.Count(); ++i) {
        TableShot shot = shots[i];
        shot.ball = t.AreaOf(shot.ball);
        shot.firstBall = shot.kind == ShotKind::Combination ? t.AreaOf(shot.firstBall) : BallMap::kNoArea;
        plan->tableShots[i] = shot;
    }
    return stroked;
}

// The locked ball's kept banks aimed by the model: a bank that is one of the best shots aimed by
// the model keeps that shot's aim (ALT+S and the drawing agree); any other is aimed for the
// route stroke. A bank the model finds no way for, or whose moved way is blocked, keeps the
// mirror's.
void AimBanksByModel(const BallMap& map, const PlanPoint (&pockets)[kPockets], int locked, ShotStrokes& strokes,
                     ShotPlan* plan)
{
    const int shots = std::min(plan->strokeCount, plan->tableShotCount);
    for (int i = 0; i < plan->bankCount; ++i) {
        BankShot& bank = plan->banks[i];
        PlanPoint contacts[2] = {};
        bool found = false;
        for (int k = 0; k < shots && !found; ++k) {
            const TableShot& shot = plan->tableShots[k];
            if (plan->strokes[k].aimed && shot.kind == ShotKind::Bank && shot.ball == plan->targetArea &&
                shot.pocket == bank.pocket && bank.cushionCount == 1 && shot.cushion == bank.cushion) {
                contacts[0] = shot.contact;
                found = true;
            }
        }
        if (!found) {
            const int cushions[2] = {bank.cushion, bank.secondCushion};
            const PixelRoute route =
                strokes.AimBank(locked, bank.pocket, bank.cushionCount, cushions, bank.contact, kRouteSpeed, kRouteTip);
            found = route.found;
            contacts[0] = route.contacts[0];
            contacts[1] = route.contacts[1];
        }
        if (found)
            RerouteBank(map, pockets, plan->target, &plan->cueBall, map.BallRadius(), plan->targetArea, plan->cueArea,
                        contacts, &bank);
    }
}

// A found kick aimed by the model for the route stroke, where it finds a way that keeps the rules.
void AimKickByModel(const BallMap& map, const PlanPoint (&pockets)[kPockets], ShotStrokes& strokes,
                    const ShotPlan& plan, const PlanPoint* pocket, KickShot* kick)
{
    if (!kick->found) return;
    const int cushions[2] = {kick->cushion, kick->secondCushion};
    const PixelRoute route = strokes.AimKick(kick->goal, kick->cushionCount, cushions, kick->contact);
    if (route.found)
        RerouteKick(map, pockets, plan.cueBall, plan.target, pocket, map.BallRadius(), plan.targetArea, plan.cueArea,
                    route.contacts, kick);
}

}  // namespace

void PlanShots(const TableSnapshot& table, const BallMap& map, ShotPlan* plan, LegalChoice legal, double sigmaDegrees,
               ShotStrokes* strokes)
{
    *plan = ShotPlan{};
    if (table.tableFound.Get() != 1 || map.Status() != MapStatus::Built) return;
    plan->ballRadius = map.BallRadius();
    plan->areaCount = map.AreaCount();
    for (int i = 0; i < map.AreaCount(); ++i) plan->areas[i] = map.Area(i);
    plan->uncountedAreas = map.UncountedAreas();
    plan->cue = map.CueState();
    plan->sigmaDegrees = static_cast<float>(sigmaDegrees);

    PlanPoint pockets[kPockets];
    PlanPocketPoints(table, pockets);
    Cushion cushions[kCushions];
    CushionsOf(table, cushions);
    // The chances, of the whole table's shots and of the locked ball's pockets alike.
    TableShotSettings chances;
    chances.radius = map.BallRadius();
    chances.chance.sigmaDegrees = sigmaDegrees;
    // The whole table is ranked from the cue ball, whichever ball is locked or none.
    // With strokes reckoned on this table the locked ball's banks and kicks are aimed by the model too.
    RankedTable ranked;
    bool byModel = false;
    if (map.CueState() == CueBallState::Found) {
        plan->rankedFrom = {map.Area(map.CueBall()).centreX, map.Area(map.CueBall()).centreY};
        byModel = RankWholeTable(table, map, pockets, cushions, map.CueBall(), plan->rankedFrom, chances, legal, strokes,
                                 plan, &ranked);
    }
    if (table.targetLocked.Get() != 1) {
        plan->status = PlanStatus::NoTarget;
        return;
    }

    // The locked ball is the map ball whose centre lies nearest the lock's, within one radius.
    const float radius = map.BallRadius();
    const PlanPoint locked{table.targetX, table.targetY};
    const double limit = static_cast<double>(radius) * radius;
    double best = 0.0;
    int targetArea = BallMap::kNoArea;
    for (int i = 0; i < map.AreaCount(); ++i) {
        const MapArea& area = map.Area(i);
        if (area.kind != MapAreaKind::Ball) continue;
        const double dx = static_cast<double>(area.centreX) - locked.x;
        const double dy = static_cast<double>(area.centreY) - locked.y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= limit && (targetArea == BallMap::kNoArea || d2 < best)) {
            best = d2;
            targetArea = i;
        }
    }
    if (targetArea == BallMap::kNoArea) {
        plan->status = PlanStatus::TargetNotInMap;
        return;
    }
    plan->status = PlanStatus::Planned;
    plan->targetArea = targetArea;
    const PlanPoint target{map.Area(targetArea).centreX, map.Area(targetArea).centreY};
    plan->target = target;

    int cueArea = BallMap::kNoArea;
    if (plan->cue == CueBallState::Found) {
        if (map.CueBall() == targetArea) {
            plan->cue = CueBallState::TargetIsCueBall;
        } else {
            cueArea = map.CueBall();
            plan->cueArea = cueArea;
            plan->cueBall = {map.Area(cueArea).centreX, map.Area(cueArea).centreY};
        }
    }
    const bool withCue = cueArea != BallMap::kNoArea;
    const float diameter = radius + radius;

    for (int k = 0; k < kPockets; ++k) {
        PocketShot& shot = plan->pockets[k];
        shot.pocket = pockets[k];
        shot.aim = GhostBallAim(target, pockets[k], diameter);
        shot.blocked =
            PathBlocked(map, target, pockets[k], radius, targetArea, targetArea, &shot.blocker, &pockets[k]);
        if (withCue)
            FillCueLine(map, plan->cueBall, shot.aim, target, pockets[k], radius, targetArea, cueArea, &shot.cue);
    }

    BankShot found[kMaxBanks];
    int oneCushion = 0;
    const int count = FindBanks(map, cushions, pockets, target, withCue ? &plan->cueBall : nullptr, radius, targetArea,
                                cueArea, found, &oneCushion);
    plan->validBanks = oneCushion;
    plan->validTwoCushionBanks = count - oneCushion;
    plan->bankCount = std::min(count, kBestBanks);
    for (int i = 0; i < plan->bankCount; ++i) plan->banks[i] = found[i];
    if (!withCue) return;
    byModel = byModel && strokes != nullptr;
    // The locked ball among the ranked ones (the strokes' index of it).
    int lockedIndex = -1;
    for (int b = 0; b < ranked.count && byModel; ++b)
        if (ranked.areaOf[b] == targetArea) lockedIndex = b;
    if (lockedIndex >= 0) AimBanksByModel(map, pockets, lockedIndex, *strokes, plan);

    // The cue ball's ways to the pockets' aim points, where it goes after contact, and
    // whether anything can be made at all.
    const double tableLength = static_cast<double>(table.playRight.Get()) - table.playLeft.Get();
    const PlanPoint cue = plan->cueBall;
    // The other balls, which the ways may pass close by (the chance counts the clearance, as
    // the whole table's shots do).
    PlanPoint others[kMaxMapAreas];
    int otherCount = 0;
    for (int i = 0; i < map.AreaCount(); ++i)
        if (map.Area(i).kind == MapAreaKind::Ball && i != targetArea && i != cueArea)
            others[otherCount++] = {map.Area(i).centreX, map.Area(i).centreY};
    bool pocketable = false;
    for (int k = 0; k < kPockets; ++k) {
        PocketShot& shot = plan->pockets[k];
        if (shot.cue.blocked) {
            shot.kick =
                BestKick(map, cushions, pockets, cue, shot.aim, target, &pockets[k], radius, targetArea, cueArea);
            if (lockedIndex >= 0) AimKickByModel(map, pockets, *strokes, *plan, &pockets[k], &shot.kick);
        }
        const bool direct = !shot.cue.blocked && shot.cue.makeable;
        if (direct && !shot.blocked) {
            const PotChance pot = StraightPotChance(cue, target, TableMouth(k + 1, pockets[k], chances), radius, chances.chance);
            PassingWay ways[2];
            StraightShotWays(cue, shot.aim, target, pockets[k], pot.gain, -1, ways);
            shot.chance = static_cast<float>(
                PassingClearance(pot, ways, 2, others, otherCount, radius, sigmaDegrees * kRadiansPerDegree));
        }
        if (direct || shot.kick.found) {
            const PlanPoint approach = !direct ? shot.kick.toGoal.from : cue;
            for (int s = 0; s < kCueStrokes; ++s)
                shot.after[s] = TraceCueAfterContact(map, cushions, pockets, approach, shot.aim, target, radius,
                                                     tableLength, targetArea, cueArea,
                                                     StrokeRoll(static_cast<CueStroke>(s)));
            if (direct && lockedIndex >= 0) strokes->CuePathsAfter(lockedIndex, shot.aim, shot.modelled);
            if (!shot.blocked) pocketable = true;
        }
    }
    // The banks are ranked playable first (BankBefore): the best one says whether any is.
    if (!pocketable && count > 0) pocketable = BankPlayable(found[0], true);
    plan->pocketable = pocketable;
    if (!pocketable && PathBlocked(map, cue, target, radius, targetArea, cueArea, nullptr)) {
        plan->safetyKick = BestKick(map, cushions, pockets, cue, target, target, nullptr, radius, targetArea, cueArea);
        if (lockedIndex >= 0) AimKickByModel(map, pockets, *strokes, *plan, nullptr, &plan->safetyKick);
    }
}

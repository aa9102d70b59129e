// Routes off two cushions: the contacts by two mirrors, banks of the target (valid, blocked,
// a contact in a pocket's mouth or outside its cushion's span), their ranking with the
// one-cushion banks, and the cue ball's kicks off two cushions when no one-cushion kick is
// clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "planner/shot_planner.h"
#include "tests/planner/table_geometry.h"
#include "tests/vision/ball_fixtures.h"

namespace {

using namespace table_geometry;
using namespace ball_fixtures;

using Line = CushionLine;

struct P {
    double x, y;
};
P Mirror(const Line& l, P p) { return l.horizontal ? P{p.x, 2 * l.line - p.y} : P{2 * l.line - p.x, p.y}; }
// Where the straight line a-b crosses the line.
P Cross(const Line& l, P a, P b)
{
    const double share = l.horizontal ? (l.line - a.y) / (b.y - a.y) : (l.line - a.x) / (b.x - a.x);
    return {a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
}
bool SameSide(const Line& l, P a, P b)
{
    return l.horizontal ? (a.y - l.line) * (b.y - l.line) > 0 : (a.x - l.line) * (b.x - l.line) > 0;
}
bool InSpan(const Line& l, P c)
{
    const double along = l.horizontal ? c.x : c.y;
    return l.from < along && along < l.to;
}
bool InAMouth(const EmptyTable& e, P c)
{
    for (const PlanPoint& p : e.pockets)
        if (std::hypot(c.x - p.x, c.y - p.y) <= 27.0) return true;
    return false;
}
// A route from a off `first`, then `second`, to b, worked out with two mirrors; false when the
// two lie on the same side, or a contact falls outside its span, or a point lies on the wrong
// side of a line.
bool Route(const Line& first, const Line& second, P a, P b, P* c1, P* c2)
{
    const bool sameSide = first.horizontal == second.horizontal && first.line == second.line;
    if (sameSide) return false;
    const P once = Mirror(second, b), twice = Mirror(first, once);
    if (!SameSide(first, a, once)) return false;
    *c1 = Cross(first, a, twice);
    if (!InSpan(first, *c1) || !SameSide(second, *c1, b)) return false;
    *c2 = Cross(second, *c1, once);
    return InSpan(second, *c2);
}
double Length(P a, P b) { return std::hypot(b.x - a.x, b.y - a.y); }
P Of(PlanPoint p) { return {p.x, p.y}; }

TEST(TwoCushions, ContactsAreThoseOfTwoMirrors)
{
    EmptyTable e;
    // By hand: from (300, 300) off the top, then the bottom, to (200, 400): the target aims at
    // (200, -558); the first contact at x = 300 - 100 * 234.5 / 858, the second where the line
    // on to (200, 689) meets y = 544.5.
    PlanPoint one, two;
    ASSERT_TRUE(TwoCushionContacts(e.cushions[0], e.cushions[2], {300, 300}, {200, 400}, &one, &two));
    EXPECT_NEAR(one.x, 300 - 100 * 234.5 / 858, 1e-3);
    EXPECT_EQ(one.y, 65.5f);
    EXPECT_NEAR(two.x, one.x - (one.x - 200) * 479 / 623.5, 1e-3);
    EXPECT_EQ(two.y, 544.5f);
    // Two cushions of one side: no route.
    EXPECT_FALSE(TwoCushionContacts(e.cushions[0], e.cushions[1], {300, 300}, {700, 400}, nullptr, nullptr));
    EXPECT_FALSE(TwoCushionContacts(e.cushions[3], e.cushions[2], {300, 300}, {700, 400}, nullptr, nullptr));

    // Every pair from several starts to several ends: the same as the mirrors here, and equal
    // angles at both contacts.
    const P starts[] = {{300, 300}, {120, 480}, {800, 150}, {520, 420}};
    const P ends[] = {{41, 64}, {983, 546}, {513, 555}, {700, 200}, {150, 350}};
    int routes = 0, refused = 0;
    for (P a : starts) {
        for (P b : ends) {
            for (int i = 0; i < kCushions; ++i) {
                for (int j = 0; j < kCushions; ++j) {
                    P c1, c2;
                    const bool want = Route(kLines[i], kLines[j], a, b, &c1, &c2);
                    PlanPoint got1, got2;
                    const bool got = TwoCushionContacts(e.cushions[i], e.cushions[j], {float(a.x), float(a.y)},
                                                        {float(b.x), float(b.y)}, &got1, &got2);
                    ASSERT_EQ(got, want) << i + 1 << " then " << j + 1 << " from " << a.x << "," << a.y;
                    if (!got) {
                        ++refused;
                        continue;
                    }
                    ++routes;
                    EXPECT_NEAR(got1.x, c1.x, 1e-2);
                    EXPECT_NEAR(got1.y, c1.y, 1e-2);
                    EXPECT_NEAR(got2.x, c2.x, 1e-2);
                    EXPECT_NEAR(got2.y, c2.y, 1e-2);
                    // Equal angles: at each contact the legs make the same angle with the line.
                    const auto angleTo = [](const Line& l, P from, P to) {
                        const double dx = std::fabs(to.x - from.x), dy = std::fabs(to.y - from.y);
                        return l.horizontal ? std::atan2(dy, dx) : std::atan2(dx, dy);
                    };
                    EXPECT_NEAR(angleTo(kLines[i], c1, a), angleTo(kLines[i], c1, c2), 1e-4);
                    EXPECT_NEAR(angleTo(kLines[j], c2, c1), angleTo(kLines[j], c2, b), 1e-4);
                }
            }
        }
    }
    EXPECT_GT(routes, 40);
    EXPECT_GT(refused, 40);
}

// A pass over a painted table: map, lock, plan.
struct Pass {
    PixelImage image;
    TableSnapshot table;
    BallMap map;
    ShotPlan plan;
    void Run(PlanPoint target)
    {
        ASSERT_TRUE(FindTable(table, image));
        map.Build(table, image.View());
        LockTargetBall(table, image.View(), static_cast<int>(target.x), static_cast<int>(target.y), nullptr);
        PlanShots(table, map, &plan);
        ASSERT_EQ(plan.status, PlanStatus::Planned);
    }
};

struct Found {
    int first, second, pocket;
    bool operator<(const Found& o) const { return std::tie(first, second, pocket) < std::tie(o.first, o.second, o.pocket); }
    bool operator==(const Found& o) const { return !(*this < o) && !(o < *this); }
};

TEST(TwoCushions, BanksOnAnOpenTableAreEveryRouteOutsideTheMouths)
{
    EmptyTable e;
    const P target{300, 400};
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {}});
    PaintShadedBall(pass.image, target.x, target.y, 13.5, kRed);
    pass.Run({300, 400});
    BankShot banks[kMaxBanks];
    int oneCushion = 0;
    const int count = FindBanks(pass.map, e.cushions, e.pockets, pass.plan.target, nullptr, 13.5f, pass.plan.targetArea,
                                BallMap::kNoArea, banks, &oneCushion);
    EXPECT_EQ(pass.plan.validBanks, oneCushion);
    EXPECT_EQ(pass.plan.validTwoCushionBanks, count - oneCushion);

    // The routes worked out here: every pair of cushions of different sides and pocket not on
    // the second cushion's side whose contacts lie in their spans and outside every mouth.
    const P t = Of(pass.plan.target);
    std::set<Found> want;
    int inAMouth = 0;
    for (int i = 0; i < kCushions; ++i) {
        for (int j = 0; j < kCushions; ++j) {
            if (kLines[i].horizontal == kLines[j].horizontal && kLines[i].line == kLines[j].line) continue;
            for (int k = 1; k <= kPockets; ++k) {
                if (PocketOnSide(e.cushions[j], k)) continue;
                P c1, c2;
                if (!Route(kLines[i], kLines[j], t, Of(e.pockets[k - 1]), &c1, &c2)) continue;
                if (InAMouth(e, c1) || InAMouth(e, c2)) {
                    ++inAMouth;
                    continue;
                }
                want.insert({i + 1, j + 1, k});
            }
        }
    }
    EXPECT_GT(inAMouth, 0) << "some route was left out for a contact in a pocket's mouth";
    std::set<Found> got;
    for (int b = 0; b < count; ++b) {
        const BankShot& bank = banks[b];
        if (bank.cushionCount != 2) {
            EXPECT_LT(b, oneCushion) << "without a cue ball every one-cushion bank comes first";
            continue;
        }
        got.insert({bank.cushion, bank.secondCushion, bank.pocket});
        P c1, c2;
        ASSERT_TRUE(Route(kLines[bank.cushion - 1], kLines[bank.secondCushion - 1], t, Of(e.pockets[bank.pocket - 1]),
                          &c1, &c2));
        EXPECT_NEAR(bank.contact.x, c1.x, 1e-2);
        EXPECT_NEAR(bank.contact.y, c1.y, 1e-2);
        EXPECT_NEAR(bank.secondContact.x, c2.x, 1e-2);
        EXPECT_NEAR(bank.secondContact.y, c2.y, 1e-2);
        const P pocket = Of(e.pockets[bank.pocket - 1]);
        EXPECT_NEAR(bank.pathLength, Length(t, c1) + Length(c1, c2) + Length(c2, pocket), 1e-2);
        EXPECT_EQ(bank.toCushion.to.x, bank.contact.x);
        EXPECT_EQ(bank.between.from.x, bank.contact.x);
        EXPECT_EQ(bank.between.to.y, bank.secondContact.y);
        EXPECT_EQ(bank.toPocket.from.x, bank.secondContact.x);
        EXPECT_EQ(bank.toPocket.to.x, e.pockets[bank.pocket - 1].x);
        const PlanPoint mirrored =
            MirrorAcross(e.cushions[bank.cushion - 1], MirrorAcross(e.cushions[bank.secondCushion - 1], e.pockets[bank.pocket - 1]));
        EXPECT_EQ(bank.mirroredPocket.x, mirrored.x);
        EXPECT_EQ(bank.mirroredPocket.y, mirrored.y);
        // The aim point: one diameter behind the target, away from the first contact.
        EXPECT_NEAR(Length(Of(bank.aim), t), 27.0, 1e-3);
        EXPECT_GT(Length(Of(bank.aim), c1), Length(t, c1));
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    EXPECT_GT(want.size(), 10u);
    // Without a cue ball, the shortest first within each kind.
    for (int b = 1; b < count; ++b) {
        if (banks[b].cushionCount == banks[b - 1].cushionCount) {
            EXPECT_LE(banks[b - 1].pathLength, banks[b].pathLength);
        }
    }
}

TEST(TwoCushions, ABallOnAnyLegTakesTheBankAway)
{
    EmptyTable e;
    Pass open;
    open.image = PaintTable(TableScene{1, 0, {}});
    PaintShadedBall(open.image, 300, 400, 13.5, kRed);
    open.Run({300, 400});
    BankShot banks[kMaxBanks];
    int oneCushion = 0;
    const int count = FindBanks(open.map, e.cushions, e.pockets, open.plan.target, nullptr, 13.5f, open.plan.targetArea,
                                BallMap::kNoArea, banks, &oneCushion);
    // The longest two-cushion bank: room on each leg for a ball away from the others' ends.
    const BankShot* chosen = nullptr;
    for (int b = oneCushion; b < count; ++b)
        if (chosen == nullptr || banks[b].pathLength > chosen->pathLength) chosen = &banks[b];
    ASSERT_NE(chosen, nullptr);
    const PlanSegment legs[] = {chosen->toCushion, chosen->between, chosen->toPocket};
    for (const PlanSegment& leg : legs) {
        Pass blocked;
        blocked.image = open.image;
        PaintShadedBall(blocked.image, (leg.from.x + leg.to.x) / 2, (leg.from.y + leg.to.y) / 2, 13.5, kBlue);
        blocked.Run({300, 400});
        BankShot after[kMaxBanks];
        int afterOne = 0;
        const int afterCount = FindBanks(blocked.map, e.cushions, e.pockets, blocked.plan.target, nullptr, 13.5f,
                                         blocked.plan.targetArea, BallMap::kNoArea, after, &afterOne);
        EXPECT_LT(afterCount - afterOne, count - oneCushion);
        for (int b = afterOne; b < afterCount; ++b)
            EXPECT_FALSE(after[b].cushion == chosen->cushion && after[b].secondCushion == chosen->secondCushion &&
                         after[b].pocket == chosen->pocket)
                << "leg from " << leg.from.x << "," << leg.from.y;
    }
}

TEST(TwoCushions, BanksRankPlayableFirstThenOneCushionBeforeTwo)
{
    // Two banks that differ in one way at a time: which goes first, with and without a cue ball.
    const auto bank = [](int cushions, bool blocked, float cut, float length) {
        BankShot b;
        b.cushionCount = cushions;
        b.cue.blocked = blocked;
        b.cue.cutDegrees = cut;
        b.cue.makeable = cut < 85.0f;
        b.pathLength = length;
        return b;
    };
    const struct {
        BankShot a, b;
        bool withCue, aFirst, bFirst;
        const char* what;
    } cases[] = {
        {bank(1, false, 40, 900), bank(1, false, 20, 300), true, false, true, "smaller cut first"},
        {bank(1, false, 20, 900), bank(2, false, 10, 300), true, true, false, "one cushion before two"},
        {bank(2, false, 60, 900), bank(1, true, 10, 300), true, true, false, "a clear cue line before a blocked one"},
        {bank(2, false, 60, 900), bank(1, false, 86, 300), true, true, false, "a makeable cut before one that is not"},
        {bank(2, true, 10, 900), bank(2, false, 60, 300), true, false, true, "blocked behind clear, two and two"},
        {bank(1, false, 20, 900), bank(1, false, 20, 300), true, false, false, "a tie keeps the order found"},
        {bank(1, true, 20, 900), bank(1, false, 40, 300), false, false, true, "no cue ball: the shorter path"},
        {bank(1, false, 20, 900), bank(2, false, 20, 300), false, true, false, "no cue ball: one cushion before two"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BankBefore(c.a, c.b, c.withCue), c.aFirst) << c.what;
        EXPECT_EQ(BankBefore(c.b, c.a, c.withCue), c.bFirst) << c.what;
    }
}

TEST(TwoCushions, ShownOnlyWhenFewerThanTwoOneCushionBanksCanBePlayed)
{
    // The planner's blocked scene: a black ball 45 % of the way to every pocket, the cue ball
    // at (700, 300). Count the playable one-cushion banks here; the shown banks follow the rule.
    for (bool withCue : {false, true}) {
        Pass pass;
        pass.image = PaintTable(TableScene{1, 0, {}});
        PaintShadedBall(pass.image, 300, 400, 13.5, kRed);
        PlanPoint pockets[kPockets];
        EmptyTable e;
        for (int k = 0; k < kPockets; ++k) {
            const P p = Of(e.pockets[k]);
            PaintShadedBall(pass.image, 300 + (p.x - 300) * 0.45, 400 + (p.y - 400) * 0.45, 13.5, kBlack);
            pockets[k] = e.pockets[k];
        }
        if (withCue) PaintShadedBall(pass.image, 700, 300, 13.5, kWhiteBall);
        pass.Run({300, 400});
        const ShotPlan& plan = pass.plan;
        BankShot banks[kMaxBanks];
        int oneCushion = 0;
        const int count = FindBanks(pass.map, e.cushions, pockets, plan.target, withCue ? &plan.cueBall : nullptr,
                                    13.5f, plan.targetArea, plan.cueArea, banks, &oneCushion);
        int playableOne = 0, playableTwo = 0;
        for (int b = 0; b < count; ++b) {
            const bool playable = !withCue || (banks[b].cue.cutDegrees < 85.0f &&
                                               !PathBlocked(pass.map, plan.cueBall, banks[b].aim, 13.5f, plan.targetArea,
                                                            plan.cueArea, nullptr));
            (banks[b].cushionCount == 1 ? playableOne : playableTwo) += playable ? 1 : 0;
        }
        ASSERT_EQ(plan.bankCount, 2);
        int shownTwo = 0;
        for (int b = 0; b < plan.bankCount; ++b) shownTwo += plan.banks[b].cushionCount == 2 ? 1 : 0;
        EXPECT_EQ(shownTwo, std::max(0, std::min(2 - playableOne, playableTwo))) << "with cue " << withCue;
        if (withCue) {
            EXPECT_EQ(playableOne, 1) << "the scene's point: one playable one-cushion bank";
            EXPECT_EQ(plan.banks[1].cushionCount, 2);
            EXPECT_FALSE(plan.banks[1].cue.blocked);
        } else {
            EXPECT_EQ(shownTwo, 0);
        }
    }
}

TEST(TwoCushions, KicksOffTwoCushionsWhenNoOneCushionKickIsClear)
{
    // Target (500, 300) for pocket 1, the cue ball at (760, 380) behind a ball on its straight
    // line; then a ball on the first leg of every one-cushion kick the planner finds, one at a
    // time, until none is left: the kick comes off two cushions, the shortest clear one.
    EmptyTable e;
    const PlanPoint target{500, 300}, cue{760, 380};
    const PlanPoint aim = GhostBallAim(target, e.pockets[0], 27.0f);
    Pass pass;
    pass.image = PaintTable(TableScene{1, 0, {}});
    PaintShadedBall(pass.image, target.x, target.y, 13.5, kRed);
    PaintShadedBall(pass.image, cue.x, cue.y, 13.5, kWhiteBall);
    PaintShadedBall(pass.image, (cue.x + aim.x) / 2, (cue.y + aim.y) / 2, 13.5, kBlack);
    KickShot kick;
    int blockers = 0;
    for (;;) {
        pass.Run(target);
        ASSERT_EQ(pass.plan.cue, CueBallState::Found);
        ASSERT_TRUE(pass.plan.pockets[0].cue.blocked);
        kick = pass.plan.pockets[0].kick;
        if (!kick.found || kick.cushionCount == 2 || blockers > 6) break;
        const PlanSegment& leg = kick.toCushion;
        PaintShadedBall(pass.image, leg.from.x + (leg.to.x - leg.from.x) * 0.6, leg.from.y + (leg.to.y - leg.from.y) * 0.6,
                        13.5, kBlue);
        ++blockers;
    }
    ASSERT_TRUE(kick.found);
    ASSERT_EQ(kick.cushionCount, 2) << "after " << blockers << " blocked one-cushion kicks";
    const ShotPlan& plan = pass.plan;
    const BallMap& map = pass.map;
    // No one-cushion kick is clear.
    for (const Cushion& c : e.cushions) {
        PlanPoint contact;
        if (!BankContact(c, plan.cueBall, aim, &contact) || InAnyPocketMouth(e.pockets, 13.5, contact.x, contact.y))
            continue;
        if (!IsMakeableCut(CutAngleDegrees(contact, aim, plan.target, e.pockets[0]))) continue;
        EXPECT_TRUE(PathBlocked(map, plan.cueBall, contact, 13.5f, plan.cueArea, plan.cueArea, nullptr) ||
                    PathBlocked(map, contact, aim, 13.5f, plan.targetArea, plan.cueArea, nullptr))
            << "cushion " << c.number;
    }
    // The kick found: contacts of two mirrors, legs clear (the target left out only on the
    // last), a makeable cut from the second contact, and the shortest such route.
    double shortest = 1e9;
    for (int i = 0; i < kCushions; ++i) {
        for (int j = 0; j < kCushions; ++j) {
            PlanPoint a, b;
            if (!TwoCushionContacts(e.cushions[i], e.cushions[j], plan.cueBall, aim, &a, &b)) continue;
            if (InAnyPocketMouth(e.pockets, 13.5, a.x, a.y) || InAnyPocketMouth(e.pockets, 13.5, b.x, b.y)) continue;
            if (!IsMakeableCut(CutAngleDegrees(b, aim, plan.target, e.pockets[0]))) continue;
            if (PathBlocked(map, plan.cueBall, a, 13.5f, plan.cueArea, plan.cueArea, nullptr) ||
                PathBlocked(map, a, b, 13.5f, plan.cueArea, plan.cueArea, nullptr) ||
                PathBlocked(map, b, aim, 13.5f, plan.targetArea, plan.cueArea, nullptr))
                continue;
            shortest = std::min(shortest, Length(Of(plan.cueBall), Of(a)) + Length(Of(a), Of(b)) + Length(Of(b), Of(aim)));
        }
    }
    EXPECT_NEAR(kick.pathLength, shortest, 1e-2);
    PlanPoint a, b;
    ASSERT_TRUE(TwoCushionContacts(e.cushions[kick.cushion - 1], e.cushions[kick.secondCushion - 1], plan.cueBall, aim, &a, &b));
    EXPECT_NEAR(kick.contact.x, a.x, 1e-3);
    EXPECT_NEAR(kick.secondContact.y, b.y, 1e-3);
    EXPECT_EQ(kick.toGoal.from.x, kick.secondContact.x);
    EXPECT_EQ(kick.toGoal.to.x, aim.x);
    EXPECT_NEAR(kick.cutDegrees, CutAngleDegrees(b, aim, plan.target, e.pockets[0]), 1e-3);
    // The cue ball's paths after contact start from the second contact's way in: natural roll
    // at the formula's angle off that line; stun stops, the cut being below 5 degrees here.
    ASSERT_LT(kick.cutDegrees, 5.0f);
    EXPECT_EQ(plan.pockets[0].after[static_cast<int>(CueStroke::Stun)].end, CuePathEnd::StopsAtContact);
    const CuePath& roll = plan.pockets[0].after[static_cast<int>(CueStroke::Roll)];
    ASSERT_GE(roll.legs, 1);
    const double inX = aim.x - b.x, inY = aim.y - b.y;
    const double gX = roll.points[1].x - aim.x, gY = roll.points[1].y - aim.y;
    const double phi = kick.cutDegrees * kPi / 180.0;
    const double theta = std::atan2(std::sin(phi) * std::cos(phi), std::sin(phi) * std::sin(phi) + 0.4);
    EXPECT_NEAR(std::atan2(std::fabs(inX * gY - inY * gX), inX * gX + inY * gY), theta, 1e-4);
}

}  // namespace

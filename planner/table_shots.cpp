/*
 * Finds every straight, bank and combination shot for each legal object ball and pocket, and can
 * rank them. BuildTableShots checks its input, gathers the shared inputs into a Table with each
 * pocket's mouth and the ball centres worked out once, then runs Straight, Banks and Combinations
 * for each ball and pocket in that order. Each of these drops a candidate on a cut that cannot be
 * made or a blocked way before pricing its pot chance, and Take passes the ones left to the sink.
 * RankTableShots plugs in a sink that offers each shot to a BestShots list, which keeps them
 * sorted by ShotBefore.
 */
#include "planner/table_shots.h"

#include <cmath>

#include "planner/cut_angle.h"
#include "planner/path_blocking.h"

namespace {

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Distance(PlanPoint a, PlanPoint b)
{
    // Both points are widened to double before subtracting, so the difference of two large floats
    // is taken in double.
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// What every candidate of one table shares.
struct Table {
    PlanPoint cue;
    const TableBall* balls;
    int count;
    // Holds references and pointers into the caller's data, so a Table lives only for one
    // BuildTableShots call.
    const PlanPoint (&pockets)[kPockets];
    const Cushion* cushions;
    const TableShotSettings& settings;
    PathTest paths;
    ShotSink sink;
    // Indexed by pocket - 1, like pockets; filled once so every candidate for a pocket shares one
    // mouth.
    PocketMouth mouths[kPockets];
    // Copies of the first count ball centres, as PassingClearance takes them.
    PlanPoint centres[kMaxTableBalls];

    bool Blocked(PlanPoint from, PlanPoint to, int ignoreA, int ignoreB) const
    {
        // With no test plugged in, no way is ever blocked.
        return paths.blocked != nullptr && paths.blocked(paths.context, from.x, from.y, to.x, to.y, ignoreA, ignoreB);
    }
};

// Hands on a candidate whose cuts are makeable and ways clear (tested first: they rule out most
// of them for less than the reckoning costs) when its reckoning leaves it a chance; the chance
// narrowed by the balls its ways pass.
bool Take(const Table& t, const PotChance& pot, const PassingWay* ways, int wayCount, TableShot shot)
{
    // Written as !(x > 0) so a NaN chance is turned away as well.
    if (!pot.makeable || !(pot.chance > 0.0)) return false;
    const double sigma = t.settings.chance.sigmaDegrees * kRadiansPerDegree;
    const double chance = PassingClearance(pot, ways, wayCount, t.centres, t.count, t.settings.radius, sigma);
    if (!(chance > 0.0)) return false;
    shot.cutDegrees = static_cast<float>(pot.cutDegrees);
    shot.secondCutDegrees = static_cast<float>(pot.secondCutDegrees);
    shot.chance = static_cast<float>(chance);
    // Still counts as taken when there is no sink, so BuildTableShots can count without keeping.
    if (t.sink.take != nullptr) t.sink.take(t.sink.context, shot);
    return true;
}

int Straight(const Table& t, int ball, int pocket)
{
    const PlanPoint centre = t.balls[ball].centre;
    // Pockets are numbered 1..kPockets, so pocket 1 is pockets[0].
    const PlanPoint hole = t.pockets[pocket - 1];
    const float radius = t.settings.radius;
    TableShot shot;
    shot.ball = ball;
    shot.pocket = pocket;
    shot.kind = ShotKind::Straight;
    // The aim point is worked out at radius + radius, one ball diameter, from the object ball's
    // centre along the line to the pocket.
    shot.aim = GhostBallAim(centre, hole, radius + radius);
    // Set before the tests, but only read if the shot is kept.
    shot.pathLength = static_cast<float>(Distance(t.cue, shot.aim) + Distance(centre, hole));
    // The object ball's way leaves out the cue ball, which has left its place by then; the cue
    // ball's way leaves out itself and its target.
    if (!IsMakeableCut(CutAngleDegrees(t.cue, shot.aim, centre, hole)) || t.Blocked(centre, hole, ball, kCueBallIndex) ||
        t.Blocked(t.cue, shot.aim, kCueBallIndex, ball))
        return 0;
    const PotChance pot = StraightPotChance(t.cue, centre, t.mouths[pocket - 1], radius, t.settings.chance);
    PassingWay ways[2];
    StraightShotWays(t.cue, shot.aim, centre, hole, pot.gain, ball, ways);
    return Take(t, pot, ways, 2, shot) ? 1 : 0;
}

int Banks(const Table& t, int ball, int pocket)
{
    const PlanPoint centre = t.balls[ball].centre;
    const PlanPoint hole = t.pockets[pocket - 1];
    const float radius = t.settings.radius;
    int found = 0;
    // Each cushion can give at most one bank, so one ball and pocket yield up to kCushions banks.
    for (int c = 0; c < kCushions; ++c) {
        const Cushion& cushion = t.cushions[c];
        PlanPoint contact;
        // Skips cushions on the pocket's own side, cushions with no contact point, and contacts
        // that fall inside any pocket's mouth.
        if (PocketOnSide(cushion, pocket) || !BankContact(cushion, centre, hole, &contact) ||
            InAnyPocketMouth(t.pockets, radius, contact.x, contact.y))
            continue;
        TableShot shot;
        shot.ball = ball;
        shot.pocket = pocket;
        shot.kind = ShotKind::Bank;
        shot.cushion = cushion.number;
        shot.contact = contact;
        shot.aim = GhostBallAim(centre, contact, radius + radius);
        shot.pathLength =
            static_cast<float>(Distance(t.cue, shot.aim) + Distance(centre, contact) + Distance(contact, hole));
        // Both legs of the object ball's way, to the cushion and on to the pocket, are tested, and
        // so is the cue ball's way.
        if (!IsMakeableCut(CutAngleDegrees(t.cue, shot.aim, centre, contact)) ||
            t.Blocked(centre, contact, ball, kCueBallIndex) || t.Blocked(contact, hole, ball, kCueBallIndex) ||
            t.Blocked(t.cue, shot.aim, kCueBallIndex, ball))
            continue;
        const PotChance pot = BankPotChance(t.cue, centre, contact, t.mouths[pocket - 1], radius, t.settings.chance);
        PassingWay ways[3];
        BankShotWays(t.cue, shot.aim, centre, contact, hole, pot.gain, ball, ways);
        if (Take(t, pot, ways, 3, shot)) ++found;
    }
    return found;
}

int Combinations(const Table& t, int ball, int pocket)
{
    const PlanPoint second = t.balls[ball].centre;
    const PlanPoint hole = t.pockets[pocket - 1];
    const float radius = t.settings.radius;
    // The point the first ball must reach is the same for every first ball, so it is worked out
    // once.
    const PlanPoint secondAim = GhostBallAim(second, hole, radius + radius);
    // The second ball's way is the same whichever ball sends it.
    if (t.Blocked(second, hole, ball, kCueBallIndex)) return 0;
    int found = 0;
    for (int first = 0; first < t.count; ++first) {
        if (first == ball || !t.balls[first].legal) continue;
        const PlanPoint from = t.balls[first].centre;
        TableShot shot;
        shot.ball = ball;
        shot.pocket = pocket;
        shot.kind = ShotKind::Combination;
        shot.firstBall = first;
        shot.aim = GhostBallAim(from, secondAim, radius + radius);
        shot.pathLength =
            static_cast<float>(Distance(t.cue, shot.aim) + Distance(from, secondAim) + Distance(second, hole));
        // Two cuts must be makeable: the first ball onto the second, then the cue ball onto the
        // first.
        if (!IsMakeableCut(CutAngleDegrees(from, secondAim, second, hole)) ||
            !IsMakeableCut(CutAngleDegrees(t.cue, shot.aim, from, secondAim)) || t.Blocked(from, secondAim, first, ball) ||
            t.Blocked(t.cue, shot.aim, kCueBallIndex, first))
            continue;
        const PotChance pot = CombinationPotChance(t.cue, from, second, t.mouths[pocket - 1], radius, t.settings.chance);
        // The first ball turns against the cue's error by its own gain, the second back again.
        const double firstGain = ContactErrorGain(Distance(t.cue, shot.aim), pot.cutDegrees * kRadiansPerDegree, radius);
        // The cue ball's way carries the error with gain 1, the first ball's way reverses it by
        // -firstGain, and the second ball's way takes pot.gain.
        const PassingWay ways[] = {{t.cue, shot.aim, 1.0, 0.0, first, -1},
                                   {from, secondAim, -firstGain, 0.0, first, ball},
                                   {second, hole, pot.gain, 0.0, first, ball}};
        if (Take(t, pot, ways, 3, shot)) ++found;
    }
    return found;
}

}  // namespace

bool ShotBefore(const TableShot& a, const TableShot& b)
{
    // Equal chances fall back to path length: with both at 0.5, a path of 100 goes ahead of one of
    // 120.
    if (a.chance != b.chance) return a.chance > b.chance;
    return a.pathLength < b.pathLength;
}

BestShots::BestShots(int capacity)
    : m_capacity(capacity < 1 ? 1 : capacity > kMaxBestShots ? kMaxBestShots : capacity)
{
}

bool BestShots::Offer(const TableShot& shot)
{
    // The place after every kept shot that the new one does not go ahead of.
    int place = m_count;
    while (place > 0 && ShotBefore(shot, m_shots[place - 1])) --place;
    // A place at or past capacity means the shot loses to every kept one in a full list.
    if (place >= m_capacity) return false;
    // When the list is full, the last shot falls off instead of being shifted past the end.
    const int last = m_count < m_capacity ? m_count : m_capacity - 1;
    for (int i = last; i > place; --i) m_shots[i] = m_shots[i - 1];
    m_shots[place] = shot;
    if (m_count < m_capacity) ++m_count;
    return true;
}

const TableShot& BestShots::operator[](int i) const
{
    // A default-built record, so out-of-range reads give kNoBallIndex and chance 0.
    static const TableShot kNone{};
    return i >= 0 && i < m_count ? m_shots[i] : kNone;
}

bool BallsBlockPath(const void* ballsOnTable, float x0, float y0, float x1, float y1, int ignoreA, int ignoreB)
{
    const auto* table = static_cast<const BallsOnTable*>(ballsOnTable);
    const PlanPoint a{x0, y0}, b{x1, y1};
    // A missing table or an end that is not finite counts as blocked, so no shot is built along
    // that way.
    if (table == nullptr || !Finite(a) || !Finite(b)) return true;
    // One diameter: two balls whose centres are closer than this would touch.
    const double reach = 2.0 * table->radius;
    const auto blocks = [&](int index, PlanPoint centre) {
        return index != ignoreA && index != ignoreB && WithinReach(centre.x, centre.y, a, b, reach);
    };
    if (blocks(kCueBallIndex, table->cue)) return true;
    // A null balls pointer ends the loop, so only the cue ball is tested.
    for (int i = 0; i < table->count && table->balls != nullptr; ++i)
        if (blocks(i, table->balls[i].centre)) return true;
    return false;
}

PocketMouth TableMouth(int pocket, PlanPoint point, const TableShotSettings& settings)
{
    // A width of 0 or less falls back to kMouthWidthRadii radii.
    const double defaultWidth = kMouthWidthRadii * settings.radius;
    return MouthOfPocket(pocket, point, settings.cornerWidth > 0.0f ? settings.cornerWidth : defaultWidth,
                         settings.sideWidth > 0.0f ? settings.sideWidth : defaultWidth);
}

int BuildTableShots(PlanPoint cue, const TableBall* balls, int ballCount, const PlanPoint (&pockets)[kPockets],
                    const Cushion* cushions, const TableShotSettings& settings, PathTest paths, ShotSink sink)
{
    const float radius = settings.radius;
    // Written as !(radius > 0) so a NaN radius is turned away as well.
    if (balls == nullptr || ballCount <= 0 || !(radius > 0.0f) || !std::isfinite(radius) || !Finite(cue)) return 0;
    for (const PlanPoint& p : pockets)
        if (!Finite(p)) return 0;
    // Balls beyond kMaxTableBalls are never shot at, and centres has no room for them.
    const int count = ballCount < kMaxTableBalls ? ballCount : kMaxTableBalls;
    // Mouths and centres start zeroed and are filled just below.
    Table t{cue, balls, count, pockets, cushions, settings, paths, sink, {}, {}};
    for (int k = 0; k < kPockets; ++k) t.mouths[k] = TableMouth(k + 1, pockets[k], settings);
    for (int i = 0; i < count; ++i) t.centres[i] = balls[i].centre;

    int found = 0;
    for (int ball = 0; ball < count; ++ball) {
        // Illegal balls and balls with a non-finite centre are never potted, though they can still
        // block.
        if (!balls[ball].legal || !Finite(balls[ball].centre)) continue;
        for (int pocket = 1; pocket <= kPockets; ++pocket) {
            found += Straight(t, ball, pocket);
            // Banks need both the setting and a cushion array.
            if (settings.banks && cushions != nullptr) found += Banks(t, ball, pocket);
            if (settings.combinations) found += Combinations(t, ball, pocket);
        }
    }
    return found;
}

int RankTableShots(PlanPoint cue, const TableBall* balls, int ballCount, const PlanPoint (&pockets)[kPockets],
                   const Cushion* cushions, const TableShotSettings& settings, PathTest paths, BestShots* best)
{
    if (best == nullptr) return 0;
    best->Clear();
    // A lambda with no captures converts to ShotSinkFn. Offer's result is dropped, so the count
    // returned is every candidate, not just those kept.
    const ShotSink offer{[](void* list, const TableShot& shot) { static_cast<BestShots*>(list)->Offer(shot); }, best};
    return BuildTableShots(cue, balls, ballCount, pockets, cushions, settings, paths, offer);
}

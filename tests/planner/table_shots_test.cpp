// Candidate shots of a whole table and their ranking: straight shots, banks and combinations
// found or left out by blocked ways, cuts, mouths and legal flags; the ways each asks the
// caller's path test about; the best-N list's order, ties and bound; a full rack checked shot
// by shot against the chance functions and the path test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "planner/table_shots.h"
#include "tests/planner/table_geometry.h"

namespace {

using table_geometry::kPi;

constexpr float kR = 13.5f;
constexpr double kDiag = 0.70710678118654752;

PlanPoint At(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// Layout 1 at the origin: pockets (41, 64), (983, 64), (41, 546), (983, 546), (513, 56),
// (513, 555); cushion lines top 65.5, bottom 544.5, left 41.5, right 983.5.
struct Board {
    Cushion cushions[kCushions];
    PlanPoint pockets[kPockets];
    PlanPoint cue;
    std::vector<TableBall> balls;
    TableShotSettings settings;

    Board()
    {
        TableSnapshot table;
        table_geometry::SetTableGeometry(table, 1);
        CushionsOf(table, cushions);
        PlanPocketPoints(table, pockets);
        settings.radius = kR;
    }
    // `distance` from pocket 1 along its diagonal, plus `side` at right angles to it.
    PlanPoint OnDiagonal(double distance, double side = 0) const
    {
        return At(pockets[0].x + kDiag * (distance - side), pockets[0].y + kDiag * (distance + side));
    }
    int Add(PlanPoint centre, bool legal = true)
    {
        balls.push_back({centre, legal});
        return static_cast<int>(balls.size()) - 1;
    }
    BallsOnTable OnTable() const { return {cue, balls.data(), static_cast<int>(balls.size()), kR}; }
    // Every candidate in the order found, with the balls themselves as the path test.
    std::vector<TableShot> Candidates() const
    {
        std::vector<TableShot> found;
        const BallsOnTable on = OnTable();
        const ShotSink sink{[](void* list, const TableShot& s) { static_cast<std::vector<TableShot>*>(list)->push_back(s); },
                            &found};
        const int count = BuildTableShots(cue, balls.data(), static_cast<int>(balls.size()), pockets, cushions, settings,
                                          PathTest{BallsBlockPath, &on}, sink);
        EXPECT_EQ(count, static_cast<int>(found.size()));
        return found;
    }
    int Rank(BestShots* best) const
    {
        const BallsOnTable on = OnTable();
        return RankTableShots(cue, balls.data(), static_cast<int>(balls.size()), pockets, cushions, settings,
                              PathTest{BallsBlockPath, &on}, best);
    }
    PocketMouth Mouth(int pocket) const
    {
        return MouthOfPocket(pocket, pockets[pocket - 1], kMouthWidthRadii * kR, kMouthWidthRadii * kR);
    }
};

const TableShot* Find(const std::vector<TableShot>& shots, ShotKind kind, int ball, int pocket, int other = 0)
{
    for (const TableShot& s : shots) {
        if (s.kind != kind || s.ball != ball || s.pocket != pocket) continue;
        if (kind == ShotKind::Combination && s.firstBall != other) continue;
        if (kind == ShotKind::Bank && s.cushion != other) continue;
        return &s;
    }
    return nullptr;
}

TEST(TableShots, ShortStraightShotNearAPocketIsNearlyCertain)
{
    Board b;
    b.cue = b.OnDiagonal(160);
    b.Add(b.OnDiagonal(60));
    BestShots best;
    ASSERT_GT(b.Rank(&best), 0);
    const TableShot& top = best[0];
    EXPECT_EQ(top.kind, ShotKind::Straight);
    EXPECT_EQ(top.ball, 0);
    EXPECT_EQ(top.pocket, 1);
    EXPECT_GT(top.chance, 0.999f);
    EXPECT_NEAR(top.cutDegrees, 0.0f, 0.01f);
    const PlanPoint aim = b.OnDiagonal(87);
    EXPECT_NEAR(top.aim.x, aim.x, 1e-3f);
    EXPECT_NEAR(top.aim.y, aim.y, 1e-3f);
    EXPECT_NEAR(top.pathLength, 73.0f + 60.0f, 1e-3f);
}

TEST(TableShots, BlockedWaysAreNeverCandidates)
{
    // The object ball 200 from pocket 1 on its diagonal, the cue ball 400: its aim point at 227.
    const struct {
        double along, side;
        bool candidate;
        const char* what;
    } cases[] = {
        {100, 0, false, "on the object ball's way"},
        {100, 26.9, false, "within a diameter of it"},
        {100, 27.5, true, "just clear of it"},
        {313, 0, false, "on the cue ball's way"},
        {313, -26, false, "within a diameter of the cue ball's way"},
        {313, 28, true, "beside the cue ball's way"},
        {600, 0, true, "behind the cue ball"},
    };
    for (const auto& c : cases) {
        Board b;
        b.settings.banks = b.settings.combinations = false;
        b.cue = b.OnDiagonal(400);
        b.Add(b.OnDiagonal(200));
        b.Add(b.OnDiagonal(c.along, c.side), false);
        EXPECT_EQ(Find(b.Candidates(), ShotKind::Straight, 0, 1) != nullptr, c.candidate) << c.what;
    }
}

TEST(TableShots, UnmakeableCutsAreNeverCandidates)
{
    const struct {
        double cut;
        bool candidate;
    } cases[] = {{0, true}, {45, true}, {84, true}, {86, false}, {120, false}, {180, false}};
    for (const auto& c : cases) {
        Board b;
        b.settings.banks = b.settings.combinations = false;
        b.Add(b.OnDiagonal(200));
        // The cue ball 150 from the aim point, coming in at the cut: its way is the object
        // ball's (towards the pocket, 225°) turned by the cut.
        const PlanPoint aim = b.OnDiagonal(227);
        const double a = (225 + c.cut) * kPi / 180;
        b.cue = At(aim.x - 150 * std::cos(a), aim.y - 150 * std::sin(a));
        const auto shots = b.Candidates();
        const TableShot* shot = Find(shots, ShotKind::Straight, 0, 1);
        ASSERT_EQ(shot != nullptr, c.candidate) << "cut " << c.cut;
        if (shot != nullptr) {
            EXPECT_NEAR(shot->cutDegrees, c.cut, 0.01) << "cut " << c.cut;
            const PotChance pot = StraightPotChance(b.cue, b.balls[0].centre, b.Mouth(1), kR, b.settings.chance);
            EXPECT_NEAR(shot->chance, pot.chance, 1e-6);
        }
    }
}

TEST(TableShots, IllegalBallsAreNeitherPottedNorHitFirst)
{
    Board b;
    b.cue = At(500, 300);
    b.Add(At(300, 200), false);
    b.Add(At(700, 400), false);
    EXPECT_TRUE(b.Candidates().empty());
    b.balls[1].legal = true;
    for (const TableShot& s : b.Candidates()) {
        EXPECT_EQ(s.ball, 1);
        EXPECT_NE(s.kind, ShotKind::Combination);
    }
}

TEST(TableShots, CombinationValidAndBlocked)
{
    // On pocket 1's diagonal: the second ball at 150 (its aim point 177), the first at 277 (its
    // aim point 304), the cue ball at 454. The second's straight shot is blocked by the first.
    const struct {
        bool firstLegal, secondLegal;
        double blockerAlong, blockerSide;
        bool candidate;
        const char* what;
    } cases[] = {
        {true, true, 800, 0, true, "clear"},
        {false, true, 800, 0, false, "the first ball not legal"},
        {true, false, 800, 0, false, "the second ball not legal"},
        {true, true, 75, 0, false, "a ball on the second's way to the pocket"},
        {true, true, 227, 0, false, "a ball between the first and the second's aim point"},
        {true, true, 227, 30, true, "a ball beside that way"},
        {true, true, 379, 0, false, "a ball on the cue ball's way to the first"},
    };
    for (const auto& c : cases) {
        Board b;
        b.settings.banks = false;
        b.cue = b.OnDiagonal(454);
        const int second = b.Add(b.OnDiagonal(150), c.secondLegal);
        const int first = b.Add(b.OnDiagonal(277), c.firstLegal);
        b.Add(b.OnDiagonal(c.blockerAlong, c.blockerSide), false);
        const auto shots = b.Candidates();
        EXPECT_EQ(Find(shots, ShotKind::Straight, second, 1), nullptr) << c.what;
        const TableShot* combo = Find(shots, ShotKind::Combination, second, 1, first);
        ASSERT_EQ(combo != nullptr, c.candidate) << c.what;
        if (combo == nullptr) continue;
        const PotChance pot =
            CombinationPotChance(b.cue, b.balls[first].centre, b.balls[second].centre, b.Mouth(1), kR, b.settings.chance);
        EXPECT_NEAR(combo->chance, pot.chance, 1e-6);
        EXPECT_NEAR(combo->cutDegrees, 0.0f, 0.01f);
        EXPECT_NEAR(combo->secondCutDegrees, 0.0f, 0.01f);
        const PlanPoint aim = b.OnDiagonal(304);
        EXPECT_NEAR(combo->aim.x, aim.x, 1e-3f);
        EXPECT_NEAR(combo->aim.y, aim.y, 1e-3f);
        EXPECT_NEAR(combo->pathLength, 150.0f + 100.0f + 150.0f, 1e-3f);
    }
}

TEST(TableShots, BankOffTheTopCushionWorkedByHand)
{
    // The ball at (300, 200) to pocket 3 (41, 546) off the top line y = 65.5: the mirrored
    // pocket is (41, -415), met at x = 300 - 259 * 134.5 / 615 = 243.357.
    Board b;
    b.cue = At(400, 350);
    b.Add(At(300, 200));
    const auto shots = b.Candidates();
    const TableShot* bank = Find(shots, ShotKind::Bank, 0, 3, 1);
    ASSERT_NE(bank, nullptr);
    EXPECT_NEAR(bank->contact.x, 243.357f, 1e-3f);
    EXPECT_EQ(bank->contact.y, 65.5f);
    const PotChance pot = BankPotChance(b.cue, b.balls[0].centre, bank->contact, b.Mouth(3), kR, b.settings.chance);
    EXPECT_NEAR(bank->chance, pot.chance, 1e-6);
    const double legs = std::hypot(300 - 243.357, 200 - 65.5) + std::hypot(243.357 - 41, 546 - 65.5);
    EXPECT_NEAR(bank->pathLength, std::hypot(bank->aim.x - 400.0, bank->aim.y - 350.0) + legs, 1e-2);
    // No bank goes off the cushion of the pocket's own side.
    for (const TableShot& s : shots) {
        if (s.kind == ShotKind::Bank) {
            EXPECT_FALSE(PocketOnSide(b.cushions[s.cushion - 1], s.pocket));
        }
    }

    // From (724, 300) the same bank meets the line at x = 500, 16 from the top middle pocket:
    // in its mouth, so not a bank.
    Board mouth;
    mouth.cue = At(850, 450);
    mouth.Add(At(724, 300));
    EXPECT_EQ(Find(mouth.Candidates(), ShotKind::Bank, 0, 3, 1), nullptr);
    mouth.settings.banks = false;
    for (const TableShot& s : mouth.Candidates()) EXPECT_NE(s.kind, ShotKind::Bank);
}

// A ball beside a way narrows the chance (a near miss is not a sure shot). Against the exact
// geometry of a straight shot and of a bank off an ideal mirror (the cushion's own spread off):
// the cue's direction swept over ±6σ, the object ball's way found from where the turned cue
// ball meets it and, for the bank, folded at the cushion line; a stroke counts when the object
// ball's direction stays within the open window and no way comes within a diameter of a
// passer. Passers beside the cue ball's way, the object ball's, and the bank's leg after the
// cushion, on either side, alone and in pairs.
TEST(TableShots, TheChanceCountsTheBallsItsWaysPassClose)
{
    struct Passer {
        int leg;       // 0 the cue ball's way, 1 the object ball's (to the cushion), 2 a bank's last leg
        double share;  // how far along it
        double side;   // +1 or -1
        double gap;    // pixels beyond a diameter
    };
    const double sigma = 0.5 * kPi / 180.0;
    const std::vector<std::vector<Passer>> cases = {
        {},
        {{1, 0.5, 1, 0.5}},
        {{1, 0.5, -1, 3}},
        {{0, 0.7, 1, 0.5}},
        {{0, 0.7, -1, 0.5}, {1, 0.4, -1, 2}},
        {{0, 0.7, -1, 0.5}, {1, 0.4, 1, 2}},
        {{2, 0.5, 1, 1}},
        {{2, 0.4, -1, 1}, {1, 0.5, -1, 1}},
        {{2, 0.4, -1, 1}, {1, 0.5, 1, 1}},
        {{2, 0.7, 1, 50}},
    };
    for (int bank = 0; bank <= 1; ++bank)
        for (const std::vector<Passer>& c : cases) {
            bool needsBank = false;
            for (const Passer& p : c) needsBank = needsBank || p.leg == 2;
            if (needsBank && !bank) continue;
            SCOPED_TRACE(testing::Message() << (bank ? "bank" : "straight") << ", " << c.size() << " passers"
                                            << (c.empty() ? "" : ", the first on leg ")
                                            << (c.empty() ? 0 : c[0].leg));
            Board b;
            b.settings.chance.cushionSpreadPerSigma = 0.0;
            b.settings.combinations = false;
            b.cue = At(400, 350);
            const PlanPoint object = At(300, 200);
            b.Add(object);
            // The open shot: pocket 3 off the top cushion, or pocket 1 straight.
            const int pocket = bank ? 3 : 1;
            const std::vector<TableShot> open = b.Candidates();
            const TableShot* found = Find(open, bank ? ShotKind::Bank : ShotKind::Straight, 0, pocket, bank ? 1 : 0);
            ASSERT_NE(found, nullptr);
            const TableShot shot = *found;
            const PlanPoint hole = b.pockets[pocket - 1];
            const PlanPoint turn = bank ? shot.contact : hole;  // the object ball's first leg ends here
            // The legs, as segments, to put the passers beside.
            const PlanPoint legs[3][2] = {{b.cue, shot.aim}, {object, turn}, {turn, hole}};
            std::vector<PlanPoint> passers;
            for (const Passer& p : c) {
                const PlanPoint from = legs[p.leg][0], to = legs[p.leg][1];
                const double dx = to.x - from.x, dy = to.y - from.y, n = std::hypot(dx, dy);
                const double offset = p.side * (2 * kR + p.gap);
                passers.push_back(At(from.x + p.share * dx - offset * dy / n, from.y + p.share * dy + offset * dx / n));
                b.Add(passers.back(), false);  // may not be hit, nor potted
            }
            const std::vector<TableShot> withPassers = b.Candidates();
            const TableShot* narrowed = Find(withPassers, shot.kind, 0, pocket, bank ? 1 : 0);
            ASSERT_NE(narrowed, nullptr);

            // The exact reckoning.
            const PotChance pot = bank ? BankPotChance(b.cue, object, shot.contact, b.Mouth(pocket), kR, b.settings.chance)
                                       : StraightPotChance(b.cue, object, b.Mouth(pocket), kR, b.settings.chance);
            const auto distance = [](PlanPoint p, double ax, double ay, double bx, double by) {
                const double vx = bx - ax, vy = by - ay;
                const double t = std::fmax(0.0, std::fmin(1.0, ((p.x - ax) * vx + (p.y - ay) * vy) / (vx * vx + vy * vy)));
                return std::hypot(p.x - ax - t * vx, p.y - ay - t * vy);
            };
            const double u0 = std::atan2(shot.aim.y - b.cue.y, shot.aim.x - b.cue.x);
            const double heading = std::atan2(turn.y - object.y, turn.x - object.x);
            const double firstLeg = std::hypot(turn.x - object.x, turn.y - object.y);
            const double lastLeg = bank ? std::hypot(hole.x - turn.x, hole.y - turn.y) : 0.0;
            const double cushionY = shot.contact.y;
            const double step = sigma / 400.0;
            double sum = 0.0;
            for (double d = -6 * sigma; d <= 6 * sigma; d += step) {
                const double ux = std::cos(u0 + d), uy = std::sin(u0 + d);
                const double wx = object.x - b.cue.x, wy = object.y - b.cue.y;
                const double along = wx * ux + wy * uy, miss2 = wx * wx + wy * wy - along * along;
                if (miss2 >= 4 * kR * kR) continue;
                const double reach = along - std::sqrt(4 * kR * kR - miss2);
                const double gx = b.cue.x + reach * ux, gy = b.cue.y + reach * uy;
                const double psi = std::remainder(std::atan2(object.y - gy, object.x - gx) - heading, 2 * kPi);
                if (std::fabs(psi) > pot.window) continue;
                const double vx = std::cos(heading + psi), vy = std::sin(heading + psi);
                // The object ball's legs: straight on to the pocket's distance, or to the cushion
                // line and folded back by the mirror.
                double ex, ey, fx = 0, fy = 0;
                if (bank) {
                    const double t = (cushionY - object.y) / vy;
                    ex = object.x + t * vx;
                    ey = cushionY;
                    fx = ex + lastLeg * vx;
                    fy = ey - lastLeg * vy;
                } else {
                    ex = object.x + firstLeg * vx;
                    ey = object.y + firstLeg * vy;
                }
                bool touched = false;
                for (const PlanPoint& p : passers)
                    touched = touched || distance(p, b.cue.x, b.cue.y, gx, gy) < 2 * kR ||
                              distance(p, object.x, object.y, ex, ey) < 2 * kR ||
                              (bank && distance(p, ex, ey, fx, fy) < 2 * kR);
                if (!touched) sum += std::exp(-0.5 * d * d / (sigma * sigma)) * step;
            }
            const double exact = sum / (sigma * std::sqrt(2 * kPi));
            EXPECT_NEAR(narrowed->chance, exact, 0.012);
            EXPECT_LE(narrowed->chance, shot.chance);
            if (!bank && c.size() == 1 && c[0].gap < 1) {  // the straight shot's wide window
                EXPECT_LT(narrowed->chance, shot.chance - 0.03);
            }
            if (c.size() == 1 && c[0].gap > 30) {
                EXPECT_NEAR(narrowed->chance, shot.chance, 1e-4);
            }
        }
}

TEST(TableShots, PathTestIsAskedAboutEachWayWithItsBalls)
{
    struct Asked {
        PlanPoint from, to;
        int a, b;
    };
    std::vector<Asked> asked;
    const PathBlockedFn record = [](const void* context, float x0, float y0, float x1, float y1, int a, int b) {
        static_cast<std::vector<Asked>*>(const_cast<void*>(context))->push_back({At(x0, y0), At(x1, y1), a, b});
        return false;
    };
    // The second ball on pocket 1's diagonal at 150 (its aim point at 177); the first 100 from
    // that aim point at 65° (20° off the diagonal), the cue ball straight behind the first: the
    // first ball's aim point for the combination is not the one of its own straight shot.
    Board b;
    b.settings.banks = false;
    const PlanPoint secondAim = b.OnDiagonal(177);
    const double ux = std::cos(65 * kPi / 180), uy = std::sin(65 * kPi / 180);
    const PlanPoint first = At(secondAim.x + 100 * ux, secondAim.y + 100 * uy);
    const PlanPoint firstAim = At(secondAim.x + 127 * ux, secondAim.y + 127 * uy);
    b.cue = At(secondAim.x + 277 * ux, secondAim.y + 277 * uy);
    b.Add(b.OnDiagonal(150));
    b.Add(first);
    BuildTableShots(b.cue, b.balls.data(), 2, b.pockets, b.cushions, b.settings, PathTest{record, &asked}, ShotSink{});
    const auto near = [](PlanPoint p, PlanPoint q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-3; };
    const PlanPoint hole = b.pockets[0];
    const struct {
        PlanPoint from, to;
        int a, b;
        const char* what;
    } expected[] = {
        {b.OnDiagonal(150), hole, 0, kCueBallIndex, "straight: the object ball to the pocket"},
        {b.cue, secondAim, kCueBallIndex, 0, "straight: the cue ball to its aim point"},
        {first, secondAim, 1, 0, "combination: the first ball to the second's aim point"},
        {b.cue, firstAim, kCueBallIndex, 1, "combination: the cue ball to the first's aim point"},
    };
    for (const auto& e : expected) {
        const auto it = std::find_if(asked.begin(), asked.end(), [&](const Asked& q) {
            return near(q.from, e.from) && near(q.to, e.to) &&
                   std::min(q.a, q.b) == std::min(e.a, e.b) && std::max(q.a, q.b) == std::max(e.a, e.b);
        });
        EXPECT_TRUE(it != asked.end()) << e.what;
    }

    // With no path test nothing is blocked: the second ball's straight shot from behind the
    // first (the collinear rack of CombinationValidAndBlocked).
    b.cue = b.OnDiagonal(454);
    b.balls[1].centre = b.OnDiagonal(277);
    const auto all = [&] {
        std::vector<TableShot> found;
        BuildTableShots(b.cue, b.balls.data(), 2, b.pockets, b.cushions, b.settings, PathTest{},
                        ShotSink{[](void* l, const TableShot& s) { static_cast<std::vector<TableShot>*>(l)->push_back(s); },
                                 &found});
        return found;
    }();
    EXPECT_NE(Find(all, ShotKind::Straight, 0, 1), nullptr);
    EXPECT_EQ(Find(b.Candidates(), ShotKind::Straight, 0, 1), nullptr);
}

TEST(TableShots, BallsBlockPathByCentres)
{
    const TableBall balls[] = {{At(50, 27), true}, {At(-27.1, 0), true}};
    const struct {
        PlanPoint cue;
        int ignoreA, ignoreB;
        float y;
        bool blocked;
        const char* what;
    } cases[] = {
        {At(500, 500), kNoBallIndex, kNoBallIndex, 0, true, "ball 0 exactly a diameter off the way"},
        {At(500, 500), 0, kNoBallIndex, 0, false, "ball 0 left out; ball 1 just past the start"},
        {At(500, 500), kNoBallIndex, 0, 0, false, "left out as the second"},
        {At(500, 500), kNoBallIndex, kNoBallIndex, -0.02f, false, "the way moved off ball 0"},
        {At(120, 10), 0, kNoBallIndex, 0, true, "the cue ball near the end"},
        {At(120, 10), 0, kCueBallIndex, 0, false, "the cue ball left out"},
    };
    for (const auto& c : cases) {
        const BallsOnTable on{c.cue, balls, 2, kR};
        EXPECT_EQ(BallsBlockPath(&on, 0, c.y, 100, c.y, c.ignoreA, c.ignoreB), c.blocked) << c.what;
    }
    const BallsOnTable on{At(500, 500), balls, 2, kR};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(BallsBlockPath(&on, nan, 0, 100, 0, 0, 1));
    EXPECT_TRUE(BallsBlockPath(nullptr, 0, 0, 100, 0, 0, 1));
}

TableShot Shot(int id, float chance, float length)
{
    TableShot s;
    s.ball = id;
    s.chance = chance;
    s.pathLength = length;
    return s;
}

TEST(TableShots, RankingByChanceThenShorterPathThenOrderFound)
{
    const struct {
        float chance, length;
    } offered[] = {{0.5f, 300}, {0.9f, 500}, {0.5f, 200}, {1.0f, 800}, {1.0f, 100}, {0.5f, 200}, {0.2f, 10}};
    // By hand: 1.0 (100), 1.0 (800), 0.9, 0.5 (200, offered 3rd), 0.5 (200, 6th), 0.5 (300), 0.2.
    const int order[] = {4, 3, 1, 2, 5, 0, 6};
    BestShots best;
    int id = 0;
    for (const auto& o : offered) EXPECT_TRUE(best.Offer(Shot(id++, o.chance, o.length)));
    ASSERT_EQ(best.Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(best[i].ball, order[i]) << "place " << i;
    EXPECT_TRUE(ShotBefore(Shot(0, 0.6f, 900), Shot(1, 0.5f, 1)));
    EXPECT_TRUE(ShotBefore(Shot(0, 0.5f, 1), Shot(1, 0.5f, 2)));
    EXPECT_FALSE(ShotBefore(Shot(0, 0.5f, 2), Shot(1, 0.5f, 2)));
}

TEST(TableShots, BestListIsBounded)
{
    const struct {
        int asked, capacity;
    } capacities[] = {{5, 5}, {1, 1}, {0, 1}, {-3, 1}, {kMaxBestShots, kMaxBestShots}, {1000, kMaxBestShots}};
    for (const auto& c : capacities) EXPECT_EQ(BestShots(c.asked).Capacity(), c.capacity) << c.asked;

    BestShots best(5);
    std::vector<TableShot> all;
    unsigned seed = 12345;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        const TableShot s = Shot(i, static_cast<float>((seed >> 16) % 8) / 8.0f, static_cast<float>((seed >> 8) % 50));
        all.push_back(s);
        best.Offer(s);
        EXPECT_LE(best.Count(), 5);
    }
    std::stable_sort(all.begin(), all.end(), ShotBefore);
    ASSERT_EQ(best.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(best[i].ball, all[i].ball) << "place " << i;
    EXPECT_FALSE(best.Offer(Shot(99, 0.0f, 1000)));  // worse than all five kept
    EXPECT_EQ(best[5].ball, kNoBallIndex);
    EXPECT_EQ(best[-1].ball, kNoBallIndex);
    EXPECT_EQ(best.end() - best.begin(), 5);
}

// A full rack's worth: 15 object balls and the cue ball spread over the table.
Board FullRack()
{
    Board b;
    b.cue = At(250, 300);
    const double rows[][2] = {{700, 300}, {724, 286}, {724, 314}, {748, 272}, {748, 300}, {748, 328},
                              {400, 150}, {600, 450}, {200, 480}, {850, 120}, {520, 200}, {320, 420},
                              {900, 480}, {150, 130}, {640, 110}};
    for (int i = 0; i < 15; ++i) b.Add(At(rows[i][0], rows[i][1]), i % 2 == 0 || i > 9);
    return b;
}

TEST(TableShots, FullRackRankedShotByShot)
{
    const Board b = FullRack();
    const auto all = b.Candidates();
    BestShots best;
    const int count = b.Rank(&best);
    EXPECT_EQ(count, static_cast<int>(all.size()));
    ASSERT_EQ(best.Count(), kMaxBestShots);
    EXPECT_EQ(best[0].chance, std::max_element(all.begin(), all.end(), [](const TableShot& x, const TableShot& y) {
                                  return x.chance < y.chance;
                              })->chance);
    const BallsOnTable on = b.OnTable();
    for (int i = 0; i < best.Count(); ++i) {
        const TableShot& s = best[i];
        if (i > 0) {
            EXPECT_FALSE(ShotBefore(s, best[i - 1])) << "place " << i;
        }
        EXPECT_TRUE(b.balls[s.ball].legal);
        const PlanPoint hole = b.pockets[s.pocket - 1];
        const PlanPoint centre = b.balls[s.ball].centre;
        EXPECT_FALSE(BallsBlockPath(&on, b.cue.x, b.cue.y, s.aim.x, s.aim.y, kCueBallIndex,
                                    s.kind == ShotKind::Combination ? s.firstBall : s.ball));
        PotChance pot;
        switch (s.kind) {
        case ShotKind::Straight:
            pot = StraightPotChance(b.cue, centre, b.Mouth(s.pocket), kR, b.settings.chance);
            EXPECT_FALSE(BallsBlockPath(&on, centre.x, centre.y, hole.x, hole.y, s.ball, kCueBallIndex));
            break;
        case ShotKind::Bank:
            pot = BankPotChance(b.cue, centre, s.contact, b.Mouth(s.pocket), kR, b.settings.chance);
            EXPECT_FALSE(BallsBlockPath(&on, s.contact.x, s.contact.y, hole.x, hole.y, s.ball, kCueBallIndex));
            break;
        case ShotKind::Combination:
            EXPECT_TRUE(b.balls[s.firstBall].legal);
            pot = CombinationPotChance(b.cue, b.balls[s.firstBall].centre, centre, b.Mouth(s.pocket), kR,
                                       b.settings.chance);
            break;
        }
        EXPECT_TRUE(pot.makeable);
        EXPECT_NEAR(s.chance, pot.chance, 1e-6) << "place " << i;
    }
    // Every kind is found somewhere on this table.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [k](const TableShot& s) { return static_cast<int>(s.kind) == k; }))
            << "kind " << k;
}

TEST(TableShots, BadInputGivesNoCandidate)
{
    Board b = FullRack();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BestShots best;
    const BallsOnTable on = b.OnTable();
    const PathTest paths{BallsBlockPath, &on};
    const int n = static_cast<int>(b.balls.size());
    ASSERT_GT(b.Rank(&best), 0);
    EXPECT_EQ(RankTableShots(b.cue, nullptr, n, b.pockets, b.cushions, b.settings, paths, &best), 0);
    EXPECT_EQ(best.Count(), 0);  // cleared
    EXPECT_EQ(RankTableShots(b.cue, b.balls.data(), 0, b.pockets, b.cushions, b.settings, paths, &best), 0);
    EXPECT_EQ(RankTableShots(b.cue, b.balls.data(), -4, b.pockets, b.cushions, b.settings, paths, &best), 0);
    EXPECT_EQ(RankTableShots(At(nan, 0), b.balls.data(), n, b.pockets, b.cushions, b.settings, paths, &best), 0);
    EXPECT_EQ(RankTableShots(b.cue, b.balls.data(), n, b.pockets, b.cushions, b.settings, paths, nullptr), 0);
    TableShotSettings flat = b.settings;
    flat.radius = 0;
    EXPECT_EQ(RankTableShots(b.cue, b.balls.data(), n, b.pockets, b.cushions, flat, paths, &best), 0);
    PlanPoint lost[kPockets];
    std::copy(std::begin(b.pockets), std::end(b.pockets), lost);
    lost[2] = At(nan, nan);
    EXPECT_EQ(RankTableShots(b.cue, b.balls.data(), n, lost, b.cushions, b.settings, paths, &best), 0);
    EXPECT_EQ(best.Count(), 0);

    // A ball with no centre is skipped; the others still count.
    Board one;
    one.cue = one.OnDiagonal(400);
    one.Add(At(nan, 300));
    one.Add(one.OnDiagonal(200));
    const auto shots = one.Candidates();
    EXPECT_FALSE(shots.empty());
    for (const TableShot& s : shots) EXPECT_EQ(s.ball, 1);
}

TEST(TableShots, BallsBeyondTheLimitAreNotShotAt)
{
    // kMaxTableBalls + 4 balls, only the last legal: it lies beyond the limit.
    Board b;
    b.cue = b.OnDiagonal(400);
    for (int i = 0; i < kMaxTableBalls + 3; ++i) b.Add(At(900 - (i % 6) * 30, 480 - (i / 6) * 30), false);
    b.Add(b.OnDiagonal(200));
    EXPECT_TRUE(b.Candidates().empty());
    b.balls[kMaxTableBalls - 1].centre = b.OnDiagonal(200);
    b.balls[kMaxTableBalls - 1].legal = true;
    b.balls.back().centre = At(900, 120);  // out of the way
    const auto shots = b.Candidates();
    ASSERT_FALSE(shots.empty());
    for (const TableShot& s : shots) EXPECT_EQ(s.ball, kMaxTableBalls - 1);
}

}  // namespace

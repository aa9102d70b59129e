// The strokes of a plan's best shots in the plan's pixels: the same strokes, stops and paths as
// the stroke planner reckons in metres, the best shots ranked by their value, a still table
// searched once, and input that gives no stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "planner/next_shot_map.h"
#include "planner/shot_planner.h"
#include "planner/shot_strokes.h"
#include "tests/vision/ball_fixtures.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

using namespace ball_fixtures;

// Holds everything one pass from painted pixels to plan needs, so later steps can reuse the same
// table snapshot and ball map. Examples of such steps are locking a ball and planning again on the
// still table.
struct Pass {
    PixelImage image;
    TableSnapshot table;
    BallMap map;
    ShotPlan plan;

    // Paints the scene, finds the table with the window at (left, top), builds the ball map and
    // then plans. It returns false only when the table or the map cannot be found. A null
    // `strokes` gives the chooser's plan alone, with a stroke count of 0.
    bool Run(const TableScene& scene, int left, int top, ShotStrokes* strokes)
    {
        image = PaintTable(scene);
        if (!FindTable(table, image, left, top)) return false;
        if (!map.Build(table, image.View())) return false;
        // Every pass plans with all balls legal and the skilled spread. The metre planner below is
        // built with the same sigma so that its numbers can match this plan exactly.
        PlanShots(table, map, &plan, LegalChoice::All, kSkilledSigmaDegrees, strokes);
        return true;
    }
};

// Four to five balls and the cue ball on each layout, the window anywhere on the screen.
struct Table {
    // `left` and `top` offset the painted window on the screen. The offset may be negative, as in
    // the layout 2 entry, which starts 60 pixels left of the screen's edge.
    int layout, left, top;
    std::vector<PaintedBall> balls;
};
// The ball radii follow the layouts' pixel radii: 13.5 for layout 1 and 16 for layout 2.
const Table kTables[] = {
    {1, 0, 0, {{820, 180, 13.5, kRed}, {420, 330, 13.5, kYellow}, {300, 420, 13.5, kBlue}, {600, 420, 13.5, kWhiteBall}}},
    {1, 130, 70, {{200, 150, 13.5, kRed}, {700, 380, 13.5, kYellow}, {520, 260, 13.5, kBlue}, {860, 420, 13.5, kPurple},
                  {450, 420, 13.5, kWhiteBall}}},
    {2, -60, 20, {{300, 200, 16, kRed}, {650, 330, 16, kYellow}, {780, 180, 16, kBlue}, {500, 300, 16, kWhiteBall}}},
};

TEST(ShotStrokes, ThePlansStrokesAreTheStrokePlannersInPixels)
{
    // Counts, over all three tables, the best shots the model aimed. At least one is required at
    // the end, so the aimed branch below is exercised.
    int aimed = 0;
    for (const Table& t : kTables) {
        SCOPED_TRACE(testing::Message() << "layout " << t.layout << " at " << t.left << "," << t.top);
        TableScene scene;
        scene.layout = t.layout;
        scene.balls = t.balls;
        ShotStrokes strokes;
        // `chooser` is a second pass on the same scene with no strokes. Its shots keep the
        // chooser's own aim, contact and chance, which the stroke pass replaces for a bank the
        // model aims.
        Pass pass, chooser;
        ASSERT_TRUE(pass.Run(scene, t.left, t.top, &strokes));
        ASSERT_TRUE(chooser.Run(scene, t.left, t.top, nullptr));  // the chooser's own shots
        const ShotPlan& plan = pass.plan;
        ASSERT_EQ(plan.cue, CueBallState::Found);
        // With two or more shots, the check that values fall in order compares at least one pair.
        ASSERT_GE(plan.tableShotCount, 2);
        // Every best shot gets a stroke.
        ASSERT_EQ(plan.strokeCount, plan.tableShotCount);

        // The same table in metres, by hand: the play area's corner, the layout's metres per pixel.
        MetreTable metres;
        // LayoutMetreTable gives the scale. A point is moved to the play area's corner and then
        // scaled. With layout 1 (0.028575 m over 13.5 pixels), a pixel 100 to the right of the
        // corner lies about 0.2117 m in.
        ASSERT_TRUE(LayoutMetreTable(t.layout, &metres));
        const double scale = metres.metresPerPixel;
        const double cornerX = pass.table.playLeft.Get(), cornerY = pass.table.playTop.Get();
        const auto toMetres = [&](double x, double y) {
            return PlanPoint{static_cast<float>((x - cornerX) * scale), static_cast<float>((y - cornerY) * scale)};
        };
        // `areaOf[i]` is the plan's area index of metre ball `i`. It lets the planner's ball
        // indices be turned back into map areas for `shot.ball` and `nextBall`.
        std::vector<TableBall> balls;
        std::vector<int> areaOf;
        for (int i = 0; i < plan.areaCount; ++i) {
            // Only ball areas go in. The cue ball is left out both as the plan's cue area and as
            // the map's cue ball.
            if (plan.areas[i].kind != MapAreaKind::Ball || i == plan.cueArea || i == pass.map.CueBall()) continue;
            balls.push_back({toMetres(plan.areas[i].centreX, plan.areas[i].centreY), true});
            areaOf.push_back(i);
        }
        StrokePlanner direct;
        StrokeSettings settings;
        settings.speedSpread = SpeedSpreadForSigma(kSkilledSigmaDegrees);
        settings.tipSpread = TipSpreadForSigma(kSkilledSigmaDegrees);
        // The direct planner sees the same table from `rankedFrom`, the cue ball centre the plan
        // ranked from. Each of its strokes is the reference for the plan's stroke.
        ASSERT_TRUE(direct.SetTable(metres, toMetres(plan.rankedFrom.x, plan.rankedFrom.y), balls.data(),
                                    static_cast<int>(balls.size()), MetreShotSettings(metres, kSkilledSigmaDegrees),
                                    settings));
        // Starting at infinity lets the first shot pass the check that values never rise.
        float lastValue = std::numeric_limits<float>::infinity();
        for (int k = 0; k < plan.strokeCount; ++k) {
            SCOPED_TRACE(testing::Message() << "shot " << k + 1);
            const TableShot& shot = plan.tableShots[k];
            const PlannedStroke& got = plan.strokes[k];
            TableShot inMetres = shot;
            int ball = 0;
            while (ball < static_cast<int>(areaOf.size()) && areaOf[ball] != shot.ball) ++ball;
            ASSERT_LT(ball, static_cast<int>(areaOf.size()));
            inMetres.ball = ball;
            ASSERT_NE(shot.kind, ShotKind::Combination) << "no combination on these tables";
            // The chooser's aim and contact go in (an aimed bank's come out the model's).
            const TableShot* chosen = nullptr;
            // A shot matches on ball, pocket, kind and cushion. If several match, the last one
            // wins. None found fails the shot.
            for (int j = 0; j < chooser.plan.tableShotCount; ++j) {
                const TableShot& c = chooser.plan.tableShots[j];
                if (c.ball == shot.ball && c.pocket == shot.pocket && c.kind == shot.kind && c.cushion == shot.cushion)
                    chosen = &c;
            }
            ASSERT_NE(chosen, nullptr);
            // The chooser's pixel aim and contact are converted to metres, so the direct planner
            // starts from what the chooser chose. It then re-aims an aimed bank itself.
            inMetres.aim = toMetres(chosen->aim.x, chosen->aim.y);
            inMetres.contact = toMetres(chosen->contact.x, chosen->contact.y);
            inMetres.chance = chosen->chance;
            const Stroke want = direct.Plan(inMetres);
            EXPECT_EQ(got.aimed, want.aimed);
            aimed += want.aimed;
            // An aimed shot's plan aim is the model's, so the plan's shot is compared. Otherwise
            // the aim went through unchanged, so the chooser's is compared. The 1e-3 pixel
            // tolerance absorbs the float round trip through metres.
            const TableShot& pixelsOf = want.aimed ? shot : *chosen;  // aimed: the plan's are the model's
            EXPECT_NEAR(pixelsOf.aim.x, want.aim.x / scale + cornerX, 1e-3);
            EXPECT_NEAR(pixelsOf.aim.y, want.aim.y / scale + cornerY, 1e-3);
            // For an aimed bank this is the model's chance, not the chooser's.
            EXPECT_NEAR(shot.chance, want.chance, 1e-6);
            if (want.aimed) {
                EXPECT_NEAR(shot.contact.x, want.contact.x / scale + cornerX, 1e-3);
                EXPECT_NEAR(shot.contact.y, want.contact.y / scale + cornerY, 1e-3);
            } else {
                // Not aimed: the plan keeps the chooser's aim bit for bit, not merely within
                // tolerance.
                EXPECT_EQ(shot.aim.x, chosen->aim.x);
                EXPECT_EQ(shot.aim.y, chosen->aim.y);
            }
            ASSERT_TRUE(want.valid);
            ASSERT_TRUE(got.valid);
            EXPECT_EQ(got.searched, want.searched);
            // PlannedStroke keeps speed and tip as float, so the reference is narrowed in the same
            // way before comparing.
            EXPECT_FLOAT_EQ(got.speed, static_cast<float>(want.speed));
            EXPECT_FLOAT_EQ(got.tip, static_cast<float>(want.tip));
            EXPECT_NEAR(got.value, want.value, 1e-6);
            // The stop goes from metres back to pixels as metres / scale + corner, the inverse of
            // `toMetres`.
            EXPECT_NEAR(got.stop.x, want.stop.x / scale + cornerX, 1e-3);
            EXPECT_NEAR(got.stop.y, want.stop.y / scale + cornerY, 1e-3);
            // A next shot with no ball is expected as BallMap::kNoArea. Any other index is mapped
            // through `areaOf` to its area.
            EXPECT_EQ(got.nextBall, want.next.ball == kNoBallIndex ? BallMap::kNoArea : areaOf[want.next.ball]);
            EXPECT_EQ(got.nextPocket, want.next.pocket);
            EXPECT_LE(got.value, lastValue) << "best value first";
            lastValue = got.value;
            // The path: from the cue ball's centre to the stop, within the play area.
            ASSERT_GE(got.pathCount, 2);
            ASSERT_LE(got.pathCount, kStrokePathPoints);
            EXPECT_NEAR(got.path[0].x, plan.rankedFrom.x, 1e-3);
            EXPECT_NEAR(got.path[0].y, plan.rankedFrom.y, 1e-3);
            // After a scratch the cue ball drops, so the path's last point is only required to be
            // the stop when the ball stays up.
            if (!got.scratch) {
                EXPECT_NEAR(got.path[got.pathCount - 1].x, got.stop.x, 1e-3);
                EXPECT_NEAR(got.path[got.pathCount - 1].y, got.stop.y, 1e-3);
            }
            // Only x is bounded, with one pixel of slack on either side of the play area.
            for (int i = 0; i < got.pathCount; ++i) {
                EXPECT_GE(got.path[i].x, pass.table.playLeft.Get() - 1.0f);
                EXPECT_LE(got.path[i].x, pass.table.playRight.Get() + 1.0f);
            }
        }
        EXPECT_TRUE(plan.strokes[0].pots) << "the best shot of a table this open pots by the model";
    }
    EXPECT_GT(aimed, 0) << "a bank aimed by the model among the tables' best shots";
}

TEST(ShotStrokes, WithoutStrokesThePlanIsTheChoosersAlone)
{
    TableScene scene;
    scene.layout = 1;
    scene.balls = kTables[0].balls;
    Pass with, without;
    ShotStrokes strokes;
    ASSERT_TRUE(with.Run(scene, 0, 0, &strokes));
    ASSERT_TRUE(without.Run(scene, 0, 0, nullptr));
    // Without a strokes object no stroke is filled in.
    EXPECT_EQ(without.plan.strokeCount, 0);
    ASSERT_EQ(with.plan.tableShotCount, without.plan.tableShotCount);
    // The same shots, perhaps in another order.
    for (int k = 0; k < with.plan.tableShotCount; ++k) {
        int found = 0;
        for (int j = 0; j < without.plan.tableShotCount; ++j) {
            const TableShot& a = with.plan.tableShots[k];
            const TableShot& b = without.plan.tableShots[j];
            // An aimed bank's chance is the model's.
            found += a.ball == b.ball && a.pocket == b.pocket && a.kind == b.kind && a.cushion == b.cushion &&
                     (a.chance == b.chance || with.plan.strokes[k].aimed);
        }
        EXPECT_EQ(found, 1) << "shot " << k + 1;
    }
}

// The locked ball's banks and its pockets' kicks, with strokes, are aimed by the model (for the
// route stroke, or as the best shot that is the same bank): marked so, moved off the mirror's
// contacts, their legs still clear of the map; a second pass on the still table gives the same
// plan without a search. Without strokes none is (the plan as designed).
TEST(ShotStrokes, TheLockedBallsBanksAndKicksAreAimedByTheModel)
{
    // `locked` is the ball to lock, in window pixels. The window offset is added when locking.
    const struct {
        int layout, left, top;
        std::vector<PaintedBall> balls;
        PlanPoint locked;
    } tables[] = {
        // The cue ball behind a wall of balls: its lines to the red's aim points are blocked.
        {1, 0, 0, {{480, 150, 13.5, kRed}, {430, 330, 13.5, kYellow}, {470, 330, 13.5, kBlue}, {510, 330, 13.5, kPurple},
                   {550, 330, 13.5, kBlack}, {490, 430, 13.5, kWhiteBall}}, {480, 150}},
        {2, -60, 20, {{300, 130, 16, kRed}, {340, 300, 16, kYellow}, {390, 300, 16, kBlue}, {440, 300, 16, kPurple},
                      {390, 400, 16, kWhiteBall}}, {300, 130}},
    };
    // Totals over both tables, so that each kind of aimed route is seen at least once.
    int kicks = 0, banks = 0;
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << "layout " << t.layout);
        TableScene scene;
        scene.layout = t.layout;
        scene.balls = t.balls;
        ShotStrokes strokes;
        Pass with, without;
        ASSERT_TRUE(with.Run(scene, t.left, t.top, &strokes));
        ASSERT_TRUE(without.Run(scene, t.left, t.top, nullptr));
        // Both passes lock the same ball and plan again, so their banks and kicks are for that
        // ball. Only `with` plans with strokes.
        for (Pass* pass : {&with, &without}) {
            ASSERT_TRUE(LockTargetBall(pass->table, pass->image.View(), static_cast<int>(t.locked.x) + t.left,
                                       static_cast<int>(t.locked.y) + t.top, nullptr));
            PlanShots(pass->table, pass->map, &pass->plan, LegalChoice::All, kSkilledSigmaDegrees,
                      pass == &with ? &strokes : nullptr);
            ASSERT_EQ(pass->plan.status, PlanStatus::Planned);
            ASSERT_EQ(pass->plan.cue, CueBallState::Found);
        }
        const ShotPlan& a = with.plan;
        const ShotPlan& b = without.plan;
        const float r = a.ballRadius;
        ASSERT_EQ(a.bankCount, b.bankCount);
        // Without strokes, no bank, pocket kick or safety kick is marked as aimed by the model.
        for (int i = 0; i < b.bankCount; ++i) EXPECT_FALSE(b.banks[i].aimedByModel);
        for (int k = 0; k < kPockets; ++k) EXPECT_FALSE(b.pockets[k].kick.aimedByModel);
        EXPECT_FALSE(b.safetyKick.aimedByModel);
        for (int i = 0; i < a.bankCount; ++i) {
            const BankShot& bank = a.banks[i];
            if (!bank.aimedByModel) continue;
            ++banks;
            EXPECT_EQ(bank.pocket, b.banks[i].pocket);
            EXPECT_EQ(bank.cushion, b.banks[i].cushion);
            // An aimed bank keeps the mirror's pocket and cushion, but its contact moves by more
            // than a pixel.
            EXPECT_GT(std::hypot(bank.contact.x - b.banks[i].contact.x, bank.contact.y - b.banks[i].contact.y), 1.0);
            // The aim is the ghost ball point: one diameter (r + r) back from the target, away
            // from the bank's contact.
            const PlanPoint aim = GhostBallAim(a.target, bank.contact, r + r);
            EXPECT_NEAR(bank.aim.x, aim.x, 1e-3);
            EXPECT_NEAR(bank.aim.y, aim.y, 1e-3);
            // The target's leg to the contact must stay clear in the map. The target's own area is
            // ignored at both ends.
            EXPECT_FALSE(PathBlocked(with.map, a.target, bank.contact, r, a.targetArea, a.targetArea, nullptr));
            // The same bank among the best shots, aimed by the model: the same contact.
            for (int k = 0; k < a.strokeCount; ++k) {
                const TableShot& shot = a.tableShots[k];
                // Only a one-cushion bank is matched to a best shot. That aimed shot must carry
                // exactly the bank's contact.
                if (a.strokes[k].aimed && shot.ball == a.targetArea && shot.kind == ShotKind::Bank &&
                    shot.pocket == bank.pocket && shot.cushion == bank.cushion && bank.cushionCount == 1) {
                    EXPECT_EQ(shot.contact.x, bank.contact.x);
                    EXPECT_EQ(shot.contact.y, bank.contact.y);
                }
            }
        }
        for (int k = 0; k < kPockets; ++k) {
            const KickShot& kick = a.pockets[k].kick;
            const KickShot& mirror = b.pockets[k].kick;
            // Strokes change a kick's aim, never whether one is found.
            ASSERT_EQ(kick.found, mirror.found) << "pocket " << k + 1;
            if (!kick.aimedByModel) continue;
            ++kicks;
            EXPECT_EQ(kick.cushion, mirror.cushion);
            EXPECT_EQ(kick.cushionCount, mirror.cushionCount);
            EXPECT_GT(std::hypot(kick.contact.x - mirror.contact.x, kick.contact.y - mirror.contact.y), 1.0);
            EXPECT_FALSE(PathBlocked(with.map, a.cueBall, kick.contact, r, a.cueArea, a.cueArea, nullptr));
            // An aimed kick's leg to its goal ends at the pocket's aim point.
            EXPECT_EQ(kick.toGoal.to.x, a.pockets[k].aim.x);
            EXPECT_TRUE(IsMakeableCut(kick.cutDegrees));
        }
        // The still table again: the same plan, no new search.
        const int searches = strokes.Searches();
        ShotPlan again;
        PlanShots(with.table, with.map, &again, LegalChoice::All, kSkilledSigmaDegrees, &strokes);
        EXPECT_EQ(strokes.Searches(), searches);
        EXPECT_EQ(std::memcmp(&again.banks, &a.banks, sizeof a.banks), 0);
        EXPECT_EQ(std::memcmp(&again.pockets, &a.pockets, sizeof a.pockets), 0);
    }
    EXPECT_GT(kicks, 0);
    EXPECT_GT(banks, 0);
}

TEST(ShotStrokes, AStillTableIsSearchedOnce)
{
    // `corner` is the play area's pixel corner that Choose converts by. The third ball is not
    // legal.
    const PlanPoint corner{25, 40};
    const TableBall balls[] = {{{300, 200}, true}, {{500, 300}, true}, {{700, 150}, false}};
    TableShot shots[kMaxBestShots];
    // The chooser's shots of that table, in pixels.
    MetreTable layout;
    ASSERT_TRUE(LayoutMetreTable(1, &layout));
    BestShots best(kPlannedTableShots);
    const PlanPoint cue{450, 420};
    TableShotSettings settings;
    settings.radius = 13.5f;
    PlanPoint pockets[kPockets];
    // The layout's metre pockets are taken into pixels as metres / metresPerPixel + corner,
    // matching what Choose assumes.
    for (int k = 0; k < kPockets; ++k)
        pockets[k] = {static_cast<float>(layout.pockets[k].x / layout.metresPerPixel + corner.x),
                      static_cast<float>(layout.pockets[k].y / layout.metresPerPixel + corner.y)};
    Cushion cushions[kCushions];
    for (int k = 0; k < kCushions; ++k) {
        const Cushion& c = layout.cushions[k];
        // A top or bottom cushion is a line of y, so its line is offset by `corner.y` and its span
        // by `corner.x`. A side cushion is the other way round. For example, a top line at 0.1 m
        // on layout 1 becomes about 47.2 + 40 = 87.2 pixels.
        const bool across = c.side == CushionSide::Top || c.side == CushionSide::Bottom;  // a line of y
        const double s = 1.0 / layout.metresPerPixel;
        const float lineOrigin = across ? corner.y : corner.x, spanOrigin = across ? corner.x : corner.y;
        cushions[k] = c;
        cushions[k].line = static_cast<float>(c.line * s + lineOrigin);
        cushions[k].spanFrom = static_cast<float>(c.spanFrom * s + spanOrigin);
        cushions[k].spanTo = static_cast<float>(c.spanTo * s + spanOrigin);
    }
    const BallsOnTable on{cue, balls, 3, settings.radius};
    // The chooser's ranking of this pixel table, kept in `best` as the input to every Choose
    // below.
    RankTableShots(cue, balls, 3, pockets, cushions, settings, PathTest{BallsBlockPath, &on}, &best);
    const int count = best.Count();
    ASSERT_GE(count, 2);

    ShotStrokes strokes;
    TableShot first[kMaxBestShots];
    PlannedStroke firstStrokes[kMaxBestShots];
    std::copy(best.begin(), best.end(), first);
    // The first Choose on a new table must search once.
    ASSERT_TRUE(strokes.Choose(1, corner, cue, balls, 3, kSkilledSigmaDegrees, first, count, firstStrokes));
    EXPECT_EQ(strokes.Searches(), 1);

    // Each call copies `best` into `shots` again, because Choose writes its own order back into
    // the shots it is given.
    const auto again = [&](PlanPoint cueAt, const TableBall* at, double sigma, PlannedStroke* out) {
        std::copy(best.begin(), best.end(), shots);
        return strokes.Choose(1, corner, cueAt, at, 3, sigma, shots, count, out);
    };
    // Jitter of half a pixel: the last strokes stand, pixel for pixel.
    TableBall jittered[3] = {balls[0], balls[1], balls[2]};
    // A ball moved half a pixel, and the cue ball by half and a quarter, still counts as the same
    // table. Order, stops and speeds come back exactly equal.
    jittered[1].centre.x += 0.5f;
    PlannedStroke kept[kMaxBestShots];
    ASSERT_TRUE(again({cue.x - 0.5f, cue.y + 0.25f}, jittered, kSkilledSigmaDegrees, kept));
    EXPECT_EQ(strokes.Searches(), 1);
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(shots[k].ball, first[k].ball);
        EXPECT_EQ(shots[k].pocket, first[k].pocket);
        EXPECT_EQ(kept[k].stop.x, firstStrokes[k].stop.x);
        EXPECT_EQ(kept[k].speed, firstStrokes[k].speed);
    }
    // A ball moved, a legal ball changed, the spread changed: searched again each time.
    TableBall moved[3] = {balls[0], balls[1], balls[2]};
    // A move of 2 pixels is enough for a new search. The legal flag and the sigma each cause
    // another, taking the count to 2, 3 and 4.
    moved[0].centre.y += 2.0f;
    ASSERT_TRUE(again(cue, moved, kSkilledSigmaDegrees, kept));
    EXPECT_EQ(strokes.Searches(), 2);
    TableBall legal[3] = {balls[0], balls[1], balls[2]};
    legal[2].legal = true;
    ASSERT_TRUE(again(cue, legal, kSkilledSigmaDegrees, kept));
    EXPECT_EQ(strokes.Searches(), 3);
    ASSERT_TRUE(again(cue, legal, kExpertSigmaDegrees, kept));
    EXPECT_EQ(strokes.Searches(), 4);

    // The terrain: none unless wanted; wanted on the same still table, it comes without a new
    // search only once it was made (the last search made none), then stands like the strokes.
    PlannedTerrain terrain;
    // The 7 is set in advance so the test can see Choose clear the terrain when none is wanted.
    terrain.count = 7;
    std::copy(best.begin(), best.end(), shots);
    ASSERT_TRUE(strokes.Choose(1, corner, cue, legal, 3, kExpertSigmaDegrees, shots, count, kept, &terrain));
    EXPECT_EQ(terrain.count, 0);
    EXPECT_EQ(strokes.Searches(), 4);
    // The table is unchanged, but the last search made no terrain. So asking for it costs one
    // search, taking the count to 5.
    strokes.WantTerrain(true);
    std::copy(best.begin(), best.end(), shots);
    ASSERT_TRUE(strokes.Choose(1, corner, cue, legal, 3, kExpertSigmaDegrees, shots, count, kept, &terrain));
    EXPECT_EQ(strokes.Searches(), 5);
    ASSERT_GT(terrain.count, 20);
    // Its points are the best shot's next-shot map's, in pixels, with the chance's steps.
    StrokePlanner direct;
    TableBall inMetres[3];
    const auto metres = [&](PlanPoint p) {
        return PlanPoint{static_cast<float>((p.x - corner.x) * layout.metresPerPixel),
                         static_cast<float>((p.y - corner.y) * layout.metresPerPixel)};
    };
    for (int i = 0; i < 3; ++i) inMetres[i] = {metres(legal[i].centre), legal[i].legal};
    ASSERT_TRUE(direct.SetTable(layout, metres(cue), inMetres, 3, MetreShotSettings(layout, kExpertSigmaDegrees),
                                StrokeSettings{}));
    // After Choose, `shots[0]` is the best shot. Its ball's map, built again in metres, gives the
    // reference points.
    const NextShotMap& map = direct.Maps().Without(shots[0].ball);
    int at = 0;
    for (int row = 0; row < map.Rows(); ++row)
        for (int column = 0; column < map.Columns(); ++column) {
            const float chance = map.At(column, row).chance;
            // A point's level comes from its chance in quarters, and level 0 is left out. For
            // example, 0.6 gives level 2 and 0.2 gives no point. The terrain walks rows, with
            // columns inside each row, in the same order.
            const int level = chance >= 0.75f ? 3 : chance >= 0.5f ? 2 : chance >= 0.25f ? 1 : 0;
            if (level == 0) continue;
            ASSERT_LT(at, terrain.count);
            const PlanPoint point = map.Point(column, row);
            EXPECT_NEAR(terrain.points[at].x, point.x / layout.metresPerPixel + corner.x, 1e-3);
            EXPECT_NEAR(terrain.points[at].y, point.y / layout.metresPerPixel + corner.y, 1e-3);
            EXPECT_EQ(terrain.level[at], level);
            ++at;
        }
    EXPECT_EQ(at, terrain.count);
    PlannedTerrain still;
    std::copy(best.begin(), best.end(), shots);
    // A fresh terrain on the same still table is filled from the kept one, with no search.
    ASSERT_TRUE(strokes.Choose(1, corner, cue, legal, 3, kExpertSigmaDegrees, shots, count, kept, &still));
    EXPECT_EQ(strokes.Searches(), 5);
    ASSERT_EQ(still.count, terrain.count);
    EXPECT_EQ(std::memcmp(still.points, terrain.points, sizeof(PlanPoint) * terrain.count), 0);

    // Input that gives no stroke leaves the shots and strokes as they were.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int layout;
        PlanPoint cue;
        int count;
    } bad[] = {{0, cue, count}, {3, cue, count}, {1, {nan, 420}, count}, {1, cue, 0}};
    for (const auto& b : bad) {
        std::copy(best.begin(), best.end(), shots);
        PlannedStroke out[kMaxBestShots];
        // A sentinel speed shows that a refused call wrote no stroke.
        out[0].speed = 42.0f;
        EXPECT_FALSE(strokes.Choose(b.layout, corner, b.cue, balls, 3, kSkilledSigmaDegrees, shots, b.count, out));
        EXPECT_EQ(out[0].speed, 42.0f);
        // The shots keep the chooser's order, so nothing was written back.
        EXPECT_EQ(shots[0].ball, best[0].ball);
        EXPECT_EQ(shots[0].pocket, best[0].pocket);
    }
}

TEST(ShotStrokes, PowerShareOfTheFullStroke)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double speed, full, share;
    } cases[] = {{2.1, 6.0, 0.35}, {6.0, 6.0, 1.0}, {7.5, 6.0, 1.0}, {0.0, 6.0, 0.0}, {-1.0, 6.0, 0.0},
                 {2.0, 0.0, 0.0},  {2.0, -3.0, 0.0}, {nan, 6.0, 0.0}, {2.0, nan, 0.0}};
    // The share is speed / full, held to [0, 1]. For example, 2.1 / 6 = 0.35 and 7.5 / 6 is held
    // to 1. A full speed of zero or below, a speed of zero or below, or a NaN gives 0.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PowerShare(c.speed, c.full), c.share) << c.speed << " of " << c.full;
}

TEST(ShotStrokes, TheLabelSaysThePowerAndTheTipAsTheGameSetsThem)
{
    const struct {
        float speed, tip;
        double full;
        const char* label;
    } cases[] = {
        {2.1f, 0.3f, 6.0, "力度 35% 高杆 0.3"}, {3.6f, 0.0f, 6.0, "力度 60% 中杆"},
        {1.2f, -0.44f, 6.0, "力度 20% 低杆 0.4"}, {1.2f, 0.04f, 6.0, "力度 20% 中杆"},
        {1.2f, -0.04f, 6.0, "力度 20% 中杆"},   {6.0f, 0.5f, 6.0, "力度 100% 高杆 0.5"},
        {9.0f, -0.5f, 6.0, "力度 100% 低杆 0.5"}, {0.01f, 0.0f, 6.0, "力度 1% 中杆"},
        {2.0f, 0.25f, 4.0, "力度 50% 高杆 0.3"},
    };
    // By these cases the power is a whole percent of the share (2.0 of 4.0 shows 50). A share of
    // about 0.17 % (0.01 of 6) is expected as 1. Tips of ±0.04 are labelled as centre. Other tips
    // show their size to one decimal, so -0.44 shows 0.4 and 0.25 shows 0.3.
    for (const auto& c : cases) {
        PlannedStroke stroke;
        stroke.valid = true;
        stroke.speed = c.speed;
        stroke.tip = c.tip;
        char text[kStrokeLabelSize];
        FormatStrokeLabel(stroke, c.full, text, sizeof text);
        EXPECT_STREQ(text, c.label) << c.speed << " m/s, tip " << c.tip;
    }
    // Not valid: nothing. Cut to a small buffer: still a terminated prefix.
    PlannedStroke none;
    none.speed = 2.0f;
    // The "x" in advance shows that an invalid stroke clears the buffer rather than leaving it
    // untouched.
    char text[kStrokeLabelSize] = "x";
    FormatStrokeLabel(none, 6.0, text, sizeof text);
    EXPECT_STREQ(text, "");
    PlannedStroke stroke;
    stroke.valid = true;
    stroke.speed = 2.1f;
    stroke.tip = 0.3f;
    char small[8];
    // Eight bytes hold a 7-byte prefix and its terminator. The prefix is counted in bytes, like
    // `substr`, whatever characters that cuts.
    FormatStrokeLabel(stroke, 6.0, small, sizeof small);
    EXPECT_EQ(std::string(small), std::string("力度 35% 高杆 0.3").substr(0, 7));
}

}  // namespace

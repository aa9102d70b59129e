/*
 * Maps the guide frame and the shot plan from game coordinates to where a stretched game shows
 * them on the screen. Each function copies its input whole and then overwrites its positions and
 * the ball radius through the ScreenMapping, so fields it does not touch, such as the found and
 * locked flags, keep their game-frame values. When the mapping is not scaled, the input comes back
 * as it is.
 */
#include "overlay/guide_on_screen.h"

#include <algorithm>

#include "vision/table_layout.h"

GuideFrame MapGuideToScreen(const GuideFrame& game, const ScreenMapping& screen)
{
    if (!screen.Scaled()) return game;
    GuideFrame out = game;
    // The factor travels with the frame: the renderer passes frame.scale to NearestAimPoint and to
    // LinePixels, which picks the line width from it.
    out.scale = screen.Factor();
    // Integer edges and pocket centres use the pixel mapping, while aim points keep their own type
    // through ToScreen.
    out.tableLeft = screen.ScreenPixelX(game.tableLeft);
    out.tableTop = screen.ScreenPixelY(game.tableTop);
    out.tableRight = screen.ScreenPixelX(game.tableRight);
    out.tableBottom = screen.ScreenPixelY(game.tableBottom);
    for (int k = 0; k < kPocketCount; ++k) {
        out.pocketX[k] = screen.ScreenPixelX(game.pocketX[k]);
        out.pocketY[k] = screen.ScreenPixelY(game.pocketY[k]);
        out.aimPoints[k] = screen.ToScreen(game.aimPoints[k]);
    }
    out.ballRadius = screen.ScreenLength(game.ballRadius);
    out.targetX = static_cast<float>(screen.ScreenX(game.targetX));
    out.targetY = static_cast<float>(screen.ScreenY(game.targetY));
    return out;
}

namespace {

// Maps one plan point through the float screen position and narrows it back to the float the plan
// stores.
PlanPoint OnScreen(const ScreenMapping& screen, PlanPoint p)
{
    return {static_cast<float>(screen.ScreenX(p.x)), static_cast<float>(screen.ScreenY(p.y))};
}

}  // namespace

ShotPlan MapPlanToScreen(const ShotPlan& game, const ScreenMapping& screen)
{
    if (!screen.Scaled()) return game;
    ShotPlan out = game;
    out.ballRadius = screen.ScreenLength(game.ballRadius);
    out.target = OnScreen(screen, game.target);
    out.cueBall = OnScreen(screen, game.cueBall);
    // Both ends of a segment are replaced together, so the legs of a kick or a bank move with its
    // contact points.
    const auto mapSegment = [&screen](PlanSegment& segment) {
        segment = {OnScreen(screen, segment.from), OnScreen(screen, segment.to)};
    };
    const auto mapKick = [&](KickShot& kick) {
        kick.contact = OnScreen(screen, kick.contact);
        kick.secondContact = OnScreen(screen, kick.secondContact);
        kick.goal = OnScreen(screen, kick.goal);
        mapSegment(kick.toCushion);
        mapSegment(kick.between);
        mapSegment(kick.toGoal);
    };
    for (PocketShot& shot : out.pockets) {
        shot.pocket = OnScreen(screen, shot.pocket);
        shot.aim = OnScreen(screen, shot.aim);
        mapKick(shot.kick);
        for (CuePath& path : shot.after)
            for (PlanPoint& point : path.points) point = OnScreen(screen, point);
    }
    mapKick(out.safetyKick);
    out.rankedFrom = OnScreen(screen, game.rankedFrom);
    for (TableShot& shot : out.tableShots) {
        shot.aim = OnScreen(screen, shot.aim);
        shot.contact = OnScreen(screen, shot.contact);
    }
    // Only the filled terrain points are mapped. A count above kTerrainPoints stops at the end of
    // the array, and a count of zero or below maps none.
    for (int i = 0; i < std::min<int>(out.terrain.count, kTerrainPoints); ++i)
        out.terrain.points[i] = OnScreen(screen, out.terrain.points[i]);
    for (PlannedStroke& stroke : out.strokes) {
        stroke.stop = OnScreen(screen, stroke.stop);
        for (PlanPoint& point : stroke.path) point = OnScreen(screen, point);
    }
    for (BankShot& bank : out.banks) {
        bank.mirroredPocket = OnScreen(screen, bank.mirroredPocket);
        bank.contact = OnScreen(screen, bank.contact);
        bank.secondContact = OnScreen(screen, bank.secondContact);
        bank.aim = OnScreen(screen, bank.aim);
        mapSegment(bank.toCushion);
        mapSegment(bank.between);
        mapSegment(bank.toPocket);
    }
    return out;
}

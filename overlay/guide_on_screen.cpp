#include "overlay/guide_on_screen.h"

#include "vision/table_layout.h"

GuideFrame MapGuideToScreen(const GuideFrame& game, const ScreenMapping& screen)
{
    if (!screen.Scaled()) return game;
    GuideFrame out = game;
    out.scale = screen.Factor();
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
    const auto mapKick = [&screen](KickShot& kick) {
        kick.contact = OnScreen(screen, kick.contact);
        kick.goal = OnScreen(screen, kick.goal);
        kick.toCushion = {OnScreen(screen, kick.toCushion.from), OnScreen(screen, kick.toCushion.to)};
        kick.toGoal = {OnScreen(screen, kick.toGoal.from), OnScreen(screen, kick.toGoal.to)};
    };
    for (PocketShot& shot : out.pockets) {
        shot.pocket = OnScreen(screen, shot.pocket);
        shot.aim = OnScreen(screen, shot.aim);
        mapKick(shot.kick);
        for (PlanPoint& point : shot.after.points) point = OnScreen(screen, point);
    }
    mapKick(out.safetyKick);
    for (BankShot& bank : out.banks) {
        bank.mirroredPocket = OnScreen(screen, bank.mirroredPocket);
        bank.contact = OnScreen(screen, bank.contact);
        bank.aim = OnScreen(screen, bank.aim);
        bank.toCushion = {OnScreen(screen, bank.toCushion.from), OnScreen(screen, bank.toCushion.to)};
        bank.toPocket = {OnScreen(screen, bank.toPocket.from), OnScreen(screen, bank.toPocket.to)};
    }
    return out;
}

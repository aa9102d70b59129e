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

#include "overlay/hotkeys.h"

#include "aim/aim_geometry.h"
#include "aim/screen_mapping.h"

void PlacePointerOnAimPoint(const TableSnapshot& table, HotkeyPlatform& platform)
{
    platform.Log(kMsgPlacePointer);
    // The lock and its aim points as one pass wrote them, where the overlay shows them: on the screen.
    bool found = false, locked = false;
    ScreenMapping screen;
    AimPoint aims[6];
    table.updates.ReadTogether([&] {
        found = table.tableFound != 0;
        locked = table.targetLocked != 0;
        screen = ScreenMapping::Of(table);
        for (int i = 0; i < 6; ++i) aims[i] = table.aimPoints[i].Load();
    });
    if (!found) platform.Log(kMsgNoTable);
    if (found && !locked) platform.Log(kMsgNoTarget);
    if (found && locked) {
        platform.BringMainWindowToFront();
        int x = 0, y = 0;
        platform.GetPointer(&x, &y);
        for (AimPoint& aim : aims) aim = screen.ToScreen(aim);
        const int k = NearestAimPoint(aims, x, y, screen.Factor());
        platform.SetPointer(RoundCoord(aims[k - 1].x), RoundCoord(aims[k - 1].y));
    }
}

void ToggleMainWindow(std::int32_t& mainWindowShown, HotkeyPlatform& platform)
{
    platform.Log(kMsgToggleMainWindow);
    if (mainWindowShown != 0) {
        mainWindowShown = 0;
        platform.ShowMainWindow(false);
    } else {
        mainWindowShown = 1;
        platform.ShowMainWindow(true);
    }
}

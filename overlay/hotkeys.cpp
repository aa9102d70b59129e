#include "overlay/hotkeys.h"

#include "aim/aim_geometry.h"

void PlacePointerOnAimPoint(const TableSnapshot& table, HotkeyPlatform& platform)
{
    platform.Log(kMsgPlacePointer);
    if (table.tableFound == 0) platform.Log(kMsgNoTable);
    if (table.tableFound != 0 && table.targetLocked == 0) platform.Log(kMsgNoTarget);
    if (table.tableFound != 0 && table.targetLocked != 0) {
        platform.BringMainWindowToFront();
        int x = 0, y = 0;
        platform.GetPointer(&x, &y);
        const int k = NearestAimPoint(table, x, y);
        const AimPoint aim = table.aimPoints[k - 1].Load();
        platform.SetPointer(RoundCoord(aim.x), RoundCoord(aim.y));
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

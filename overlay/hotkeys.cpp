#include "overlay/hotkeys.h"

#include "aim/aim_geometry.h"
#include "aim/screen_mapping.h"

void PlacePointerOnAimPoint(const TableSnapshot& table, HotkeyPlatform& platform)
{
    platform.Log(kMsgPlacePointer);
    if (table.tableFound == 0) platform.Log(kMsgNoTable);
    if (table.tableFound != 0 && table.targetLocked == 0) platform.Log(kMsgNoTarget);
    if (table.tableFound != 0 && table.targetLocked != 0) {
        platform.BringMainWindowToFront();
        int x = 0, y = 0;
        platform.GetPointer(&x, &y);
        // The aim points where the overlay shows them: on the screen.
        const ScreenMapping screen = ScreenMapping::Of(table);
        AimPoint aims[6];
        for (int i = 0; i < 6; ++i) aims[i] = screen.ToScreen(table.aimPoints[i].Load());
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

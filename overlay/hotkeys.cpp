#include "overlay/hotkeys.h"

#include "aim/aim_geometry.h"
#include "overlay/guide_renderer.h"

void PlacePointerOnAimPoint(const TableSnapshot& table, HotkeyPlatform& platform)
{
    platform.Log(kMsgPlacePointer);
    // The lock and its aim points as one pass wrote them, where the overlay shows them: on the screen.
    const GuideFrame frame = GuideFrame::Read(table);
    if (!frame.tableFound) platform.Log(kMsgNoTable);
    if (frame.tableFound && !frame.targetLocked) platform.Log(kMsgNoTarget);
    if (frame.tableFound && frame.targetLocked) {
        platform.BringMainWindowToFront();
        int x = 0, y = 0;
        platform.GetPointer(&x, &y);
        const int k = NearestAimPoint(frame.aimPoints, x, y, frame.scale);
        platform.SetPointer(RoundCoord(frame.aimPoints[k - 1].x), RoundCoord(frame.aimPoints[k - 1].y));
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

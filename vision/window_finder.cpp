/*
 * Finds the game's window among the desktop's top-level windows and judges it before a recognition
 * pass. FindGameWindowProc tests one handle and, on a match, writes the handle, its outer
 * rectangle and its scale into the TableSnapshot. FindGameWindow either re-tests the handle
 * already stored there or enumerates through WindowService until the proc stops it.
 * FindAndCheckGameWindow runs the finder and then the checks in a fixed order, and
 * WindowCheckMessage turns the outcome into a status line.
 */
#include "vision/window_finder.h"

#include "vision/status_texts.h"

bool FindGameWindowProc(WindowService& windows, TableSnapshot& table, WindowHandle window)
{
    if (windows.ClassName(window) != kGameWindowClass) {
        return true;
    }
    if (!windows.Title(window).empty()) {
        return true;
    }
    const WindowRect rect = windows.OuterRect(window);
    // Taken in 64 bits so that no rectangle can overflow the subtraction.
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    const bool gameSize = width == kGameWindowWidth && height == kGameWindowHeight;
    const bool smallSize = width == kSmallGameWindowWidth && height == kSmallGameWindowHeight;
    // An exact size needs no scale. Otherwise this program's own windows are refused before the
    // stretch test. A scale of 0 from either branch means the window does not qualify.
    const std::int32_t scale = gameSize || smallSize ? kScaleOne
                               : windows.IsOwn(window) ? 0
                                                       : StretchedGameScale(width, height, windows.Dpi(window));
    if (scale == 0) {
        return true;
    }
    table.windowLeft = rect.left;
    table.windowTop = rect.top;
    table.windowRight = rect.right;
    table.windowBottom = rect.bottom;
    table.displayScale = scale;
    table.gameWindow = window;
    return false;
}

void FindGameWindow(WindowService& windows, TableSnapshot& table)
{
    const WindowHandle remembered = table.gameWindow;
    if (remembered != 0 && windows.IsAlive(remembered)) {
        // A window that no longer qualifies keeps its handle and last rectangle.
        FindGameWindowProc(windows, table, remembered);
        return;
    }
    windows.ListTopLevel(
        [&](WindowHandle window) { return FindGameWindowProc(windows, table, window); });
}

WindowCheck FindAndCheckGameWindow(WindowService& windows, TableSnapshot& table)
{
    FindGameWindow(windows, table);
    const WindowHandle window = table.gameWindow;
    if (window == 0) {
        return WindowCheck::NotFound;
    }
    // A dead remembered handle that enumeration did not replace is still stored in the snapshot.
    // It reaches this test, reports Invalid and is dropped.
    if (!windows.IsAlive(window)) {
        table.gameWindow = 0;
        return WindowCheck::Invalid;
    }
    if (!windows.IsShown(window)) {
        return WindowCheck::Minimised;
    }
    const std::int64_t width = std::int64_t{table.windowRight} - table.windowLeft;
    const std::int64_t height = std::int64_t{table.windowBottom} - table.windowTop;
    if (!FitsScaledSize(width, height, kGameWindowWidth, kGameWindowHeight, table.displayScale)) {
        return WindowCheck::WrongSize;
    }
    return WindowCheck::Ok;
}

const char* WindowCheckMessage(WindowCheck check)
{
    switch (check) {
    case WindowCheck::Ok: return nullptr;
    case WindowCheck::NotFound: return kMsgOpenGame;
    case WindowCheck::Invalid: return kMsgWindowInvalid;
    case WindowCheck::Minimised: return kMsgNotMinimised;
    case WindowCheck::WrongSize: return kMsgEnlargeWindow;
    }
    return nullptr;
}

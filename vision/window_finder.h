#pragma once
// Finding and checking the game window: a top-level window of class "#32770" with an
// empty title and the outer size 1024 x 738 (800 x 600 is found too, and then refused by
// the size check, so that the user is told to enlarge it). On a scaled display the system
// stretches the game, and either size is taken at the scale it is stretched by; the checks
// then judge the window in the game's own frame.
#include <cstdint>
#include <functional>
#include <string>

#include "vision/display_scale.h"
#include "vision/table_layout.h"
#include "vision/table_snapshot.h"

struct WindowRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// The desktop's top-level windows, as the finder needs them. On Windows this is a thin
// layer over EnumWindows and friends; tests use a scripted list.
class WindowService {
public:
    virtual ~WindowService() = default;
    // Calls visit for every top-level window, topmost first, until visit returns false.
    virtual void ListTopLevel(const std::function<bool(WindowHandle)>& visit) = 0;
    virtual bool IsAlive(WindowHandle window) = 0;    // the handle still names a window
    virtual bool IsShown(WindowHandle window) = 0;    // the window is visible
    virtual std::string ClassName(WindowHandle window) = 0;  // at most 1023 bytes
    virtual std::string Title(WindowHandle window) = 0;      // at most 1023 bytes
    virtual WindowRect OuterRect(WindowHandle window) = 0;
    // Asked only for a size that may be stretched: the system never stretches this program's
    // own windows, and the overlay covers the screen, whose size may well be a stretched one
    // (1024 x 768 is 800 x 600 at 128 %).
    virtual bool IsOwn(WindowHandle window) = 0;  // a window of this program
    virtual WindowDpi Dpi(WindowHandle window) = 0;
};

inline constexpr char kGameWindowClass[] = "#32770";

// Tests one window; when it qualifies, stores it, its rectangle and the scale it is stretched
// by in the snapshot and returns false (stop enumerating). Returns true to go on.
bool FindGameWindowProc(WindowService& windows, TableSnapshot& table, WindowHandle window);

// Re-tests the remembered window while it lives, otherwise enumerates all windows.
void FindGameWindow(WindowService& windows, TableSnapshot& table);

// The window checks of a pass, in order; the first that fails ends the pass.
enum class WindowCheck {
    Ok,
    NotFound,   // "-:请打开桌球游戏\r\n", the pass then waits 1000 ms more
    Invalid,    // "-:请打开桌球游戏,窗口失效\r\n", the remembered handle is dropped
    Minimised,  // "-:请不要最小化桌球\r\n"
    WrongSize,  // "-:请调大桌球窗口\r\n": not 1024 x 738 in the game's frame
};

// Finds the window and runs the checks; clears gameWindow when it no longer names a window.
WindowCheck FindAndCheckGameWindow(WindowService& windows, TableSnapshot& table);

// Status line of a failed check; nullptr for Ok.
const char* WindowCheckMessage(WindowCheck check);

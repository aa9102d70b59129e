#pragma once
// What others may read of the simulated game's window: the property that marks it, and its
// record of the left clicks it received (the number of button releases so far, and the client
// point of the last one: x in the low 16 bits, y in the next 16, as the mouse message gave them).
#include <windows.h>

inline constexpr char kSimGameMarker[] = "stardust.simgame";
inline constexpr char kSimClicksProperty[] = "stardust.simgame.clicks";
inline constexpr char kSimLastClickProperty[] = "stardust.simgame.lastclick";

// The running simulated game's window; null when none runs.
inline HWND FindSimGameWindow()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM param) CALLBACK -> BOOL {
            if (GetPropA(w, kSimGameMarker) == nullptr) return TRUE;
            *reinterpret_cast<HWND*>(param) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

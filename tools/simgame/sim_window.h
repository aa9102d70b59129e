#pragma once
// What others may read of the simulated game's window: the property that marks it, and its
// record of the left clicks it received (the number of button releases so far, and the client
// point of the last one: x in the low 16 bits, y in the next 16, as the mouse message gave them).
inline constexpr char kSimGameMarker[] = "stardust.simgame";
inline constexpr char kSimClicksProperty[] = "stardust.simgame.clicks";
inline constexpr char kSimLastClickProperty[] = "stardust.simgame.lastclick";

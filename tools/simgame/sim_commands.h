#pragma once
// The simulated game's state and its command language. Tests and the demo drive the
// simulated game window with short text commands, one per line or separated by ';':
//   layout N                 table layout 1 or 2; 0 paints no cloth (a game that is not green)
//   cloth RRGGBB             cloth colour (hex); "cloth 0" restores the layout's own
//   ball X Y [R [RRGGBB]]    adds a ball at capture pixel (X, Y), radius R (default: the layout's)
//   move I X Y               moves ball I (from 0)
//   clear                    removes every ball
//   pos X Y                  moves the window's top-left corner on the screen
//   size W H                 outer size (1024 738 is the game's; 800 600 the small one)
//   scale S                  shows the game as a display at S (1 to 5) does a program that
//                            declares no DPI awareness: the window round(W·S) x round(H·S)
//                            screen pixels, its W x H picture stretched bilinearly
//   hide | show | minimise | restore
//   cover L T R B            covers a screen rectangle with another window; "uncover" removes it
//   close                    ends the game
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/painter/table_painter.h"

// Largest side of the window on the screen, in pixels.
inline constexpr int kMaxScreenSide = 10000;

struct SimRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct SimGameState {
    int layout = 1;
    std::uint32_t cloth = 0;
    std::vector<PaintedBall> balls;
    int x = 0, y = 0;
    int width = 1024, height = 738;  // the game's own size; on the screen times `scale`
    double scale = 1.0;
    bool shown = true;
    bool minimised = false;
    bool covered = false;
    SimRect cover;
    bool closed = false;

    TableScene Scene() const;
    // The window's outer size on the screen: the game's size times the scale, rounded half up.
    int ScreenWidth() const;
    int ScreenHeight() const;
};

// Applies one command; false with a one-line reason when it is not understood (the state is
// then unchanged). Empty lines are accepted and do nothing.
bool ApplySimCommand(SimGameState& state, std::string_view command, std::string* error);

// Splits a script at ';' and line ends.
std::vector<std::string> SplitSimScript(std::string_view script);

#pragma once
// How fast the running assistant follows the pointer, measured from outside as a player sees
// it: the pointer moved as a mouse moves it, the screen read until the new ball's guide shows,
// and where ALT+D puts the pointer when it is pressed a moment after a move. The driver prints
// these figures and the end-to-end tests check them.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pointer_latency {

inline double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Moves the pointer to (x, y) as a mouse does: input that the system hands to every program
// that watches the mouse, unlike a program placing the pointer. Absolute coordinates over the
// whole desktop, each aimed at the middle of its pixel. False when the pointer ends elsewhere.
inline bool MoveLikeAMouse(int x, int y)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
    const int height = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1);
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((static_cast<long long>(x - left) * 65536 + 32768) / width);
    move.mi.dy = static_cast<LONG>((static_cast<long long>(y - top) * 65536 + 32768) / height);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &move, sizeof move);
    POINT p = {};
    return GetCursorPos(&p) && p.x == x && p.y == y;
}

// ALT and a letter, as the keyboard presses them.
inline void PressAltKey(char letter)
{
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_MENU;
    keys[1].ki.wVk = static_cast<WORD>(letter);
    keys[2].ki.wVk = static_cast<WORD>(letter);
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_MENU;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
}

// The guide of a locked ball is drawn from its centre pixel: that pixel (or one beside it,
// should a measurement round the other way) in the guide's blue or its on-aim colour.
inline bool GuideStartsAt(POINT centre)
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const COLORREF c = GetPixel(screen, centre.x + dx, centre.y + dy);
            found = c == RGB(0, 0, 255) || c == RGB(250, 0, 250);
        }
    }
    ReleaseDC(nullptr, screen);
    return found;
}

// Milliseconds until `shown` holds, polled every millisecond; negative when it did not within
// `limitMs`.
template <typename Shown>
double TimeUntil(Shown shown, double limitMs)
{
    const double start = NowMs();
    for (;;) {
        const double elapsed = NowMs() - start;
        if (shown()) return elapsed;
        if (elapsed > limitMs) return -1.0;
        Sleep(1);
    }
}

// A ball of the simulated game: its centre on the screen and where the player puts the pointer
// to aim at it.
struct Ball {
    POINT centre;
    POINT pointer;
};

// From resting on `from` (its guide shown) to `to`: the milliseconds until the guide starts at
// `to`'s centre; negative when it did not within `limitMs` or the pointer could not be moved.
inline double GuideLatency(const Ball& from, const Ball& to, double limitMs = 3000)
{
    if (!MoveLikeAMouse(from.pointer.x, from.pointer.y)) return -1.0;
    if (TimeUntil([&] { return GuideStartsAt(from.centre) && !GuideStartsAt(to.centre); }, limitMs) < 0) return -1.0;
    Sleep(100);  // at rest, as a player is before a move
    const double start = NowMs();
    if (!MoveLikeAMouse(to.pointer.x, to.pointer.y)) return -1.0;
    if (TimeUntil([&] { return GuideStartsAt(to.centre); }, limitMs) < 0) return -1.0;
    return NowMs() - start;
}

// Where ALT+D put the pointer: on an aim point of the ball it was moved to, of the ball it came
// from, or elsewhere (an aim point lies one ball diameter from its ball's centre).
enum class Landing { NewBall, OldBall, Elsewhere };

inline Landing LandingOf(POINT landed, const Ball& from, const Ball& to, double diameter)
{
    const auto onAimPointOf = [&](const Ball& ball) {
        return std::fabs(std::hypot(landed.x - ball.centre.x, landed.y - ball.centre.y) - diameter) <= 2.0;
    };
    if (onAimPointOf(to)) return Landing::NewBall;
    if (onAimPointOf(from)) return Landing::OldBall;
    return Landing::Elsewhere;
}

// The pointer rests on `from` for `restMs`, is moved to `to`, and ALT+D comes `delayMs` later;
// where the pointer is once ALT+D has placed it (or 1 s after the press).
inline POINT AltDAfterMove(const Ball& from, const Ball& to, int delayMs, int restMs = 1000)
{
    MoveLikeAMouse(from.pointer.x, from.pointer.y);
    Sleep(static_cast<DWORD>(restMs));
    MoveLikeAMouse(to.pointer.x, to.pointer.y);
    if (delayMs > 0) Sleep(static_cast<DWORD>(delayMs));
    PressAltKey('D');
    POINT p = to.pointer;
    TimeUntil(
        [&] {
            GetCursorPos(&p);
            return p.x != to.pointer.x || p.y != to.pointer.y;
        },
        1000);
    Sleep(50);
    GetCursorPos(&p);
    return p;
}

inline double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t i = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

}  // namespace pointer_latency

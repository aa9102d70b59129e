#pragma once
// The vision loop's platform in tests: a scripted desktop, a screen that the captures copy, a
// pointer, a message log, and a clock that only the waits move, with pointer moves and hotkey
// requests scripted at given times.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "robot/vision_loop.h"
#include "tests/vision/fake_desktop.h"
#include "vision/status_texts.h"

namespace robot_test {

constexpr WindowHandle kGame = 0x100;

class FakeServices : public VisionServices {
public:
    FakeDesktop desktop;
    std::optional<PixelImage> screen;  // the game's pixels at its window corner; none: copy fails
    int pointerX = 0, pointerY = 0;
    std::vector<std::string> log;
    std::vector<int> waits;
    int repaints = 0;
    int captures = 0, releases = 0;
    WindowRect copied;  // the screen rectangle of the last copy
    int stopAtWait = -1;  // index of the wait that reports a stop request
    std::int64_t stopAtTime = -1;  // or the time at which a stop is requested

    // The copy the last TakeCapture made, which RetakeCapturePart copies into again.
    PixelImage kept;
    int keptLeft = 0, keptTop = 0;
    bool keptValid = false;
    std::vector<WindowRect> retaken;  // every part copied again, screen rectangles
    std::vector<std::int64_t> retakenAt;
    bool retakeFails = false;

    // A clock that only the waits move, and the pointer moves and hotkey requests that come
    // at given times: each ends a wait that follows the pointer (or any wait, for a request).
    struct Event {
        std::int64_t at;
        int x, y;          // where the pointer goes (a move)
        bool ask = false;  // a request of the hotkeys instead
    };
    std::int64_t now = 1000;
    std::vector<Event> events;  // in time order
    bool reportMoves = true;    // false: moves happen but never wake a wait (the design's loop)
    std::size_t nextEvent = 0;
    bool moveUnseen = false;  // a move that came while the pointer was not followed
    std::int32_t asked = 0;

    WindowService& Windows() override { return desktop; }
    bool TakeCapture(int left, int top, int width, int height, CaptureImage* image) override
    {
        if (!screen || screen->width < width || screen->height < height) return false;
        ++captures;
        copied = WindowRect{left, top, left + width, top + height};
        kept = PixelImage(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) kept.SetPixel(x, y, screen->Pixel(x, y));
        keptLeft = left;
        keptTop = top;
        keptValid = true;
        *image = kept.View();
        return true;
    }
    bool RetakeCapturePart(int left, int top, int width, int height, CaptureImage* image) override
    {
        const int x0 = left - keptLeft, y0 = top - keptTop;
        if (!keptValid || !screen || width < 0 || height < 0 || x0 < 0 || y0 < 0 || x0 + width > kept.width ||
            y0 + height > kept.height)
            return false;
        retaken.push_back(WindowRect{left, top, left + width, top + height});
        retakenAt.push_back(now);
        if (retakeFails) {
            keptValid = false;
            return false;
        }
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) kept.SetPixel(x, y, screen->Pixel(x, y));
        *image = kept.View();
        return true;
    }
    void ReleaseCapture() override { ++releases; }
    void GetPointer(int* x, int* y) override
    {
        *x = pointerX;
        *y = pointerY;
    }
    std::function<void(const std::string&)> onStatus;  // the user-interface thread, as a line arrives
    void PutEditStatus(const char* text) override
    {
        log.emplace_back(text);
        if (onStatus) onStatus(text);
    }
    std::function<void()> onRepaint;  // the overlay, as it is asked to refresh
    void RequestRepaint() override
    {
        ++repaints;
        if (onRepaint) onRepaint();
    }
    void ShowOverlay(int* w, int* h) override
    {
        *w = 1280;
        *h = 1024;
    }
    MonitorList monitors;         // none listed unless a case lists them
    std::vector<ScreenRect> laid;  // every placement of the overlay after the start
    void ListMonitors(MonitorList* list) override { *list = monitors; }
    void LayOverlay(const ScreenRect& area) override { laid.push_back(area); }
    Wake WaitForEvent(int ms, bool followPointer) override
    {
        waits.push_back(ms);
        if (static_cast<int>(waits.size()) - 1 == stopAtWait) return Wake::Stop;
        if (followPointer && moveUnseen) {
            moveUnseen = false;
            return Wake::PointerMoved;
        }
        const std::int64_t end = now + ms;
        const bool stopping = stopAtTime >= 0 && stopAtTime <= end;
        const std::int64_t limit = stopping ? std::max(now, stopAtTime) : end;
        while (nextEvent < events.size() && events[nextEvent].at <= limit) {
            const Event e = events[nextEvent++];
            now = std::max(now, e.at);
            if (e.ask) {
                ++asked;
                return Wake::LockAsked;
            }
            pointerX = e.x;
            pointerY = e.y;
            if (!reportMoves) continue;
            if (followPointer) return Wake::PointerMoved;
            moveUnseen = true;
        }
        now = limit;
        return stopping ? Wake::Stop : Wake::Timeout;
    }
    std::int64_t NowMs() override { return now; }
    std::int32_t LocksAsked() override { return asked; }

    void OpenGame(int left = 0, int top = 0, int width = 1024, int height = 738)
    {
        desktop.windows.push_back(FakeWindow{kGame, "#32770", "", WindowRect{left, top, left + width, top + height}});
    }
};

inline std::string Locked(int x, int y, int w, int h)
{
    char line[256];
    std::snprintf(line, sizeof line, kFmtTargetLocked, x, y, w, h);
    return line;
}

}  // namespace robot_test

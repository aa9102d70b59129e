#pragma once
// The vision thread's work as plain logic: thread start and the endless recognition
// passes, with the status lines of the message log filtered for repeats. The platform
// side (window list, screen capture, pointer, message log, overlay, waiting) comes in
// through VisionServices, so that the whole loop runs in tests without windows.
#include <cstdint>
#include <string>

#include "vision/capture_image.h"
#include "vision/display_scale.h"
#include "vision/shared_value.h"
#include "vision/table_snapshot.h"
#include "vision/window_finder.h"

// Shown when the screen copy itself fails; the pass is skipped.
inline constexpr char kMsgCaptureFailed[] = "-:无法截取屏幕，请稍候\r\n";

class VisionServices {
public:
    virtual ~VisionServices() = default;
    virtual WindowService& Windows() = 0;
    // Copies the screen rectangle of width x height at (left, top): the game window's upper
    // 1024 x 580 pixels as the screen shows them. False when the copy failed; nothing then
    // needs releasing.
    virtual bool TakeCapture(int left, int top, int width, int height, CaptureImage* image) = 0;
    virtual void ReleaseCapture() = 0;
    virtual void GetPointer(int* x, int* y) = 0;
    virtual void PutEditStatus(const char* text) = 0;  // a line for the message log
    virtual void RequestRepaint() = 0;                 // the overlay repaints from the snapshot
    // Shows the overlay over the whole screen at the top of the Z order; returns the screen size.
    virtual void ShowOverlay(int* screenWidth, int* screenHeight) = 0;
    // Waits; false when the thread has been asked to stop (then the loop ends at once).
    virtual bool Wait(int milliseconds) = 0;
};

class VisionLoop {
public:
    VisionLoop(TableSnapshot& table, VisionServices& services) : m_table(table), m_services(services) {}

    // Thread start, then passes until a wait reports a stop request.
    void Run(const SharedValue<std::int32_t>& recognitionInterval);

    // Thread start after its first wait: flags, filter state, the overlay over the screen.
    void Begin();

    // One pass; false when a stop was requested during it (its capture already released).
    bool RunPass(int recognitionInterval);

    const std::string& LastStatus() const { return m_lastStatus; }

private:
    void Report(const char* line);  // through the repeat filter
    void Reset();
    bool TakeGameCapture(const ScreenMapping& screen, CaptureImage* image);

    TableSnapshot& m_table;
    VisionServices& m_services;
    std::string m_lastStatus = "no";
    bool m_normalReported = false;
    PixelImage m_gamePixels;  // a stretched capture averaged back to the game's pixels
};

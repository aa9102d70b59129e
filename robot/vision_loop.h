#pragma once
// The aiming robot's work as plain logic: thread start and the endless passes (find the game,
// capture it, recognise the table and the ball, compute the aim points and the plan, publish
// them, ask for a repaint), with the status lines of the message log filtered for repeats. The platform
// side (window list, screen capture, pointer, message log, overlay, waiting) comes in
// through VisionServices, so that the whole loop runs in tests without windows.
#include <cstdint>
#include <memory>
#include <string>

#include "aim/screen_mapping.h"
#include "planner/shot_planner.h"
#include "robot/overlay_placement.h"
#include "vision/ball_map.h"
#include "vision/capture_image.h"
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
    // The desktop's monitors, and the overlay laid over one of them at the top of the Z order:
    // with several monitors the overlay covers the one that shows the game.
    virtual void ListMonitors(MonitorList* list) = 0;
    virtual void LayOverlay(const ScreenRect& area) = 0;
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

    // The shot planner: while `on` is nonzero, every pass that locks a ball maps the balls of
    // the same capture and publishes a plan into `plans`; otherwise `plans` is kept clear.
    void EnablePlanner(SharedShotPlan* plans, const SharedValue<std::int32_t>* on)
    {
        m_plans = plans;
        m_plannerOn = on;
    }

    const std::string& LastStatus() const { return m_lastStatus; }
    // Where the overlay lies now (the whole screen from the start of the thread).
    const ScreenRect& OverlayArea() const { return m_overlayArea; }

private:
    void Report(const char* line);  // through the repeat filter
    void Reset();
    void Plan(const CaptureImage& image);  // after a lock
    void ClearPlan();
    bool TakeGameCapture(const ScreenMapping& screen, CaptureImage* image);
    // The overlay onto the monitor that shows the game's table, or onto the primary one while
    // no game is found; laid again only when that monitor (or its size) changes.
    void FollowGame(const ScreenRect* table);

    TableSnapshot& m_table;
    VisionServices& m_services;
    std::string m_lastStatus = "no";
    bool m_normalReported = false;
    SharedShotPlan* m_plans = nullptr;
    const SharedValue<std::int32_t>* m_plannerOn = nullptr;
    std::unique_ptr<BallMap> m_map;    // made on the first planned pass, then reused
    std::unique_ptr<ShotPlan> m_plan;  // likewise
    PixelImage m_gamePixels;  // a stretched capture averaged back to the game's pixels
    ScreenRect m_screenArea;   // the screen as the thread found it at its start
    ScreenRect m_overlayArea;  // where the overlay lies
    MonitorList m_monitors;
};

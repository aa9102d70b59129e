#pragma once
// The aiming robot's work as plain logic: thread start and the endless passes (find the game,
// capture it, recognise the table and the ball, compute the aim points and the plan, publish
// them, ask for a refresh), with the status lines of the message log filtered for repeats.
// Between the passes it follows the pointer: once the pointer has moved it locks the ball at
// its new place at once (a quick lock) from a fresh copy of the screen around it and the table
// of the last pass, and it answers the hotkeys' requests for a lock where the pointer is now.
// The platform side (window list, screen capture, pointer, message log, overlay, waiting) comes
// in through VisionServices, so that the whole loop runs in tests without windows.
#include <cstdint>
#include <memory>
#include <string>

#include "aim/screen_mapping.h"
#include "planner/shot_planner.h"
#include "robot/guide_inputs.h"
#include "robot/overlay_placement.h"
#include "vision/ball_map.h"
#include "vision/capture_image.h"
#include "vision/recognition.h"
#include "vision/shared_value.h"
#include "vision/table_snapshot.h"
#include "vision/window_finder.h"

// Shown when the screen copy itself fails; the pass is skipped.
inline constexpr char kMsgCaptureFailed[] = "-:无法截取屏幕，请稍候\r\n";

// Quick locks come at most this often while the pointer keeps moving: a pointer in constant
// motion costs a bounded amount, and its resting place is locked at most this long after it
// stops.
inline constexpr int kQuickLockGapMs = 30;

// Why a wait ended.
enum class Wake { Timeout, Stop, PointerMoved, LockAsked };

class VisionServices {
public:
    virtual ~VisionServices() = default;
    virtual WindowService& Windows() = 0;
    // Copies the screen rectangle of width x height at (left, top): the game window's upper
    // 1024 x 580 pixels as the screen shows them. False when the copy failed; nothing then
    // needs releasing.
    virtual bool TakeCapture(int left, int top, int width, int height, CaptureImage* image) = 0;
    // Copies a screen rectangle that lies inside the last TakeCapture's again, into that copy
    // at its place (a rectangle of no size copies nothing); `image` then views the whole copy.
    // False when there is no such copy or the copy failed (it is then no longer to be read).
    virtual bool RetakeCapturePart(int left, int top, int width, int height, CaptureImage* image) = 0;
    virtual void ReleaseCapture() = 0;
    virtual void GetPointer(int* x, int* y) = 0;
    virtual void PutEditStatus(const char* text) = 0;  // a line for the message log
    virtual void RequestRepaint() = 0;                 // the overlay refreshes from the snapshot
    // Shows the overlay over the whole screen at the top of the Z order; returns the screen size.
    virtual void ShowOverlay(int* screenWidth, int* screenHeight) = 0;
    // The desktop's monitors, and the overlay laid over one of them at the top of the Z order:
    // with several monitors the overlay covers the one that shows the game.
    virtual void ListMonitors(MonitorList* list) = 0;
    virtual void LayOverlay(const ScreenRect& area) = 0;
    // Waits up to `milliseconds` (0: only looks). Ends early on a stop request, when the hotkeys
    // ask for a lock, and, while `followPointer`, when the pointer has moved.
    virtual Wake WaitForEvent(int milliseconds, bool followPointer) = 0;
    // Milliseconds from any fixed origin, for the pace of the quick locks.
    virtual std::int64_t NowMs() = 0;
    // How many locks the hotkeys have asked for so far (the number of the latest request).
    virtual std::int32_t LocksAsked() = 0;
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

    // The shot planner: while `on` is nonzero, every pass that finds the table maps the balls
    // of the same capture and publishes a plan into `plans`, of the locked ball when there is
    // one and of the whole table's best shots (a quick lock plans from the map of the last
    // pass); otherwise `plans` is kept clear. `legal` holds a LegalChoice and
    // `sigmaMilliDegrees` the player's aiming spread for the best shots (none given, or out of
    // range: every ball, kSkilledSigmaDegrees); while `nextShotTint` is nonzero the plan also
    // holds where the cue ball is worth leaving after the best shot (ShotPlan::terrain).
    void EnablePlanner(SharedShotPlan* plans, const SharedValue<std::int32_t>* on,
                       const SharedValue<std::int32_t>* legal = nullptr,
                       const SharedValue<std::int32_t>* sigmaMilliDegrees = nullptr,
                       const SharedValue<std::int32_t>* nextShotTint = nullptr)
    {
        m_plans = plans;
        m_plannerOn = on;
        m_legal = legal;
        m_sigmaMilliDegrees = sigmaMilliDegrees;
        m_nextShotTint = nextShotTint;
    }

    // The lock by shape after the designed lock, on passes and quick locks, while `on` is
    // nonzero (no switch given: never, the designed lock alone).
    void EnableShapeLock(const SharedValue<std::int32_t>* on) { m_shapeLockOn = on; }

    const std::string& LastStatus() const { return m_lastStatus; }
    // Where the overlay lies now (the whole screen from the start of the thread).
    const ScreenRect& OverlayArea() const { return m_overlayArea; }

private:
    void Report(const char* line);  // through the repeat filter
    void Reset();
    // The plan (of the locked ball, if any): from a new map of `image`, or from the last map
    // when null.
    void Plan(const CaptureImage* image);
    void ClearPlan();
    bool TakeGameCapture(const ScreenMapping& screen, CaptureImage* image);
    // The overlay onto the monitor that shows the game's table, or onto the primary one while
    // no game is found; laid again only when that monitor (or its size) changes.
    void FollowGame(const ScreenRect* table);

    // A wait of the design; between its start and its end the pointer is followed while a
    // table stands (`follow`), and requests of the hotkeys are answered. False on a stop.
    bool Pause(int milliseconds, bool follow);
    bool Following() const { return m_captureKept && m_table.tableFound.Get() != 0; }
    // The lock at the pointer between passes; `answer` is the request it answers (0: none).
    void QuickLock(std::int32_t answer);
    void AnswerWithoutLock(std::int32_t answer);
    // The game pixels around the pointer copied again into the kept capture; false when the
    // copy failed.
    bool RetakeAround(int gameX, int gameY, CaptureImage* image);
    // The designed lock, then the lock by shape where it is switched on; the aim points of a lock.
    bool LockAt(const CaptureImage& image, int gameX, int gameY, LockResult* lock);
    // Asks the overlay to refresh when what it draws from has changed since the last request,
    // or always (`always`: a hotkey waits for the answer).
    void RefreshIfChanged(bool always = false);

    TableSnapshot& m_table;
    VisionServices& m_services;
    std::string m_lastStatus = "no";
    bool m_normalReported = false;
    SharedShotPlan* m_plans = nullptr;
    const SharedValue<std::int32_t>* m_plannerOn = nullptr;
    const SharedValue<std::int32_t>* m_legal = nullptr;
    const SharedValue<std::int32_t>* m_sigmaMilliDegrees = nullptr;
    const SharedValue<std::int32_t>* m_nextShotTint = nullptr;
    const SharedValue<std::int32_t>* m_shapeLockOn = nullptr;
    std::unique_ptr<BallFinder> m_lockFinder;  // made on the first lock by shape, then reused
    std::unique_ptr<BallMap> m_map;    // made on the first planned pass, then reused
    std::unique_ptr<ShotPlan> m_plan;  // likewise
    std::unique_ptr<ShotStrokes> m_strokes;  // the best shots' strokes, kept while the table stands still
    bool m_mapFresh = false;           // m_map holds the balls of the last pass
    std::int32_t m_planVersion = 0;    // changes whenever the published plan does
    PixelImage m_gamePixels;  // a stretched capture averaged back to the game's pixels
    ScreenRect m_screenArea;   // the screen as the thread found it at its start
    ScreenRect m_overlayArea;  // where the overlay lies
    MonitorList m_monitors;

    // Following the pointer between passes.
    bool m_captureKept = false;  // the last pass's capture may be copied into again
    ScreenMapping m_mapping;     // that capture's place and scale
    bool m_moved = false;        // the pointer moved since the last quick lock
    std::int64_t m_lastQuickLock = 0;
    std::int32_t m_answered = 0;  // the last request of the hotkeys answered
    GuideInputs m_posted;         // what the last refresh request was for
    bool m_postedValid = false;
};

#pragma once
// The robot's thread on Windows (the vision thread): the vision loop with the real window list, screen capture,
// pointer and overlay, started and stopped by the control panel.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "planner/shot_planner.h"
#include "vision/shared_value.h"
#include "vision/table_snapshot.h"

// The thread procedure in the platform's form; its parameter is the VisionThread.
DWORD WINAPI VisionThreadProc(LPVOID parameter);

// What the vision thread posts to the overlay where a pass or a reset may have changed what it
// shows (its repaint request): the overlay compares that with what it shows and repaints only
// what changed, on its own thread. A window that does not know the message ignores it.
UINT OverlayRefreshMessage();

struct VisionThreadConfig {
    TableSnapshot* table = nullptr;
    HWND overlay = nullptr;  // laid over the screen at start, asked to refresh after every pass
    std::function<void(const char*)> putEditStatus;  // a status line for the message log
    const SharedValue<std::int32_t>* recognitionInterval = nullptr;
    // The shot planner (optional): its switch and where the plans go.
    const SharedValue<std::int32_t>* plannerOn = nullptr;
    SharedShotPlan* shotPlan = nullptr;
    // The best shots' choices (optional): a LegalChoice, the aiming spread in 1/1000 degree.
    const SharedValue<std::int32_t>* legalBalls = nullptr;
    const SharedValue<std::int32_t>* sigmaMilliDegrees = nullptr;
    const SharedValue<std::int32_t>* nextShotTint = nullptr;
    // The lock by shape's switch (optional; without it the designed lock alone).
    const SharedValue<std::int32_t>* shapeLockOn = nullptr;
};

// Owns one run of the vision thread. Stopping never kills the thread: it is asked to stop
// (every wait of the loop watches for that) and then awaited while the calling thread keeps
// handling the messages other threads send it, so that a status line the vision thread is
// handing over to the user-interface thread at that moment still goes through.
class VisionThread {
public:
    VisionThread() = default;
    ~VisionThread() { Stop(); }
    VisionThread(const VisionThread&) = delete;
    VisionThread& operator=(const VisionThread&) = delete;

    // Starts the thread (stack of 20,000,000 bytes); false when it cannot be created.
    bool Start(const VisionThreadConfig& config);
    // Returns once the thread has ended: after that it writes, logs and repaints nothing.
    void Stop();
    bool Running() const { return m_thread != nullptr; }

private:
    friend DWORD WINAPI VisionThreadProc(LPVOID parameter);
    friend std::int32_t AskRobotForLock();

    VisionThreadConfig m_config;
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_askEvent = nullptr;  // the hotkeys ask for a lock at the pointer
};

// Asks the running vision thread for a lock at the pointer as it stands now (on the
// user-interface thread, which starts and stops the robot). Returns the request's number, which
// the snapshot's lockAnswered reaches once a lock made after the request is published; 0 when
// no robot runs. Never waits.
std::int32_t AskRobotForLock();

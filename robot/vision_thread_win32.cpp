#include "robot/vision_thread_win32.h"

#include <atomic>

#include "robot/vision_loop.h"
#include "vision/screen_capture_win32.h"

namespace {

// The number of the latest lock the hotkeys asked for (written on the user-interface thread,
// read by the vision thread), and the run of the vision thread that may be asked.
std::atomic<std::int32_t> g_locksAsked{0};
VisionThread* g_runningThread = nullptr;  // user-interface thread only

// Tells the vision thread that the pointer has moved, without a pointer read many times a
// second while it stands still: raw input from every mouse, taken even while other programs
// have the focus, arrives as messages to a window of this thread. Unlike a low-level mouse hook
// it holds up no one's mouse input (the system posts the messages and goes on), and it costs
// nothing while the mouse is still. Movements that no mouse makes (another program placing the
// pointer, a pen) are still seen by the passes.
class PointerMoves {
public:
    PointerMoves()
    {
        static const ATOM windowClass = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "sdPointerMoves";
            return RegisterClassA(&wc);
        }();
        if (windowClass == 0) return;
        m_window = CreateWindowExA(0, "sdPointerMoves", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        if (m_window == nullptr) return;
        RAWINPUTDEVICE mouse = {1, 2, RIDEV_INPUTSINK, m_window};  // generic desktop: mouse
        m_registered = RegisterRawInputDevices(&mouse, 1, sizeof mouse) != FALSE;
    }
    ~PointerMoves()
    {
        if (m_registered) {
            RAWINPUTDEVICE mouse = {1, 2, RIDEV_REMOVE, nullptr};
            RegisterRawInputDevices(&mouse, 1, sizeof mouse);
        }
        if (m_window != nullptr) DestroyWindow(m_window);
    }
    PointerMoves(const PointerMoves&) = delete;
    PointerMoves& operator=(const PointerMoves&) = delete;

    // Takes the messages that arrived since the last call; true when a mouse moved meanwhile.
    bool Take()
    {
        bool moved = false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_INPUT) moved = true;
            DispatchMessageA(&message);
        }
        return moved;
    }

private:
    HWND m_window = nullptr;
    bool m_registered = false;
};

class Win32VisionServices : public VisionServices {
public:
    Win32VisionServices(const VisionThreadConfig& config, HANDLE stopEvent, HANDLE askEvent)
        : m_config(config), m_stopEvent(stopEvent), m_askEvent(askEvent)
    {
        LARGE_INTEGER frequency = {};
        if (QueryPerformanceFrequency(&frequency)) m_frequency = frequency.QuadPart / 1000;  // ticks a millisecond
    }

    WindowService& Windows() override { return m_windows; }
    bool TakeCapture(int left, int top, int width, int height, CaptureImage* image) override
    {
        if (!m_capture.Take(left, top, width, height)) return false;
        *image = m_capture.Image();
        return true;
    }
    bool RetakeCapturePart(int left, int top, int width, int height, CaptureImage* image) override
    {
        if (!m_capture.TakePart(left, top, width, height)) return false;
        *image = m_capture.Image();
        return true;
    }
    void ReleaseCapture() override { m_capture.Release(); }
    void GetPointer(int* x, int* y) override
    {
        POINT p = {};
        GetCursorPos(&p);
        *x = p.x;
        *y = p.y;
    }
    void PutEditStatus(const char* text) override
    {
        if (m_config.putEditStatus) m_config.putEditStatus(text);
    }
    void RequestRepaint() override
    {
        if (m_config.overlay != nullptr) PostMessageA(m_config.overlay, OverlayRefreshMessage(), 0, 0);
    }
    void ShowOverlay(int* screenWidth, int* screenHeight) override
    {
        HWND overlay = m_config.overlay;
        if (overlay != nullptr) {
            ShowWindow(overlay, SW_SHOW);
            SetWindowPos(overlay, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOOWNERZORDER);
        }
        *screenWidth = GetSystemMetrics(SM_CXSCREEN);
        *screenHeight = GetSystemMetrics(SM_CYSCREEN);
        if (overlay != nullptr) {
            MoveWindow(overlay, 0, 0, *screenWidth, *screenHeight, TRUE);
            ShowWindow(overlay, SW_SHOW);
        }
    }
    void ListMonitors(MonitorList* list) override
    {
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(list));
    }
    void LayOverlay(const ScreenRect& area) override
    {
        if (m_config.overlay == nullptr) return;
        SetWindowPos(m_config.overlay, HWND_TOPMOST, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    }
    Wake WaitForEvent(int milliseconds, bool followPointer) override
    {
        // Moves that came while the pointer was not followed (a pass, a quick lock's pause)
        // count now; otherwise they are only taken out of the queue.
        if (m_moves.Take() && followPointer) return Wake::PointerMoved;
        const HANDLE events[2] = {m_stopEvent, m_askEvent};
        const DWORD count = m_askEvent != nullptr ? 2 : 1;
        const DWORD ms = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
        const DWORD r =
            MsgWaitForMultipleObjectsEx(count, events, ms, followPointer ? QS_RAWINPUT : 0, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) return Wake::Stop;
        if (r == WAIT_OBJECT_0 + 1 && count == 2) return Wake::LockAsked;
        if (r == WAIT_OBJECT_0 + count) return m_moves.Take() ? Wake::PointerMoved : Wake::Timeout;
        return Wake::Timeout;
    }
    std::int64_t NowMs() override
    {
        LARGE_INTEGER now = {};
        QueryPerformanceCounter(&now);
        return m_frequency > 0 ? now.QuadPart / m_frequency : static_cast<std::int64_t>(GetTickCount64());
    }
    std::int32_t LocksAsked() override { return g_locksAsked.load(); }

private:
    static BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
    {
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoA(monitor, &info)) return TRUE;
        const RECT& r = info.rcMonitor;
        return reinterpret_cast<MonitorList*>(data)->Add(ScreenRect{r.left, r.top, r.right, r.bottom},
                                                         (info.dwFlags & MONITORINFOF_PRIMARY) != 0)
                   ? TRUE
                   : FALSE;
    }

    const VisionThreadConfig& m_config;
    HANDLE m_stopEvent;
    HANDLE m_askEvent;
    std::int64_t m_frequency = 0;
    Win32WindowService m_windows;
    ScreenCapture m_capture;  // freed when the thread's loop ends
    PointerMoves m_moves;     // made and ended on the vision thread, whose queue it uses
};

const SharedValue<std::int32_t> kDefaultInterval{1};

}  // namespace

UINT OverlayRefreshMessage()
{
    static const UINT message = RegisterWindowMessageA("sdOverlayRefresh");
    return message;
}

DWORD WINAPI VisionThreadProc(LPVOID parameter)
{
    auto* self = static_cast<VisionThread*>(parameter);
    Win32VisionServices services(self->m_config, self->m_stopEvent, self->m_askEvent);
    VisionLoop loop(*self->m_config.table, services);
    loop.EnablePlanner(self->m_config.shotPlan, self->m_config.plannerOn, self->m_config.legalBalls,
                       self->m_config.sigmaMilliDegrees, self->m_config.nextShotTint);
    loop.EnableShapeLock(self->m_config.shapeLockOn);
    loop.Run(self->m_config.recognitionInterval != nullptr ? *self->m_config.recognitionInterval : kDefaultInterval);
    return 0;
}

bool VisionThread::Start(const VisionThreadConfig& config)
{
    Stop();
    if (config.table == nullptr) return false;
    m_config = config;
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_stopEvent == nullptr) return false;
    m_askEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // the loop works without it
    m_thread = CreateThread(nullptr, 20000000, VisionThreadProc, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (m_thread == nullptr) {
        CloseHandle(m_stopEvent);
        if (m_askEvent != nullptr) CloseHandle(m_askEvent);
        m_stopEvent = m_askEvent = nullptr;
        return false;
    }
    g_runningThread = this;
    return true;
}

std::int32_t AskRobotForLock()
{
    VisionThread* thread = g_runningThread;
    if (thread == nullptr || thread->m_askEvent == nullptr) return 0;
    std::int32_t request = g_locksAsked.load() + 1;
    if (request == 0) request = 1;  // 0 means no request
    g_locksAsked.store(request);
    SetEvent(thread->m_askEvent);
    return request;
}

void VisionThread::Stop()
{
    if (m_thread == nullptr) return;
    SetEvent(m_stopEvent);
    // Handle only messages that other threads send to this one (a status line for the message
    // log, the overlay's placement) while waiting: the thread may be waiting for them. Posted
    // messages (clicks, timers) stay queued, so no Start or Stop can run inside this Stop.
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &m_thread, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(m_thread);
    CloseHandle(m_stopEvent);
    if (m_askEvent != nullptr) CloseHandle(m_askEvent);
    m_thread = nullptr;
    m_stopEvent = m_askEvent = nullptr;
    if (g_runningThread == this) g_runningThread = nullptr;
}

#include "robot/vision_thread_win32.h"

#include "robot/vision_loop.h"
#include "vision/screen_capture_win32.h"

namespace {

class Win32VisionServices : public VisionServices {
public:
    Win32VisionServices(const VisionThreadConfig& config, HANDLE stopEvent)
        : m_config(config), m_stopEvent(stopEvent)
    {
    }

    WindowService& Windows() override { return m_windows; }
    bool TakeCapture(int left, int top, int width, int height, CaptureImage* image) override
    {
        if (!m_capture.Take(left, top, width, height)) return false;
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
    bool Wait(int milliseconds) override
    {
        const DWORD ms = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
        return WaitForSingleObject(m_stopEvent, ms) == WAIT_TIMEOUT;
    }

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
    Win32WindowService m_windows;
    ScreenCapture m_capture;  // freed when the thread's loop ends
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
    Win32VisionServices services(self->m_config, self->m_stopEvent);
    VisionLoop loop(*self->m_config.table, services);
    loop.EnablePlanner(self->m_config.shotPlan, self->m_config.plannerOn);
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
    m_thread = CreateThread(nullptr, 20000000, VisionThreadProc, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (m_thread == nullptr) {
        CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
        return false;
    }
    return true;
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
    m_thread = nullptr;
    m_stopEvent = nullptr;
}

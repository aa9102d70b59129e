// Figures of the vision pass on a real desktop (run under Wine with the simulated game):
//   1. CPU time of one screen copy vs one recognition pass on it (search, probe, lock, aim points),
//      and of a quick lock's copy of the 171 x 171 pixels around the pointer with its lock;
//   2. pointer-to-paint latency: the pointer jumps from one ball to another (moved as a mouse
//      moves it), the vision thread locks the new ball and the overlay paints it; at recognition
//      intervals of 100 and 200 ms.
// Usage: stardust-pass-bench [copies] [jumps]   (the simulated game must be running at 0,0)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "aim/aim_geometry.h"
#include "robot/vision_thread_win32.h"
#include "tools/driver/pointer_latency_win32.h"
#include "vision/recognition.h"
#include "vision/screen_capture_win32.h"

namespace {

double ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](FILETIME t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return c.QuadPart * 1000.0 / f.QuadPart;
}

std::atomic<int> g_paints{0};
std::atomic<double> g_lastPaint{0};

LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        g_lastPaint = Now();
        ++g_paints;
        return 0;
    }
    // The vision thread's repaint request: this stand-in repaints all of itself every time.
    if (message == OverlayRefreshMessage()) {
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int copies = argc > 1 ? std::atoi(argv[1]) : 200;
    const int jumps = argc > 2 ? std::atoi(argv[2]) : 20;

    // 1. Copy vs pass, CPU time of this thread.
    double copyMs = 0, passMs = 0;
    int locked = 0;
    // One capture object for all copies, as the vision thread keeps it: its memory is made on
    // the first copy and used again by every later one.
    ScreenCapture capture;
    for (int i = 0; i < copies; ++i) {
        const double t0 = ThreadCpuMs();
        if (!capture.Take(0, 0, 1024, 580)) return std::fprintf(stderr, "capture failed\n"), 1;
        const double t1 = ThreadCpuMs();
        TableSnapshot table;
        if (RecognizeCapture(table, capture.Image(), 400, 300).locked) {
            ComputeAimPoints(table);
            ++locked;
        }
        passMs += ThreadCpuMs() - t1;
        copyMs += t1 - t0;
        capture.Release();
    }
    // Thread times tick coarsely; the totals over many passes carry the figure.
    std::printf("passes: %d (locked %d)\n", copies, locked);
    std::printf("screen copy, CPU per pass: %.3f ms\n", copyMs / copies);
    std::printf("recognition + aim points, CPU per pass: %.3f ms\n", passMs / copies);

    // A quick lock: the part around the pointer copied again into the kept capture, then the lock.
    double partMs = 0, lockMs = 0;
    int quickLocked = 0;
    TableSnapshot found;
    if (!capture.Take(0, 0, 1024, 580)) return std::fprintf(stderr, "capture failed\n"), 1;
    RecognizeCapture(found, capture.Image(), 400, 300);
    for (int i = 0; i < copies; ++i) {
        const double t0 = ThreadCpuMs();
        if (!capture.TakePart(400 - 85, 300 - 85, 171, 171)) return std::fprintf(stderr, "part copy failed\n"), 1;
        const double t1 = ThreadCpuMs();
        if (LockTargetBall(found, capture.Image(), 400, 300, nullptr)) {
            ComputeAimPoints(found);
            ++quickLocked;
        }
        lockMs += ThreadCpuMs() - t1;
        partMs += t1 - t0;
    }
    capture.Release();
    std::printf("quick lock: part copy, CPU each: %.3f ms; lock + aim points: %.3f ms (locked %d of %d)\n",
                partMs / copies, lockMs / copies, quickLocked, copies);

    // 2. Pointer-to-paint latency with the real vision thread.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OverlayProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchOverlay";
    wc.hbrBackground = CreateSolidBrush(RGB(1, 2, 3));  // the colour key: a see-through overlay
    RegisterClassA(&wc);
    HWND overlay = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, "BenchOverlay", "", WS_POPUP,
                                   0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    SetLayeredWindowAttributes(overlay, RGB(1, 2, 3), 0, LWA_COLORKEY);
    for (int interval : {100, 200}) {
        TableSnapshot table;
        SharedValue<std::int32_t> recognitionInterval{interval};
        VisionThreadConfig config;
        config.table = &table;
        config.overlay = overlay;
        config.recognitionInterval = &recognitionInterval;
        VisionThread thread;
        SetCursorPos(400, 300);
        thread.Start(config);
        std::vector<double> latencies;
        const int targets[2][2] = {{400, 300}, {640, 250}};
        for (int j = 0; j < jumps; ++j) {
            const int* to = targets[(j + 1) % 2];
            // Let the current lock settle, then jump.
            Sleep(400);
            const double start = Now();
            pointer_latency::MoveLikeAMouse(to[0], to[1]);
            double lockSeen = 0, paintSeen = 0;
            while (Now() - start < 3000 && paintSeen == 0) {
                MSG m;
                while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
                if (lockSeen == 0 && table.targetLocked.Get() == 1 && static_cast<int>(table.targetX.Get()) == to[0])
                    lockSeen = Now();
                // The first paint after the new lock is the one that shows it.
                if (lockSeen != 0 && g_lastPaint.load() >= lockSeen) paintSeen = g_lastPaint.load();
                if (paintSeen == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            }
            if (paintSeen != 0) latencies.push_back(paintSeen - start);

        }
        thread.Stop();
        std::printf("interval %d ms: pointer-to-paint latency median %.0f ms, max %.0f ms (%zu of %d jumps)\n",
                    interval, Median(latencies),
                    latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()), latencies.size(),
                    jumps);
    }
    DestroyWindow(overlay);
    return 0;
}

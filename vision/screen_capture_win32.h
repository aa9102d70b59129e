#pragma once
// Windows glue of the table vision: the desktop's windows for the finder, and the copy of
// the screen under the game window for the recognition.
#include <windows.h>

#include "vision/capture_image.h"
#include "vision/window_finder.h"

// The capture of one pass: the screen DC and a 32-bit DIB section (with its memory DC) that
// receives the copy and whose pixels are read in place. Release ends the pass (the pixels are
// no longer read, the screen DC goes back); the section stays for the next pass of the same
// size and is freed by Free, at the latest when the object goes.
class ScreenCapture {
public:
    ScreenCapture() = default;
    ~ScreenCapture() { Free(); }
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Copies the screen rectangle. On any failure (no DC, a screen that is not 32 bits per
    // pixel, no bitmap, no memory, a failed copy) everything held is freed and false is
    // returned: the pass is skipped, nothing is read.
    bool Take(int left, int top, int width, int height);
    // Copies a screen rectangle inside the last Take's again into the kept section, at its
    // place (a rectangle of no size copies nothing); Image() then views the whole section until
    // Release. False when no section is kept, the rectangle leaves it or the copy failed.
    bool TakePart(int left, int top, int width, int height);
    void Release();
    void Free();

    const CaptureImage& Image() const { return m_image; }

private:
    void FreeSection();

    HDC m_screenDC = nullptr;
    HDC m_memoryDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;  // what the memory DC held before the section
    void* m_pixels = nullptr;      // the section's pixels
    int m_width = 0, m_height = 0;
    int m_left = 0, m_top = 0;     // where on the screen the last Take copied from
    CaptureImage m_image;          // what may be read now (nothing after Release)
    CaptureImage m_kept;           // the section as the last Take described it
};

// The desktop's top-level windows through EnumWindows and friends.
class Win32WindowService : public WindowService {
public:
    void ListTopLevel(const std::function<bool(WindowHandle)>& visit) override;
    bool IsAlive(WindowHandle window) override;
    bool IsShown(WindowHandle window) override;
    std::string ClassName(WindowHandle window) override;
    std::string Title(WindowHandle window) override;
    WindowRect OuterRect(WindowHandle window) override;
    bool IsOwn(WindowHandle window) override;
    WindowDpi Dpi(WindowHandle window) override;  // unknown under Wine (see RunningOnWine)
};

// The window's own DPI and its monitor's, as the system reports them to this per-monitor
// aware program (GetDpiForWindow, GetDpiForMonitor); unknown where the calls are missing
// (before Windows 10 1607).
WindowDpi ReadWindowDpi(HWND window);

// Wine answers the DPI calls but never stretches a window: every window reports the DPI of its
// monitor, so its answers cannot tell a stretched game from another window. There the size
// rule decides alone.
bool RunningOnWine();

inline HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }

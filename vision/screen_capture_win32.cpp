#include "vision/screen_capture_win32.h"

#include <cstdint>

#include "platform/system_dll_win32.h"

bool ScreenCapture::Take(int left, int top, int width, int height)
{
    Release();
    m_screenDC = width > 0 && height > 0 ? GetDC(nullptr) : nullptr;
    // Only a 32-bit screen gives pixels in the layout the recognition reads: elsewhere the copy
    // is refused, as a bitmap compatible with such a screen (not 32 bits per pixel) would be.
    if (m_screenDC == nullptr || GetDeviceCaps(m_screenDC, BITSPIXEL) != 32) {
        Free();
        return false;
    }
    // The copy goes straight into the pixels of a DIB section, kept with its memory DC for the
    // next pass of the same size: a device bitmap would need one more copy of its 2.4 MB into
    // a block on every pass (GetBitmapBits), and making them anew more than the recognition.
    BITMAP description{};
    if (m_bitmap != nullptr && (m_width != width || m_height != height)) FreeSection();
    if (m_bitmap == nullptr) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_memoryDC = CreateCompatibleDC(m_screenDC);
        m_bitmap = m_memoryDC != nullptr
                       ? CreateDIBSection(m_screenDC, &info, DIB_RGB_COLORS, &m_pixels, nullptr, 0)
                       : nullptr;
        if (m_bitmap == nullptr || m_pixels == nullptr) {
            Free();
            return false;
        }
        m_previous = SelectObject(m_memoryDC, m_bitmap);
        m_width = width;
        m_height = height;
    }
    // Equal source and destination sizes: a straight copy, no scaling. Where the rectangle
    // leaves the screen the copy holds whatever the screen DC yields there.
    // A failed copy leaves the previous pass's pixels in the section: never read them.
    if (!StretchBlt(m_memoryDC, 0, 0, width, height, m_screenDC, left, top, width, height, SRCCOPY)) {
        Free();
        return false;
    }
    GdiFlush();  // the copy is in the section's memory before anyone reads it
    if (GetObjectA(m_bitmap, sizeof(description), &description) == 0 || description.bmBitsPixel != 32 ||
        description.bmWidth != width || description.bmHeight != height || description.bmWidthBytes <= 0) {
        Free();
        return false;
    }
    const SIZE_T size = static_cast<SIZE_T>(description.bmHeight) * static_cast<SIZE_T>(description.bmWidthBytes);
    m_image.width = description.bmWidth;
    m_image.height = description.bmHeight;
    m_image.widthBytes = description.bmWidthBytes;
    m_image.bitsPixel = description.bmBitsPixel;
    m_image.bits = static_cast<const std::uint8_t*>(m_pixels);
    if (!m_image.Fits(size)) {
        Free();
        return false;
    }
    m_kept = m_image;
    m_left = left;
    m_top = top;
    return true;
}

bool ScreenCapture::TakePart(int left, int top, int width, int height)
{
    if (m_bitmap == nullptr || m_kept.bits == nullptr) return false;
    const std::int64_t x = std::int64_t{left} - m_left, y = std::int64_t{top} - m_top;
    if (width < 0 || height < 0 || x < 0 || y < 0 || x + width > m_width || y + height > m_height) return false;
    if (width > 0 && height > 0) {
        HDC screen = m_screenDC != nullptr ? m_screenDC : GetDC(nullptr);
        const bool copied = screen != nullptr && BitBlt(m_memoryDC, static_cast<int>(x), static_cast<int>(y), width,
                                                        height, screen, left, top, SRCCOPY);
        if (screen != nullptr && screen != m_screenDC) ReleaseDC(nullptr, screen);
        // A failed copy may have written part of the rectangle: the section is not read again
        // before the next Take copies all of it.
        if (!copied) {
            m_kept = CaptureImage{};
            m_image = CaptureImage{};
            return false;
        }
        GdiFlush();
    }
    m_image = m_kept;
    return true;
}

void ScreenCapture::Release()
{
    m_image = CaptureImage{};
    if (m_screenDC != nullptr) {
        ReleaseDC(nullptr, m_screenDC);
        m_screenDC = nullptr;
    }
}

void ScreenCapture::Free()
{
    Release();
    FreeSection();
}

void ScreenCapture::FreeSection()
{
    if (m_memoryDC != nullptr) {
        if (m_previous != nullptr) SelectObject(m_memoryDC, m_previous);
        DeleteDC(m_memoryDC);
        m_memoryDC = nullptr;
    }
    m_previous = nullptr;
    if (m_bitmap != nullptr) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    m_pixels = nullptr;
    m_width = m_height = 0;
    m_kept = CaptureImage{};
}

namespace {

BOOL CALLBACK VisitWindow(HWND window, LPARAM context)
{
    const auto& visit = *reinterpret_cast<const std::function<bool(WindowHandle)>*>(context);
    return visit(FromHwnd(window)) ? TRUE : FALSE;
}

constexpr int kTextBuffer = 1024;

}  // namespace

void Win32WindowService::ListTopLevel(const std::function<bool(WindowHandle)>& visit)
{
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

bool Win32WindowService::IsAlive(WindowHandle window) { return IsWindow(ToHwnd(window)) != FALSE; }

bool Win32WindowService::IsShown(WindowHandle window) { return IsWindowVisible(ToHwnd(window)) != FALSE; }

std::string Win32WindowService::ClassName(WindowHandle window)
{
    char buffer[kTextBuffer] = {};
    GetClassNameA(ToHwnd(window), buffer, kTextBuffer);
    buffer[kTextBuffer - 1] = '\0';
    return buffer;
}

std::string Win32WindowService::Title(WindowHandle window)
{
    char buffer[kTextBuffer] = {};
    DWORD_PTR length = 0;
    // A hung window (or our own user-interface thread while it waits) must not stall the
    // vision thread: a title that cannot be read in time counts as not empty.
    if (!SendMessageTimeoutA(ToHwnd(window), WM_GETTEXT, kTextBuffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 1000, &length)) {
        return "?";
    }
    buffer[kTextBuffer - 1] = '\0';
    return buffer;
}

WindowRect Win32WindowService::OuterRect(WindowHandle window)
{
    RECT rect{};
    GetWindowRect(ToHwnd(window), &rect);
    return WindowRect{rect.left, rect.top, rect.right, rect.bottom};
}

bool Win32WindowService::IsOwn(WindowHandle window)
{
    DWORD process = 0;
    return GetWindowThreadProcessId(ToHwnd(window), &process) != 0 && process == GetCurrentProcessId();
}

WindowDpi Win32WindowService::Dpi(WindowHandle window)
{
    return RunningOnWine() ? WindowDpi{} : ReadWindowDpi(ToHwnd(window));
}

WindowDpi ReadWindowDpi(HWND window)
{
    // Looked up rather than imported, so that the program still starts on older systems.
    using WindowDpiFn = UINT(WINAPI*)(HWND);
    using MonitorDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const WindowDpiFn windowDpi = [] {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        return user32 ? reinterpret_cast<WindowDpiFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    }();
    static const MonitorDpiFn monitorDpi = [] {
        HMODULE shcore = LoadSystemLibrary(L"shcore.dll");  // kept for the life of the process
        return shcore ? reinterpret_cast<MonitorDpiFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    WindowDpi dpi;
    if (windowDpi == nullptr || monitorDpi == nullptr) return dpi;
    const UINT own = windowDpi(window);
    const int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: the DPI the system scales by
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (own == 0 || monitor == nullptr || FAILED(monitorDpi(monitor, kEffectiveDpi, &x, &y)) || x == 0) return dpi;
    dpi.known = true;
    dpi.windowDpi = static_cast<int>(own);
    dpi.monitorDpi = static_cast<int>(x);
    return dpi;
}

bool RunningOnWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

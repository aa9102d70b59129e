#include "vision/screen_capture_win32.h"

#include <cstring>

#include "platform/system_dll_win32.h"

namespace {

// Copies the screen rectangle into `bitmap` (of the rectangle's size). False without a DC.
bool CopyScreenInto(HDC screenDC, HBITMAP bitmap, int x, int y, int width, int height)
{
    HDC memoryDC = CreateCompatibleDC(screenDC);
    if (memoryDC == nullptr) {
        return false;
    }
    HGDIOBJ previous = SelectObject(memoryDC, bitmap);
    // Equal source and destination sizes: a straight copy, no scaling.
    StretchBlt(memoryDC, 0, 0, width, height, screenDC, x, y, width, height, SRCCOPY);
    SelectObject(memoryDC, previous);
    DeleteDC(memoryDC);
    return true;
}

}  // namespace

HBITMAP CaptureScreenBitmap(HDC screenDC, int x, int y, int width, int height)
{
    HBITMAP bitmap = CreateCompatibleBitmap(screenDC, width, height);
    if (bitmap != nullptr && !CopyScreenInto(screenDC, bitmap, x, y, width, height)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

bool ScreenCapture::Take(int left, int top, int width, int height)
{
    Release();
    m_screenDC = GetDC(nullptr);
    if (m_screenDC == nullptr) {
        Free();
        return false;
    }
    // The previous pass's bitmap and block are used again when the size is the same: making and
    // dropping them on every pass costs more than the whole recognition.
    BITMAP description{};
    if (m_bitmap != nullptr &&
        (GetObjectA(m_bitmap, sizeof(description), &description) == 0 || description.bmWidth != width ||
         description.bmHeight != height || !CopyScreenInto(m_screenDC, m_bitmap, left, top, width, height))) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    if (m_bitmap == nullptr) {
        m_bitmap = CaptureScreenBitmap(m_screenDC, left, top, width, height);
    }
    if (m_bitmap == nullptr || GetObjectA(m_bitmap, sizeof(description), &description) == 0 ||
        description.bmBitsPixel != 32 || description.bmWidth != width || description.bmHeight != height ||
        description.bmWidthBytes <= 0 || description.bmHeight <= 0) {
        Free();
        return false;
    }
    const SIZE_T size = static_cast<SIZE_T>(description.bmHeight) * static_cast<SIZE_T>(description.bmWidthBytes);
    if (m_block != nullptr && GlobalSize(m_block) != size) {
        GlobalFree(m_block);
        m_block = nullptr;
    }
    if (m_block == nullptr) {
        m_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    }
    void* pixels = m_block ? GlobalLock(m_block) : nullptr;
    if (pixels == nullptr) {
        Free();
        return false;
    }
    const LONG copied = GetBitmapBits(m_bitmap, static_cast<LONG>(size), pixels);
    m_image.width = description.bmWidth;
    m_image.height = description.bmHeight;
    m_image.widthBytes = description.bmWidthBytes;
    m_image.bitsPixel = description.bmBitsPixel;
    m_image.bits = static_cast<const std::uint8_t*>(pixels);
    if (copied <= 0 || static_cast<SIZE_T>(copied) != size || !m_image.Fits(size)) {
        Free();
        return false;
    }
    return true;
}

void ScreenCapture::Release()
{
    if (m_block != nullptr && m_image.bits != nullptr) {
        GlobalUnlock(m_block);
    }
    m_image = CaptureImage{};
    if (m_screenDC != nullptr) {
        ReleaseDC(nullptr, m_screenDC);
        m_screenDC = nullptr;
    }
}

void ScreenCapture::Free()
{
    Release();
    if (m_block != nullptr) {
        GlobalFree(m_block);
        m_block = nullptr;
    }
    if (m_bitmap != nullptr) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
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

#include "overlay/overlay_dlg_win32.h"

#include <windowsx.h>

#include "overlay/gdi_canvas_win32.h"
#include "overlay/guide_on_screen.h"
#include "overlay/hotkeys.h"
#include "res/resource.h"
#include "shell/message_log_win32.h"
#include "shell/robot_list_dlg_win32.h"
#include "platform/system_dll_win32.h"
#include "vision/table_snapshot.h"

COverlayDlg g_overlay;
std::int32_t g_hideAimLines = 0;
SharedValue<std::int32_t> g_plannerOn{0};
SharedShotPlan g_shotPlan;
std::string g_lastAimText = "no";
HWND g_hAimLabel = nullptr;
POINT g_pressPoint = {0, 0};
POINT g_releasePoint = {0, 0};
std::int32_t g_mainWindowShown = 1;

namespace {

class Win32HotkeyPlatform : public HotkeyPlatform {
public:
    void Log(const char* text) override { PutEditStatus(text); }
    void BringMainWindowToFront() override
    {
        SetForegroundWindow(g_hMainWnd);
        BringWindowToTop(g_hMainWnd);
    }
    void GetPointer(int* x, int* y) override
    {
        POINT p = {};
        GetCursorPos(&p);
        *x = p.x;
        *y = p.y;
    }
    void SetPointer(int x, int y) override { SetCursorPos(x, y); }
    void ShowMainWindow(bool show) override
    {
        if (g_pMainDlg != nullptr && g_pMainDlg->m_hWnd != nullptr) ShowWindow(g_pMainDlg->m_hWnd, show ? SW_SHOW : SW_HIDE);
    }
};

// Capture exclusion exists from Windows 10 2004 on; elsewhere the call fails and the overlay
// behaves as before (screen copies may then include its drawing).
void ExcludeFromScreenCopies(HWND window)
{
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == nullptr) return;
    using AffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    auto setAffinity = reinterpret_cast<AffinityFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowDisplayAffinity")));
    const DWORD kExcludeFromCapture = 0x11;
    if (setAffinity != nullptr) setAffinity(window, kExcludeFromCapture);
}

}  // namespace

COverlayDlg::COverlayDlg() : CDialog(IDD_OVERLAY) {}

BOOL COverlayDlg::PreTranslateMessage(MSG* message)
{
    if (IsEnterOrEscapeKeyDown(*message)) return TRUE;
    return CDialog::PreTranslateMessage(message);
}

BOOL COverlayDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    HMODULE user32 = LoadSystemLibrary(L"User32.DLL");
    const COLORREF key = GetSysColor(COLOR_BTNFACE);  // the colour the dialog erases with
    if (user32 != nullptr) {
        using LayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
        auto setLayered = reinterpret_cast<LayeredFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
        if (setLayered != nullptr) setLayered(m_hWnd, key, 0, LWA_COLORKEY);
        FreeLibrary(user32);
    }
    ExcludeFromScreenCopies(m_hWnd);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOOWNERZORDER);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltD, MOD_ALT, 'D')) PutEditStatus(kMsgRegisterAltDFailed);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltF, MOD_ALT, 'F')) PutEditStatus(kMsgRegisterAltFFailed);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltW, MOD_ALT, 'W')) PutEditStatus(kMsgRegisterAltWFailed);
    return TRUE;
}

const MessageMapEntry<COverlayDlg> COverlayDlg::kMessageMap[] = {
    {WM_PAINT, 0, 0, &COverlayDlg::OnPaint},
    {WM_LBUTTONDOWN, 0, 0, &COverlayDlg::OnLButtonDown},
    {WM_LBUTTONUP, 0, 0, &COverlayDlg::OnLButtonUp},
    {WM_HOTKEY, 0, 0, &COverlayDlg::OnHotkey},
};

bool COverlayDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    return DispatchMessageMap(this, kMessageMap, message, wParam, lParam, result);
}

bool COverlayDlg::OnPaint(WPARAM, LPARAM, INT_PTR& result)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    // The guide is in screen coordinates; the overlay may lie on a monitor away from the screen
    // origin (left of or above the primary one too), so its own corner becomes the origin.
    POINT corner = {0, 0};
    ClientToScreen(m_hWnd, &corner);
    SetViewportOrgEx(dc, -corner.x, -corner.y, nullptr);
    if (g_hideAimLines == 0) {
        const GuideFrame frame = GuideFrame::Read(g_snapshot);
        POINT pointer = {};
        GetCursorPos(&pointer);
        ShotPlan plan;
        const bool planned = g_plannerOn.Get() != 0 && g_shotPlan.Read(&plan);
        if (planned) plan = MapPlanToScreen(plan, ScreenMapping::Of(g_snapshot));
        const std::string label = PaintGuideOnDc(dc, frame, pointer.x, pointer.y, planned ? &plan : nullptr,
                                                 PlannerColours::Avoiding(GetSysColor(COLOR_BTNFACE)));
        if (label != g_lastAimText) {
            g_lastAimText = label;
            if (g_hAimLabel != nullptr) SetWindowTextA(g_hAimLabel, label.c_str());
        }
    }
    EndPaint(m_hWnd, &ps);
    result = 0;
    return true;
}

bool COverlayDlg::OnLButtonDown(WPARAM, LPARAM lParam, INT_PTR&)
{
    g_pressPoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return false;  // and on to default processing
}

bool COverlayDlg::OnLButtonUp(WPARAM, LPARAM lParam, INT_PTR&)
{
    g_releasePoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (g_releasePoint.x == g_pressPoint.x && g_releasePoint.y == g_pressPoint.y) PutEditStatus(kMsgClickOnGuide);
    return false;
}

// ALT+D and ALT+F put the pointer on the aim point; ALT+W shows or hides the main window and
// goes on to default processing too.
bool COverlayDlg::OnHotkey(WPARAM id, LPARAM, INT_PTR& result)
{
    Win32HotkeyPlatform platform;
    if (id == kHotkeyAltW) {
        ToggleMainWindow(g_mainWindowShown, platform);
        return false;
    }
    if (id != kHotkeyAltD && id != kHotkeyAltF) return false;
    PlacePointerOnAimPoint(g_snapshot, platform);
    result = 1;
    return true;
}

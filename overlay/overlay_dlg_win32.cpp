#include "overlay/overlay_dlg_win32.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "overlay/gdi_canvas_win32.h"
#include "overlay/guide_on_screen.h"
#include "overlay/guide_picture.h"
#include "overlay/hotkeys.h"
#include "overlay/plan_choices.h"
#include "res/resource.h"
#include "robot/vision_thread_win32.h"
#include "shell/message_log_win32.h"
#include "shell/robot_list_dlg_win32.h"
#include "platform/system_dll_win32.h"
#include "profile/soft_profile.h"
#include "vision/table_snapshot.h"

COverlayDlg g_overlay;
std::int32_t g_hideAimLines = 0;
SharedValue<std::int32_t> g_plannerOn{0};
SharedValue<std::int32_t> g_shapeLockOn{1};
SharedValue<std::int32_t> g_legalBalls{static_cast<std::int32_t>(LegalChoice::All)};
SharedValue<std::int32_t> g_sigmaMilliDegrees{static_cast<std::int32_t>(kSkilledSigmaDegrees * 1000.0)};
SharedValue<std::int32_t> g_nextShotTint{0};
SharedShotPlan g_shotPlan;
std::string g_lastAimText = "no";
HWND g_hAimLabel = nullptr;
POINT g_pressPoint = {0, 0};
POINT g_releasePoint = {0, 0};
std::int32_t g_mainWindowShown = 1;

namespace {

// Where the overlay lies, the colour it erases with and the player's settings of the drawing:
// when any of it changes, all of the window is drawn again.
struct OverlayView {
    POINT corner = {0, 0};  // the client area's top-left corner on the screen
    LONG width = 0, height = 0;
    COLORREF key = 0;
    GuideSettings settings;

    bool operator==(const OverlayView& o) const
    {
        return corner.x == o.corner.x && corner.y == o.corner.y && width == o.width && height == o.height &&
               key == o.key && settings == o.settings;
    }
};

// What the overlay shows (or will show once the invalidated area is painted), and the picture
// of the latest state, recorded into the other one and then swapped in. Both keep their memory.
GuidePicture g_shown, g_next;
OverlayView g_shownView;
bool g_shownValid = false;  // false until the first refresh, and while the window is hidden
HPEN g_guidePen = nullptr;   // one pen in the frame's colour, made again when that changes
std::uint32_t g_guidePenColour = 0;
std::vector<PixelRect> g_changed;
LRESULT g_paintCount = 0, g_refreshCount = 0;
AimPlacement g_placement;  // ALT+D waiting for a lock made where the pointer stands
ShotStepper g_stepper;     // ALT+S's place among the best shots
bool g_altSRegistered = false;
constexpr UINT_PTR kPlacementTimer = 1;

OverlayView CurrentView(HWND window)
{
    OverlayView view;
    ClientToScreen(window, &view.corner);
    RECT client = {};
    GetClientRect(window, &client);
    view.width = client.right - client.left;
    view.height = client.bottom - client.top;
    view.key = GetSysColor(COLOR_BTNFACE);
    view.settings = g_softProfile.m_guide;
    return view;
}

// The drawing's colours and width as the player set them, no colour equal to the colour key.
GuideStyle StyleOf(const OverlayView& view)
{
    return GuideStyle{PlannerColours::Of(view.settings.scheme).SteppedAsideFrom(view.key), view.settings.lineWidth};
}

HPEN GuidePen(std::uint32_t colour)
{
    if (g_guidePen == nullptr || g_guidePenColour != colour) {
        if (g_guidePen != nullptr) DeleteObject(g_guidePen);
        g_guidePen = CreatePen(PS_SOLID, 1, colour);
        g_guidePenColour = colour;
    }
    return g_guidePen;
}

// Click-through: a transparent layered window takes no mouse input at all, on drawn pixels
// either; the hotkeys, registered on the window, still reach it.
void ApplyClickThrough(HWND window, bool on)
{
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_EXSTYLE);
    const LONG_PTR wanted = on ? (style | WS_EX_TRANSPARENT) : (style & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
    if (wanted == style) return;
    SetWindowLongPtrA(window, GWL_EXSTYLE, wanted);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

// The changed area in client coordinates, cut to the client area (the boxes may reach the ends
// of the int range), as one region: one request to the system however many boxes there are.
void InvalidateChangedArea(HWND window, const OverlayView& view, const std::vector<PixelRect>& area)
{
    if (area.empty()) return;
    const auto client = [](int screen, LONG corner, LONG size) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{screen} - corner, 0, size));
    };
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region == nullptr) {
        InvalidateRect(window, nullptr, TRUE);  // no region to build: everything, as before
        return;
    }
    for (const PixelRect& r : area) {
        HRGN box = CreateRectRgn(client(r.left, view.corner.x, view.width), client(r.top, view.corner.y, view.height),
                                 client(r.right, view.corner.x, view.width),
                                 client(r.bottom, view.corner.y, view.height));
        if (box == nullptr) {
            InvalidateRect(window, nullptr, TRUE);
            DeleteObject(region);
            return;
        }
        CombineRgn(region, region, box, RGN_OR);
        DeleteObject(box);
    }
    InvalidateRgn(window, region, TRUE);
    DeleteObject(region);
}

UINT OverlayCountsMessage()
{
    static const UINT message = RegisterWindowMessageA(kOverlayCountsMessageName);
    return message;
}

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
    std::int32_t AskForLock() override { return AskRobotForLock(); }
    std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }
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

void ApplyGuideSettings()
{
    // The vision thread reads the switch on every lock: it holds at once, also during a run.
    g_shapeLockOn = g_softProfile.m_guide.shapeLock ? 1 : 0;
    g_legalBalls = static_cast<std::int32_t>(LegalChoiceOf(g_softProfile.m_guide.balls));
    g_sigmaMilliDegrees = static_cast<std::int32_t>(std::lround(SigmaDegreesOf(g_softProfile.m_guide.level) * 1000.0));
    g_stepper.SetFullStroke(g_softProfile.m_guide.fullStrokeTenths / 10.0);
    g_nextShotTint = g_softProfile.m_guide.nextShotTint ? 1 : 0;
    const HWND window = g_overlay.m_hWnd;
    if (window == nullptr) return;
    ApplyClickThrough(window, g_softProfile.m_guide.clickThrough);
    // The next refresh sees the new settings and draws all of the window in them.
    if (IsWindowVisible(window)) PostMessageA(window, OverlayRefreshMessage(), 0, 0);
}

void ApplyPlannerSwitch()
{
    const HWND window = g_overlay.m_hWnd;
    if (window == nullptr) return;
    const bool wanted = g_plannerOn.Get() != 0;
    if (wanted && !g_altSRegistered) {
        g_altSRegistered = RegisterHotKey(window, kHotkeyAltS, MOD_ALT, 'S') != FALSE;
        if (!g_altSRegistered) PutEditStatus(kMsgRegisterAltSFailed);
    } else if (!wanted && g_altSRegistered) {
        UnregisterHotKey(window, kHotkeyAltS);
        g_altSRegistered = false;
    }
}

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
    ApplyClickThrough(m_hWnd, g_softProfile.m_guide.clickThrough);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOOWNERZORDER);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltD, MOD_ALT, 'D')) PutEditStatus(kMsgRegisterAltDFailed);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltF, MOD_ALT, 'F')) PutEditStatus(kMsgRegisterAltFFailed);
    if (!RegisterHotKey(m_hWnd, kHotkeyAltW, MOD_ALT, 'W')) PutEditStatus(kMsgRegisterAltWFailed);
    g_altSRegistered = false;  // a new window: ALT+S follows 进阶辅助 from here (ApplyPlannerSwitch)
    return TRUE;
}

const MessageMapEntry<COverlayDlg> COverlayDlg::kMessageMap[] = {
    {WM_PAINT, 0, 0, &COverlayDlg::OnPaint},
    {WM_SHOWWINDOW, 0, 0, &COverlayDlg::OnShowWindow},
    {WM_LBUTTONDOWN, 0, 0, &COverlayDlg::OnLButtonDown},
    {WM_LBUTTONUP, 0, 0, &COverlayDlg::OnLButtonUp},
    {WM_HOTKEY, 0, 0, &COverlayDlg::OnHotkey},
    {WM_TIMER, 0, 0, &COverlayDlg::OnTimer},
};

bool COverlayDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    // Registered messages have no fixed number for the map.
    if (message == OverlayRefreshMessage()) return OnRefresh(wParam, lParam, result);
    if (message == OverlayCountsMessage()) return OnCounts(wParam, lParam, result);
    return DispatchMessageMap(this, kMessageMap, message, wParam, lParam, result);
}

void COverlayDlg::Refresh()
{
    const OverlayView view = CurrentView(m_hWnd);
    if (g_hideAimLines != 0) {
        g_next.RecordHidden();
    } else {
        const GuideFrame frame = GuideFrame::Read(g_snapshot);
        POINT pointer = {};
        GetCursorPos(&pointer);
        ShotPlan plan;
        const bool planned = g_plannerOn.Get() != 0 && g_shotPlan.Read(&plan);
        if (planned) plan = MapPlanToScreen(plan, ScreenMapping::Of(g_snapshot));
        g_next.Record(frame, pointer.x, pointer.y, planned ? &plan : nullptr, StyleOf(view));
    }
    if (!g_shownValid || !(view == g_shownView)) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        // Erasing fills with the colour key: the old drawing goes where it changed, and the
        // paint draws the new one there.
        ChangedArea(g_shown, g_next, &g_changed);
        InvalidateChangedArea(m_hWnd, view, g_changed);
    }
    std::swap(g_shown, g_next);
    g_shownView = view;
    g_shownValid = true;
    // The label follows the drawing; while the guide is hidden it keeps its last text.
    if (!g_shown.Hidden() && g_shown.Label() != g_lastAimText) {
        g_lastAimText = g_shown.Label();
        if (g_hAimLabel != nullptr) SetWindowTextA(g_hAimLabel, g_lastAimText.c_str());
    }
}

bool COverlayDlg::OnRefresh(WPARAM, LPARAM, INT_PTR&)
{
    ++g_refreshCount;
    // A lock has been published: ALT+D may have been waiting for it.
    if (g_placement.Waiting()) {
        Win32HotkeyPlatform platform;
        if (g_placement.Poll(g_snapshot, platform)) KillTimer(m_hWnd, kPlacementTimer);
    }
    // A hidden overlay (the robot stopped) neither draws nor writes the label; showing it
    // draws everything anew.
    if (IsWindowVisible(m_hWnd)) Refresh();
    return false;  // a posted notice: no result to store (which would be one more system request)
}

bool COverlayDlg::OnTimer(WPARAM id, LPARAM, INT_PTR&)
{
    if (id != kPlacementTimer) return false;
    KillTimer(m_hWnd, kPlacementTimer);
    Win32HotkeyPlatform platform;
    g_placement.Expire(g_snapshot, platform);  // no fresh lock in time: the one the snapshot holds
    if (IsWindowVisible(m_hWnd)) Refresh();
    return true;
}

bool COverlayDlg::OnShowWindow(WPARAM, LPARAM, INT_PTR&)
{
    g_shownValid = false;  // whatever it showed before, the next refresh draws all of it
    return false;
}

bool COverlayDlg::OnCounts(WPARAM which, LPARAM, INT_PTR& result)
{
    switch (which) {
    case kOverlayRefreshes: result = g_refreshCount + 1; break;
    case kRobotPasses: result = g_snapshot.passes.Get() + 1; break;
    case kRobotQuickLocks: result = g_snapshot.quickLocks.Get() + 1; break;
    default: result = g_paintCount + 1; break;
    }
    return true;
}

bool COverlayDlg::OnPaint(WPARAM, LPARAM, INT_PTR& result)
{
    ++g_paintCount;
    // The paint shows the state of this moment, as a paint always did: what changed since the
    // last refresh joins the area to paint before painting begins.
    Refresh();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    // The guide is in screen coordinates; the overlay may lie on a monitor away from the screen
    // origin (left of or above the primary one too), so its own corner becomes the origin.
    const POINT corner = g_shownView.corner;
    SetViewportOrgEx(dc, -corner.x, -corner.y, nullptr);
    if (!g_shown.Hidden()) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        const std::uint32_t penColour = StyleOf(g_shownView).colours.frame;
        HGDIOBJ oldPen = SelectObject(dc, GuidePen(penColour));
        GdiCanvas canvas(dc, penColour);
        g_shown.Replay(canvas, PixelRect{ps.rcPaint.left + corner.x, ps.rcPaint.top + corner.y,
                                         ps.rcPaint.right + corner.x, ps.rcPaint.bottom + corner.y});
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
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

// ALT+D and ALT+F put the pointer on the aim point, ALT+S on a best shot's; ALT+W shows or hides
// the main window and goes on to default processing too.
bool COverlayDlg::OnHotkey(WPARAM id, LPARAM, INT_PTR& result)
{
    Win32HotkeyPlatform platform;
    if (id == kHotkeyAltW) {
        ToggleMainWindow(g_mainWindowShown, platform);
        return false;
    }
    if (id == kHotkeyAltS) {
        // The plan as the overlay draws it: on the screen.
        ShotPlan plan;
        const bool planned = g_plannerOn.Get() != 0 && g_shotPlan.Read(&plan);
        if (planned) plan = MapPlanToScreen(plan, ScreenMapping::Of(g_snapshot));
        g_stepper.Press(planned ? &plan : nullptr, platform);
        if (IsWindowVisible(m_hWnd)) Refresh();
        result = 1;
        return true;
    }
    if (id != kHotkeyAltD && id != kHotkeyAltF) return false;
    g_placement.Press(g_snapshot, platform);
    if (g_placement.Waiting()) {
        SetTimer(m_hWnd, kPlacementTimer, kFreshLockWaitMs, nullptr);
    } else {
        KillTimer(m_hWnd, kPlacementTimer);
        // The pointer now stands on the aim point: the line takes its colour at once.
        if (IsWindowVisible(m_hWnd)) Refresh();
    }
    result = 1;
    return true;
}

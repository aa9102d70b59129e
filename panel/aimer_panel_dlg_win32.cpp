#include "panel/aimer_panel_dlg_win32.h"

#include <commctrl.h>

#include "aim/screen_mapping.h"
#include "overlay/guide_on_screen.h"
#include "overlay/overlay_dlg_win32.h"
#include "panel/panel_rules.h"
#include "profile/soft_profile.h"
#include "res/resource.h"
#include "shell/message_log_win32.h"
#include "shell/robot_list_dlg_win32.h"
#include "shell/shell_rules.h"
#include "vision/table_snapshot.h"

HWND g_hStartButton = nullptr;
HWND g_hStopButton = nullptr;
HWND g_hMouseLabel = nullptr;
std::string g_lastMouseText = "no";
SharedValue<std::int32_t> recognitionInterval{1};
VisionThread g_aimerThread;

namespace {

// The vision thread asks the overlay to refresh only when what it draws from changes; the
// options of the panel that change the drawing ask it themselves.
void RefreshOverlay()
{
    if (g_overlay.m_hWnd != nullptr) PostMessageA(g_overlay.m_hWnd, OverlayRefreshMessage(), 0, 0);
}

bool StartRealVisionThread(VisionThread& thread, const VisionThreadConfig& config)
{
    return thread.Start(config);
}

void SetButtons(bool running)
{
    EnableWindow(g_hStartButton, running ? FALSE : TRUE);
    EnableWindow(g_hStopButton, running ? TRUE : FALSE);
}

bool RobotRunning()
{
    return g_pfnStopRobot == StopAimerThread;
}

void SetProcessPriority(DWORD priorityClass)
{
    if (!SetPriorityClass(GetCurrentProcess(), priorityClass)) PutEditStatus(kMsgPriorityFailed);
}

// Stop's steps after the buttons: thread, status, stop routine, pointer timer, priority.
void ReturnToStoppedState(HWND panel)
{
    StopAimerThread();
    PutRobotStatus(0);
    g_pfnStopRobot = NoRobotStop;
    if (panel != nullptr) KillTimer(panel, kPointerTimerId);
    SetProcessPriority(NORMAL_PRIORITY_CLASS);
}

}  // namespace

bool (*g_pfnStartVisionThread)(VisionThread&, const VisionThreadConfig&) = StartRealVisionThread;

void StartAimerThread()
{
    VisionThreadConfig config;
    config.table = &g_snapshot;
    config.overlay = g_overlay.m_hWnd;
    config.putEditStatus = [](const char* text) { PutEditStatus(text); };
    config.recognitionInterval = &recognitionInterval;
    config.plannerOn = &g_plannerOn;
    config.shotPlan = &g_shotPlan;
    config.shapeLockOn = &g_shapeLockOn;
    config.legalBalls = &g_legalBalls;
    config.sigmaMilliDegrees = &g_sigmaMilliDegrees;
    config.nextShotTint = &g_nextShotTint;
    if (!g_pfnStartVisionThread(g_aimerThread, config)) {
        // A robot without its thread must not look as if it ran: back to the stopped state.
        PutEditStatus(kMsgCreateThreadFailed);
        ReturnToStoppedState(g_hStartButton != nullptr ? GetParent(g_hStartButton) : nullptr);
    }
}

void StopAimerThread()
{
    if (g_overlay.m_hWnd != nullptr) ShowWindow(g_overlay.m_hWnd, SW_HIDE);
    DockMainWindow(0);
    g_aimerThread.Stop();  // returns once the thread has ended; it does nothing more
    SetButtons(false);
}

CDialog* CreateAimerPanel()
{
    return new CAimerPanelDlg();
}

CAimerPanelDlg::CAimerPanelDlg() : CDialog(IDD_PANEL) {}

CAimerPanelDlg::~CAimerPanelDlg()
{
    if (RobotRunning()) {
        g_aimerThread.Stop();
        g_pfnStopRobot = NoRobotStop;
    }
}

BOOL CAimerPanelDlg::PreTranslateMessage(MSG* message)
{
    if (IsEnterOrEscapeKeyDown(*message)) return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CAimerPanelDlg::DoDataExchange(DataExchange& exchange)
{
    DDX_Control(exchange, IDC_SLIDER, m_slider);
}

BOOL CAimerPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    g_hStartButton = GetDlgItem(IDC_START);
    g_hStopButton = GetDlgItem(IDC_STOP);
    SetButtons(false);
    g_hAimLabel = GetDlgItem(IDC_AIM_LABEL);
    g_hMouseLabel = GetDlgItem(IDC_MOUSE_LABEL);

    if (g_overlay.Create(nullptr)) {
        MoveWindow(g_overlay.m_hWnd, 10, 10, 900, 800, TRUE);
        ShowWindow(g_overlay.m_hWnd, SW_HIDE);
        MoveWindow(g_overlay.m_hWnd, 5, 5, 800, 600, TRUE);
    }
    ApplyGuideSettings();  // as the main window read them at start

    const std::string email = g_softProfile.m_iniOk ? g_softProfile.m_iniEmail : g_softProfile.m_email;
    PutEditStatusColor(InstructionText(email), RGB(255, 0, 0));
    PutEditStatus(kInstructionsEnd);

    SendDlgItemMessageA(m_hWnd, IDC_TOPMOST, BM_SETCHECK, BST_CHECKED, 0);
    // The shot planner as the player left it (off unless qv.ini says "on").
    g_plannerOn = g_softProfile.ReadPlannerSwitch() ? 1 : 0;
    SendDlgItemMessageA(m_hWnd, IDC_PLANNER, BM_SETCHECK, g_plannerOn.Get() ? BST_CHECKED : BST_UNCHECKED, 0);
    ApplyPlannerSwitch();
    PutRobotStatus(0);
    m_slider.SetRange(kSliderMinimum, kSliderMaximum, TRUE);
    m_slider.SetTicFreq(1);
    m_slider.SetPos(kSliderInitial);
    return TRUE;
}

const MessageMapEntry<CAimerPanelDlg> CAimerPanelDlg::kMessageMap[] = {
    {WM_COMMAND, IDC_START, BN_CLICKED, &CAimerPanelDlg::OnStart},
    {WM_COMMAND, IDC_STOP, BN_CLICKED, &CAimerPanelDlg::OnStop},
    {WM_COMMAND, IDC_TOPMOST, BN_CLICKED, &CAimerPanelDlg::OnTopmostClicked},
    {WM_COMMAND, IDC_HIDE_LINES, BN_CLICKED, &CAimerPanelDlg::OnHideLinesClicked},
    {WM_COMMAND, IDC_PLANNER, BN_CLICKED, &CAimerPanelDlg::OnPlannerClicked},
    {WM_TIMER, 0, 0, &CAimerPanelDlg::OnTimer},
    {WM_NOTIFY, IDC_SLIDER, static_cast<UINT>(NM_CUSTOMDRAW), &CAimerPanelDlg::OnSliderCustomDraw},
};

bool CAimerPanelDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    return DispatchMessageMap(this, kMessageMap, message, wParam, lParam, result);
}

bool CAimerPanelDlg::OnStart(WPARAM, LPARAM, INT_PTR&)
{
    Sleep(100);
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (const char* refusal = StartCheckMessage(bits, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        MessageBoxA(g_hMainWnd, refusal, kMsgStartCaption, MB_ICONEXCLAMATION | MB_OK);
        return true;
    }
    SetButtons(true);
    if (g_pfnStopRobot != nullptr) g_pfnStopRobot();
    SetButtons(true);  // a robot stopped just now re-enabled Start
    PutRobotStatus(kAimingRobot);
    g_pfnStopRobot = StopAimerThread;
    DockMainWindow(IsChecked(IDC_TOPMOST) ? 0 : 2);
    SetTimer(m_hWnd, kPointerTimerId, kPointerTimerPeriod, nullptr);
    SetProcessPriority(HIGH_PRIORITY_CLASS);
    StartAimerThread();
    return true;
}

bool CAimerPanelDlg::OnStop(WPARAM, LPARAM, INT_PTR&)
{
    SetButtons(false);
    ReturnToStoppedState(m_hWnd);
    SetWindowTextA(g_hMouseLabel, kMouseLabelStopped);  // after the timer: it would overwrite it
    return true;
}

// Every timer message goes on to default processing as well.
bool CAimerPanelDlg::OnTimer(WPARAM id, LPARAM, INT_PTR&)
{
    if (id != kPointerTimerId) return false;
    POINT p = {};
    GetCursorPos(&p);
    // With 进阶辅助 the plan as the overlay draws it (on the screen): on a best shot's aim
    // pixel the label tells that shot's stroke.
    ShotPlan plan;
    const bool planned = g_plannerOn.Get() != 0 && g_shotPlan.Read(&plan);
    if (planned) plan = MapPlanToScreen(plan, ScreenMapping::Of(g_snapshot));
    const std::string text =
        MouseLabelText(p.x, p.y, planned ? &plan : nullptr, g_softProfile.m_guide.fullStrokeTenths / 10.0);
    if (text != g_lastMouseText) {
        g_lastMouseText = text;
        SetWindowTextA(g_hMouseLabel, text.c_str());
    }
    return false;
}

bool CAimerPanelDlg::OnTopmostClicked(WPARAM, LPARAM, INT_PTR&)
{
    if (RobotRunning()) DockMainWindow(IsChecked(IDC_TOPMOST) ? 0 : 2);
    return true;
}

bool CAimerPanelDlg::OnHideLinesClicked(WPARAM, LPARAM, INT_PTR&)
{
    if (RobotRunning()) {
        g_hideAimLines = IsChecked(IDC_HIDE_LINES) ? 1 : 0;
        RefreshOverlay();
    }
    return true;
}

// The planner's switch acts at once, running or not, and is remembered for the next start.
bool CAimerPanelDlg::OnPlannerClicked(WPARAM, LPARAM, INT_PTR&)
{
    const bool on = IsChecked(IDC_PLANNER);
    g_plannerOn = on ? 1 : 0;
    ApplyPlannerSwitch();
    g_softProfile.SavePlannerSwitch(on);
    RefreshOverlay();
    return true;
}

// Every drawing of the slider reads its position: the interval follows the slider.
bool CAimerPanelDlg::OnSliderCustomDraw(WPARAM, LPARAM, INT_PTR& result)
{
    const int pos = m_slider.GetPos();
    SetDlgItemTextA(m_hWnd, IDC_SPEED_LABEL, SliderText(pos).c_str());
    recognitionInterval = pos;
    result = CDRF_DODEFAULT;
    return true;
}

bool CAimerPanelDlg::IsChecked(int id) const
{
    return SendDlgItemMessageA(m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

/*
 * Runs the main window. The application's InitInstance shows CRobotListDlg modally, and the
 * program ends when that window closes. OnInitDialog stops at once if another window carries the
 * instance property. Otherwise it marks its own window, registers the log control for appends,
 * reads the settings, runs the optional online hook and places the optional panel dialog over the
 * frame control. Function pointers set elsewhere and the globals for the main window and the
 * status label connect the window to the rest of the program. The message map handles icon
 * painting, status colours, the blocked Move command and the About and Settings items.
 */
#include "shell/robot_list_dlg_win32.h"

#include <commctrl.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "profile/soft_profile.h"
#include "res/resource.h"
#include "shell/about_box_win32.h"
#include "shell/settings_dlg_win32.h"
#include "shell/shell_rules.h"
#include "platform/system_dll_win32.h"

CRobotListDlg* g_pMainDlg = nullptr;
HWND g_hMainWnd = nullptr;
HWND g_hStatusLabel = nullptr;
int g_robotStatus = kNoRobot;
// Set to NoRobotStop during initialisation, so from then on callers always have a function to
// call.
void (*g_pfnStopRobot)() = nullptr;
const std::string g_instancePropName = STARDUST_INSTANCE_PROPERTY;
void (*g_pfnStartOnline)() = nullptr;
CDialog* (*g_pfnCreatePanel)() = nullptr;
void (*g_pfnApplyGuideSettings)() = nullptr;

void NoRobotStop() {}

namespace {

BOOL CALLBACK FindInstanceProc(HWND window, LPARAM lParam)
{
    // Matches only the exact value 1, which SetPropA stores below. EnumWindows visits top-level
    // windows only, and the main window is one.
    if (GetPropA(window, g_instancePropName.c_str()) == reinterpret_cast<HANDLE>(1)) {
        *reinterpret_cast<HWND*>(lParam) = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// The guide's settings as qv.ini keeps them; a refused value is told in the message log.
void ReadGuideSettingsAtStart()
{
    std::vector<std::string> refusals;
    g_softProfile.ReadGuideSettings(&refusals);
    // Each refusal goes to the message log, so the log must be registered before this runs.
    for (const std::string& line : refusals) PutEditStatus(line);
}

// 设置… beside 关于: added here, so that the menu of the template stays the one item it has.
void AddSettingsMenuItem(HWND window)
{
    HMENU menu = GetMenu(window);
    // A window without a menu gets no Settings item.
    if (menu == nullptr) return;
    AppendMenuA(menu, MF_STRING, IDM_SETTINGS, kMenuSettings);
    DrawMenuBar(window);
}

}  // namespace

void LoadShellControls()
{
    // Must run before any template holding a RICHEDIT control is created, since its controls are
    // made during dialog creation.
    LoadSystemLibrary(L"riched32.dll");  // registers the "RICHEDIT" class
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

BOOL CRobotApp::InitInstance()
{
    LoadShellControls();
    // The dialog lives in this stack frame; the globals pointing at it are cleared as soon as
    // DoModal returns.
    CRobotListDlg dialog;
    m_pMainWnd = &dialog;
    g_pMainDlg = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    g_pMainDlg = nullptr;
    // RunShellApp ignores the result.
    return FALSE;
}

CRobotListDlg::CRobotListDlg() : CDialog(IDD_MAIN)
{
    // LR_DEFAULTSIZE loads the large icon size, and the same handle serves as both big and small
    // icon.
    m_hIcon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 0, 0,
                                            LR_DEFAULTSIZE));
}

CRobotListDlg::~CRobotListDlg()
{
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

void CRobotListDlg::DoDataExchange(DataExchange& exchange) { DDX_Control(exchange, IDC_MESSAGE_LOG, m_log); }

BOOL CRobotListDlg::OnInitDialog()
{
    // The base binds m_log, which is used further down.
    CDialog::OnInitDialog();
    // Seeds rand for the rest of the program.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    HWND running = nullptr;
    EnumWindows(FindInstanceProc, reinterpret_cast<LPARAM>(&running));
    if (running != nullptr) {
        // Another instance runs: bring it forward, also from hidden, and leave silently.
        ShowWindow(running, SW_SHOWNORMAL);
        SetForegroundWindow(running);
        // DialogProc then destroys the window before it is shown, and DoModal returns IDCANCEL.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // Set only after the search, so this instance never finds itself.
    SetPropA(m_hWnd, g_instancePropName.c_str(), reinterpret_cast<HANDLE>(1));

    RECT frame;
    ::GetWindowRect(GetDlgItem(IDC_PANEL_FRAME), &frame);
    // The frame's rectangle in the dialog's client coordinates, taken before the panel covers it.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);

    g_pfnStopRobot = NoRobotStop;
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Must be set before DockMainWindow, which reads it; mode 0 makes the window topmost at its
    // docked place.
    g_hMainWnd = m_hWnd;
    DockMainWindow(0);

    m_log.SetReadOnly(TRUE);
    m_log.LimitText(static_cast<long>(kLogTextLimit));
    m_log.SetSel(-1, -1);
    m_log.SetBackgroundColor(kLogBackground);
    // Registered after binding, so the captured handle is the control's.
    SetMessageLog(&m_log);
    g_hStatusLabel = GetDlgItem(IDC_ROBOT_STATUS);

    g_softProfile.ReadIni(m_hWnd);
    // Runs after SetMessageLog, so refusals appear on screen as well as in the file.
    ReadGuideSettingsAtStart();
    if (g_pfnStartOnline != nullptr) {
        g_pfnStartOnline();
    }
    char caption[CSoftProfile::kText * 2];
    g_softProfile.FormatCaption(caption, sizeof caption);
    SetWindowTextA(m_hWnd, caption);

    AddSettingsMenuItem(m_hWnd);
    if (g_pfnCreatePanel != nullptr) {
        m_panel.reset(g_pfnCreatePanel());
        // A panel that cannot be created is kept by the object but never positioned or shown.
        if (m_panel != nullptr && m_panel->Create(m_hWnd)) {
            MoveWindow(m_panel->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       TRUE);
            ShowWindow(m_panel->m_hWnd, SW_SHOW);
        }
    }
    return TRUE;
}

BOOL CRobotListDlg::DestroyWindow()
{
    g_softProfile.OpenRandomPage();
    // The log is unregistered before its window goes, so appends from other threads find no target
    // rather than a dying handle.
    if (g_pLogCtrl == &m_log) {
        SetMessageLog(nullptr);
    }
    const HWND window = m_hWnd;
    const BOOL destroyed = CDialog::DestroyWindow();
    // Cleared only if the globals still name this window.
    if (g_hMainWnd == window) {
        g_hMainWnd = nullptr;
        g_hStatusLabel = nullptr;
    }
    return destroyed;
}

BOOL CRobotListDlg::PreTranslateMessage(MSG* message)
{
    if (IsEnterOrEscapeKeyDown(*message)) {
        return TRUE;  // neither key ends the window
    }
    return CDialog::PreTranslateMessage(message);
}

const MessageMapEntry<CRobotListDlg> CRobotListDlg::kMessageMap[] = {
    {WM_PAINT, 0, 0, &CRobotListDlg::OnPaint},
    {WM_QUERYDRAGICON, 0, 0, &CRobotListDlg::OnQueryDragIcon},
    {WM_CTLCOLORSTATIC, 0, 0, &CRobotListDlg::OnCtlColor},
    {WM_SYSCOMMAND, 0, 0, &CRobotListDlg::OnSysCommand},
    {WM_COMMAND, IDM_ABOUT, 0, &CRobotListDlg::OnAbout},
    {WM_COMMAND, IDM_SETTINGS, 0, &CRobotListDlg::OnSettings},
};

bool CRobotListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    return DispatchMessageMap(this, kMessageMap, message, wParam, lParam, result);
}

bool CRobotListDlg::OnPaint(WPARAM, LPARAM, INT_PTR& result)
{
    // Only the minimised window is painted here; false leaves normal painting to the default
    // handling.
    if (!IsIconic(m_hWnd)) {
        return false;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The icon's top-left corner is worked out from the client size and the system icon size.
    const DockPoint origin = CentredIconOrigin(client.right - client.left, client.bottom - client.top,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(dc, origin.x, origin.y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    result = 0;
    return true;
}

bool CRobotListDlg::OnQueryDragIcon(WPARAM, LPARAM, INT_PTR& result)
{
    result = reinterpret_cast<INT_PTR>(m_hIcon);
    return true;
}

bool CRobotListDlg::OnCtlColor(WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    const HWND control = reinterpret_cast<HWND>(lParam);
    const HDC dc = reinterpret_cast<HDC>(wParam);
    // Each static gets the default brush. Because WM_CTLCOLORSTATIC returns its value directly,
    // this brush is what the control receives, and only the status label's colours change.
    result = DefWindowProcA(m_hWnd, WM_CTLCOLORSTATIC, wParam, lParam);  // the default brush
    if (GetDlgCtrlID(control) == IDC_ROBOT_STATUS) {
        // g_robotStatus is the value PutRobotStatus last stored.
        SetBkColor(dc, g_robotStatus != kNoRobot ? kStatusRunningBackground : kStatusIdleBackground);
        SetTextColor(dc, kStatusText);
    }
    return true;
}

bool CRobotListDlg::OnSysCommand(WPARAM wParam, LPARAM, INT_PTR& result)
{
    // Only the exact Move command from the system menu is eaten; returning true with 0 keeps
    // default handling from starting a keyboard move.
    if (wParam != SC_MOVE) {
        return false;  // dragging the caption (SC_MOVE with a hit-test code) still moves
    }
    result = 0;
    return true;
}

bool CRobotListDlg::OnAbout(WPARAM, LPARAM, INT_PTR& result)
{
    // Win32 runs its own modal loop here, so RoutePreTranslate is not consulted while the box is
    // open.
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), m_hWnd, AboutDlgProc, 0);
    result = 0;
    return true;
}

bool CRobotListDlg::OnSettings(WPARAM, LPARAM, INT_PTR& result)
{
    // Passes the apply hook as it is set at the moment of the click.
    RunSettingsDialog(m_hWnd, g_pfnApplyGuideSettings);
    result = 0;
    return true;
}

void PutRobotStatus(int robotKind)
{
    char text[64];
    // The returned code is kept for OnCtlColor's choice of background; setting the label's text
    // repaints it.
    g_robotStatus = RobotStatusText(robotKind, text, sizeof text);
    SetWindowTextA(g_hStatusLabel, text);
}

void DockMainWindow(int mode)
{
    // Only mode 0 (topmost) and mode 2 (not topmost) do anything.
    if (mode != 0 && mode != 2) {
        return;
    }
    RECT window;
    GetWindowRect(g_hMainWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const DockPoint dock = DockPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width);
    SetWindowPos(g_hMainWnd, mode == 0 ? HWND_TOPMOST : HWND_NOTOPMOST, dock.x, dock.y, width, height,
                 SWP_NOSIZE | SWP_NOOWNERZORDER);
    // Already at the docked position, so no move is needed.
    if (window.left == dock.x && window.top == dock.y) {
        return;
    }
    // Hidden, moved without a repaint and shown again, so the window appears at the docked
    // position in one step.
    ShowWindow(g_hMainWnd, SW_HIDE);
    MoveWindow(g_hMainWnd, dock.x, dock.y, width, height, FALSE);
    ShowWindow(g_hMainWnd, SW_SHOWNORMAL);
}

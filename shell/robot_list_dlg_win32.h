#pragma once
// The application object and the main window: a narrow, always-on-top window docked at the
// right screen edge with the control panel, the robot status label and the message log.
#include <windows.h>

#include <memory>
#include <string>

#include "shell/dialog_win32.h"
#include "shell/message_log_win32.h"

class CRobotApp : public CShellApp {
public:
    BOOL InitInstance() override;
};

class CRobotListDlg : public CDialog {
public:
    CRobotListDlg();
    ~CRobotListDlg() override;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* message) override;

    HICON m_hIcon = nullptr;
    CMyRichEditCtrl m_log;
    // The robot control panel, made by the panel factory when one is installed.
    std::unique_ptr<CDialog> m_panel;

protected:
    void DoDataExchange(DataExchange& exchange) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    bool OnPaint(WPARAM, LPARAM, INT_PTR& result);
    bool OnQueryDragIcon(WPARAM, LPARAM, INT_PTR& result);
    bool OnCtlColor(WPARAM, LPARAM, INT_PTR& result);
    bool OnSysCommand(WPARAM, LPARAM, INT_PTR& result);
    bool OnAbout(WPARAM, LPARAM, INT_PTR& result);
    bool OnSettings(WPARAM, LPARAM, INT_PTR& result);
    static const MessageMapEntry<CRobotListDlg> kMessageMap[];
};

// Loads the rich-edit and trackbar window classes.
void LoadShellControls();

// Main-window services used by the other parts.
void PutRobotStatus(int robotKind);
void DockMainWindow(int mode);
void NoRobotStop();

extern CRobotListDlg* g_pMainDlg;
extern HWND g_hMainWnd;
extern HWND g_hStatusLabel;
extern int g_robotStatus;
extern void (*g_pfnStopRobot)();
extern const std::string g_instancePropName;

// Seams for the parts that come with their own work: the online configuration's start
// (run right after ReadIni) and the robot control panel's factory (a new, not yet created
// panel dialog, which the main window creates over its frame and owns). Null: not present.
extern void (*g_pfnStartOnline)();
extern CDialog* (*g_pfnCreatePanel)();
// The overlay's taking of changed guide settings (run after the settings window saved them).
extern void (*g_pfnApplyGuideSettings)();

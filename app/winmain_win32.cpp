// The program's entry point: the one application object and WinMain.
#include <windows.h>

#include "overlay/overlay_dlg_win32.h"
#include "panel/aimer_panel_dlg_win32.h"
#include "profile/online_win32.h"
#include "profile/soft_profile.h"
#include "shell/message_log_win32.h"
#include "shell/robot_list_dlg_win32.h"
#include "platform/system_dll_win32.h"

CRobotApp theApp;

namespace {

// The online configuration reports to the message log and runs the upgrade notice.
void StartOnlineWithShell()
{
    InstallOnlineServices([](const char* text) { PutEditStatusFmt("%s\r\n", text); },
                          [] { g_softProfile.ShowUpgradeNotice(); });
    g_softProfile.StartOnline();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Before anything loads a DLL: system DLLs come from the system folder, never from the
    // program's own folder (where anyone could have left a file of the same name).
    RestrictDllSearchToSystemFolder();
    g_pfnCreatePanel = CreateAimerPanel;  // the robot control panel inside the main window
    g_pfnStartOnline = StartOnlineWithShell;
    g_pfnApplyGuideSettings = ApplyGuideSettings;  // the settings window's choice, at once
    const int result = RunShellApp(instance);
    StopOnline();  // exit is never held up by a download under way
    return result;
}

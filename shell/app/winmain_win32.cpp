// The program's entry point: the one application object and WinMain.
#include <windows.h>

#include "panel/aimer_panel_dlg_win32.h"
#include "shell/robot_list_dlg_win32.h"

CRobotApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_pfnCreatePanel = CreateAimerPanel;  // the robot control panel inside the main window
    return RunShellApp(instance);
}

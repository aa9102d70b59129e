// The program's entry point: the one application object and WinMain.
#include <windows.h>

#include "shell/robot_list_dlg_win32.h"

CRobotApp theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunShellApp(instance); }

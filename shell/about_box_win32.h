#pragma once
// The About box (template 100): name and version, rights line, e-mail and the home page as a link.
#include <windows.h>

#include "shell/hyperlink_static_win32.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The About box's link object: made on first showing and kept for later ones.
extern CHyperLinkStatic* g_pAboutLink;

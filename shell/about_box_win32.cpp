/*
 * Fills the about dialog when it opens with the shown name and version, a rights line with a year,
 * the email and the homepage (also handed to ShowDialogLink), and ends the box on OK or Cancel.
 */
#include "shell/about_box_win32.h"

#include <cstdio>

#include "profile/soft_profile.h"
#include "res/resource.h"

CHyperLinkStatic* g_pAboutLink = nullptr;

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        const ShownIdentity shown = g_softProfile.Shown();
        // Room for two texts of kText plus the joining space and the terminator; snprintf cuts
        // anything longer.
        char line[CSoftProfile::kText * 2 + 2];
        std::snprintf(line, sizeof line, "%s %s", shown.name, shown.version);
        SetDlgItemTextA(dialog, IDC_ABOUT_NAME, line);
        int year = g_softProfile.m_startTime.wYear;
        if (year == 0) {  // the online start has not stamped the start time (yet)
            SYSTEMTIME now;
            GetLocalTime(&now);
            year = now.wYear;
        }
        FormatRightsLine(year, shown.studio, line, sizeof line);
        SetDlgItemTextA(dialog, IDC_ABOUT_RIGHTS, line);
        SetDlgItemTextA(dialog, IDC_ABOUT_EMAIL, shown.email);
        SetDlgItemTextA(dialog, IDC_ABOUT_HOMEPAGE, shown.homepage);
        ShowDialogLink(g_pAboutLink, GetDlgItem(dialog, IDC_ABOUT_HOMEPAGE), shown.homepage);
        return TRUE;
    }
    // Every other message reports as handled only when EndBoxOnOkOrCancel takes it.
    return EndBoxOnOkOrCancel(dialog, message, wParam) ? TRUE : FALSE;
}

/*
 * Handles the forced upgrade. It opens the download page, marks the notice as shown, logs the
 * notice with the address, and shows the upgrade dialog modally over the main window. After a 100
 * ms pause it posts a cancel command to that window. The dialog procedure fills the notice and
 * address from the constants and the profile's page, and sets up the link through the shared
 * g_pUpgradeLink.
 */
#include "shell/upgrade_notice_win32.h"

#include <string>

#include "profile/soft_profile.h"
#include "res/resource.h"
#include "shell/message_log_win32.h"

CHyperLinkStatic* g_pUpgradeLink = nullptr;

void CSoftProfile::ShowUpgradeNotice()
{
    const std::string text = std::string(kUpgradeLogText) + kUpgradeAddressCaption + m_srvSoftPage;
    OpenPage(m_srvSoftPage);
    m_upgradeShown = 1;
    PutEditStatusFmt("%s\r\n", text.c_str());
    const HWND owner = static_cast<HWND>(m_hMainWnd);
    // DialogBoxParamA blocks here until UpgradeDlgProc ends the box on OK or Cancel.
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_UPGRADE), owner, UpgradeDlgProc, 0);
    m_platform.SleepMs(100);
    // PostMessageA queues the command instead of sending it, so the main window handles it later
    // in its own message loop.
    PostMessageA(owner, WM_COMMAND, IDCANCEL, 0);
}

INT_PTR CALLBACK UpgradeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        MessageBeep(MB_ICONASTERISK);
        SetDlgItemTextA(dialog, IDC_UPGRADE_NOTICE, kUpgradeNoticeText);
        const std::string address = std::string(kUpgradeAddressCaption) + g_softProfile.m_srvSoftPage + "\r\n";
        SetDlgItemTextA(dialog, IDC_UPGRADE_ADDRESS, address.c_str());
        ShowDialogLink(g_pUpgradeLink, GetDlgItem(dialog, IDC_UPGRADE_LINK), g_softProfile.m_srvSoftPage);
        return TRUE;
    }
    // For messages other than OK or Cancel this returns FALSE, which leaves them to the default
    // dialog handling.
    return EndBoxOnOkOrCancel(dialog, message, wParam) ? TRUE : FALSE;
}

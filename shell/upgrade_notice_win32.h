#pragma once
// The forced upgrade notice (dialog 264), shown by the online thread when the server has a
// newer version; CSoftProfile::ShowUpgradeNotice is defined with it.
#include <windows.h>

#include "shell/hyperlink_static_win32.h"

INT_PTR CALLBACK UpgradeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The upgrade dialog's link object: made on first showing and kept.
extern CHyperLinkStatic* g_pUpgradeLink;

inline constexpr char kUpgradeLogText[] =
    "本软件需要升级才能继续使用，因为软件已有新版本!\r\n请确认后进入如下所示的官方下载页面下载最新版软件!\r\n";
inline constexpr char kUpgradeNoticeText[] =
    "本软件需要升级才能继续使用，因为软件已有新版本!\n请确认后进入如下所示的官方下载页面下载最新版软件!";
inline constexpr char kUpgradeAddressCaption[] = "最新版软件下载地址: \r\n";

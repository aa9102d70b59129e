#pragma once
// Finding and reading the running assistant's windows from another process: the driver and
// the end-to-end tests share these.
#include <windows.h>

#include <string>
#include <vector>

#include "overlay/overlay_dlg_win32.h"
#include "res/resource.h"

// The main window carries this property (its single-instance marker).
inline constexpr char kAssistantInstanceProperty[] = STARDUST_INSTANCE_PROPERTY;

inline HWND FindAssistantMainWindow()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM param) CALLBACK -> BOOL {
            if (GetPropA(w, kAssistantInstanceProperty) == nullptr) return TRUE;
            *reinterpret_cast<HWND*>(param) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A control anywhere below `parent` (the panel's controls lie inside the panel dialog).
inline HWND FindControlById(HWND parent, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetDlgCtrlID(w) != s->id) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A visible message box of the program: a dialog owned by its main window.
inline HWND FindOwnedMessageBox(HWND main)
{
    struct Search {
        HWND main, found;
    } search{main, nullptr};
    EnumWindows(
        [](HWND w, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            char cls[64] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (std::string(cls) != "#32770" || GetWindow(w, GW_OWNER) != s->main || !IsWindowVisible(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window's text (GBK). Asked with a generous buffer: some controls report no length
// across processes.
inline std::string ReadWindowText(HWND window)
{
    std::vector<char> text(1 << 20, '\0');
    DWORD_PTR copied = 0;
    if (window == nullptr || !SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                                                  SMTO_ABORTIFHUNG, 5000, &copied))
        return "";
    text.back() = '\0';
    return text.data();
}

// The message box's caption and texts, separated by '\n'; "" when there is none.
inline std::string ReadMessageBox(HWND main)
{
    HWND box = FindOwnedMessageBox(main);
    if (box == nullptr) return "";
    std::string text = ReadWindowText(box) + "\n";
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (std::string(cls) == "Static") text += ReadWindowText(child);
    }
    return text;
}

// The assistant's overlay: the one layered top-level window of the main window's process.
inline HWND FindAssistantOverlay(HWND main)
{
    struct Search {
        DWORD process;
        HWND found;
    } search{0, nullptr};
    GetWindowThreadProcessId(main, &search.process);
    EnumWindows(
        [](HWND w, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process != s->process || (GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// How often the overlay has painted and how many refresh requests it has handled (the vision
// thread asks only when what it shows has changed), and how many passes and quick locks the
// robot has made; false when the overlay does not answer.
struct RobotCounts {
    long long paints = -1, refreshes = -1, passes = -1, quickLocks = -1;
};
inline bool ReadOverlayCounts(HWND overlay, RobotCounts* counts)
{
    const UINT message = RegisterWindowMessageA(kOverlayCountsMessageName);
    const WPARAM which[4] = {kOverlayPaints, kOverlayRefreshes, kRobotPasses, kRobotQuickLocks};
    long long* into[4] = {&counts->paints, &counts->refreshes, &counts->passes, &counts->quickLocks};
    for (int i = 0; i < 4; ++i) {
        DWORD_PTR answer = 0;
        if (overlay == nullptr || !SendMessageTimeoutA(overlay, message, which[i], 0, SMTO_ABORTIFHUNG, 5000, &answer) ||
            answer == 0)
            return false;
        *into[i] = static_cast<long long>(answer) - 1;
    }
    return true;
}

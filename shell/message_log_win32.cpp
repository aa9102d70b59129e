/*
 * Carries log text from any thread to the rich-edit control on the user-interface thread. Each
 * append is first written to the log file. It is then packed into an AppendRequest and sent with a
 * registered message to the control handle kept in an atomic. The control's WindowProc recognises
 * that message, and OnAppend trims the oldest text, moves the caret to the end, sets the colour
 * and inserts. The same control shows a right-click menu whose items are greyed for the selection,
 * read-only and undo state, and most of its commands run through the control's own procedure.
 */
#include "shell/message_log_win32.h"

#include <richedit.h>
#include <windowsx.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "profile/gbk_text.h"
#include "profile/soft_profile.h"
#include "shell/shell_rules.h"

// Lives on the sender's stack. It stays valid because SendMessageA waits until OnAppend returns,
// so the text pointer must not be kept beyond that.
struct AppendRequest {
    const char* text;
    bool coloured;
    COLORREF colour;
};

namespace {

// The control's handle is what other threads use; they never touch the object itself.
std::atomic<HWND> g_logWindow{nullptr};

UINT AppendMessage()
{
    // Registered once, on first use; every window in the system receives the same number for this
    // name.
    static const UINT message = RegisterWindowMessageA("sdMessageLogAppend");
    return message;
}

void Append(const std::string& text, bool coloured, COLORREF colour)
{
    // The file is written first, so text still reaches the log file when there is no control.
    g_softProfile.WriteLog(text.c_str());
    const HWND window = g_logWindow.load();
    AppendRequest request{text.c_str(), coloured, colour};
    // Carried out on the user-interface thread; a stale or foreign handle answers 0.
    if (window == nullptr ||
        SendMessageA(window, AppendMessage(), 0, reinterpret_cast<LPARAM>(&request)) != 1) {
        // Only OnAppend answers 1; any other answer, or no window at all, adds the failure line to
        // the file.
        g_softProfile.WriteLog(kPutEditStatusFailure);
    }
}

}  // namespace

CMyRichEditCtrl* g_pLogCtrl = nullptr;

void SetMessageLog(CMyRichEditCtrl* log)
{
    g_pLogCtrl = log;
    // The handle is read at registration, so the control must already have its window when it is
    // registered.
    g_logWindow.store(log != nullptr ? log->m_hWnd : nullptr);
}

void PutEditStatus(std::string text) { Append(text, false, 0); }

void PutEditStatusFmt(const char* format, ...)
{
    char buffer[kPutEditStatusFmtBuffer];
    va_list args;
    va_start(args, format);
    // Formatted into a stack buffer of kPutEditStatusFmtBuffer bytes.
    FormatCut(buffer, sizeof buffer, format, args);
    va_end(args);
    PutEditStatus(buffer);
}

void PutEditStatusColor(std::string text, COLORREF colour) { Append(text, true, colour); }

BOOL CMyRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    // EM_SETREADONLY answers 0 on failure; m_bReadOnly then keeps its old value, so the menu still
    // matches the control.
    if (SendMessageA(m_hWnd, EM_SETREADONLY, readOnly, 0) == 0) {
        return FALSE;
    }
    m_bReadOnly = readOnly;
    return TRUE;
}

HMENU CMyRichEditCtrl::BuildContextMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kUndo, "撤销(&U)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kCut, "剪切(&T)");
    AppendMenuA(menu, MF_STRING, kCopy, "复制(&C) ");
    AppendMenuA(menu, MF_STRING, kPaste, "粘帖(&P) ");
    AppendMenuA(menu, MF_STRING, kDelete, "删除(&D) ");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kSelectAll, "全选(&A) ");
    AppendMenuA(menu, MF_STRING, kClearScreen, "清除屏幕(&Q)");
    auto grey = [menu](UINT id) { EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED); };
    // Greying one entry twice has no further effect. Example: read-only with a selection greys
    // cut, delete, paste and undo, while copy stays enabled.
    if (GetSelectionType() == SEL_EMPTY) {
        grey(kCopy);
        grey(kCut);
        grey(kDelete);
    }
    if (m_bReadOnly) {
        grey(kPaste);
        grey(kCut);
        grey(kUndo);
        grey(kDelete);
    }
    if (!CanUndo()) {
        grey(kUndo);
    }
    return menu;
}

void CMyRichEditCtrl::OnRButtonDown(UINT, POINT point)
{
    // Focus comes first, so the selection and the menu's commands belong to this control.
    SetFocus(m_hWnd);
    HMENU menu = BuildContextMenu();
    ClientToScreen(m_hWnd, &point);
    // With this control as the menu's owner, the chosen item arrives as WM_COMMAND with lParam 0,
    // which WindowProc passes to OnMenuCommand.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

bool CMyRichEditCtrl::OnMenuCommand(UINT command)
{
    switch (command) {
    case kUndo:
        // Default sends straight to the control's own procedure and bypasses WindowProc.
        Default(EM_UNDO, 0, 0);
        return true;
    case kCut:
        Default(WM_CUT, 0, 0);
        return true;
    case kCopy:
        Default(WM_COPY, 0, 0);
        return true;
    case kPaste:
        Default(WM_PASTE, 0, 0);
        return true;
    case kDelete:
        // Replacing the selection with empty text deletes it without using the clipboard; FALSE
        // makes the deletion impossible to undo.
        ReplaceSel("", FALSE);
        return true;
    case kSelectAll:
        SetSel(0, -1);
        return true;
    case kClearScreen:
        SetSel(0, -1);
        ReplaceSel("", FALSE);
        return true;
    default:
        return false;
    }
}

LRESULT CMyRichEditCtrl::OnAppend(const AppendRequest& request)
{
    // LogTrimCount gives how many leading characters to drop for the current length; 0 keeps
    // everything.
    const unsigned removed = LogTrimCount(static_cast<unsigned>(GetTextLength()));
    if (removed != 0) {
        SetSel(0, static_cast<long>(removed));
        ReplaceSel("", FALSE);
    }
    // The caret moves to the end before the colour is set, so the colour applies where the new
    // text goes.
    SetSel(-1, -1);
    if (request.coloured) {
        SetInsertionColour(request.colour);
        SetSel(-1, -1);
    }
    ReplaceSel(request.text, FALSE);
    SetSel(-1, -1);
    // Posted, so the scroll to the bottom runs after this append has returned to the sender.
    PostMessageA(m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    return 1;
}

LRESULT CMyRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tested before the switch because a registered message number is not a constant.
    if (message == AppendMessage()) {
        return OnAppend(*reinterpret_cast<const AppendRequest*>(lParam));
    }
    switch (message) {
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;  // not passed on
    case WM_COMMAND:
        // lParam 0 marks a menu command rather than a notification from a child control.
        if (lParam == 0 && OnMenuCommand(LOWORD(wParam))) {
            return 0;
        }
        break;
    case WM_DESTROY:
        // Unregisters only if this control is still the registered target.
        if (g_pLogCtrl == this) {
            SetMessageLog(nullptr);  // late appends find no control
        }
        break;
    default:
        break;
    }
    return Default(message, wParam, lParam);
}

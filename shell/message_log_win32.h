#pragma once
// The message log: a read-only rich-edit control in the main window that every part of the
// program reports to, and the three append operations, callable from any thread.
#include <windows.h>

#include <string>

#include "shell/dialog_win32.h"

class CMyRichEditCtrl : public CRichEditControl {
public:
    // Context-menu commands.
    enum : UINT { kUndo = 101, kCut, kCopy, kPaste, kDelete, kSelectAll, kClearScreen };

    BOOL SetReadOnly(BOOL readOnly);
    // The context menu with its greyed entries for the control's current state (caller destroys).
    HMENU BuildContextMenu();

    BOOL m_bReadOnly = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnRButtonDown(UINT flags, POINT point);

private:
    LRESULT OnAppend(const struct AppendRequest& request);
    bool OnMenuCommand(UINT command);
};

// The log control of the main window; null before its initialisation and after it is gone.
extern CMyRichEditCtrl* g_pLogCtrl;
// Makes `log` the target of the append operations (null: no target).
void SetMessageLog(CMyRichEditCtrl* log);

// Append a text as it is (callers add their own markers and "\r\n") to the log file and the
// on-screen log. From another thread the call waits while the user-interface thread appends.
// A missing or failing control is reported as "PutEditStatus 异常\r\n" in the log file only.
void PutEditStatus(std::string text);
void PutEditStatusFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PutEditStatusColor(std::string text, COLORREF colour);

inline constexpr char kPutEditStatusFailure[] = "PutEditStatus 异常\r\n";
inline constexpr std::size_t kPutEditStatusFmtBuffer = 307200;

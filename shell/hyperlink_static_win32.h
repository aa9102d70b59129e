#pragma once
// Turns a static control of a dialog into a link: underlined, blue, red under the pointer,
// hand cursor, and opens its target when clicked.
#include <windows.h>

#include "shell/shell_rules.h"

class CHyperLinkStatic {
public:
    CHyperLinkStatic() = default;
    virtual ~CHyperLinkStatic();
    CHyperLinkStatic(const CHyperLinkStatic&) = delete;
    CHyperLinkStatic& operator=(const CHyperLinkStatic&) = delete;

    BOOL Attach(HWND control);
    HWND Detach();
    BOOL SetLink(const char* text, const char* target, BOOL redraw);

    int m_bHover = 0;
    int m_bDown = 0;
    HWND m_hWnd = nullptr;
    HFONT m_hFont = nullptr;
    char m_szText[kLinkTextCapacity] = {};
    char m_szUrl[kLinkUrlCapacity] = {};
    WNDPROC m_pfnOldWndProc = nullptr;

private:
    static LRESULT CALLBACK HyperLinkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnMouseMove();
    void OnLButtonUp();
};

// Opens a link target through the program's shell seam.
void OpenLinkUrl(const char* target);

// Shared by the two small dialogs that show a link: on WM_INITDIALOG, makes the dialog's
// link object on first use (kept for later showings), attaches it to the control and sets
// `target` as its text and target.
void ShowDialogLink(CHyperLinkStatic*& link, HWND control, const char* target);

// True for the commands that end a small modal box (IDOK, IDCANCEL: button, Enter, Esc,
// close box); the box is then ended with 0.
bool EndBoxOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam);

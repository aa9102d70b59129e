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

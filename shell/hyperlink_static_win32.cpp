/*
 * Makes a static control act as a link by replacing its window procedure. Attach adds SS_NOTIFY,
 * builds an underlined copy of the dialog's font and stores the object in the control's user data.
 * HyperLinkWndProc then paints the text itself, tracks hovering through mouse capture, and opens
 * the target when a press that began on the control is released. Detach, run on WM_DESTROY or by
 * the destructor, restores the procedure and frees the font. Text and target are copied into fixed
 * buffers, and an empty one falls back to the control's own window text.
 */
#include "shell/hyperlink_static_win32.h"

#include <cstring>

#include "profile/soft_profile.h"
#include "shell/dialog_win32.h"

// Forwards to the overload that takes the program's profile object.
void OpenLinkUrl(const char* target) { OpenLinkUrl(g_softProfile, target); }

CHyperLinkStatic::~CHyperLinkStatic() { Detach(); }

void ShowDialogLink(CHyperLinkStatic*& link, HWND control, const char* target)
{
    if (link == nullptr) {
        // One object serves every showing of the box. Attach refuses an attached object, so this
        // relies on Detach having run at the previous window's WM_DESTROY.
        link = new CHyperLinkStatic;  // lives for the rest of the program
    }
    link->Attach(control);
    link->SetLink(target, target, TRUE);
}

bool EndBoxOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // The Win32 EndDialog, not CDialog's, because these boxes run under DialogBoxParamA.
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}

BOOL CHyperLinkStatic::Attach(HWND control)
{
    if (control == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    // A static without SS_NOTIFY lets mouse input pass through to the window below, so the link
    // would never see clicks or moves.
    SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
    m_pfnOldWndProc = SubclassControl(control, this, &CHyperLinkStatic::HyperLinkWndProc);
    LOGFONTA font{};
    HFONT parentFont = reinterpret_cast<HFONT>(SendMessageA(GetParent(control), WM_GETFONT, 0, 0));
    // Falls back to the default GUI font when the parent reports no font or its font cannot be
    // read.
    if (parentFont == nullptr || GetObjectA(parentFont, sizeof font, &font) == 0) {
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    }
    font.lfUnderline = 1;
    m_hFont = CreateFontIndirectA(&font);
    // Set last: until it matches, HyperLinkWndProc sends this window's messages to DefWindowProcA.
    m_hWnd = control;
    return TRUE;
}

HWND CHyperLinkStatic::Detach()
{
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    const HWND control = m_hWnd;
    const HFONT font = m_hFont;
    m_hWnd = nullptr;
    m_hFont = nullptr;
    UnsubclassControl(control, m_pfnOldWndProc);
    // The font is deleted only after the original procedure is back, so no paint of this object
    // uses it afterwards.
    DeleteObject(font);
    m_bHover = 0;
    // With both strings cleared, a reattached object draws and opens the control's own text until
    // SetLink runs again.
    m_szText[0] = '\0';
    m_szUrl[0] = '\0';
    return control;
}

BOOL CHyperLinkStatic::SetLink(const char* text, const char* target, BOOL redraw)
{
    // When LinkFits refuses, nothing is copied and the previous link stays.
    if (!LinkFits(text, target)) {
        return FALSE;
    }
    std::strcpy(m_szText, text);   // lengths checked above
    std::strcpy(m_szUrl, target);
    if (redraw && m_hWnd != nullptr) {
        RECT area;
        GetWindowRect(m_hWnd, &area);
        const HWND parent = GetParent(m_hWnd);
        // The parent's area under the control is erased, because the text is drawn on a
        // transparent background and old text would otherwise remain.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
        InvalidateRect(parent, &area, TRUE);
    }
    return TRUE;
}

void CHyperLinkStatic::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    const HGDIOBJ oldFont = SelectObject(dc, m_hFont);
    SetTextColor(dc, m_bHover ? kLinkHoverColour : kLinkColour);
    SetBkMode(dc, TRANSPARENT);
    char own[kLinkTextCapacity] = {};
    const char* text = m_szText;
    // With no link text, the control's own window text is drawn, cut to kLinkTextCapacity - 1
    // characters.
    if (text[0] == '\0') {
        GetWindowTextA(m_hWnd, own, sizeof own);
        text = own;
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    DrawTextA(dc, text, -1, &client, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, oldFont);
    EndPaint(m_hWnd, &paint);
}

void CHyperLinkStatic::OnMouseMove()
{
    // On the first move over the control the mouse is captured, so later moves arrive even outside
    // it; that is how leaving is detected.
    if (!m_bHover) {
        SetCapture(m_hWnd);
        m_bHover = 1;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    POINT pointer;
    GetCursorPos(&pointer);
    RECT area;
    GetWindowRect(m_hWnd, &area);
    if (pointer.x >= area.left && pointer.x <= area.right && pointer.y >= area.top && pointer.y <= area.bottom) {
        return;
    }
    m_bHover = 0;
    // Leaving also cancels a press, so releasing the button outside opens nothing.
    m_bDown = 0;
    ReleaseCapture();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHyperLinkStatic::OnLButtonUp()
{
    // Only a release that follows a press on the control opens the target; m_bDown is set on
    // WM_LBUTTONDOWN.
    if (m_bDown != 1) {
        return;
    }
    char own[kLinkTextCapacity] = {};
    const char* target = m_szUrl;
    if (target[0] == '\0') {
        GetWindowTextA(m_hWnd, own, sizeof own);
        target = own;
    }
    OpenLinkUrl(target);
    m_bDown = 0;
}

LRESULT CALLBACK CHyperLinkStatic::HyperLinkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<CHyperLinkStatic*>(SubclassedObject(window));
    // If the user data names no object, or an object attached to another window, the message gets
    // default window handling.
    if (self == nullptr || self->m_hWnd != window) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT:
        self->OnPaint();
        // The static's own painting is skipped completely.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
    case WM_MOUSEMOVE:
        self->OnMouseMove();
        return 0;
    case WM_LBUTTONDOWN:
        self->m_bDown = 1;
        return 0;
    case WM_LBUTTONUP:
        self->OnLButtonUp();
        return 0;
    case WM_LBUTTONDBLCLK:
        // When a double click is reported, its second press does not set m_bDown, so only the
        // first click opens the target.
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window clears the hover state; no repaint is requested
        // here.
        self->m_bHover = 0;
        return 0;
    case WM_DESTROY: {
        const WNDPROC old = self->m_pfnOldWndProc;
        // The procedure is read before Detach, so the destroy message still reaches the static's
        // own procedure after the object has let go.
        self->Detach();
        return CallWindowProcA(old, window, message, wParam, lParam);
    }
    default:
        return CallWindowProcA(self->m_pfnOldWndProc, window, message, wParam, lParam);
    }
}

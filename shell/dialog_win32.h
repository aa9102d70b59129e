#pragma once
// A small dialog layer over raw Win32, only as much as the program's windows use:
// an application object, dialogs made from templates (modal with our own message loop, so
// that PreTranslateMessage is honoured, or modeless), message maps as plain tables, data
// exchange that binds controls, and subclassed control wrappers.
#include <windows.h>

#include <cstddef>

class CDialog;

// Application object: the program's WinMain runs InitInstance once and then ends.
class CShellApp {
public:
    CShellApp();
    virtual ~CShellApp();
    CShellApp(const CShellApp&) = delete;
    CShellApp& operator=(const CShellApp&) = delete;

    virtual BOOL InitInstance() = 0;

    HINSTANCE m_hInstance = nullptr;
    CDialog* m_pMainWnd = nullptr;
};

// The one application object (null before it is constructed).
CShellApp* ShellApp();
// Runs the application object: WinMain's whole body.
int RunShellApp(HINSTANCE instance);

// Every control object takes over its control the same way: the object's address in the
// control's user data (which the standard controls leave to the program) and the control's
// window procedure replaced; SubclassControl returns the procedure it replaced.
WNDPROC SubclassControl(HWND control, void* object, WNDPROC procedure);
void UnsubclassControl(HWND control, WNDPROC previous);
inline void* SubclassedObject(HWND control) { return reinterpret_cast<void*>(GetWindowLongPtrA(control, GWLP_USERDATA)); }

// A window control taken over by an object: its messages reach WindowProc first.
class CControl {
public:
    CControl() = default;
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // Takes over the control; false for a null handle or when already attached.
    bool Subclass(HWND control);
    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's own handling of a message.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Unsubclass();
    WNDPROC m_oldProc = nullptr;
};

// Trackbar ("msctls_trackbar32").
class CSliderCtrl : public CControl {
public:
    void SetRange(int minimum, int maximum, BOOL redraw);
    void SetTicFreq(int frequency);
    void SetPos(int position);
    int GetPos() const;
    int GetRangeMin() const;
    int GetRangeMax() const;
};

// Rich-edit control ("RICHEDIT").
class CRichEditControl : public CControl {
public:
    void SetSel(long start, long end);
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    int GetTextLength() const;
    void LimitText(long limit);
    void SetBackgroundColor(COLORREF colour);
    // Applies a text colour to the insertion point (selection and word).
    void SetInsertionColour(COLORREF colour);
    WORD GetSelectionType() const;
    BOOL CanUndo() const;
};

// Control binding of DoDataExchange.
class DataExchange {
public:
    explicit DataExchange(HWND dialog) : m_dialog(dialog) {}
    HWND Dialog() const { return m_dialog; }

private:
    HWND m_dialog;
};
void DDX_Control(DataExchange& exchange, int controlId, CControl& control);

// One row of a message map: a message (for WM_COMMAND and WM_NOTIFY also the control or
// command id and the notification code; 0 = any) and the handler. A handler returns true
// when it handled the message, with the dialog procedure's result in `result`; false
// leaves the message to the default dialog handling.
template <class Dialog>
struct MessageMapEntry {
    UINT message;
    UINT id;
    UINT code;
    bool (Dialog::*handler)(WPARAM wParam, LPARAM lParam, INT_PTR& result);
};

template <class Dialog, std::size_t N>
bool DispatchMessageMap(Dialog* dialog, const MessageMapEntry<Dialog> (&map)[N], UINT message, WPARAM wParam,
                        LPARAM lParam, INT_PTR& result)
{
    for (const MessageMapEntry<Dialog>& entry : map) {
        if (entry.message != message) {
            continue;
        }
        if (message == WM_COMMAND && ((entry.id != 0 && entry.id != LOWORD(wParam)) ||
                                      (entry.code != 0 && entry.code != HIWORD(wParam)))) {
            continue;
        }
        if (message == WM_NOTIFY) {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if ((entry.id != 0 && entry.id != header->idFrom) || (entry.code != 0 && entry.code != header->code)) {
                continue;
            }
        }
        if ((dialog->*entry.handler)(wParam, lParam, result)) {
            return true;
        }
    }
    return false;
}

// The rule of every window of the program: a key-down of Enter or Escape must not end the
// dialog, so PreTranslateMessage swallows it.
inline bool IsEnterOrEscapeKeyDown(const MSG& message)
{
    return message.message == WM_KEYDOWN && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE);
}

class CDialog {
public:
    explicit CDialog(int templateId);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the dialog, disables the owner, runs the message loop until EndDialog, then
    // destroys the window (through the virtual DestroyWindow). -1 when it cannot be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog modelessly; its messages still pass PreTranslateMessage.
    bool Create(HWND parent);
    void EndDialog(INT_PTR result);
    virtual BOOL DestroyWindow();
    virtual BOOL PreTranslateMessage(MSG* message);

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    // The dialog object of a window made by this layer, or null.
    static CDialog* FromHandle(HWND window);
    // Offers a queued message to PreTranslateMessage of the dialogs from its window up to
    // its top-level window, innermost first. True when one of them consumed it.
    static bool RoutePreTranslate(MSG* message);

    HWND m_hWnd = nullptr;

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    // The message map of the class; the default handles nothing.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    virtual void OnOK();
    virtual void OnCancel();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int m_templateId;
    bool m_modal = false;
    bool m_modalEnded = false;
    INT_PTR m_modalResult = -1;
};

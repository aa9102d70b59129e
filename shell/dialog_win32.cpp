/*
 * Implements the dialog layer declared with it. The application object is registered in a
 * process-wide pointer. Control wrappers replace a control's window procedure and find their
 * object through its address in the control's user data. Dialog objects are found from their
 * window handle through a locked map: DialogProc binds the object on WM_INITDIALOG, offers each
 * later message to OnMessage and then to OnOK/OnCancel, and unbinds on WM_NCDESTROY. DoModal runs
 * its own GetMessage loop, offers each message to RoutePreTranslate before dispatch, and stops
 * once EndDialog has set the ended flag.
 */
#include "shell/dialog_win32.h"

#include <commctrl.h>
#include <richedit.h>

#include <mutex>
#include <unordered_map>

namespace {

// Set by the application object's constructor and read by RunShellApp, so that object must already
// exist, as a global does, when WinMain runs.
CShellApp* g_shellApp = nullptr;

// The dialog object of each window made by this layer. Looked up on every message a dialog
// gets and for every window a queued message passes on its way up: kept in the process, since
// a window property would be a request to the system each time.
std::mutex g_dialogsLock;
std::unordered_map<HWND, CDialog*> g_dialogs;

// A null dialog removes the entry; a second call for the same window replaces the earlier object.
void SetDialogObject(HWND window, CDialog* dialog)
{
    std::lock_guard<std::mutex> lock(g_dialogsLock);
    if (dialog != nullptr) {
        g_dialogs[window] = dialog;
    } else {
        g_dialogs.erase(window);
    }
}

// Messages whose dialog-procedure result is the message result itself.
bool ReturnsDirectly(UINT message)
{
    // For these messages a dialog procedure returns the answer itself (a brush, a focus flag, an
    // icon, a comparison or an item index). Every other handled message gets its value through
    // DWLP_MSGRESULT while the procedure returns TRUE.
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
           message == WM_QUERYDRAGICON || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM;
}

}  // namespace

// The most recently constructed object becomes the registered one.
CShellApp::CShellApp() { g_shellApp = this; }

CShellApp::~CShellApp()
{
    // Clears the pointer only when it still names this object, so destroying an older object
    // leaves a newer registration in place.
    if (g_shellApp == this) {
        g_shellApp = nullptr;
    }
}

CShellApp* ShellApp() { return g_shellApp; }

int RunShellApp(HINSTANCE instance)
{
    CShellApp* app = ShellApp();
    // With no application object constructed, WinMain ends with 1 and nothing is initialised.
    if (app == nullptr) {
        return 1;
    }
    app->m_hInstance = instance;
    // The program's whole run is this call; its result is ignored and the exit code is 0.
    app->InitInstance();
    return 0;
}

// ---- controls ----

WNDPROC SubclassControl(HWND control, void* object, WNDPROC procedure)
{
    // The user data is stored before the procedure is swapped, so the first message reaching the
    // new procedure already finds its object.
    SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void UnsubclassControl(HWND control, WNDPROC previous)
{
    // The user data is cleared first, so a message that still reaches the replacement procedure
    // finds no object and falls to DefWindowProcA.
    SetWindowLongPtrA(control, GWLP_USERDATA, 0);
    SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

// If the window still exists, destroying the object gives the control back its original procedure.
CControl::~CControl() { Unsubclass(); }

bool CControl::Subclass(HWND control)
{
    // One object holds one control. It is freed again only on WM_NCDESTROY or on destruction,
    // because Unsubclass is private.
    if (control == nullptr || m_hWnd != nullptr) {
        return false;
    }
    m_hWnd = control;
    m_oldProc = SubclassControl(control, this, &CControl::SubclassProc);
    return true;
}

void CControl::Unsubclass()
{
    if (m_hWnd == nullptr) {
        return;
    }
    // A window that is already destroyed has no procedure to restore, so only the handle is
    // forgotten.
    if (IsWindow(m_hWnd)) {
        UnsubclassControl(m_hWnd, m_oldProc);
    }
    m_hWnd = nullptr;
}

LRESULT CControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

LRESULT CControl::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(m_oldProc, m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is null once UnsubclassControl has run; such messages get default window
    // handling.
    auto* self = static_cast<CControl*>(SubclassedObject(window));
    if (self == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The window goes: hand it back to its own procedure and forget it.
        const WNDPROC old = self->m_oldProc;
        // Default cannot be used after Unsubclass clears m_hWnd, so the saved procedure is called
        // with the window handle directly.
        self->Unsubclass();
        return CallWindowProcA(old, window, message, wParam, lParam);
    }
    return self->WindowProc(message, wParam, lParam);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    // Only the second message uses `redraw`, so the control repaints at most once for the pair.
    SendMessageA(m_hWnd, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageA(m_hWnd, TBM_SETRANGEMAX, redraw, maximum);
}

void CSliderCtrl::SetTicFreq(int frequency) { SendMessageA(m_hWnd, TBM_SETTICFREQ, frequency, 0); }
// TRUE redraws the thumb at its new position.
void CSliderCtrl::SetPos(int position) { SendMessageA(m_hWnd, TBM_SETPOS, TRUE, position); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETPOS, 0, 0)); }
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0)); }

void CRichEditControl::SetSel(long start, long end)
{
    // 0..-1 selects all the text, and -1..-1 puts the caret after the last character; the log uses
    // both.
    CHARRANGE range{start, end};
    SendMessageA(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditControl::ReplaceSel(const char* text, BOOL canUndo)
{
    SendMessageA(m_hWnd, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}

int CRichEditControl::GetTextLength() const { return GetWindowTextLengthA(m_hWnd); }

void CRichEditControl::LimitText(long limit) { SendMessageA(m_hWnd, EM_EXLIMITTEXT, 0, limit); }

void CRichEditControl::SetBackgroundColor(COLORREF colour) { SendMessageA(m_hWnd, EM_SETBKGNDCOLOR, 0, colour); }

void CRichEditControl::SetInsertionColour(COLORREF colour)
{
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR | CFM_STRIKEOUT;
    format.dwEffects = 0;  // no strike-out, no automatic colour
    format.crTextColor = colour;
    // The log leaves the caret collapsed at the end, so this format applies to the insertion point
    // and the next inserted text takes the colour.
    SendMessageA(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format));
}

WORD CRichEditControl::GetSelectionType() const
{
    // The selection-type flags fit in the low word; SEL_EMPTY means nothing is selected.
    return LOWORD(SendMessageA(m_hWnd, EM_SELECTIONTYPE, 0, 0));
}

BOOL CRichEditControl::CanUndo() const { return static_cast<BOOL>(SendMessageA(m_hWnd, EM_CANUNDO, 0, 0)); }

void DDX_Control(DataExchange& exchange, int controlId, CControl& control)
{
    // Binds only on the first exchange, so later DoDataExchange calls leave an attached control
    // object alone.
    if (control.m_hWnd == nullptr) {
        control.Subclass(::GetDlgItem(exchange.Dialog(), controlId));
    }
}

// ---- dialogs ----

CDialog::CDialog(int templateId) : m_templateId(templateId) {}

CDialog::~CDialog()
{
    // A window still alive when its object goes is destroyed here; its WM_NCDESTROY then removes
    // the map entry.
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);
    }
}

CDialog* CDialog::FromHandle(HWND window)
{
    if (window == nullptr) {
        return nullptr;
    }
    // Every lookup and every change of the map takes the same lock.
    std::lock_guard<std::mutex> lock(g_dialogsLock);
    const auto found = g_dialogs.find(window);
    return found != g_dialogs.end() ? found->second : nullptr;
}

bool CDialog::RoutePreTranslate(MSG* message)
{
    // Example: a key in an edit box of the panel inside the main window is offered first to the
    // panel dialog and then to the main dialog.
    for (HWND window = message->hwnd; window != nullptr; window = GetParent(window)) {
        CDialog* dialog = FromHandle(window);
        if (dialog != nullptr && dialog->PreTranslateMessage(message)) {
            return true;
        }
        if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) == 0) {
            break;  // top-level: owners are not parents
        }
    }
    return false;
}

INT_PTR CDialog::DoModal(HWND owner)
{
    // Resets the state so that the result of an earlier modal run cannot leak into this one.
    m_modal = true;
    m_modalEnded = false;
    m_modalResult = -1;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // The returned handle is not used. DialogProc sets m_hWnd on WM_INITDIALOG and may already
    // destroy the window there, so m_hWnd tells what happened.
    CreateDialogParamA(instance, MAKEINTRESOURCEA(m_templateId), owner, &CDialog::DialogProc,
                       reinterpret_cast<LPARAM>(this));
    // Either creation failed or the dialog ended during OnInitDialog and was destroyed there. In
    // the second case the EndDialog result is returned, for example IDCANCEL when another instance
    // is found.
    if (m_hWnd == nullptr) {
        m_modal = false;
        return m_modalEnded ? m_modalResult : -1;
    }
    // Only an owner that was enabled is enabled again afterwards, so an owner that was already
    // disabled stays disabled.
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, FALSE);
    }
    MSG message;
    bool quit = false;
    while (!m_modalEnded) {
        // A null window filter takes every message of the thread, so modeless dialogs and other
        // windows keep working while this loop runs.
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error. Both end the loop, but only WM_QUIT is posted again
        // after cleanup, so the outer loop ends too.
        if (got <= 0) {
            quit = got == 0;
            break;
        }
        if (!RoutePreTranslate(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The owner is enabled before the dialog is destroyed, so activation can return to it rather
    // than to another application.
    if (ownerWasEnabled) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (m_hWnd != nullptr) {
        // A virtual call, so a derived class's cleanup in DestroyWindow runs.
        DestroyWindow();
    }
    m_modal = false;
    if (quit) {
        // WM_QUIT carries the exit code in wParam.
        PostQuitMessage(static_cast<int>(message.wParam));
    }
    // Stays -1 when the loop ended through WM_QUIT or an error without EndDialog.
    return m_modalResult;
}

bool CDialog::Create(HWND parent)
{
    // A dialog object holds one window at a time.
    if (m_hWnd != nullptr) {
        return false;
    }
    CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_templateId), parent, &CDialog::DialogProc,
                       reinterpret_cast<LPARAM>(this));
    // As in DoModal, m_hWnd is set by DialogProc during creation.
    return m_hWnd != nullptr;
}

void CDialog::EndDialog(INT_PTR result)
{
    // The loop tests the flag only after GetMessageA returns, so the posted WM_NULL is what wakes
    // it when nothing else is queued. For a modeless dialog only the result is recorded.
    m_modalResult = result;
    m_modalEnded = true;
    if (m_hWnd != nullptr) {
        PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
    }
}

BOOL CDialog::DestroyWindow()
{
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    // m_hWnd is cleared later, by DialogProc on WM_NCDESTROY.
    return ::DestroyWindow(m_hWnd);
}

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    // Keyboard navigation of the dialog's own controls.
    if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
        // Only key messages are offered to IsDialogMessageA, which moves focus with Tab and the
        // arrows; mouse and other messages go through normal dispatch.
        return IsDialogMessageA(m_hWnd, message);
    }
    return FALSE;
}

BOOL CDialog::OnInitDialog()
{
    // Controls are bound here, so a derived OnInitDialog must call this base before it uses them.
    DataExchange exchange(m_hWnd);
    DoDataExchange(exchange);
    // TRUE lets the system give the first control the focus.
    return TRUE;
}

void CDialog::DoDataExchange(DataExchange&) {}

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

void CDialog::OnOK()
{
    // A modeless dialog ignores OK and Cancel and stays open.
    if (m_modal) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel()
{
    if (m_modal) {
        EndDialog(IDCANCEL);
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for the messages that come before WM_INITDIALOG, because the map entry is made only
    // there; those messages get FALSE.
    CDialog* self = FromHandle(window);
    if (message == WM_INITDIALOG) {
        // The object's address arrives as the creation parameter passed to CreateDialogParamA.
        self = reinterpret_cast<CDialog*>(lParam);
        self->m_hWnd = window;
        SetDialogObject(window, self);
        const BOOL focus = self->OnInitDialog();
        // Example: a second instance calls EndDialog(IDCANCEL) from OnInitDialog, and its window
        // is destroyed here before it is ever shown.
        if (self->m_modal && self->m_modalEnded) {
            // Ended during its initialisation: it goes before it is ever shown.
            self->DestroyWindow();
            return FALSE;
        }
        return focus;
    }
    if (self == nullptr) {
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        // The entry is removed on the window's last message, so a later window given the same
        // handle value is not mistaken for this one.
        SetDialogObject(window, nullptr);
        self->m_hWnd = nullptr;
        return FALSE;
    }
    INT_PTR result = 0;
    if (self->OnMessage(message, wParam, lParam, result)) {
        if (ReturnsDirectly(message)) {
            return result;
        }
        // DWLP_MSGRESULT is how a dialog procedure answers ordinary messages; TRUE tells the
        // dialog manager that the message was handled.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    // Reached only when OnMessage declined, so a message-map entry for IDOK or IDCANCEL takes
    // precedence over OnOK and OnCancel.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {  // buttons, menus and keys alike
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}

// Control wrappers of the dialog layer: the trackbar and the take-over of a control.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "shell/dialog_win32.h"
#include "shell/robot_list_dlg_win32.h"

namespace {

// Counts the messages that reach the object before the control's own procedure.
class CountingControl : public CControl {
public:
    // Only WM_GETTEXTLENGTH is counted, so the test can show a message passed through the object
    // exactly once.
    int seen = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GETTEXTLENGTH) {
            ++seen;
        }
        // Default hands the message on to the control's original procedure, which lets the static
        // still answer with its real text length.
        return Default(message, wParam, lParam);
    }
};

HWND MakeChild(HWND parent, const char* windowClass)
{
    // The text "abc" gives the length of 3 that the take-over test expects back through the
    // wrapper.
    return CreateWindowExA(0, windowClass, "abc", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST(Controls, SliderWrapper)
{
    LoadShellControls();
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Subclass(MakeChild(parent, TRACKBAR_CLASSA)));
    // The range is 100 to 2000. Setting 5000 afterwards is clamped by the trackbar itself to the
    // maximum.
    slider.SetRange(100, 2000, TRUE);
    slider.SetTicFreq(1);
    slider.SetPos(200);
    EXPECT_EQ(slider.GetRangeMin(), 100);
    EXPECT_EQ(slider.GetRangeMax(), 2000);
    EXPECT_EQ(slider.GetPos(), 200);
    slider.SetPos(5000);
    EXPECT_EQ(slider.GetPos(), 2000) << "the control keeps the position in its range";
    // Destroying the parent destroys the child trackbar too. The wrapper must notice this and
    // clear m_hWnd rather than keep a dead handle.
    DestroyWindow(parent);
    EXPECT_EQ(slider.m_hWnd, nullptr) << "the wrapper lets go of a destroyed control";
}

TEST(Controls, TakeOverRoutesMessagesAndRefusesASecondControl)
{
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    const HWND first = MakeChild(parent, "STATIC");
    CountingControl control;
    // A null handle is refused. Once bound, a second Subclass on another window is refused too,
    // and the first binding stays in place.
    EXPECT_FALSE(control.Subclass(nullptr));
    ASSERT_TRUE(control.Subclass(first));
    EXPECT_FALSE(control.Subclass(MakeChild(parent, "STATIC")));
    // GetWindowTextLengthA sends WM_GETTEXTLENGTH, which passes CountingControl::WindowProc once
    // before the static answers 3.
    EXPECT_EQ(GetWindowTextLengthA(first), 3) << "the control's own handling still answers";
    EXPECT_EQ(control.seen, 1);
    DestroyWindow(parent);
    EXPECT_EQ(control.m_hWnd, nullptr);
}

}  // namespace

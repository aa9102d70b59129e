#pragma once
// The robot control panel inside the main window: Start and Stop of the aiming robot, the
// two options, the interval slider and the aim-point and pointer read-outs.
#include <windows.h>

#include <cstdint>
#include <string>

#include "shell/dialog_win32.h"
#include "vision/shared_value.h"
#include "robot/vision_thread_win32.h"

class CAimerPanelDlg : public CDialog {
public:
    CAimerPanelDlg();
    ~CAimerPanelDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    CSliderCtrl m_slider;

protected:
    void DoDataExchange(DataExchange& exchange) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    bool OnStart(WPARAM, LPARAM, INT_PTR& result);
    bool OnStop(WPARAM, LPARAM, INT_PTR& result);
    bool OnTimer(WPARAM id, LPARAM, INT_PTR& result);
    bool OnTopmostClicked(WPARAM, LPARAM, INT_PTR& result);
    bool OnHideLinesClicked(WPARAM, LPARAM, INT_PTR& result);
    bool OnPlannerClicked(WPARAM, LPARAM, INT_PTR& result);
    bool OnSliderCustomDraw(WPARAM, LPARAM, INT_PTR& result);
    bool IsChecked(int id) const;
    static const MessageMapEntry<CAimerPanelDlg> kMessageMap[];
};

// Starts the vision thread; the robot's thread of this run.
void StartAimerThread();
// The aiming robot's stop routine (g_pfnStopRobot while it runs): hides the overlay, docks
// the main window topmost, ends the vision thread and resets the buttons.
void StopAimerThread();

// The panel for the main window's factory seam.
CDialog* CreateAimerPanel();

extern HWND g_hStartButton, g_hStopButton, g_hMouseLabel;
extern std::string g_lastMouseText;
extern SharedValue<std::int32_t> recognitionInterval;  // ms; read by the vision thread
extern VisionThread g_aimerThread;
// How the vision thread is started (tests replace it to see a failed creation).
extern bool (*g_pfnStartVisionThread)(VisionThread& thread, const VisionThreadConfig& config);

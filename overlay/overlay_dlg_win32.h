#pragma once
// The overlay: a borderless, colour-keyed, topmost popup laid over the whole screen (with several
// monitors, over the one that shows the game) while the robot runs. It draws the guide from the
// snapshot, keeps the aim-point label of the panel up to date and receives the three global
// hotkeys.
#include <windows.h>

#include <cstdint>
#include <string>

#include "planner/shot_planner.h"
#include "shell/dialog_win32.h"
#include "vision/shared_value.h"

class COverlayDlg : public CDialog {
public:
    COverlayDlg();

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    // Records what the overlay should show now (snapshot, pointer, plan, hide box) and, where
    // it differs from what it shows, invalidates only that area; writes the aim-point label.
    void Refresh();
    bool OnRefresh(WPARAM, LPARAM, INT_PTR& result);
    bool OnShowWindow(WPARAM shown, LPARAM, INT_PTR& result);
    bool OnCounts(WPARAM which, LPARAM, INT_PTR& result);
    bool OnPaint(WPARAM, LPARAM, INT_PTR& result);
    bool OnLButtonDown(WPARAM, LPARAM lParam, INT_PTR& result);
    bool OnLButtonUp(WPARAM, LPARAM lParam, INT_PTR& result);
    bool OnHotkey(WPARAM id, LPARAM, INT_PTR& result);
    bool OnTimer(WPARAM id, LPARAM, INT_PTR& result);
    static const MessageMapEntry<COverlayDlg> kMessageMap[];
};

// For tests and the reliability runs, which count the overlay's paints from outside: sent to
// the overlay window, the message (registered under this name) answers one more than the
// number of its paints (wParam kOverlayPaints), of the refresh requests it has handled
// (kOverlayRefreshes), or of the robot's passes and quick locks so far (kRobotPasses,
// kRobotQuickLocks); a window that does not know it answers 0. Players never see it.
inline constexpr char kOverlayCountsMessageName[] = "sdOverlayCounts";
inline constexpr WPARAM kOverlayPaints = 0, kOverlayRefreshes = 1, kRobotPasses = 2, kRobotQuickLocks = 3;

// Brings the overlay and the robot in line with the guide's settings (g_softProfile.m_guide) at
// once: the lock by shape's switch, the overlay's mouse input and, while it is shown, a refresh
// that draws everything in the new style.
void ApplyGuideSettings();

// ALT+S registered while 进阶辅助 is ticked (g_plannerOn), and only then: unticked, the keys
// stay free for other programs. A failure to register is said in the message log.
void ApplyPlannerSwitch();

extern COverlayDlg g_overlay;
extern std::int32_t g_hideAimLines;   // written by the panel; painting draws nothing while set
// The shot planner: its switch (written by the panel, read by the vision thread and the
// painting) and the plan the vision thread hands to the painting.
extern SharedValue<std::int32_t> g_plannerOn;
// The lock by shape's switch (from the guide's settings, read by the vision thread): on at
// start, as the settings default.
extern SharedValue<std::int32_t> g_shapeLockOn;
// The best shots' choices from the guide's settings, read by the vision thread: the balls the
// player may hit (a LegalChoice) and the aiming spread in thousandths of a degree.
extern SharedValue<std::int32_t> g_legalBalls;
extern SharedValue<std::int32_t> g_sigmaMilliDegrees;
extern SharedValue<std::int32_t> g_nextShotTint;  // qv.ini's nextmap: the plan holds the next-shot map's dots
extern SharedShotPlan g_shotPlan;
extern std::string g_lastAimText;     // what the aim-point label shows; "no" at start
extern HWND g_hAimLabel;              // the panel's aim-point label (static 1137)
extern POINT g_pressPoint, g_releasePoint;
extern std::int32_t g_mainWindowShown;  // 1 shown, 0 hidden by ALT+W

inline constexpr char kMsgClickOnGuide[] = "点到蓝线(辅助线)了,所以点击无效\r\n";

// The control panel inside the real main window, in this process: its start-up state, a
// failed thread creation, Start and Stop, the options while stopped and running, and the lock
// by shape's switch on its way from the guide's settings to the vision thread.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "overlay/overlay_dlg_win32.h"
#include "panel/aimer_panel_dlg_win32.h"
#include "panel/panel_rules.h"
#include "profile/soft_profile.h"
#include "res/resource.h"
#include "shell/robot_list_dlg_win32.h"
#include "shell/shell_rules.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

bool FailToStart(VisionThread&, const VisionThreadConfig&)
{
    return false;
}

class AimerPanelTest : public ::testing::Test {
protected:
    CRobotListDlg main;

    void SetUp() override
    {
        LoadShellControls();
        g_pfnCreatePanel = CreateAimerPanel;
        ASSERT_TRUE(main.Create(nullptr));
        Pump(200);
    }
    void TearDown() override
    {
        if (g_pfnStopRobot != nullptr) g_pfnStopRobot();
        g_pfnStartVisionThread = [](VisionThread& t, const VisionThreadConfig& c) { return t.Start(c); };
        main.DestroyWindow();
        g_pfnCreatePanel = nullptr;
    }
    HWND Panel() const { return main.m_panel->m_hWnd; }
    void Click(int id) const
    {
        SendMessageA(Panel(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Panel(), id)));
    }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(Panel(), id)) != FALSE; }
    std::string Log() const { return WindowText(main.m_log.m_hWnd); }
};

TEST_F(AimerPanelTest, StartsStoppedWithInstructionsOverlayAndSlider)
{
    ASSERT_NE(main.m_panel, nullptr);
    EXPECT_TRUE(Enabled(IDC_START));
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_EQ(SendDlgItemMessageA(Panel(), IDC_TOPMOST, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(g_hAimLabel, GetDlgItem(Panel(), IDC_AIM_LABEL));
    EXPECT_NE(Log().find("9.如果有任何功能上的问题请与我们联系"), std::string::npos);
    EXPECT_NE(Log().find("-:"), std::string::npos);
    ASSERT_NE(g_overlay.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(g_overlay.m_hWnd));
    RECT r;
    GetWindowRect(g_overlay.m_hWnd, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_NE(GetWindowLongPtrA(g_overlay.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_NE(GetWindowLongPtrA(g_overlay.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    HWND slider = GetDlgItem(Panel(), IDC_SLIDER);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 100);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 2000);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 200);
    Pump(200);
    EXPECT_EQ(recognitionInterval.Get(), 200);
    EXPECT_EQ(WindowText(GetDlgItem(Panel(), IDC_SPEED_LABEL)), SliderText(200));
}

TEST_F(AimerPanelTest, FailedThreadCreationReturnsToTheStoppedState)
{
    g_pfnStartVisionThread = FailToStart;
    Click(IDC_START);
    Pump(100);
    EXPECT_NE(Log().find(kMsgCreateThreadFailed), std::string::npos);
    EXPECT_TRUE(Enabled(IDC_START));
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_EQ(g_pfnStopRobot, &NoRobotStop);
    EXPECT_FALSE(g_aimerThread.Running());
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(g_robotStatus, 0);
    // The pointer timer is off: the label keeps its first text.
    Pump(500);
    EXPECT_EQ(WindowText(g_hMouseLabel), kMouseLabelNotStarted);
}

TEST_F(AimerPanelTest, StartStopAndTheOptions)
{
    // The hide box while stopped changes nothing for the overlay.
    g_hideAimLines = 0;
    Click(IDC_HIDE_LINES);  // the message alone does not tick an automatic box: tick it too
    SendDlgItemMessageA(Panel(), IDC_HIDE_LINES, BM_SETCHECK, BST_CHECKED, 0);
    Click(IDC_HIDE_LINES);
    EXPECT_EQ(g_hideAimLines, 0);

    SetCursorPos(123, 456);
    Click(IDC_START);
    EXPECT_FALSE(Enabled(IDC_START));
    EXPECT_TRUE(Enabled(IDC_STOP));
    EXPECT_EQ(g_pfnStopRobot, &StopAimerThread);
    EXPECT_TRUE(g_aimerThread.Running());
    EXPECT_EQ(g_robotStatus, kAimingRobot);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(PumpUntil([] { return WindowText(g_hMouseLabel) == MouseLabelText(123, 456); }, 3000));

    // Running: the hide box acts at once, both ways.
    Click(IDC_HIDE_LINES);
    EXPECT_EQ(g_hideAimLines, 1);
    SendDlgItemMessageA(Panel(), IDC_HIDE_LINES, BM_SETCHECK, BST_UNCHECKED, 0);
    Click(IDC_HIDE_LINES);
    EXPECT_EQ(g_hideAimLines, 0);
    // The topmost box: unchecked while running drops the main window's topmost state.
    SendDlgItemMessageA(Panel(), IDC_TOPMOST, BM_SETCHECK, BST_UNCHECKED, 0);
    Click(IDC_TOPMOST);
    EXPECT_EQ(GetWindowLongPtrA(main.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    Click(IDC_STOP);
    EXPECT_TRUE(Enabled(IDC_START));
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_FALSE(g_aimerThread.Running());
    EXPECT_EQ(g_pfnStopRobot, &NoRobotStop);
    EXPECT_EQ(WindowText(g_hMouseLabel), kMouseLabelStopped);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(IsWindowVisible(g_overlay.m_hWnd));
    EXPECT_NE(GetWindowLongPtrA(main.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);  // docked topmost again
}

TEST_F(AimerPanelTest, TheShapeLockSwitchReachesTheVisionThread)
{
    // As qv.ini has it at start: off.
    main.DestroyWindow();
    TempDir dir;
    const std::string ini = dir.Path() + "qv.ini";
    std::ofstream(ini, std::ios::binary) << "[config]\r\nflog=off\r\n[guide]\r\nshapelock=off\r\n";
    char savedIni[CSoftProfile::kText];
    CopyCut(savedIni, sizeof savedIni, g_softProfile.m_iniPath);
    CopyCut(g_softProfile.m_iniPath, sizeof g_softProfile.m_iniPath, ini.c_str());
    g_shapeLockOn = 1;
    const bool created = main.Create(nullptr);
    CopyCut(g_softProfile.m_iniPath, sizeof g_softProfile.m_iniPath, savedIni);
    ASSERT_TRUE(created);
    Pump(200);
    EXPECT_FALSE(g_softProfile.m_guide.shapeLock);
    EXPECT_EQ(g_shapeLockOn.Get(), 0);

    // The vision thread is given the switch itself, so that a change reaches it while it runs.
    static const SharedValue<std::int32_t>* given = nullptr;
    given = nullptr;
    g_pfnStartVisionThread = [](VisionThread& t, const VisionThreadConfig& c) {
        given = c.shapeLockOn;
        return t.Start(c);
    };
    Click(IDC_START);
    ASSERT_TRUE(g_aimerThread.Running());
    EXPECT_EQ(given, &g_shapeLockOn);
    // The settings window's choice, applied at once during the run, both ways.
    g_softProfile.m_guide.shapeLock = true;
    ApplyGuideSettings();
    EXPECT_EQ(g_shapeLockOn.Get(), 1);
    g_softProfile.m_guide.shapeLock = false;
    ApplyGuideSettings();
    EXPECT_EQ(g_shapeLockOn.Get(), 0);
    Click(IDC_STOP);
    g_softProfile.m_guide = GuideSettings();
    ApplyGuideSettings();
    EXPECT_EQ(g_shapeLockOn.Get(), 1);
}

}  // namespace

// The settings window with real windows: 设置… beside 关于 in the main window's menu, the
// window worked with the keyboard alone (tab order, the arrow keys, Space, Enter, Esc) and its
// switches with the mouse, the choice saved to qv.ini beside everything else the file holds and
// handed on at once, and refused values at start told in the message log.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "shell/robot_list_dlg_win32.h"
#include "shell/settings_dlg_win32.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A qv.ini as a player keeps it: GBK comments, the identity section, a section of their own.
const std::string kPlayersIni =
    "; 星尘助手的设置文件\r\n[config]\r\nflog=off\r\n;plan=off\r\ntitle=星尘助手\r\n\r\n[mine]\r\nkept=yes\r\n";

int g_applied = 0;
void CountApply() { ++g_applied; }

// Steps run one per timer tick inside the modal settings window; each gets the window and
// returns false to be tried again at the next tick.
struct Script {
    std::vector<std::function<bool(HWND)>> steps;
    std::size_t next = 0;
    std::vector<std::string> notes;  // what a step found, for the test to check afterwards
};
Script* g_script = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND dialog = FindWindowA("#32770", "设置");
    if (dialog == nullptr || g_script == nullptr) return;
    if (g_script->next < g_script->steps.size() && g_script->steps[g_script->next](dialog)) ++g_script->next;
    if (g_script->next == g_script->steps.size()) KillTimer(nullptr, id);
}

// A key as the keyboard gives it to the control with the focus.
void Key(WPARAM key)
{
    const HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, key, 0);
    PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

int Selected(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0)); }
const char* Switch(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED ? "on" : "off"; }
int FocusId() { return GetDlgCtrlID(GetFocus()); }

// What the window shows: the first two lists' entries, then 穿透点击 and 形状锁定, then the
// entries of 水平 and 目标球 ("12 on off 23").
std::string Shown(HWND dialog)
{
    return std::to_string(Selected(dialog, IDC_SCHEME)) + std::to_string(Selected(dialog, IDC_LINE_WIDTH)) + " " +
           Switch(dialog, IDC_CLICK_THROUGH) + " " + Switch(dialog, IDC_SHAPE_LOCK) + " " +
           std::to_string(Selected(dialog, IDC_LEVEL)) + std::to_string(Selected(dialog, IDC_BALLS));
}

// A control's rectangle on the screen.
RECT ScreenBox(HWND dialog, int id)
{
    RECT box = {};
    GetWindowRect(GetDlgItem(dialog, id), &box);
    return box;
}

// A click of the left button at the middle of a control, with the real pointer: only a control
// that shows there, uncovered, gets it.
void ClickWithTheMouse(HWND dialog, int id)
{
    const RECT box = ScreenBox(dialog, id);
    SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

std::string IniGuideValue(const std::string& ini, const char* key)
{
    char value[32] = {};
    GetPrivateProfileStringA("guide", key, "", value, sizeof value, ini.c_str());
    return value;
}

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShellControls();
        CopyCut(m_savedIni, sizeof m_savedIni, g_softProfile.m_iniPath);
        m_ini = m_dir.Path() + "qv.ini";
        CopyCut(g_softProfile.m_iniPath, sizeof g_softProfile.m_iniPath, m_ini.c_str());
        g_softProfile.m_guide = GuideSettings();
        g_pfnApplyGuideSettings = CountApply;
        g_applied = 0;
    }
    void TearDown() override
    {
        g_script = nullptr;
        g_pfnApplyGuideSettings = nullptr;
        g_softProfile.m_guide = GuideSettings();
        CopyCut(g_softProfile.m_iniPath, sizeof g_softProfile.m_iniPath, m_savedIni);
    }

    // Opens the settings window from the main window's menu and runs the script in it; returns
    // once the window has closed.
    void RunSettings(HWND main, Script& script)
    {
        g_script = &script;
        SetTimer(nullptr, 0, 100, ScriptTimer);
        SendMessageA(main, WM_COMMAND, IDM_SETTINGS, 0);
        g_script = nullptr;
    }

    TempDir m_dir;
    std::string m_ini;
    char m_savedIni[CSoftProfile::kText];
};

TEST_F(SettingsWindowTest, MenuItemBesideAbout)
{
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    HMENU menu = GetMenu(dialog.m_hWnd);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(IDM_ABOUT));
    EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(IDM_SETTINGS));
    EXPECT_EQ(GetSubMenu(menu, 1), nullptr) << "a command directly on the menu bar";
    char text[32] = {};
    GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "设置…");
    dialog.DestroyWindow();
}

TEST_F(SettingsWindowTest, ChangedWithTheKeyboardSavedBesideTheRestAndAppliedAtOnce)
{
    WriteFile(m_ini, kPlayersIni);
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));

    Script script;
    std::vector<int> focusOrder;
    bool shownWhole = false;
    script.steps = {
        [&](HWND d) {
            // Shown, all of it on the screen, over the main window docked at the screen's edge.
            RECT box = {}, work = {};
            GetWindowRect(d, &box);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
            shownWhole = IsWindowVisible(d) && box.left >= work.left && box.top >= work.top && box.right <= work.right &&
                         box.bottom <= work.bottom;
            // What is set now, the focus on the first list.
            script.notes.push_back(Shown(d));
            focusOrder.push_back(FocusId());
            Key(VK_DOWN);  // 高对比
            return true;
        },
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_DOWN); Key(VK_DOWN); return true; },  // 3
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_SPACE); return true; },  // 穿透点击
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_SPACE); return true; },  // 形状锁定 off
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_DOWN); return true; },  // 高手
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_DOWN); Key(VK_DOWN); Key(VK_DOWN); return true; },  // 九球
        [&](HWND) { Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_TAB); return true; },
        [&](HWND) { focusOrder.push_back(FocusId()); Key(VK_TAB); return true; },
        [&](HWND d) {
            focusOrder.push_back(FocusId());  // round again to the first list
            script.notes.push_back(Shown(d));
            Key(VK_RETURN);
            return true;
        },
    };
    RunSettings(dialog.m_hWnd, script);
    ASSERT_EQ(script.next, script.steps.size()) << "the window closed before the script ended";
    EXPECT_TRUE(shownWhole);
    EXPECT_EQ(script.notes, (std::vector<std::string>{"00 off on 10", "12 on off 23"}));
    EXPECT_EQ(focusOrder, (std::vector<int>{IDC_SCHEME, IDC_LINE_WIDTH, IDC_CLICK_THROUGH, IDC_SHAPE_LOCK, IDC_LEVEL,
                                            IDC_BALLS, IDOK, IDCANCEL, IDC_SCHEME}));
    EXPECT_EQ(FindWindowA("#32770", "设置"), nullptr);

    const GuideSettings chosen{GuideScheme::kHighContrast, 3, true, false, PlayerLevel::kExpert, BallsToPlay::kNineBall};
    EXPECT_EQ(g_softProfile.m_guide, chosen);
    EXPECT_EQ(g_applied, 1);
    // Kept in qv.ini under [guide]; every line the player had is still there, in its order.
    EXPECT_EQ(IniGuideValue(m_ini, "scheme"), "contrast");
    EXPECT_EQ(IniGuideValue(m_ini, "width"), "3");
    EXPECT_EQ(IniGuideValue(m_ini, "clickthrough"), "on");
    EXPECT_EQ(IniGuideValue(m_ini, "shapelock"), "off");
    EXPECT_EQ(IniGuideValue(m_ini, "level"), "expert");
    EXPECT_EQ(IniGuideValue(m_ini, "balls"), "nineball");
    const std::vector<std::string> before = NonEmptyLines(kPlayersIni), after = NonEmptyLines(ReadFile(m_ini));
    std::size_t found = 0;
    for (const std::string& line : after) {
        if (found < before.size() && line == before[found]) ++found;
    }
    EXPECT_EQ(found, before.size()) << ReadFile(m_ini);
    EXPECT_EQ(IniGuideValue(m_ini, "fullstroke"), "6.0") << "kept as it was";
    EXPECT_EQ(IniGuideValue(m_ini, "nextmap"), "off") << "kept as it was";
    EXPECT_EQ(after.size(), before.size() + 9) << "[guide] and its eight keys, nothing else";
    // The next start reads the same choice back.
    std::vector<std::string> refusals;
    g_softProfile.m_guide = GuideSettings();
    EXPECT_EQ(g_softProfile.ReadGuideSettings(&refusals), chosen);
    EXPECT_TRUE(refusals.empty());

    // Opened again it shows the choice; Esc leaves everything as it was.
    const std::string saved = ReadFile(m_ini);
    Script escape;
    escape.steps = {
        [&](HWND d) {
            escape.notes.push_back(Shown(d));
            Key(VK_DOWN);
            CheckDlgButton(d, IDC_SHAPE_LOCK, BST_CHECKED);
            return true;
        },
        [&](HWND) { Key(VK_ESCAPE); return true; },
    };
    RunSettings(dialog.m_hWnd, escape);
    ASSERT_EQ(escape.next, escape.steps.size());
    EXPECT_EQ(escape.notes, (std::vector<std::string>{"12 on off 23"}));
    EXPECT_EQ(g_softProfile.m_guide, chosen);
    EXPECT_EQ(g_applied, 1);
    EXPECT_EQ(ReadFile(m_ini), saved);

    // Enter without a change: nothing to save or hand on.
    Script unchanged;
    unchanged.steps = {[&](HWND) { Key(VK_RETURN); return true; }};
    RunSettings(dialog.m_hWnd, unchanged);
    EXPECT_EQ(g_applied, 1);
    EXPECT_EQ(ReadFile(m_ini), saved);
    dialog.DestroyWindow();
}

// 形状锁定 with the mouse, both ways: shown as qv.ini has it (on when the key is missing), one
// click turns it over, a click on 确定 saves it as "off" or "on" and hands it on. The box lies
// under 穿透点击, in line with it, above the buttons and inside the window.
TEST_F(SettingsWindowTest, ShapeLockTurnedOverWithTheMouseAndSaved)
{
    struct Case {
        const char* guideLines;  // [guide] of qv.ini before
        const char* shown;       // the box as the window opens
        const char* saved;       // shapelock= after 确定
    };
    const Case cases[] = {{"scheme=contrast\r\n", "on", "off"}, {"shapelock=off\r\n", "off", "on"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guideLines);
        WriteFile(m_ini, std::string("[config]\r\nflog=off\r\n[guide]\r\n") + c.guideLines);
        CRobotListDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr));  // reads qv.ini as at the program's start
        g_applied = 0;
        Script script;
        bool tidy = false;
        std::string label;
        int waits = 0;
        script.steps = {
            [&](HWND d) {
                const RECT clickThrough = ScreenBox(d, IDC_CLICK_THROUGH), shape = ScreenBox(d, IDC_SHAPE_LOCK);
                const RECT ok = ScreenBox(d, IDOK), cancel = ScreenBox(d, IDCANCEL);
                RECT client = {};
                GetClientRect(d, &client);
                MapWindowPoints(d, nullptr, reinterpret_cast<POINT*>(&client), 2);
                const POINT middle = {(shape.left + shape.right) / 2, (shape.top + shape.bottom) / 2};
                tidy = shape.left == clickThrough.left && shape.right == clickThrough.right &&
                       shape.top >= clickThrough.bottom && shape.bottom < ok.top && ok.top == cancel.top &&
                       cancel.bottom < client.bottom && cancel.right < client.right &&
                       WindowFromPoint(middle) == GetDlgItem(d, IDC_SHAPE_LOCK);
                label = WindowText(GetDlgItem(d, IDC_SHAPE_LOCK));
                script.notes.push_back(Switch(d, IDC_SHAPE_LOCK));
                ClickWithTheMouse(d, IDC_SHAPE_LOCK);
                return true;
            },
            [&](HWND d) {
                if (Switch(d, IDC_SHAPE_LOCK) == script.notes[0] && ++waits < 20) return false;  // the click on its way
                script.notes.push_back(Switch(d, IDC_SHAPE_LOCK));
                ClickWithTheMouse(d, IDOK);
                return true;
            },
        };
        RunSettings(dialog.m_hWnd, script);
        ASSERT_EQ(script.next, script.steps.size()) << "the window closed before the script ended";
        EXPECT_TRUE(tidy) << "形状锁定 under 穿透点击, above the buttons, uncovered";
        EXPECT_EQ(label, "形状锁定(&S)");
        EXPECT_EQ(script.notes, (std::vector<std::string>{c.shown, c.saved}));
        EXPECT_EQ(FindWindowA("#32770", "设置"), nullptr) << "确定 clicked";
        EXPECT_EQ(g_softProfile.m_guide.shapeLock, std::string(c.saved) == "on");
        EXPECT_EQ(g_applied, 1);
        EXPECT_EQ(IniGuideValue(m_ini, "shapelock"), c.saved);
        dialog.DestroyWindow();
    }
}

TEST_F(SettingsWindowTest, AChoiceThatCannotBeSavedStillHoldsAndIsTold)
{
    CopyCut(g_softProfile.m_iniPath, sizeof g_softProfile.m_iniPath, (m_dir.Path() + "missing\\qv.ini").c_str());
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    Script script;
    script.steps = {[&](HWND) { Key(VK_DOWN); return true; }, [&](HWND) { Key(VK_RETURN); return true; }};
    RunSettings(dialog.m_hWnd, script);
    EXPECT_EQ(g_softProfile.m_guide.scheme, GuideScheme::kHighContrast);
    EXPECT_EQ(g_applied, 1);
    const std::string log = WindowText(GetDlgItem(dialog.m_hWnd, IDC_MESSAGE_LOG));
    EXPECT_NE(log.find("设置无法写入 qv.ini，只在本次运行中有效"), std::string::npos) << log;
    dialog.DestroyWindow();
}

TEST_F(SettingsWindowTest, RefusedValuesAtStartAreToldAndTheDefaultsTaken)
{
    WriteFile(m_ini,
              "[config]\r\nflog=off\r\n[guide]\r\nscheme=neon\r\nwidth=3\r\nclickthrough=yes\r\nshapelock=no\r\n");
    CRobotListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(g_softProfile.m_guide, (GuideSettings{GuideScheme::kStandard, 3, false, true}));
    const std::string log = WindowText(GetDlgItem(dialog.m_hWnd, IDC_MESSAGE_LOG));
    EXPECT_NE(log.find("qv.ini 的 [guide] scheme=neon 无效，已改用默认值 standard"), std::string::npos) << log;
    EXPECT_NE(log.find("qv.ini 的 [guide] clickthrough=yes 无效，已改用默认值 off"), std::string::npos) << log;
    EXPECT_NE(log.find("qv.ini 的 [guide] shapelock=no 无效，已改用默认值 on"), std::string::npos) << log;
    EXPECT_EQ(log.find("width="), std::string::npos) << "a good value is not told";
    dialog.DestroyWindow();

    // Without the section nothing is told at all.
    WriteFile(m_ini, "[config]\r\nflog=off\r\n");
    CRobotListDlg quiet;
    ASSERT_TRUE(quiet.Create(nullptr));
    EXPECT_EQ(g_softProfile.m_guide, GuideSettings());
    EXPECT_EQ(WindowText(GetDlgItem(quiet.m_hWnd, IDC_MESSAGE_LOG)).find("qv.ini"), std::string::npos);
    quiet.DestroyWindow();
}

}  // namespace

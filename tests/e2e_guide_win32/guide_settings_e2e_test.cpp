// The guide's settings end to end with the real program over the simulated game: each scheme and
// width on the screen pixel for pixel as the offline analyser draws the same capture, the aim
// pixel left clear so the shot's click reaches the game, click-through on and off against the
// game's record of clicks, and the settings window worked with the keyboard while the robot runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/overlay_dlg_win32.h"
#include "res/resource.h"
#include "tests/e2e_win32/screen_checks.h"
#include "tools/analyser/analyse.h"

namespace {

using namespace e2e;

std::string IniValue(const char* key)
{
    char value[64] = {};
    GetPrivateProfileStringA("guide", key, "", value, sizeof value, AssistantIniPath().c_str());
    return value;
}

GuideStyle StyleOf(const GuideSettings& settings)
{
    return GuideStyle{PlannerColours::Of(settings.scheme), settings.lineWidth};
}

// Keys pressed as the keyboard would, one after the other (time for each to take effect: a menu
// entered with F10 takes the next key only once it tracks the keyboard).
void PressKeys(const std::vector<WORD>& keys)
{
    for (WORD key : keys) {
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_KEYBOARD;
        press[0].ki.wVk = press[1].ki.wVk = key;
        press[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, press, sizeof(INPUT));
        Sleep(300);
    }
}

void Click()
{
    LeftButton(true);
    Sleep(100);
    LeftButton(false);
}

// The settings window of the program, when it is open.
HWND SettingsWindow(HANDLE process)
{
    const HWND window = FindWindowA("#32770", "设置");
    DWORD pid = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &pid);
    return window != nullptr && pid == GetProcessId(process) && IsWindowVisible(window) ? window : nullptr;
}

// The pixels the analyser marks the pointer with (a cross of arms 2 to 4 pixels long).
bool PointerMark(int x, int y, int pointerX, int pointerY)
{
    const int dx = std::abs(x - pointerX), dy = std::abs(y - pointerY);
    return (dx == 0 && dy >= 2 && dy <= 4) || (dy == 0 && dx >= 2 && dx <= 4);
}

class GuideSettingsE2E : public AssistantE2E {
protected:
    void SetUp() override { DeleteFileA(AssistantIniPath().c_str()); }
    void TearDown() override
    {
        AssistantE2E::TearDown();
        DeleteFileA(AssistantIniPath().c_str());
    }

    static void WriteSettings(const GuideSettings& s)
    {
        WritePrivateProfileStringA("guide", "scheme", SchemeIniValue(s.scheme), AssistantIniPath().c_str());
        WritePrivateProfileStringA("guide", "width", LineWidthIniValue(s.lineWidth), AssistantIniPath().c_str());
        WritePrivateProfileStringA("guide", "clickthrough", SwitchIniValue(s.clickThrough), AssistantIniPath().c_str());
    }

    // A ball at (400, 300) of layout 1 and the pointer beside it: the clean game and what the
    // program must find there.
    void Lock()
    {
        ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 400 300"));
        SetCursorPos(kPointerX, kPointerY);
        expected.gameWindow = 1;
        ASSERT_TRUE(WaitUntil(
            [&] {
                clean = GrabTable();
                verdict = RecognizeCapture(expected, clean.View(), kPointerX, kPointerY);
                return verdict.locked;
            },
            5000));
        ComputeAimPoints(expected);
    }
    void StartRobot()
    {
        ASSERT_TRUE(app.Start());
        app.Click(IDC_START);
        ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
        ASSERT_NE(app.WaitLog(LockLine(verdict.lock)), std::string::npos) << app.Log();
    }
    // The screen shows exactly the guide in `style` for the pointer at (x, y).
    void ExpectGuide(const GuideStyle& style, int x, int y)
    {
        std::string label;
        const PixelImage picture = ExpectedGuide(expected, x, y, &label, nullptr, 0, 0, &style);
        EXPECT_EQ(WaitForExactPicture(clean, picture, 200), 0) << "scheme colours 0x" << std::hex << style.colours.aimLine
                                                               << std::dec << ", width " << style.lineWidth;
    }

    static constexpr int kPointerX = 420, kPointerY = 310;
    PixelImage clean;
    TableSnapshot expected;
    PassVerdict verdict;
};

class EachStyle : public GuideSettingsE2E, public testing::WithParamInterface<GuideSettings> {};

TEST_P(EachStyle, OnTheScreenAsTheAnalyserDrawsItAndTheAimPixelClear)
{
    const GuideSettings settings = GetParam();
    const GuideStyle style = StyleOf(settings);
    ASSERT_NO_FATAL_FAILURE(Lock());
    WriteSettings(settings);
    ASSERT_NO_FATAL_FAILURE(StartRobot());
    ExpectGuide(style, kPointerX, kPointerY);
    const PixelImage shown = GrabTable();

    // The analyser on the clean capture with the same scheme and width.
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--pointer", std::to_string(kPointerX) + "," + std::to_string(kPointerY), "--scheme",
                              SchemeIniValue(settings.scheme), "--width", LineWidthIniValue(settings.lineWidth), "x.png"},
                             &options, &error),
              ParseOutcome::kRun)
        << error;
    FrameVerdict analysed;
    PixelImage annotated;
    ASSERT_TRUE(AnalyseImage(clean, options, &analysed, &annotated, &error)) << error;
    EXPECT_EQ(analysed.label, app.Text(IDC_AIM_LABEL));
    // Wider than one pixel, every element is drawn by the same rules on both sides: the same
    // pixels. One pixel wide, the system draws the pocket circles itself, and some of their
    // pixels sit one beside the analyser's: differences there only.
    const GuideFrame frame = GuideFrame::Read(expected);
    const int r = static_cast<int>(frame.ballRadius);
    const auto inPocketCircleBox = [&](int x, int y) {
        for (int k = 0; k < 6; ++k)
            if (x >= frame.pocketX[k] - r && x <= frame.pocketX[k] + r + 1 && y >= frame.pocketY[k] - r &&
                y <= frame.pocketY[k] + r)
                return true;
        return false;
    };
    int drawn = 0, differ = 0, outsidePockets = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (PointerMark(x, y, kPointerX, kPointerY)) continue;
            drawn += annotated.Pixel(x, y) != clean.Pixel(x, y) ? 1 : 0;
            if (annotated.Pixel(x, y) == shown.Pixel(x, y)) continue;
            ++differ;
            outsidePockets += inPocketCircleBox(x, y) ? 0 : 1;
        }
    }
    std::printf("analyser: %d pixels drawn, %d differ from the screen\n", drawn, differ);
    EXPECT_GT(drawn, 1000);
    if (LinePixels(settings.lineWidth, 1.0) > 1) {
        EXPECT_EQ(differ, 0);
    } else {
        EXPECT_EQ(outsidePockets, 0);
        EXPECT_LT(differ, 6 * 4 * r) << "more than a few pixels of each pocket circle";
    }

    // ALT+D: the pointer on the aim pixel, which stays the game's own. (On Windows a click on a
    // keyed-out pixel of the overlay reaches the game; Wine gives the layered window every click
    // on it, so what can be shown here is the pixel.)
    const int k = NearestAimPoint(expected, kPointerX, kPointerY) - 1;
    const AimPoint aim = expected.aimPoints[k].Load();
    POINT p = {};
    PressAltDUntil(app, [&] { return GetCursorPos(&p) && p.x == RoundCoord(aim.x) && p.y == RoundCoord(aim.y); });
    ASSERT_EQ(p.x, RoundCoord(aim.x));
    ASSERT_EQ(p.y, RoundCoord(aim.y));
    ExpectGuide(style, p.x, p.y);
    EXPECT_EQ(GrabTable().Pixel(p.x, p.y), clean.Pixel(p.x, p.y)) << "the aim pixel is drawn on";
}

INSTANTIATE_TEST_SUITE_P(SchemesAndWidths, EachStyle,
                         testing::Values(GuideSettings{GuideScheme::kHighContrast, 1, false},
                                         GuideSettings{GuideScheme::kColourBlind, 2, false},
                                         GuideSettings{GuideScheme::kHighContrast, 3, false},
                                         GuideSettings{GuideScheme::kStandard, 2, false}),
                         [](const testing::TestParamInfo<GuideSettings>& info) {
                             return std::string(SchemeIniValue(info.param.scheme)) + "_width_" +
                                    LineWidthIniValue(info.param.lineWidth);
                         });

// The shot planner's cue line runs to the aim pixel: one pixel wide it ends on it, as designed;
// wider, it goes up to it from every side and leaves the pixel itself to the game.
TEST_F(GuideSettingsE2E, ThePlannersCueLineLeavesTheAimPixelClear)
{
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 400 300 13.5 e62828;ball 600 420"));
    SetCursorPos(kPointerX, kPointerY);
    ASSERT_TRUE(WaitUntil([&] { return (clean = GrabTable()).Pixel(600, 420) == MakeColour(255, 255, 255); }, 5000));
    WritePrivateProfileStringA("config", "plan", "on", AssistantIniPath().c_str());
    WriteSettings(GuideSettings{GuideScheme::kStandard, 3, false});
    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    POINT p = {};
    PressAltDUntil(app, [&] {
        const std::string label = app.Text(IDC_AIM_LABEL);
        char at[64];
        GetCursorPos(&p);
        std::snprintf(at, sizeof at, "X%ld Y%ld", p.x, p.y);
        return label.find(at) != std::string::npos;  // the pointer on the aim point of the label
    });
    // The cue line's colour around the pointer, the game's own colour under it.
    // Under Wine the lock comes and goes with the overlay's own drawing in the copies: a copy
    // that shows the line is the one to look at.
    PixelImage shown;
    const bool around = WaitUntil(
        [&] {
            shown = GrabTable();
            int cueLine = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) cueLine += shown.Pixel(p.x + dx, p.y + dy) == kPlanCueLine ? 1 : 0;
            return cueLine >= 3;
        },
        5000);
    ASSERT_TRUE(around) << "no cue line drawn around the aim pixel at " << p.x << "," << p.y;
    const bool clear = shown.Pixel(p.x, p.y) == clean.Pixel(p.x, p.y);
    EXPECT_TRUE(clear) << "the aim pixel is drawn on";
}

class ClickThrough : public GuideSettingsE2E, public testing::WithParamInterface<bool> {};

TEST_P(ClickThrough, AClickOnADrawnPixelGoesToTheGameOnlyWhenOn)
{
    const bool on = GetParam();
    WriteSettings(GuideSettings{GuideScheme::kStandard, 1, on});
    ASSERT_TRUE(game.Start("pos 0 0;layout 1"));
    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos);
    const int frameX = 20, frameY = 300;  // on the left side of the table frame
    ASSERT_TRUE(WaitUntil([&] { return GrabTable().Pixel(frameX, frameY) == kGuideBlue; }, 5000));
    SetCursorPos(frameX, frameY);
    Sleep(100);
    const int clicks = SimGameClicks();
    const std::size_t before = app.Log().size();
    Click();
    POINT last = {};
    if (on) {
        EXPECT_TRUE(WaitUntil([&] { return SimGameClicks(&last) == clicks + 1; }, 3000));
        EXPECT_EQ(last.x, frameX);
        EXPECT_EQ(last.y, frameY);
        EXPECT_EQ(app.WaitLog(kMsgClickOnGuide, before, 1500), std::string::npos);
    } else {
        EXPECT_NE(app.WaitLog(kMsgClickOnGuide, before), std::string::npos) << app.Log().substr(before);
        Sleep(500);
        EXPECT_EQ(SimGameClicks(), clicks) << "the click stays with the overlay";
    }
    // The hotkeys keep working either way.
    const std::size_t hotkey = app.Log().size();
    PressAlt('W');
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(app.Main()); }, 3000));
    PressAlt('W');
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(app.Main()) != FALSE; }, 3000));
    PressAlt('D');
    EXPECT_NE(app.WaitLog(kMsgPlacePointer, hotkey), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, ClickThrough, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

TEST_F(GuideSettingsE2E, SettingsWindowByKeyboardWhileTheRobotRuns)
{
    ASSERT_NO_FATAL_FAILURE(Lock());
    ASSERT_NO_FATAL_FAILURE(StartRobot());
    ExpectGuide(GuideStyle{}, kPointerX, kPointerY);

    // From the menu bar (F10, to the item right of 关于, Enter), then in the window: the next
    // scheme, Tab, two widths on, Tab, click-through ticked, Enter.
    const auto openSettings = [&] {
        SetForegroundWindow(app.Main());
        Sleep(200);
        PressKeys({VK_F10, VK_RIGHT, VK_RETURN});
        return WaitUntil([&] { return SettingsWindow(app.Process()) != nullptr; }, 5000);
    };
    ASSERT_TRUE(openSettings()) << "the settings window did not open from the menu";
    PressKeys({VK_DOWN, VK_TAB, VK_DOWN, VK_DOWN, VK_TAB, VK_SPACE, VK_RETURN});
    ASSERT_TRUE(WaitUntil([&] { return SettingsWindow(app.Process()) == nullptr; }, 5000));

    const GuideSettings chosen{GuideScheme::kHighContrast, 3, true};
    // Saved once the window has gone.
    WaitUntil([] { return IniValue("clickthrough") == "on"; }, 3000);
    EXPECT_EQ(IniValue("scheme"), "contrast");
    EXPECT_EQ(IniValue("width"), "3");
    EXPECT_EQ(IniValue("clickthrough"), "on");
    // Applied to the running robot's next paint: nothing was stopped or started.
    ExpectGuide(StyleOf(chosen), kPointerX, kPointerY);
    EXPECT_TRUE(IsWindowEnabled(app.Control(IDC_STOP)));
    EXPECT_FALSE(IsWindowEnabled(app.Control(IDC_START)));
    // Click-through at once: a click on the frame's wide line reaches the game.
    SetCursorPos(21, 300);
    Sleep(100);
    ASSERT_EQ(GrabTable().Pixel(21, 300), StyleOf(chosen).colours.frame);
    const int clicks = SimGameClicks();
    Click();
    EXPECT_TRUE(WaitUntil([&] { return SimGameClicks() == clicks + 1; }, 3000));
    SetCursorPos(kPointerX, kPointerY);

    // Esc leaves all as it is.
    const std::string saved = ReadFileBytes(AssistantIniPath());
    ASSERT_TRUE(openSettings());
    PressKeys({VK_DOWN, VK_ESCAPE});
    ASSERT_TRUE(WaitUntil([&] { return SettingsWindow(app.Process()) == nullptr; }, 5000));
    EXPECT_EQ(ReadFileBytes(AssistantIniPath()), saved);
    ExpectGuide(StyleOf(chosen), kPointerX, kPointerY);
}

}  // namespace

// The shot planner end to end: the box ticked in the panel of the real program, the plan's
// drawing on the screen pixel for pixel (grey rings of blocked pockets, the cue ball's line,
// banks off one and two cushions, the cue ball's paths after contact with natural roll, stun
// and draw, a scratch's red pockets, a kick), the cut angle and the scratch warning in the aim
// label, the switch remembered in qv.ini, and ALT+S onto the best shots, also on tables of
// balls drawn as lit spheres.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "overlay/hotkeys.h"
#include "panel/panel_rules.h"
#include "planner/shot_planner.h"
#include "res/resource.h"
#include "tests/e2e_win32/screen_checks.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

using namespace e2e;

INT_PTR CALLBACK IgnoreDialogMessages(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Width in pixels of `text` as the panel's labels draw it: measured in a panel made here from
// the program's own resources, so font and system are the ones the program gets. -1 on failure.
int PanelTextWidth(const std::string& text)
{
    HMODULE exe = LoadLibraryExA((AssistantDir() + "stardust.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (exe == nullptr) return -1;
    int width = -1;
    const INITCOMMONCONTROLSEX classes = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};  // the slider
    InitCommonControlsEx(&classes);
    HRSRC found = FindResourceA(exe, MAKEINTRESOURCEA(IDD_PANEL), MAKEINTRESOURCEA(5));  // RT_DIALOG
    HGLOBAL loaded = found != nullptr ? LoadResource(exe, found) : nullptr;
    const void* layout = loaded != nullptr ? LockResource(loaded) : nullptr;
    // The panel is a child window: it gets a hidden parent of its own.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND panel = layout == nullptr || parent == nullptr
                     ? nullptr
                     : CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(layout),
                                                  parent, IgnoreDialogMessages, 0);
    if (panel != nullptr) {
        HWND label = GetDlgItem(panel, IDC_AIM_LABEL);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
        SIZE size = {};
        if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size)) width = size.cx;
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        DestroyWindow(panel);
    }
    if (parent != nullptr) DestroyWindow(parent);
    FreeLibrary(exe);
    return width;
}

// How much of a control's width from its left edge shows: clipped by every window it sits in.
int VisibleWidth(HWND control)
{
    RECT visible = {};
    GetWindowRect(control, &visible);
    const LONG left = visible.left;
    for (HWND parent = GetParent(control); parent != nullptr; parent = GetParent(parent)) {
        RECT client = {};
        GetClientRect(parent, &client);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        IntersectRect(&visible, &visible, &client);
    }
    return visible.right > left ? visible.right - left : 0;
}

class PlannerE2E : public AssistantE2E {
protected:
    // The program's folder holds no qv.ini before and after: the switch starts off.
    void SetUp() override { DeleteFileA(AssistantIniPath().c_str()); }
    void TearDown() override
    {
        AssistantE2E::TearDown();
        DeleteFileA(AssistantIniPath().c_str());
    }

    bool PlannerTicked() const
    {
        return SendMessageA(app.Control(IDC_PLANNER), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Ticks the box as a click would: the box's state, then its posted notification.
    void TickPlanner()
    {
        SendMessageA(app.Control(IDC_PLANNER), BM_SETCHECK, BST_CHECKED, 0);
        app.Click(IDC_PLANNER);
    }

    // The plan the program must draw for the clean game and the pointer, made here with the
    // same code from a copy of the screen taken before the program runs.
    struct Expected {
        PixelImage clean;
        TableSnapshot table;
        BallMap map;
        ShotPlan plan;
        ShotStrokes strokes;  // the best shots' strokes, as the program plans them
    };
    // Starts the assistant, ticks the planner and starts the robot; then the screen must show
    // `picture` over the clean game exactly and the aim label `label`.
    void ExpectPlanOnScreen(const PixelImage& clean, const PixelImage& picture, const std::string& label)
    {
        ASSERT_TRUE(app.Start());
        TickPlanner();
        app.Click(IDC_START);
        ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
        EXPECT_EQ(WaitForExactPicture(clean, picture, 200), 0);
        WaitUntil([&] { return app.Text(IDC_AIM_LABEL) == label; }, 5000);
        EXPECT_EQ(app.Text(IDC_AIM_LABEL), label);
    }
    // The player sees all of each text in the aim label of the docked main window.
    void ExpectLabelShowsWhole(const std::vector<std::string>& texts)
    {
        const int shown = VisibleWidth(app.Control(IDC_AIM_LABEL));
        for (const std::string& text : texts) {
            const int width = PanelTextWidth(text);
            EXPECT_GT(width, 0);
            EXPECT_LE(width, shown) << "the label is cut off at " << shown << " pixels: " << text;
        }
    }

    // Waits until the game shows `balls` balls (it paints a moment after a command).
    static void Plan(Expected& e, int pointerX, int pointerY, int balls)
    {
        ASSERT_TRUE(WaitUntil(
            [&] {
                e.clean = GrabTable();
                e.table.gameWindow = 1;
                if (!RecognizeCapture(e.table, e.clean.View(), pointerX, pointerY).locked) return false;
                e.map.Build(e.table, e.clean.View());
                return e.map.BallCount() == balls;
            },
            5000));
        ComputeAimPoints(e.table);
        PlanShots(e.table, e.map, &e.plan, LegalChoice::All, kSkilledSigmaDegrees, &e.strokes);
        ASSERT_EQ(e.plan.status, PlanStatus::Planned);
    }

    // Waits until a copy of the screen shows the table with `balls` balls and maps them, the
    // pointer at (pointerX, pointerY), where no ball is locked; the whole table's shots are
    // ranked from that map.
    static void MapTable(Expected& e, int pointerX, int pointerY, int balls)
    {
        ASSERT_TRUE(WaitUntil(
            [&] {
                e.clean = GrabTable();
                e.table.gameWindow = 1;
                RecognizeCapture(e.table, e.clean.View(), pointerX, pointerY);
                if (e.table.tableFound.Get() != 1) return false;
                e.map.Build(e.table, e.clean.View());
                return e.map.BallCount() == balls;
            },
            5000));
    }

    // ALT+S until the log says shot `rank` of `plan` with its chance and the pointer stands on
    // its aim pixel; where the pointer then stands. On Windows the first press does it. Under
    // Wine the screen copy holds the overlay, whose lines through the locked ball now and then
    // shift it by a pixel in a pass: the shot is then planned a pixel off, and pressing round
    // the list once more, as a player would, brings it back from a pass without the shift.
    POINT PressAltSOntoShot(const ShotPlan& plan, int rank)
    {
        const int count = plan.tableShotCount;
        const TableShot& shot = plan.tableShots[rank - 1];
        // The line with the shot's stroke, as the program plans it.
        char line[160];
        char stroke[kStrokeLabelSize] = "";
        if (rank <= plan.strokeCount) FormatStrokeLabel(plan.strokes[rank - 1], kDefaultFullStroke, stroke, sizeof stroke);
        EXPECT_NE(stroke[0], '\0') << "shot " << rank << " has its stroke";
        std::snprintf(line, sizeof line, kFmtStepShotStroke, rank, count,
                      static_cast<int>(std::lround(shot.chance * 100.0f)), stroke);
        POINT p = {};
        const auto onShot = [&] {
            return GetCursorPos(&p) && p.x == RoundCoord(shot.aim.x) && p.y == RoundCoord(shot.aim.y);
        };
        bool said = false;
        for (int press = 0; press <= 2 * count; ++press) {
            const std::size_t before = app.Log().size();
            PressAlt('S');
            if (app.WaitLog("ALT+S", before, 5000) == std::string::npos) break;
            said = app.Log().find(line, before) != std::string::npos;
            if (said && WaitUntil(onShot, 1000)) break;
        }
        EXPECT_TRUE(said) << line << app.Log();
        EXPECT_EQ(p.x, RoundCoord(shot.aim.x)) << "shot " << rank;
        EXPECT_EQ(p.y, RoundCoord(shot.aim.y)) << "shot " << rank;
        return p;
    }
};

TEST_F(PlannerE2E, BlockedPocketCueLineAndCutAngleOnTheScreen)
{
    // The red target, a black ball on its way to pocket 1, the white cue ball.
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 500 300 13.5 e62828;ball 380 238 13.5 0a0a0a;ball 600 420"));
    SetCursorPos(505, 305);
    Expected e;
    Plan(e, 505, 305, 3);
    ASSERT_TRUE(e.plan.pockets[0].blocked);
    ASSERT_EQ(e.plan.cue, CueBallState::Found);
    std::string label;
    const PixelImage picture = ExpectedGuide(e.table, 505, 305, &label, &e.plan);
    ASSERT_TRUE(HasColour(picture, kPlanBlocked)) << "pocket 1's ring is grey";
    ASSERT_TRUE(HasColour(picture, kPlanCueLine)) << "the cue line is drawn";

    ASSERT_TRUE(app.Start());
    EXPECT_FALSE(PlannerTicked()) << "off by default";
    TickPlanner();
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    EXPECT_EQ(WaitForExactPicture(e.clean, picture, 200), 0);
    WaitUntil([&] { return app.Text(IDC_AIM_LABEL) == label; }, 5000);
    EXPECT_EQ(app.Text(IDC_AIM_LABEL), label);
    // The cut angle follows the aim point: written short when a path after contact drops.
    const int k = NearestAimPoint(e.table, 505, 305) - 1;
    bool drops = false;
    for (const CuePath& path : e.plan.pockets[k].after) drops = drops || path.scratch != 0;
    char cut[kCutLabelSize];
    FormatShortCutLabel(e.plan.pockets[k].cue.cutDegrees, cut, sizeof cut);
    // Short too where the chance follows it.
    const bool written = drops || (!e.plan.pockets[k].cue.blocked && e.plan.pockets[k].chance >= 0.0f);
    const std::string word = std::string(" ") + (written ? cut : e.plan.pockets[k].cue.label) + (written ? " " : "");
    EXPECT_NE(label.find(word), std::string::npos) << "the cut angle follows the aim point";
    // The player sees all of it in the docked main window, also the longest planner word after
    // the coordinates (which end at the label's second blank).
    const std::string coordinates = label.substr(0, label.find(' ', label.find(' ') + 1) + 1);
    ExpectLabelShowsWhole({label, coordinates + kPlanSeveralCueBalls});

    // Switched off while running: the designed drawing and label come back.
    std::string designedLabel;
    const PixelImage designed = ExpectedGuide(e.table, 505, 305, &designedLabel);
    SendMessageA(app.Control(IDC_PLANNER), BM_SETCHECK, BST_UNCHECKED, 0);
    app.Click(IDC_PLANNER);
    EXPECT_EQ(WaitForExactPicture(e.clean, designed, 200), 0);
    WaitUntil([&] { return app.Text(IDC_AIM_LABEL) == designedLabel; }, 5000);
    EXPECT_EQ(app.Text(IDC_AIM_LABEL), designedLabel);
}

TEST_F(PlannerE2E, TheCueLineCutAndPathsWithTheStickAndTheAimingLineDrawn)
{
    // The table of the test above while the game aims: the stick against the cue ball and the
    // game's aiming line from it. Neither is part of the cue ball nor blocks a path: the plan is
    // the bare table's, and the program draws it exactly.
    const std::string clutter = "stick 2 40 0;aimline solid 2 225 120";
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 500 300 13.5 e62828;ball 380 238 13.5 0a0a0a;ball 600 420;" + clutter));
    SetCursorPos(505, 305);
    Expected e;
    Plan(e, 505, 305, 3);
    ASSERT_EQ(e.plan.cue, CueBallState::Found) << "the stick and the line are no part of the cue ball";

    // The bare table, for the comparison; then the clutter again, as before.
    ASSERT_EQ(game.Send("clutter off"), 0u);
    ASSERT_TRUE(WaitUntil([&] { return GrabTable().bits != e.clean.bits; }, 5000));
    Expected bare;
    Plan(bare, 505, 305, 3);
    ASSERT_EQ(bare.plan.cue, CueBallState::Found);
    EXPECT_NEAR(e.plan.cueBall.x, bare.plan.cueBall.x, 0.75);
    EXPECT_NEAR(e.plan.cueBall.y, bare.plan.cueBall.y, 0.75);
    bool pathsAfter = false;
    for (int k = 0; k < kPockets; ++k) {
        const PocketShot& with = e.plan.pockets[k];
        const PocketShot& without = bare.plan.pockets[k];
        EXPECT_EQ(with.blocked, without.blocked) << k + 1;
        EXPECT_EQ(with.cue.blocked, without.cue.blocked) << k + 1;
        EXPECT_EQ(with.cue.makeable, without.cue.makeable) << k + 1;
        EXPECT_NEAR(with.cue.cutDegrees, without.cue.cutDegrees, 1.0) << k + 1;
        for (const CuePath& path : with.after) pathsAfter = pathsAfter || path.end != CuePathEnd::None;
    }
    EXPECT_TRUE(pathsAfter) << "the cue ball's paths after contact";
    ASSERT_EQ(game.Send(clutter), 0u);
    ASSERT_TRUE(WaitUntil([&] { return GrabTable().bits == e.clean.bits; }, 5000));

    std::string label;
    const PixelImage picture = ExpectedGuide(e.table, 505, 305, &label, &e.plan);
    ASSERT_TRUE(HasColour(picture, kPlanCueLine)) << "the cue line is drawn";
    ExpectPlanOnScreen(e.clean, picture, label);
}

TEST_F(PlannerE2E, WhenOnlyBanksAreClearTheyAreDrawn)
{
    // A black ball in front of every pocket; the cue ball on the right. One one-cushion bank
    // can be played, so the second bank shown goes off two cushions; the guide's pocket (1)
    // is blocked for the target but not for the cue ball: its three paths after contact fan
    // out from the aim point.
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 300 400 13.5 e62828;ball 700 300"));
    Expected first;
    Plan(first, 305, 405, 2);
    std::string script;
    for (int k = 0; k < kPockets; ++k) {
        const PlanPoint p = first.plan.pockets[k].pocket;
        char ball[64];
        std::snprintf(ball, sizeof ball, ";ball %.1f %.1f 13.5 0a0a0a", 300 + (p.x - 300) * 0.45, 400 + (p.y - 400) * 0.45);
        script += ball;
    }
    ASSERT_EQ(game.Send(script.substr(1)), 0u);
    SetCursorPos(305, 405);
    Expected e;
    Plan(e, 305, 405, 8);
    for (int k = 0; k < kPockets; ++k) ASSERT_TRUE(e.plan.pockets[k].blocked) << "pocket " << k + 1;
    ASSERT_EQ(e.plan.bankCount, 2);
    ASSERT_EQ(e.plan.banks[0].cushionCount, 1);
    ASSERT_EQ(e.plan.banks[1].cushionCount, 2);
    const int k = NearestAimPoint(e.table, 305, 405) - 1;
    for (const CuePath& path : e.plan.pockets[k].after) ASSERT_GE(path.legs, 1);
    std::string label;
    const PixelImage picture = ExpectedGuide(e.table, 305, 405, &label, &e.plan);
    ASSERT_TRUE(HasColour(picture, kPlanBank));
    ASSERT_TRUE(HasColour(picture, kPlanCuePath)) << "natural roll";
    ASSERT_TRUE(HasColour(picture, kPlanStunPath)) << "stun";
    ASSERT_TRUE(HasColour(picture, kPlanDrawPath)) << "draw";

    ASSERT_TRUE(app.Start());
    TickPlanner();
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    EXPECT_EQ(WaitForExactPicture(e.clean, picture, 200), 0);
}

TEST_F(PlannerE2E, TheCueBallsPathAndTheScratchWarningOnTheScreen)
{
    // The target sent into pocket 2 from an aim point on the circle over pockets 1 and 2: the
    // cue ball, coming in 45 degrees off the target's way, runs on into pocket 1 on a stun
    // shot, into pocket 5 with natural roll. The pointer on that aim point picks pocket 2.
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 926.9 273.4 13.5 e62828;ball 949.9 351.5"));
    SetCursorPos(920, 300);
    Expected e;
    Plan(e, 920, 300, 2);
    ASSERT_EQ(e.plan.cue, CueBallState::Found);
    ASSERT_EQ(NearestAimPoint(e.table, 920, 300), 2);
    ASSERT_EQ(e.plan.pockets[1].after[static_cast<int>(CueStroke::Stun)].scratch, 1);
    ASSERT_EQ(e.plan.pockets[1].after[static_cast<int>(CueStroke::Roll)].scratch, 5);
    // With 进阶辅助 the model's ways after contact stand in for the traced ones: its stun shot
    // drops into pocket 1 too, its roll at the route stroke bends off pocket 5's line.
    const PocketShot& shot = e.plan.pockets[1];
    ASSERT_GE(shot.modelled[static_cast<int>(CueStroke::Stun)].count, 2);
    ASSERT_EQ(shot.modelled[static_cast<int>(CueStroke::Stun)].scratch, 1);
    std::string label;
    const PixelImage picture = ExpectedGuide(e.table, 920, 300, &label, &e.plan);
    ASSERT_TRUE(HasColour(picture, kPlanScratch)) << "pocket 1's circle is red";
    ASSERT_TRUE(HasColour(picture, kPlanCuePath)) << "the cue ball's paths are drawn";
    ASSERT_TRUE(HasColour(picture, kPlanStunPath));
    std::string warning = std::string(" ") + kPlanScratchWarning;
    for (int s = 0; s < kCueStrokes; ++s)
        if ((shot.modelled[s].count >= 2 ? shot.modelled[s].scratch : shot.after[s].scratch) != 0)
            warning += kPlanStrokeWords[s];
    ASSERT_EQ(label.substr(label.size() - warning.size()), warning) << "the label warns of the strokes that drop";

    ExpectPlanOnScreen(e.clean, picture, label);
    if (HasFatalFailure()) return;
    // All of it shows in the docked main window, also with four-digit coordinates, the widest
    // cut angle and all three strokes dropping, and the widest label without a scratch.
    char widest[128], cut[kCutLabelSize], shortCut[kCutLabelSize];
    FormatCutLabel(84.5, cut, sizeof cut);
    FormatShortCutLabel(84.5, shortCut, sizeof shortCut);
    std::snprintf(widest, sizeof widest, kFmtPlanAimLabel, 1023, 579);
    char chance[32];
    std::snprintf(chance, sizeof chance, kFmtPlanChance, 100);
    ExpectLabelShowsWhole({label, std::string(widest) + " " + cut, std::string(widest) + " " + shortCut + chance,
                           std::string(widest) + " " + shortCut + " " + kPlanScratchWarning + kPlanStrokeWords[0] +
                               kPlanStrokeWords[1] + kPlanStrokeWords[2]});
}

TEST_F(PlannerE2E, AKickWhenTheCueBallsStraightLineIsBlocked)
{
    // A black ball on the cue ball's straight line to pocket 1's aim point: the kick off the
    // bottom cushion, drawn in the cue line's colour, its cut in the label.
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 500 300 13.5 e62828;ball 612 356 13.5 0a0a0a;ball 700 400"));
    SetCursorPos(524, 312);
    Expected e;
    Plan(e, 524, 312, 3);
    ASSERT_EQ(NearestAimPoint(e.table, 524, 312), 1);
    const PocketShot& shot = e.plan.pockets[0];
    ASSERT_TRUE(shot.cue.blocked);
    ASSERT_TRUE(shot.kick.found);
    std::string label;
    const PixelImage picture = ExpectedGuide(e.table, 524, 312, &label, &e.plan);
    ASSERT_TRUE(HasColour(picture, kPlanCueLine)) << "the kick is drawn";
    char kickCut[kCutLabelSize];
    FormatCutLabel(shot.kick.cutDegrees, kickCut, sizeof kickCut);
    ASSERT_NE(label.find(kickCut), std::string::npos);

    ExpectPlanOnScreen(e.clean, picture, label);
}

TEST_F(PlannerE2E, TheSwitchIsRememberedInQvIni)
{
    ASSERT_TRUE(app.Start());
    TickPlanner();
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(AssistantIniPath()).find("plan=on") != std::string::npos; }, 5000))
        << ReadFileBytes(AssistantIniPath());
    app.Close();
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(PlannerTicked()) << "ticked again after a restart";
    SendMessageA(app.Control(IDC_PLANNER), BM_SETCHECK, BST_UNCHECKED, 0);
    app.Click(IDC_PLANNER);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(AssistantIniPath()).find("plan=off") != std::string::npos; }, 5000));
    app.Close();
    ASSERT_TRUE(app.Start());
    EXPECT_FALSE(PlannerTicked());
}

// ALT+S with the balls chosen in qv.ini: the pointer onto the best shots' aim pixels in turn,
// exactly where a plan of the clean game puts them; ALT+D from there exact on the guide's aim
// point; not registered while 进阶辅助 is unticked.
TEST_F(PlannerE2E, AltSStepsThroughTheBestShotsOfTheBallsChosenAndAltDFollows)
{
    // Red (the solid 3) near pocket 2, the yellow 1 and the blue 2 farther, the white cue ball.
    ASSERT_TRUE(game.Start("pos 0 0;layout 1;ball 820 180 13.5 e62828;ball 420 330 13.5 f0c800;"
                           "ball 300 420 13.5 1e3cc8;ball 600 420"));
    {
        std::ofstream ini(AssistantIniPath(), std::ios::binary);
        ini << "[config]\r\nplan=on\r\n[guide]\r\nballs=nineball\r\n";
    }
    SetCursorPos(950, 550);  // on the rail: nothing locked
    Expected e;
    MapTable(e, 950, 550, 4);
    if (HasFatalFailure()) return;
    PlanShots(e.table, e.map, &e.plan, LegalChoice::NineBall, kSkilledSigmaDegrees, &e.strokes);
    ASSERT_GE(e.plan.tableShotCount, 2);
    for (int i = 0; i < e.plan.tableShotCount; ++i)
        ASSERT_EQ(e.plan.areas[e.plan.tableShots[i].ball].poolClass.poolNumber, 1) << "9-ball: the yellow 1 only";
    ShotPlan every;
    ShotStrokes everyStrokes;
    PlanShots(e.table, e.map, &every, LegalChoice::All, kSkilledSigmaDegrees, &everyStrokes);
    bool others = false;
    for (int i = 0; i < every.tableShotCount; ++i)
        others = others || every.areas[every.tableShots[i].ball].poolClass.poolNumber != 1;
    ASSERT_TRUE(others) << "with every ball others are offered too";

    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(PlannerTicked()) << "ticked from qv.ini";
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    // The first pass's plan is on the screen: the best shot drawn in its own colour.
    ASSERT_TRUE(WaitUntil([&] { return HasColour(GrabTable(), kPlanBestShot); }, 5000));
    // The best shot, then the next.
    PressAltSOntoShot(e.plan, 1);
    // On the shot's aim pixel the mouse label tells its stroke, all of it shown.
    char stroke[kStrokeLabelSize] = "";
    FormatStrokeLabel(e.plan.strokes[0], kDefaultFullStroke, stroke, sizeof stroke);
    char mouseLabel[96];
    std::snprintf(mouseLabel, sizeof mouseLabel, kFmtMouseLabelStroke, 1, stroke);
    EXPECT_TRUE(WaitUntil([&] { return app.Text(IDC_MOUSE_LABEL) == mouseLabel; }, 3000))
        << app.Text(IDC_MOUSE_LABEL) << " / " << mouseLabel;
    EXPECT_LE(PanelTextWidth(mouseLabel), VisibleWidth(app.Control(IDC_MOUSE_LABEL)));
    const POINT second = PressAltSOntoShot(e.plan, 2);
    // ALT+D from there: the lock follows the pointer to the shot's ball, the guide's aim point
    // nearest the pointer, exact.
    TableSnapshot locked;
    locked.gameWindow = 1;
    ASSERT_TRUE(RecognizeCapture(locked, e.clean.View(), second.x, second.y).locked);
    ComputeAimPoints(locked);
    const int k = NearestAimPoint(locked, second.x, second.y) - 1;
    const AimPoint aim = locked.aimPoints[k].Load();
    // Under Wine (not on Windows) the screen copy holds the overlay, whose rings and lines at
    // the locked ball can stretch the lock's bounds by a pixel (its centre by half a pixel), in
    // copies partly retaken around the pointer that the test cannot take again. The pointer then
    // stands exactly on the aim point of the clean lock or of one moved by half a pixel. ALT+D
    // again from where it put the pointer, as a player would, until it does.
    POINT at = {};
    TableSnapshot moved;
    moved.gameWindow = 1;
    ASSERT_TRUE(RecognizeCapture(moved, e.clean.View(), second.x, second.y).locked);
    const auto onAimOfALock = [&] {
        if (!GetCursorPos(&at)) return false;
        for (const float dx : {0.0f, -0.5f, 0.5f}) {
            for (const float dy : {0.0f, -0.5f, 0.5f}) {
                moved.targetX = locked.targetX.Get() + dx;
                moved.targetY = locked.targetY.Get() + dy;
                ComputeAimPoints(moved);
                const AimPoint a = moved.aimPoints[k].Load();
                if (at.x == RoundCoord(a.x) && at.y == RoundCoord(a.y)) return true;
            }
        }
        return false;
    };
    const std::size_t beforeAltD = app.Log().size();
    PressAlt('D');
    ASSERT_NE(app.WaitLog(kMsgPlacePointer, beforeAltD), std::string::npos);
    Sleep(300);  // the placement waits for a lock made where the pointer stands
    PressAltDUntil(app, onAimOfALock);
    EXPECT_TRUE(onAimOfALock()) << "pointer at " << at.x << "," << at.y << ", the clean game's aim point at "
                                << aim.x << "," << aim.y;
    if (e.plan.tableShots[1].kind == ShotKind::Straight) {
        EXPECT_EQ(at.x, second.x) << "a straight shot's aim point is the guide's own";
        EXPECT_EQ(at.y, second.y);
    }

    // Unticked: ALT+S is not the program's any more; ticked again, it is.
    SendMessageA(app.Control(IDC_PLANNER), BM_SETCHECK, BST_UNCHECKED, 0);
    app.Click(IDC_PLANNER);
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(AssistantIniPath()).find("plan=off") != std::string::npos; }, 5000));
    const std::size_t quiet = app.Log().size();
    PressAlt('S');
    Sleep(1000);
    EXPECT_EQ(app.Log().find("ALT+S", quiet), std::string::npos) << app.Log().substr(quiet);
    EXPECT_EQ(app.Log().find(kMsgRegisterAltSFailed), std::string::npos);
    TickPlanner();
    Sleep(700);  // a pass publishes the plan again
    const std::size_t before = app.Log().size();
    PressAlt('S');
    EXPECT_NE(app.WaitLog("ALT+S", before), std::string::npos);
    // The choice of balls stays in qv.ini.
    EXPECT_NE(ReadFileBytes(AssistantIniPath()).find("balls=nineball"), std::string::npos);
}

// Pixels of the best shot's colour in the band round `at` where its ring, two pixels wide
// inside `radius`, lies when drawn there or a pixel beside it.
int RingPixels(const PixelImage& image, PlanPoint at, float radius)
{
    const int cx = RoundCoord(at.x), cy = RoundCoord(at.y), reach = static_cast<int>(radius) + 3;
    int count = 0;
    for (int y = std::max(cy - reach, 0); y <= std::min(cy + reach, image.height - 1); ++y) {
        for (int x = std::max(cx - reach, 0); x <= std::min(cx + reach, image.width - 1); ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= radius - 2.5 && d <= radius + 1.5 && image.Pixel(x, y) == kPlanBestShot) ++count;
        }
    }
    return count;
}

// ALT+S on tables of balls drawn as lit spheres, the cue ball among them: the pointer exactly on
// the best shot's aim pixel of a plan made here from the clean game. In a racked triangle no
// ball can be potted (every ball's ghost-ball place lies inside the rack), so the 1 is rolled
// out of it; the cue ball is put where the test knows it, so the white the plan is made from is
// the cue ball itself. A generated table lists the rack from its apex, the 1, and the cue ball
// after the fifteen: "move 0" and "move 15".
struct SphereRack {
    const char* script;
    int layout;
    double cueX, cueY;  // where the script puts the cue ball
    double oneX, oneY;  // and the 1
};

TEST_F(PlannerE2E, AltSPutsThePointerOnTheBestShotOfASphereRackOnEitherLayout)
{
    const SphereRack racks[] = {
        // Strong light, shadows, the rack turned a little.
        {"layout 1;spheres rack15 3;move 15 250 330;move 0 160 200", 1, 250, 330, 160, 200},
        // Numbers printed on both sides, no shadows.
        {"layout 2;spheres rack15 8;move 15 330 400;move 0 270 270", 2, 330, 400, 270, 270},
    };
    constexpr int kTables = 2;
    SetCursorPos(5, 5);  // on the frame: nothing locked
    // The plans from the clean game, before the program runs: the second table first, so that
    // the program starts on the first.
    Expected expected[kTables];
    ASSERT_TRUE(game.Start(std::string("pos 0 0;") + racks[kTables - 1].script));
    for (int t = kTables - 1; t >= 0; --t) {
        const SphereRack& rack = racks[t];
        Expected& e = expected[t];
        if (t < kTables - 1) {
            ASSERT_EQ(game.Send(rack.script), 0u);
            // Painted anew, and whole: two copies alike.
            PixelImage last;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    PixelImage now = GrabTable();
                    const bool painted = now.bits != expected[t + 1].clean.bits && now.bits == last.bits;
                    last = std::move(now);
                    return painted;
                },
                5000));
        }
        MapTable(e, 5, 5, 16);
        if (HasFatalFailure()) return;
        ASSERT_EQ(e.table.layout.Get(), rack.layout) << rack.script;
        PlanShots(e.table, e.map, &e.plan, LegalChoice::All, kSkilledSigmaDegrees, &e.strokes);
        ASSERT_EQ(e.plan.cue, CueBallState::Found) << rack.script;
        EXPECT_NEAR(e.plan.rankedFrom.x, rack.cueX, 0.75) << "the white found is the cue ball: " << rack.script;
        EXPECT_NEAR(e.plan.rankedFrom.y, rack.cueY, 0.75) << rack.script;
        ASSERT_GE(e.plan.tableShotCount, 2) << rack.script;
        const TableShot& best = e.plan.tableShots[0];
        EXPECT_NEAR(e.plan.areas[best.ball].centreX, rack.oneX, 0.75) << "the 1 out of the rack: " << rack.script;
        EXPECT_NEAR(e.plan.areas[best.ball].centreY, rack.oneY, 0.75) << rack.script;
        // Clearly the best by its stroke's value (the order of the list), so that a centre
        // measured a hair apart does not reorder it.
        ASSERT_GE(e.plan.strokeCount, 2) << rack.script;
        EXPECT_GE(e.plan.strokes[0].value - e.plan.strokes[1].value, 0.2f * e.plan.strokes[0].value)
            << rack.script << ": values " << e.plan.strokes[0].value << ", " << e.plan.strokes[1].value;
        ASSERT_FALSE(HasColour(e.clean, kPlanBestShot)) << "the game shows no colour of the plan's";
    }
    if (HasFailure()) return;

    {
        std::ofstream ini(AssistantIniPath(), std::ios::binary);
        ini << "[config]\r\nplan=on\r\n";
    }
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(PlannerTicked()) << "ticked from qv.ini";
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    for (int t = 0; t < kTables; ++t) {
        if (t > 0) {
            SetCursorPos(5, 5);
            ASSERT_EQ(game.Send(racks[t].script), 0u);
        }
        // This table's plan on the screen: the best shot's ring round its aim point. The
        // program's plan of the table before, still published for a moment after the switch,
        // would take the first presses.
        const ShotPlan& plan = expected[t].plan;
        const auto ringShown = [&] { return RingPixels(GrabTable(), plan.tableShots[0].aim, plan.ballRadius) >= 80; };
        EXPECT_TRUE(WaitUntil(ringShown, 5000)) << racks[t].script;
        PressAltSOntoShot(expected[t].plan, 1);
    }
    EXPECT_EQ(app.Log().find(kMsgStepNoShot), std::string::npos) << app.Log();
}

}  // namespace

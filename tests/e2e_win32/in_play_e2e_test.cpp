// A table in play end to end: the real stardust.exe against the simulated game drawing shaded
// balls that touch, the cue stick on the cue ball and the game's own aiming line. The lock by
// shape takes the frozen ball under the pointer, and ALT+D puts the pointer exactly on its aim
// point; switched off in qv.ini, the designed lock alone locks nothing there.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aim/aim_geometry.h"
#include "overlay/guide_renderer.h"
#include "overlay/hotkeys.h"
#include "res/resource.h"
#include "tests/e2e_win32/assistant_process.h"
#include "tests/e2e_win32/screen_checks.h"
#include "vision/ball_finder.h"
#include "vision/recognition.h"
#include "vision/status_texts.h"

namespace {

using namespace e2e;

// The red ball frozen to the cue ball, the stick on the cue ball's far side, the aiming line
// from the cue ball downwards; the pointer left of the red ball.
constexpr char kFrozenScene[] =
    "pos 0 0;layout 1;litball 400.4 300.3 13.5 e62828;litball 427.4 300.3;stick 1 0 0;aimline dotted 1 90 150";
constexpr int kPointerX = 380, kPointerY = 301;

class InPlayE2E : public AssistantE2E {
protected:
    void SetUp() override { DeleteFileA(AssistantIniPath().c_str()); }
    void TearDown() override
    {
        AssistantE2E::TearDown();
        DeleteFileA(AssistantIniPath().c_str());
    }
};

TEST_F(InPlayE2E, AltDPutsThePointerOnTheAimPointOfABallFrozenToTheCueBall)
{
    ASSERT_TRUE(game.Start(kFrozenScene));
    SetCursorPos(kPointerX, kPointerY);

    // What the assistant must find, from a copy of the game taken before it runs: the designed
    // lock alone nothing, the lock by shape the red ball.
    PixelImage clean;
    TableSnapshot expected;
    expected.gameWindow = 1;
    PassVerdict verdict;
    BallFinder finder;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clean = GrabTable();
            TableSnapshot designed;
            designed.gameWindow = 1;
            if (RecognizeCapture(designed, clean.View(), kPointerX, kPointerY).locked) return false;
            verdict = RecognizeCapture(expected, clean.View(), kPointerX, kPointerY, &finder);
            return verdict.locked;
        },
        5000));
    ASSERT_NEAR(expected.targetX.Get(), 400.4, 0.5);
    ASSERT_NEAR(expected.targetY.Get(), 300.3, 0.5);
    ComputeAimPoints(expected);

    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    const std::size_t normal = app.WaitLog(kMsgGameNormal);
    ASSERT_NE(normal, std::string::npos) << app.Log();
    ASSERT_NE(app.WaitLog(LockLine(verdict.lock), normal), std::string::npos) << app.Log();
    std::string label;
    EXPECT_EQ(WaitForExactPicture(clean, ExpectedGuide(expected, kPointerX, kPointerY, &label)), 0);
    WaitUntil([&] { return app.Text(IDC_AIM_LABEL) == label; }, 5000);
    EXPECT_EQ(app.Text(IDC_AIM_LABEL), label);

    // ALT+D: exactly on the aim point nearest the pointer. The screen copies of the passes hold
    // the overlay's own rings round the ball (Wine copies layered windows too): thin, so the
    // lock holds.
    const std::size_t before = app.Log().size();
    POINT p = {};
    ASSERT_NO_FATAL_FAILURE(PressAltDOntoAim(app, expected, kPointerX, kPointerY, &p));
    EXPECT_EQ(app.Log().find(kMsgNoTarget, before), std::string::npos) << app.Log();

    // From there the guide shows the pointer on its aim point. Under Wine the program's screen
    // copies hold the overlay's own drawing, whose aim rings touch the ball's rim: the lock
    // holds within a fraction of a pixel of the clean one, and the guide is drawn, exactly,
    // from the lock the program sees in such a copy.
    std::unique_ptr<TableSnapshot> seen;
    BallFinder seenFinder;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const PixelImage shown = GrabTable();
            seen = std::make_unique<TableSnapshot>();
            seen->gameWindow = 1;
            if (!RecognizeCapture(*seen, shown.View(), p.x, p.y, &seenFinder).locked) return false;
            ComputeAimPoints(*seen);
            return Mismatches(GrabTable(), clean, ExpectedGuide(*seen, p.x, p.y, &label)) == 0;
        },
        5000));
    EXPECT_NEAR(seen->targetX.Get(), expected.targetX.Get(), 0.25);
    EXPECT_NEAR(seen->targetY.Get(), expected.targetY.Get(), 0.25);
    const PixelImage onAim = ExpectedGuide(*seen, p.x, p.y, &label);
    EXPECT_TRUE(HasColour(onAim, kGuideOnAim));
    EXPECT_EQ(WaitForExactPicture(clean, onAim), 0);
    EXPECT_EQ(app.Text(IDC_AIM_LABEL), label);
}

TEST_F(InPlayE2E, SwitchedOffInQvIniTheDesignedLockAloneLocksNothingThere)
{
    ASSERT_TRUE(WritePrivateProfileStringA("guide", "shapelock", "off", AssistantIniPath().c_str()));
    ASSERT_TRUE(game.Start(kFrozenScene));
    SetCursorPos(kPointerX, kPointerY);
    ASSERT_TRUE(WaitUntil([&] { return GrabTable().Pixel(400, 300) != GrabTable().Pixel(600, 450); }, 5000));

    ASSERT_TRUE(app.Start());
    app.Click(IDC_START);
    ASSERT_NE(app.WaitLog(kMsgGameNormal), std::string::npos) << app.Log();
    Sleep(1500);  // passes enough to lock, were the lock by shape on
    const std::size_t before = app.Log().size();
    PressAlt('D');
    ASSERT_NE(app.WaitLog(kMsgNoTarget, before), std::string::npos) << app.Log();
    EXPECT_EQ(app.Log().find("-:锁定"), std::string::npos) << app.Log();
    POINT p = {};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, kPointerX);
    EXPECT_EQ(p.y, kPointerY);
}

}  // namespace

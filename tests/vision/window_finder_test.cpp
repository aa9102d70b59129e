#include "vision/window_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "tests/vision/fake_desktop.h"
#include "vision/status_texts.h"

namespace {

WindowRect At(int left, int top, int width, int height)
{
    return WindowRect{left, top, left + width, top + height};
}

FakeWindow Game(WindowHandle h, int left = 10, int top = 20, int width = 1024, int height = 738)
{
    return FakeWindow{h, "#32770", "", At(left, top, width, height)};
}

struct FinderCase {
    const char* name;
    FakeWindow window;
    bool taken;
};

TEST(FindGameWindowProc, TakesOnlyTheGameClassWithEmptyTitleAndAKnownSize)
{
    const FinderCase cases[] = {
        {"game window", Game(1), true},
        {"small game window", Game(1, 0, 0, 800, 600), true},
        {"titled dialog", {1, "#32770", "QQ", At(0, 0, 1024, 738)}, false},
        {"blank title is not empty", {1, "#32770", " ", At(0, 0, 1024, 738)}, false},
        {"other class", {1, "#32771", "", At(0, 0, 1024, 738)}, false},
        {"class compared whole", {1, "#327700", "", At(0, 0, 1024, 738)}, false},
        {"class is case-sensitive", {1, "#32770X", "", At(0, 0, 1024, 738)}, false},
        {"one pixel too wide", Game(1, 0, 0, 1025, 738), false},
        {"one pixel too low", Game(1, 0, 0, 1024, 737), false},
        {"mixed sizes", Game(1, 0, 0, 1024, 600), false},
        {"negative origin", Game(1, -300, -5, 1024, 738), true},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.windows = {c.window};
        TableSnapshot table;
        EXPECT_EQ(FindGameWindowProc(desktop, table, 1), !c.taken);
        EXPECT_EQ(table.gameWindow.Get(), c.taken ? WindowHandle{1} : WindowHandle{0});
        if (c.taken) {
            EXPECT_EQ(table.windowLeft.Get(), c.window.rect.left);
            EXPECT_EQ(table.windowTop.Get(), c.window.rect.top);
            EXPECT_EQ(table.windowRight.Get(), c.window.rect.right);
            EXPECT_EQ(table.windowBottom.Get(), c.window.rect.bottom);
        }
    }
}

TEST(FindGameWindow, TakesTheUpperOfTwoAndKeepsItWhileItLives)
{
    FakeDesktop desktop;
    desktop.windows = {{7, "Shell_TrayWnd", "", At(0, 0, 1024, 738)}, Game(2, 5, 5), Game(3, 50, 60)};
    TableSnapshot table;
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.gameWindow.Get(), 2u);

    // The other window comes to the top: the remembered one is re-tested, not replaced.
    std::swap(desktop.windows[1], desktop.windows[2]);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.gameWindow.Get(), 2u);
    EXPECT_EQ(desktop.enumerations, 1);
}

TEST(FindGameWindow, RememberedWindowFollowsItsMovesAndKeepsItsRectangleWhenResized)
{
    FakeDesktop desktop;
    desktop.windows = {Game(4, 0, 0)};
    TableSnapshot table;
    ASSERT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);

    desktop.Find(4)->rect = At(100, 200, 1024, 738);  // moved
    ASSERT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.windowLeft.Get(), 100);
    EXPECT_EQ(table.windowTop.Get(), 200);

    desktop.Find(4)->rect = At(0, 0, 640, 480);  // no longer qualifies: old rectangle stays
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.gameWindow.Get(), 4u);
    EXPECT_EQ(table.windowLeft.Get(), 100);
    EXPECT_EQ(table.windowRight.Get(), 1124);
    EXPECT_EQ(table.windowBottom.Get(), 938);
}

TEST(FindGameWindow, SmallWindowIsRefusedUntilEnlarged)
{
    FakeDesktop desktop;
    desktop.windows = {Game(5, 0, 0, 800, 600)};
    TableSnapshot table;
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::WrongSize);
    }
    EXPECT_STREQ(WindowCheckMessage(WindowCheck::WrongSize), kMsgEnlargeWindow);
    desktop.Find(5)->rect = At(0, 0, 1024, 738);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.windowRight.Get(), 1024);
}

TEST(FindGameWindow, HiddenWindowIsReportedAsMinimised)
{
    FakeDesktop desktop;
    desktop.windows = {Game(6)};
    desktop.windows[0].shown = false;
    TableSnapshot table;
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Minimised);
    EXPECT_STREQ(WindowCheckMessage(WindowCheck::Minimised), kMsgNotMinimised);
}

TEST(FindGameWindow, ClosedGameGivesInvalidThenNotFound)
{
    FakeDesktop desktop;
    desktop.windows = {Game(8), {9, "#32770", "其他", At(0, 0, 1024, 738)}};
    TableSnapshot table;
    ASSERT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    desktop.Close(8);

    const WindowCheck expected[] = {WindowCheck::Invalid, WindowCheck::NotFound, WindowCheck::NotFound};
    for (WindowCheck e : expected) {
        EXPECT_EQ(FindAndCheckGameWindow(desktop, table), e);
    }
    EXPECT_EQ(table.gameWindow.Get(), 0u);
    EXPECT_STREQ(WindowCheckMessage(WindowCheck::Invalid), kMsgWindowInvalid);
    EXPECT_STREQ(WindowCheckMessage(WindowCheck::NotFound), kMsgOpenGame);
    EXPECT_EQ(WindowCheckMessage(WindowCheck::Ok), nullptr);

    // A new game window is found on the next pass.
    desktop.windows.push_back(Game(10, 30, 40));
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.gameWindow.Get(), 10u);
}

TEST(FindGameWindow, WrappingRectangleIsNotMistakenForTheGameSize)
{
    // right - left wraps to 1024 in 32-bit arithmetic, but the window is no game window.
    FakeDesktop desktop;
    desktop.windows = {{11, "#32770", "", WindowRect{2147482724, 0, -2147483548, 738}}};
    TableSnapshot table;
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::NotFound);
}

struct ScaledFinderCase {
    const char* name;
    FakeWindow window;
    std::int32_t scale;  // 0: not taken
};

FakeWindow WithDpi(FakeWindow window, int windowDpi, int monitorDpi)
{
    window.dpi = WindowDpi{true, windowDpi, monitorDpi};
    return window;
}

FakeWindow Own(FakeWindow window)
{
    window.own = true;
    return window;
}

TEST(FindGameWindowProc, TakesTheStretchedGameAtTheScaleItIsStretchedBy)
{
    const ScaledFinderCase cases[] = {
        {"150 %", Game(1, 10, 20, 1536, 1107), 3600},
        {"125 %, one pixel short", Game(1, 0, 0, 1279, 922), 3000},
        {"200 %", Game(1, -40, 0, 2048, 1476), 4800},
        {"small size at 125 %", Game(1, 0, 0, 1000, 750), 3000},
        {"no scale of either size", Game(1, 0, 0, 1300, 900), 0},
        {"titled, stretched", {1, "#32770", "QQ", At(0, 0, 1536, 1107)}, 0},
        {"150 % confirmed by the DPI", WithDpi(Game(1, 0, 0, 1536, 1107), 96, 144), 3600},
        {"150 % size on a 120 DPI monitor", WithDpi(Game(1, 0, 0, 1536, 1107), 96, 120), 0},
        {"150 % size, DPI-aware window", WithDpi(Game(1, 0, 0, 1536, 1107), 144, 144), 0},
        {"custom 106 DPI", WithDpi(Game(1, 0, 0, 1131, 815), 96, 106), 2650},
        {"own window over a 1024 x 768 screen", Own(Game(1, 0, 0, 1024, 768)), 0},
        {"someone else's of that size", Game(1, 0, 0, 1024, 768), 3072},  // 800 x 600 at 128 %
        {"own window of a stretched size", Own(Game(1, 0, 0, 1536, 1107)), 0},
    };
    for (const ScaledFinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.windows = {c.window};
        TableSnapshot table;
        EXPECT_EQ(FindGameWindowProc(desktop, table, 1), c.scale == 0);
        EXPECT_EQ(table.gameWindow.Get(), c.scale == 0 ? WindowHandle{0} : WindowHandle{1});
        EXPECT_EQ(table.displayScale.Get(), c.scale == 0 ? kScaleOne : c.scale);
        if (c.scale != 0) {
            EXPECT_EQ(table.windowLeft.Get(), c.window.rect.left);
            EXPECT_EQ(table.windowRight.Get(), c.window.rect.right);  // screen pixels, as reported
            EXPECT_EQ(table.windowBottom.Get(), c.window.rect.bottom);
        }
    }
}

TEST(FindGameWindowProc, AsksForOwnershipAndDpiOnlyForASizeThatMayBeStretched)
{
    FakeDesktop desktop;
    desktop.windows = {Game(1), Game(2, 0, 0, 800, 600), {3, "#32770", "QQ", At(0, 0, 1536, 1107)}};
    TableSnapshot table;
    desktop.windows[1].own = true;  // the exact sizes take any window, as they always did
    for (WindowHandle h : {1, 2, 3}) FindGameWindowProc(desktop, table, h);
    EXPECT_EQ(desktop.dpiQueries, 0);
    EXPECT_EQ(desktop.ownQueries, 0);
    EXPECT_EQ(table.gameWindow.Get(), 2u);
    desktop.windows.push_back(Game(4, 0, 0, 1536, 1107));
    FindGameWindowProc(desktop, table, 4);
    EXPECT_EQ(desktop.dpiQueries, 1);
    EXPECT_EQ(desktop.ownQueries, 1);
}

TEST(FindGameWindow, ChecksWorkInTheGamesFrameAtAScale)
{
    FakeDesktop desktop;
    desktop.windows = {Game(12, 0, 0, 1024, 738)};
    TableSnapshot table;
    ASSERT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.displayScale.Get(), kScaleOne);

    // The display goes to 150 %: the remembered window is stretched and taken at that scale.
    desktop.Find(12)->rect = At(0, 0, 1536, 1107);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.displayScale.Get(), 3600);
    EXPECT_EQ(table.windowRight.Get(), 1536);

    // The game's small size, stretched: found, then refused as too small in its own frame.
    desktop.Find(12)->rect = At(0, 0, 1200, 900);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::WrongSize);
    desktop.Find(12)->shown = false;
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Minimised);
    desktop.Find(12)->shown = true;

    // Resized to no scale of either size: the last rectangle and scale stay.
    desktop.Find(12)->rect = At(0, 0, 2048, 1476);
    ASSERT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    desktop.Find(12)->rect = At(5, 5, 1300, 900);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.displayScale.Get(), 4800);
    EXPECT_EQ(table.windowLeft.Get(), 0);
    EXPECT_EQ(table.windowRight.Get(), 2048);

    // Back to 100 %.
    desktop.Find(12)->rect = At(0, 0, 1024, 738);
    EXPECT_EQ(FindAndCheckGameWindow(desktop, table), WindowCheck::Ok);
    EXPECT_EQ(table.displayScale.Get(), kScaleOne);
}

}  // namespace

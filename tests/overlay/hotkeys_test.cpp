// ALT+D / ALT+F pointer placement and ALT+W.
#include "overlay/hotkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingPlatform : public HotkeyPlatform {
public:
    std::vector<std::string> log;
    int pointerX = 0, pointerY = 0;
    int placements = 0, fronts = 0;
    std::vector<bool> shows;

    void Log(const char* text) override { log.emplace_back(text); }
    void BringMainWindowToFront() override { ++fronts; }
    void GetPointer(int* x, int* y) override
    {
        *x = pointerX;
        *y = pointerY;
    }
    void SetPointer(int x, int y) override
    {
        pointerX = x;
        pointerY = y;
        ++placements;
    }
    void ShowMainWindow(bool show) override { shows.push_back(show); }
};

void SetAimPoints(TableSnapshot& table, const AimPoint (&points)[6])
{
    for (int k = 0; k < 6; ++k) {
        table.aimPoints[k].x = points[k].x;
        table.aimPoints[k].y = points[k].y;
    }
}

TEST(PlacePointer, ReasonsWhenNothingToAimAt)
{
    const struct {
        int tableFound, targetLocked;
        std::vector<std::string> log;
    } cases[] = {
        {0, 0, {kMsgPlacePointer, kMsgNoTable}},
        {0, 1, {kMsgPlacePointer, kMsgNoTable}},
        {1, 0, {kMsgPlacePointer, kMsgNoTarget}},
    };
    for (const auto& c : cases) {
        TableSnapshot table;
        table.tableFound = c.tableFound;
        table.targetLocked = c.targetLocked;
        RecordingPlatform platform;
        platform.pointerX = 5;
        PlacePointerOnAimPoint(table, platform);
        EXPECT_EQ(platform.log, c.log);
        EXPECT_EQ(platform.placements, 0);
        EXPECT_EQ(platform.fronts, 0);
    }
}

TEST(PlacePointer, OnTheRoundedNearestAimPoint)
{
    TableSnapshot table;
    table.tableFound = 1;
    table.targetLocked = 1;
    SetAimPoints(table, {{500, 500}, {200.5f, 300.7f}, {600, 600}, {700, 700}, {800, 800}, {900, 900}});
    RecordingPlatform platform;
    platform.pointerX = 230;
    platform.pointerY = 290;
    PlacePointerOnAimPoint(table, platform);
    EXPECT_EQ(platform.log, std::vector<std::string>{kMsgPlacePointer});
    EXPECT_EQ(platform.fronts, 1);
    EXPECT_EQ(platform.pointerX, 200);
    EXPECT_EQ(platform.pointerY, 301);

    // Far from every aim point: aim point 1.
    platform.pointerX = 10;
    platform.pointerY = 10;
    PlacePointerOnAimPoint(table, platform);
    EXPECT_EQ(platform.pointerX, 500);
    EXPECT_EQ(platform.pointerY, 500);
}

TEST(PlacePointer, OnAScaledDisplayOnTheAimPointWhereTheStretchedGameShowsIt)
{
    // The game window at (100, 50) on a display at 150 %; aim points in the game's frame.
    TableSnapshot table;
    table.tableFound = 1;
    table.targetLocked = 1;
    table.windowLeft = 100;
    table.windowTop = 50;
    table.displayScale = 3600;
    SetAimPoints(table, {{500, 500}, {200.5f, 300.7f}, {600, 600}, {700, 700}, {800, 800}, {900, 900}});
    const struct {
        int pointerX, pointerY;
        int placedX, placedY;
    } cases[] = {
        {260, 420, 251, 426},  // aim point 2 at (250.75, 426.05) on the screen
        {351, 426, 251, 426},  // 100 screen pixels away: 67 of the game's, still within reach
        {251, 600, 700, 725},  // 174 screen pixels (116 of the game's) from every aim point: aim point 1
    };
    for (const auto& c : cases) {
        RecordingPlatform platform;
        platform.pointerX = c.pointerX;
        platform.pointerY = c.pointerY;
        PlacePointerOnAimPoint(table, platform);
        EXPECT_EQ(platform.pointerX, c.placedX) << c.pointerX << "," << c.pointerY;
        EXPECT_EQ(platform.pointerY, c.placedY) << c.pointerX << "," << c.pointerY;
        EXPECT_EQ(platform.placements, 1);
    }
}

TEST(ToggleMainWindow, HidesThenShows)
{
    std::int32_t shown = 1;
    RecordingPlatform platform;
    ToggleMainWindow(shown, platform);
    EXPECT_EQ(shown, 0);
    ToggleMainWindow(shown, platform);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(platform.shows, (std::vector<bool>{false, true}));
    EXPECT_EQ(platform.log, (std::vector<std::string>{kMsgToggleMainWindow, kMsgToggleMainWindow}));
}

}  // namespace

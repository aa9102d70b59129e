// Which monitor the overlay covers for a table on the screen.
#include "robot/overlay_placement.h"

#include <gtest/gtest.h>

namespace {

constexpr ScreenRect kPrimary{0, 0, 1920, 1080};
constexpr ScreenRect kLeft{-1920, 0, 0, 1080};
constexpr ScreenRect kRight{1920, 0, 3840, 1080};
constexpr ScreenRect kAbove{0, -1200, 1600, 0};
constexpr ScreenRect kFallback{0, 0, 1280, 1024};

MonitorList Monitors(std::initializer_list<ScreenRect> rects, int primary)
{
    MonitorList list;
    int i = 0;
    for (const ScreenRect& r : rects) EXPECT_TRUE(list.Add(r, i++ == primary));
    return list;
}

ScreenRect Table(int left, int top) { return ScreenRect{left, top, left + 1024, top + 580}; }

TEST(MonitorForTable, TheMonitorWithTheLargestPartOfTheTable)
{
    const MonitorList four = Monitors({kLeft, kPrimary, kRight, kAbove}, 1);
    const struct {
        ScreenRect table;
        ScreenRect expected;
    } cases[] = {
        {Table(100, 100), kPrimary},
        {Table(-1500, 100), kLeft},
        {Table(2500, 400), kRight},
        {Table(200, -900), kAbove},
        {Table(-600, 0), kLeft},      // 600 columns on the left monitor, 424 on the primary
        {Table(-400, 0), kPrimary},   // 400 against 624
        {Table(1400, 0), kPrimary},   // 520 columns on the primary, 504 on the right monitor
        {Table(100, -300), kAbove},   // 300 rows above (x 1024) against 280 on the primary
        {Table(1500, -300), kRight},  // 604 x 280 on the right monitor, 420 x 280 on the primary, 100 x 300 above
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorForTable(four, c.table, kFallback), c.expected) << c.table.left << "," << c.table.top;
    }
}

TEST(MonitorForTable, ATieGoesToThePrimaryElseToTheFirstListed)
{
    // Two equal halves, the primary listed second: the primary.
    EXPECT_EQ(MonitorForTable(Monitors({kLeft, kPrimary}, 1), Table(-512, 0), kFallback), kPrimary);
    // No primary among two equal halves: the first listed.
    EXPECT_EQ(MonitorForTable(Monitors({kRight, kPrimary}, -1), Table(1408, 0), kFallback), kRight);
}

TEST(MonitorForTable, OffEveryMonitorTheNearestOneWithNoneTheFallback)
{
    const MonitorList two = Monitors({kLeft, kPrimary}, 1);
    EXPECT_EQ(MonitorForTable(two, Table(-32000, -32000), kFallback), kLeft);  // a minimised window's place
    EXPECT_EQ(MonitorForTable(two, Table(5000, 200), kFallback), kPrimary);
    EXPECT_EQ(MonitorForTable(two, Table(100, 2000), kFallback), kPrimary);  // straight below it
    EXPECT_EQ(MonitorForTable(MonitorList(), Table(100, 100), kFallback), kFallback);
    // Extreme coordinates neither overflow nor pick a far monitor.
    const ScreenRect far{2147480000, 2147480000, 2147483647, 2147483647};
    EXPECT_EQ(MonitorForTable(two, far, kFallback), kPrimary);
    const ScreenRect farLeft{-2147483647 - 1, 0, -2147480000, 100};
    EXPECT_EQ(MonitorForTable(two, farLeft, kFallback), kLeft);
}

TEST(MonitorList, KeepsAtMostSixteenAndNamesThePrimary)
{
    MonitorList list;
    for (int i = 0; i < kMaxMonitors; ++i) EXPECT_TRUE(list.Add(ScreenRect{i * 100, 0, i * 100 + 100, 100}, i == 3));
    EXPECT_FALSE(list.Add(kPrimary, true));  // cut off: the primary stays the one listed
    EXPECT_EQ(list.count, kMaxMonitors);
    EXPECT_EQ(list.Primary(kFallback), (ScreenRect{300, 0, 400, 100}));
    EXPECT_EQ(MonitorList().Primary(kFallback), kFallback);
}

}  // namespace

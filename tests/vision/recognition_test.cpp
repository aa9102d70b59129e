// Table and ball recognition on painted captures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vision/recognition.h"
#include "tools/painter/table_painter.h"

namespace {

constexpr std::uint32_t kBlack = MakeColour(0, 0, 0);
constexpr std::uint32_t kWood = MakeColour(200, 120, 40);  // hue 20

// A disc exactly `size` pixels across: an odd size is centred on a pixel, an even size
// between two pixels. (cx, cy) is the pixel at or just left/above of the centre.
PaintedBall DiscAcross(int size, int cx, int cy, std::uint32_t colour = kWhiteBall)
{
    const double offset = size % 2 == 0 ? 0.5 : 0.0;
    const double radius = size % 2 == 0 ? size / 2.0 : (size - 1) / 2.0 + 0.5;
    return PaintedBall{cx + offset, cy + offset, radius, colour};
}

// A table snapshot as the vision pass sets it up before a search.
void PrepareTable(TableSnapshot& table, int windowLeft = 0, int windowTop = 0, int layout = 0)
{
    table.windowLeft = windowLeft;
    table.windowTop = windowTop;
    table.layout = layout;
    table.captureWidth = kCaptureWidth;
    table.captureHeight = kCaptureHeight;
}

TEST(RgbToHls, HueExamples)
{
    const struct {
        int r, g, b, hue;
    } cases[] = {
        {0, 255, 0, 80},   {20, 128, 0, 74}, {70, 128, 0, 58}, {150, 80, 40, 15}, {255, 0, 5, 15},
        {200, 30, 60, 9},  {255, 255, 255, 160}, {0, 0, 0, 160}, {77, 77, 77, 160}, {255, 0, 0, 0},
        {0, 0, 255, 160},  {200, 120, 40, 20}, {255, 255, 0, 40}, {0, 255, 255, 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RgbToHls(MakeColour(c.r, c.g, c.b)), c.hue) << c.r << "," << c.g << "," << c.b;
}

TEST(RgbToHls, TopByteIsIgnored)
{
    EXPECT_EQ(RgbToHls(0xFF000000u | MakeColour(20, 128, 0)), 74);
}

TEST(CapturePixel, ReadsBlueGreenRedAndBoundsTheImage)
{
    PixelImage image = PaintTable(TableScene{0, 0, {}}, 4, 3);
    image.SetPixel(3, 2, MakeColour(1, 2, 3));
    const CaptureImage view = image.View();
    EXPECT_EQ(GetCapturePixel(view, 3, 2), 0x00030201u);
    EXPECT_EQ(GetCapturePixel(view, 0, 0), kFrameColour);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {1 << 30, 1 << 30}})
        EXPECT_EQ(GetCapturePixel(view, x, y), 0u) << x << "," << y;

    CaptureImage wrongDepth = view;
    wrongDepth.bitsPixel = 24;
    EXPECT_EQ(GetCapturePixel(wrongDepth, 0, 0), 0u);
}

TEST(CapturePixel, FitsChecksEveryRowAgainstTheBufferSize)
{
    std::vector<std::uint8_t> bytes(64);
    CaptureImage image{4, 4, 16, 32, bytes.data()};
    EXPECT_TRUE(image.Fits(64));
    EXPECT_FALSE(image.Fits(63));
    image.widthBytes = 12;  // shorter than a row
    EXPECT_FALSE(image.Fits(64));
    image = CaptureImage{4, 4, 16, 24, bytes.data()};
    EXPECT_FALSE(image.Fits(64));
    image = CaptureImage{0, 4, 16, 32, bytes.data()};
    EXPECT_FALSE(image.Fits(64));
    image = CaptureImage{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 32, bytes.data()};
    EXPECT_FALSE(image.Fits(0xFFFFFFFFull));
}

TEST(SearchTable, RecognisesEitherLayoutAndTriesTheLastOneFirst)
{
    const struct {
        int startLayout;
        int painted;     // 0: no cloth at all
        bool found;
        int layoutAfter;  // for no table: the layout tried last
    } cases[] = {
        {0, 2, true, 2}, {0, 1, true, 1}, {1, 1, true, 1}, {2, 1, true, 1}, {1, 2, true, 2},
        {0, 0, false, 1},  // layout 2 first, then 1
        {1, 0, false, 2},  // the layout found before first, then the other
        {2, 0, false, 1},
    };
    for (const auto& c : cases) {
        const PixelImage image = PaintTable(TableScene{c.painted, 0, {}});
        TableSnapshot table;
        PrepareTable(table, 0, 0, c.startLayout);
        table.tableFound = 1;
        EXPECT_EQ(SearchTable(table, image.View()), c.found) << c.startLayout << "/" << c.painted;
        EXPECT_EQ(table.tableFound.Get(), c.found ? 1 : 0);
        EXPECT_EQ(table.layout.Get(), c.layoutAfter) << c.startLayout << "/" << c.painted;
    }
}

TEST(SearchTable, WholeCaptureOfClothIsRecognised)
{
    PixelImage cloth2 = PaintTable(TableScene{0, 0, {}});
    cloth2.Fill(kClothLayout2);
    TableSnapshot table;
    PrepareTable(table);
    EXPECT_TRUE(SearchTable(table, cloth2.View()));
    EXPECT_EQ(table.layout.Get(), 2);

    PixelImage cloth1 = cloth2;
    cloth1.Fill(kClothLayout1);
    TableSnapshot table1;
    PrepareTable(table1);
    EXPECT_TRUE(SearchTable(table1, cloth1.View()));
    EXPECT_EQ(table1.layout.Get(), 1);
}

TEST(SearchTable, SetsTheGeometryOfTheLayoutFromTheWindowCorner)
{
    struct Expected {
        int layout;
        float radius, diameter;
        int fields[18];  // table LTRB, play LTRB, pockets leftX rightX topY bottomY middleX topMiddleY bottomMiddleY
    };
    const int L = 100, T = 50;
    const Expected cases[] = {
        {1, 13.5f, 27.0f, {L + 20, T + 44, L + 1006, T + 567, L + 28, T + 52, L + 997, T + 558, L + 41, L + 983,
                           T + 64, T + 546, L + 513, T + 56, T + 555}},
        {2, 16.0f, 32.0f, {L + 41, T + 64, L + 986, T + 554, L + 56, T + 78, L + 969, T + 540, L + 72, L + 952,
                           T + 97, T + 521, L + 513, T + 83, T + 536}},
    };
    for (const Expected& e : cases) {
        const PixelImage image = PaintTable(TableScene{e.layout, 0, {}});
        TableSnapshot t;
        PrepareTable(t, L, T);
        ASSERT_TRUE(SearchTable(t, image.View()));
        EXPECT_EQ(t.layout.Get(), e.layout);
        EXPECT_EQ(t.ballRadius.Get(), e.radius);
        EXPECT_EQ(t.ballDiameter.Get(), e.diameter);
        const int got[15] = {t.tableLeft,    t.tableTop,     t.tableRight,       t.tableBottom,
                             t.playLeft,     t.playTop,      t.playRight,        t.playBottom,
                             t.pocketLeftX,  t.pocketRightX, t.pocketTopY,       t.pocketBottomY,
                             t.pocketMiddleX, t.pocketTopMiddleY, t.pocketBottomMiddleY};
        for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i], e.fields[i]) << "layout " << e.layout << " field " << i;
    }
}

TEST(SearchTable, PocketMiddleXIsTheSameOffsetWhereverTheWindowStands)
{
    // (playLeft + playRight) / 2 + 1, halved downward: L + 513 also where the sum is negative
    // and odd (a window on a monitor left of the primary one), where halving toward zero would
    // put the middle pockets one pixel to the right.
    const struct {
        int left, expected;
    } cases[] = {{0, 513}, {7, 520}, {-100, 413}, {-513, 0}, {-514, -1}, {-600, -87}, {-1100, -587}, {-1920, -1407}};
    const PixelImage image = PaintTable(TableScene{1, 0, {}});
    for (const auto& c : cases) {
        TableSnapshot t;
        PrepareTable(t, c.left, 0);
        ASSERT_TRUE(SearchTable(t, image.View()));
        EXPECT_EQ(t.pocketMiddleX.Get(), c.expected) << c.left;
    }
}

TEST(ProbeClothVisible, CornerCoveredIsNotVisibleButStillLocks)
{
    for (int layout : {1, 2}) {
        TableScene scene{layout, 0, {DiscAcross(layout == 1 ? 27 : 32, 300, 300)}};
        PixelImage image = PaintTable(scene);
        TableSnapshot table;
        PrepareTable(table);
        PassVerdict open = RecognizeCapture(table, image.View(), 300, 300);
        EXPECT_TRUE(open.tableFound);
        EXPECT_TRUE(open.visible);
        int x0 = 0, y0 = 0;
        VisibilityProbePoint(table, &x0, &y0);
        EXPECT_EQ(x0, layout == 1 ? 972 : 944);
        EXPECT_EQ(y0, layout == 1 ? 533 : 515);

        // Another window over the right end of the table, probe column included. (A small
        // window over the corner alone leaves enough cloth samples on the probe's lines.)
        image.FillRect(900, 0, kCaptureWidth, kCaptureHeight, MakeColour(240, 240, 240));
        PassVerdict covered = RecognizeCapture(table, image.View(), 300, 300);
        EXPECT_TRUE(covered.tableFound);
        EXPECT_FALSE(covered.visible);
        EXPECT_TRUE(covered.locked) << layout;
    }
}

TEST(ProbeClothVisible, NeedsElevenClothSamplesEachWay)
{
    // Cloth only along the probe's row: the column count stays short.
    PixelImage image = PaintTable(TableScene{0, 0, {}});
    image.FillRect(0, 533, 973, 534, kClothLayout1);
    image.FillRect(972, 433, 973, 534, kClothLayout1);  // 11 rows: 433, 443, ..., 533
    TableSnapshot table;
    PrepareTable(table, 0, 0, 1);
    table.playRight = 997;
    table.playBottom = 558;
    const PixelTests tests = PixelTests::From(table, image.View());
    EXPECT_TRUE(ProbeClothVisible(tests, 972, 533));
    image.FillRect(972, 433, 973, 434, kFrameColour);  // now 10
    const PixelTests fewer = PixelTests::From(table, image.View());
    EXPECT_FALSE(ProbeClothVisible(fewer, 972, 533));
}

struct LockCase {
    int layout;
    int size;
    bool locked;
};

class BallSize : public testing::TestWithParam<LockCase> {};

TEST_P(BallSize, OnlyBallsOfTheLayoutsSizeAreLocked)
{
    const LockCase c = GetParam();
    const int cx = 400, cy = 300;
    const PixelImage image = PaintTable(TableScene{c.layout, 0, {DiscAcross(c.size, cx, cy)}});
    TableSnapshot table;
    PrepareTable(table);
    const PassVerdict verdict = RecognizeCapture(table, image.View(), cx, cy);
    ASSERT_TRUE(verdict.tableFound);
    EXPECT_EQ(verdict.locked, c.locked) << "layout " << c.layout << " size " << c.size;
    EXPECT_EQ(table.targetLocked.Get(), c.locked ? 1 : 0);
    if (c.locked) {
        EXPECT_EQ(verdict.lock.width, c.size);
        EXPECT_EQ(verdict.lock.height, c.size);
        const float centre = c.size % 2 == 0 ? 0.5f : 0.0f;
        EXPECT_EQ(table.targetX.Get(), cx + centre);
        EXPECT_EQ(table.targetY.Get(), cy + centre);
        EXPECT_EQ(table.targetTag.Get(), 900);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BallSize,
                         testing::Values(LockCase{1, 23, false}, LockCase{1, 24, true}, LockCase{1, 27, true},
                                         LockCase{1, 29, true}, LockCase{1, 30, false}, LockCase{2, 28, false},
                                         LockCase{2, 29, true}, LockCase{2, 32, true}, LockCase{2, 34, true},
                                         LockCase{2, 35, false}));

TEST(LockTargetBall, WhiteDiscUnderThePointerIsLockedFromTheFirstRing)
{
    const PixelImage image = PaintTable(TableScene{1, 0, {PaintedBall{500, 250, 13.5, kWhiteBall}}});
    TableSnapshot table;
    PrepareTable(table, 0, 0, 1);
    ASSERT_TRUE(SearchTable(table, image.View()));
    LockResult lock;
    ASSERT_TRUE(LockTargetBall(table, image.View(), 500, 250, &lock));
    EXPECT_EQ(lock.seedX, 501);  // r = 1, angle 0
    EXPECT_EQ(lock.seedY, 250);
    EXPECT_EQ(lock.width, 27);
    EXPECT_EQ(lock.height, 27);
    EXPECT_EQ(table.targetX.Get(), 500.0f);
    EXPECT_EQ(table.targetY.Get(), 250.0f);
    EXPECT_EQ(table.targetLeft.Get(), 487);
    EXPECT_EQ(table.targetRight.Get(), 513);
    EXPECT_EQ(table.targetTop.Get(), 237);
    EXPECT_EQ(table.targetBottom.Get(), 263);
}

TEST(LockTargetBall, WorksInScreenCoordinatesOfAnOffsetWindow)
{
    const PixelImage image = PaintTable(TableScene{2, 0, {DiscAcross(32, 600, 200)}});
    TableSnapshot table;
    PrepareTable(table, 130, 70);
    const PassVerdict verdict = RecognizeCapture(table, image.View(), 130 + 610, 70 + 205);
    ASSERT_TRUE(verdict.locked);
    EXPECT_EQ(table.targetX.Get(), 130 + 600.5f);
    EXPECT_EQ(table.targetY.Get(), 70 + 200.5f);
    EXPECT_GE(verdict.lock.seedX, 585);  // capture coordinates, inside the ball
    EXPECT_LE(verdict.lock.seedX, 616);
}

TEST(LockTargetBall, HueRules)
{
    const struct {
        int layout;
        std::uint32_t colour;
        bool locked;
    } cases[] = {
        {1, kWhiteBall, true}, {2, kWhiteBall, true}, {1, kBlack, true}, {2, kBlack, true},
        {1, kWood, false},  // hue 18..22 never seeds in layout 1
        {2, kWood, true},
        {1, MakeColour(230, 40, 40), true},  // red
    };
    for (const auto& c : cases) {
        const PixelImage image =
            PaintTable(TableScene{c.layout, 0, {DiscAcross(c.layout == 1 ? 27 : 32, 300, 300, c.colour)}});
        TableSnapshot table;
        PrepareTable(table);
        EXPECT_EQ(RecognizeCapture(table, image.View(), 300, 300).locked, c.locked)
            << "layout " << c.layout << " colour " << std::hex << c.colour;
    }
}

TEST(LockTargetBall, EqualDistancesGoClockwiseFromTheRight)
{
    // Two balls 40 px from the pointer in different directions; the ring that first reaches
    // one of them reaches both, and the angle order decides.
    const int px = 500, py = 300;
    const struct {
        int ax, ay, bx, by;  // offsets of the two balls
        int lockedX, lockedY;
    } cases[] = {
        {40, 0, 0, -40, 40, 0},    // right before up
        {0, -40, -40, 0, -40, 0},  // left before up
        {40, 0, -40, 0, 40, 0},    // right before left
    };
    for (const auto& c : cases) {
        TableScene scene{1, 0, {PaintedBall{double(px + c.ax), double(py + c.ay), 13.5, kWhiteBall},
                                PaintedBall{double(px + c.bx), double(py + c.by), 13.5, kWhiteBall}}};
        const PixelImage image = PaintTable(scene);
        TableSnapshot table;
        PrepareTable(table);
        ASSERT_TRUE(RecognizeCapture(table, image.View(), px, py).locked);
        EXPECT_EQ(table.targetX.Get(), float(px + c.lockedX));
        EXPECT_EQ(table.targetY.Get(), float(py + c.lockedY));
    }
}

TEST(LockTargetBall, NearerBallWinsOverClockwiseOrder)
{
    const PixelImage image =
        PaintTable(TableScene{1, 0, {PaintedBall{540, 300, 13.5, kWhiteBall}, PaintedBall{500, 265, 13.5, kBlack}}});
    TableSnapshot table;
    PrepareTable(table);
    ASSERT_TRUE(RecognizeCapture(table, image.View(), 500, 300).locked);
    EXPECT_EQ(table.targetX.Get(), 500.0f);
    EXPECT_EQ(table.targetY.Get(), 265.0f);
}

TEST(LockTargetBall, TouchingBallsAreOneRunAndRejected)
{
    // Centres 27 px apart: the discs' pixels touch along the row.
    const PixelImage touching = PaintTable(
        TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}, PaintedBall{427, 300, 13.5, kWhiteBall}}});
    TableSnapshot table;
    PrepareTable(table);
    EXPECT_FALSE(RecognizeCapture(table, touching.View(), 400, 300).locked);
    EXPECT_FALSE(RecognizeCapture(table, touching.View(), 427, 300).locked);
    EXPECT_EQ(table.targetLocked.Get(), 0);
    // The last measured seed spans both balls.
    EXPECT_GT(table.targetRight - table.targetLeft + 1, 29);

    // One cloth pixel between them: each is locked on its own.
    const PixelImage apart = PaintTable(
        TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}, PaintedBall{428, 300, 13.5, kWhiteBall}}});
    for (int cx : {400, 428}) {
        TableSnapshot t;
        PrepareTable(t);
        const PassVerdict v = RecognizeCapture(t, apart.View(), cx, 300);
        ASSERT_TRUE(v.locked) << cx;
        EXPECT_EQ(v.lock.width, 27);
        EXPECT_EQ(t.targetX.Get(), float(cx));
    }
}

TEST(LockTargetBall, OnlyRingsWithinTwoDiametersAreSearched)
{
    // The ball covers x 287..313 on row 300; a seed needs its four diagonal neighbours 3 px
    // away inside the ball too, so the right-most usable seed on that row is x = 310.
    const PixelImage image = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, kWhiteBall}}});
    const struct {
        int px, py;
        bool locked;
    } cases[] = {
        {310 + 53, 300, true},   // the last ring (r = 53) reaches x = 310
        {310 + 54, 300, false},  // one pixel further
        {600, 100, false},
    };
    for (const auto& c : cases) {
        TableSnapshot table;
        PrepareTable(table);
        table.targetLocked = 1;
        const PassVerdict v = RecognizeCapture(table, image.View(), c.px, c.py);
        EXPECT_EQ(v.locked, c.locked) << c.px;
        EXPECT_EQ(table.targetLocked.Get(), c.locked ? 1 : 0) << c.px;
        if (c.locked) {
            EXPECT_EQ(v.lock.seedX, 310);
        }
    }
}

TEST(LockTargetBall, NoTableLocksNothing)
{
    const PixelImage image = PaintTable(TableScene{0, 0, {PaintedBall{300, 300, 13.5, kWhiteBall}}});
    TableSnapshot table;
    PrepareTable(table);
    table.targetLocked = 1;
    const PassVerdict v = RecognizeCapture(table, image.View(), 300, 300);
    EXPECT_FALSE(v.tableFound);
    EXPECT_FALSE(v.locked);
    EXPECT_EQ(table.targetLocked.Get(), 0);
}

TEST(RunScans, SeedOnThePlayAreaBoundMeasuresNothing)
{
    // A white band over the left bound of the play area (x = 28 in layout 1).
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    image.FillRect(20, 200, 40, 240, kWhiteBall);
    TableSnapshot table;
    PrepareTable(table, 0, 0, 1);
    ASSERT_TRUE(SearchTable(table, image.View()));
    const PixelTests tests = PixelTests::From(table, image.View());
    EXPECT_EQ(BCentMakeLeft(tests, 28, 220, 220, 0), 0);
    EXPECT_EQ(BCentMakeRight(tests, 28, 220, 220, 0), 0);
    EXPECT_EQ(BCentMakeUp(tests, 220, 28, 28, 0), 0);
    EXPECT_EQ(BCentMakeDown(tests, 220, 28, 28, 0), 0);
    // One pixel inside, the band is 11 columns wide (29..39) and 40 rows tall.
    EXPECT_EQ(BCentMakeRight(tests, 29, 220, 220, 0), 11);
    EXPECT_EQ(BCentMakeLeft(tests, 29, 220, 220, 0), 1);
    // Rows 220 up to 200 and 220 down to 239; the run spreads along each row to the band.
    EXPECT_EQ(BCentMakeUp(tests, 220, 29, 29, 0), 21);
    EXPECT_EQ(BCentMakeDown(tests, 220, 29, 29, 0), 20);
}

TEST(RunScans, DepthIsCappedAndTiesTakeTheLowerPosition)
{
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    image.FillRect(100, 100, 200, 110, kWhiteBall);  // a long bar, 10 rows
    // Column 300 has ball pixels at rows 103 and 107, both 2 from the middle row 105;
    // column 301 continues only the upper one.
    image.SetPixel(300, 103, kWhiteBall);
    image.SetPixel(300, 107, kWhiteBall);
    image.SetPixel(301, 103, kWhiteBall);
    TableSnapshot table;
    PrepareTable(table, 0, 0, 1);
    ASSERT_TRUE(SearchTable(table, image.View()));
    const PixelTests tests = PixelTests::From(table, image.View());
    EXPECT_EQ(BCentMakeRight(tests, 110, 105, 105, 0), 28);  // floor(27) + 1 lines at most
    EXPECT_EQ(BCentMakeRight(tests, 110, 105, 105, 5), 28);
    EXPECT_EQ(BCentMakeRight(tests, 110, 105, 105, 28), 28);  // already beyond: returned as is
    EXPECT_EQ(BCentMakeRight(tests, 110, 106, 105, 3), 3);    // empty range
    EXPECT_EQ(BCentMakeLeft(tests, 110, 105, 105, 0), 11);    // columns 110 down to 100

    // Only rows lo..hi are searched on the first line.
    EXPECT_EQ(BCentMakeRight(tests, 110, 90, 99, 0), 0);
    EXPECT_EQ(BCentMakeRight(tests, 110, 90, 100, 0), 28);

    EXPECT_EQ(BCentMakeRight(tests, 300, 103, 107, 0), 2);  // the lower row won the tie
    EXPECT_EQ(BCentMakeRight(tests, 300, 104, 107, 0), 1);  // only row 107 in range
}

TEST(PixelTests, LockPixelTagRules)
{
    TableSnapshot table;
    PrepareTable(table, 0, 0, 1);
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    PixelTests tests = PixelTests::From(table, image.View());
    std::int32_t tag = 5;
    EXPECT_FALSE(tests.IsLockPixel(kClothLayout1, &tag));
    EXPECT_EQ(tag, 5);  // cloth leaves the tag alone
    EXPECT_FALSE(tests.IsLockPixel(kWood, &tag));
    EXPECT_EQ(tag, 900);  // wood refuses but still tags
    tag = 5;
    EXPECT_TRUE(tests.IsLockPixel(kWhiteBall, &tag));
    EXPECT_EQ(tag, 900);
    EXPECT_TRUE(tests.IsLockPixel(0, &tag));  // outside the capture reads black: a ball

    tests.layout = 2;
    tag = 5;
    EXPECT_TRUE(tests.IsLockPixel(kWood, &tag));
    EXPECT_EQ(tag, 900);
    tag = 5;
    EXPECT_FALSE(tests.IsLockPixel(kClothLayout2, &tag));
    EXPECT_EQ(tag, 5);
    tests.layout = 0;
    EXPECT_FALSE(tests.IsLockPixel(kWhiteBall, &tag));
    EXPECT_FALSE(tests.IsClothColour(kClothLayout2));
}

TEST(PixelTests, PlayAreaIsStrictAndInScreenCoordinates)
{
    TableSnapshot table;
    PrepareTable(table, 10, 20, 1);
    table.playLeft = 38;
    table.playRight = 1007;
    table.playTop = 72;
    table.playBottom = 578;
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    const PixelTests tests = PixelTests::From(table, image.View());
    EXPECT_FALSE(tests.InPlayArea(28, 100));
    EXPECT_TRUE(tests.InPlayArea(29, 100));
    EXPECT_TRUE(tests.InPlayArea(996, 100));
    EXPECT_FALSE(tests.InPlayArea(997, 100));
    EXPECT_FALSE(tests.InPlayArea(100, 52));
    EXPECT_TRUE(tests.InPlayArea(100, 53));
    EXPECT_FALSE(tests.InPlayArea(100, 558));
}

// The ring search as the design states it, the sine and cosine of every seed computed in place;
// the lock keeps them in a table made once and must find exactly the same seed, ball and size
// for every pointer: on both layouts, around balls in clusters, near the cushions, off the
// table and left of or above the window's corner.
bool ReferenceLock(TableSnapshot& table, const CaptureImage& image, int pointerX, int pointerY, LockResult* result)
{
    const PixelTests tests = PixelTests::From(table, image);
    const int px = pointerX - table.windowLeft, py = pointerY - table.windowTop;
    const int seedLeft = table.playLeft - table.windowLeft, seedRight = table.playRight - table.windowLeft;
    const int seedTop = table.playTop - table.windowTop, seedBottom = table.playBottom - table.windowTop;
    const float diameter = table.ballDiameter;
    for (int r = 1; static_cast<float>(r) < 2.0f * diameter; ++r) {
        for (float theta = 0.0f; theta <= 6.333f; theta += 0.19634375f) {
            const int sx = static_cast<int>(px + r * std::cos(static_cast<double>(theta)));
            const int sy = static_cast<int>(py + r * std::sin(static_cast<double>(theta)));
            if (sx < seedLeft || sx > seedRight || sy < seedTop || sy > seedBottom) continue;
            std::int32_t tag = 0;
            const int offsets[5][2] = {{0, 0}, {-3, -3}, {-3, 3}, {3, -3}, {3, 3}};
            bool seedOk = true;
            for (const auto& o : offsets) seedOk = seedOk && tests.IsLockPixel(GetCapturePixel(image, sx + o[0], sy + o[1]), &tag);
            if (!seedOk) continue;
            const BallBounds ball = MeasureBall(tests, sx, sy);
            if (!FitsBallSize(diameter, ball.Width()) || !FitsBallSize(diameter, ball.Height())) continue;
            *result = LockResult{sx, sy, ball.Width(), ball.Height()};
            return true;
        }
    }
    return false;
}

TEST(LockTargetBall, SeedsOfTheRingSearchAsTheDesignComputesThem)
{
    for (const int layout : {1, 2}) {
        const double radius = layout == 1 ? 13.5 : 16.0;
        const PixelImage image = PaintTable(TableScene{
            layout, 0,
            {PaintedBall{400, 300, radius}, PaintedBall{400 + 2 * radius, 300, radius, MakeColour(200, 30, 30)},
             PaintedBall{400 + radius, 300 + 1.8 * radius, radius, MakeColour(30, 30, 200)},
             PaintedBall{60, 60, radius, MakeColour(230, 200, 20)}, PaintedBall{700.5, 420.3, radius}}});
        {
            const int corner = layout == 1 ? 0 : 37;
            TableSnapshot table, reference;
            for (TableSnapshot* t : {&table, &reference}) {
                t->windowLeft = corner;
                t->windowTop = -corner;
                t->captureWidth = image.width;
                t->captureHeight = image.height;
                ASSERT_TRUE(SearchTable(*t, image.View()));
            }
            int compared = 0, locked = 0;
            for (int y = -40; y < 620; y += 11) {
                for (int x = -40; x < 1060; x += 13) {
                    LockResult want, got;
                    const bool expected = ReferenceLock(reference, image.View(), x + corner, y - corner, &want);
                    const bool found = LockTargetBall(table, image.View(), x + corner, y - corner, &got);
                    ASSERT_EQ(found, expected) << layout << ": pointer " << x << "," << y;
                    if (found) {
                        ASSERT_EQ(got.seedX, want.seedX) << x << "," << y;
                        ASSERT_EQ(got.seedY, want.seedY) << x << "," << y;
                        ASSERT_EQ(got.width, want.width);
                        ASSERT_EQ(got.height, want.height);
                        ++locked;
                    }
                    ++compared;
                }
            }
            EXPECT_GT(locked, 50) << "of " << compared;
        }
    }
}

}  // namespace

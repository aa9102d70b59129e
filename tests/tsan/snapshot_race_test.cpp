// The snapshot shared by the vision thread (writer) and the user-interface thread (readers:
// the overlay's paint and the hotkeys), exercised with the real types and code paths. Under
// ThreadSanitizer (preset tsan) any unsynchronised access is reported as a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "aim/aim_geometry.h"
#include "overlay/guide_renderer.h"
#include "overlay/hotkeys.h"
#include "vision/recognition.h"
#include "tools/painter/table_painter.h"

namespace {

class CountingCanvas : public GuideCanvas {
public:
    long pixels = 0;
    void SetPixel(int, int, std::uint32_t) override { ++pixels; }
    void FrameRectangle(int, int, int, int, std::uint32_t) override { ++pixels; }
    void FrameEllipse(int, int, int, int, std::uint32_t) override { ++pixels; }
};

class QuietPlatform : public HotkeyPlatform {
public:
    int placed = 0;
    void Log(const char*) override {}
    void BringMainWindowToFront() override {}
    void GetPointer(int* x, int* y) override { *x = *y = 300; }
    void SetPointer(int, int) override { ++placed; }
    void ShowMainWindow(bool) override {}
};

TEST(SnapshotRace, WriterPassesWhileReadersPaintAndPlace)
{
    TableSnapshot table;
    table.captureWidth = kCaptureWidth;
    table.captureHeight = kCaptureHeight;
    const PixelImage near = PaintTable(TableScene{1, 0, {PaintedBall{300, 300, 13.5, kWhiteBall}}});
    const PixelImage none = PaintTable(TableScene{0, 0, {}});
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int pass = 0; pass < 300; ++pass) {
            const PixelImage& image = pass % 3 == 2 ? none : near;
            table.displayScale = pass % 2 == 0 ? kScaleOne : 3600;  // the display's scale changes too
            if (RecognizeCapture(table, image.View(), 300 + pass % 7, 300).locked) ComputeAimPoints(table);
        }
        done = true;
    });
    std::vector<std::thread> readers;
    long painted[2] = {0, 0};
    int placed[2] = {0, 0};
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&, r] {
            CountingCanvas canvas;
            QuietPlatform platform;
            while (!done) {
                PaintGuide(canvas, GuideFrame::Read(table), 310, 305);
                AimPlacement().Press(table, platform);
                InsideAnyAimDisc(table, 320, 300);
            }
            painted[r] = canvas.pixels;
            placed[r] = platform.placed;
        });
    }
    writer.join();
    for (std::thread& t : readers) t.join();
    // The readers saw the writer's results: something was drawn and placed.
    EXPECT_GT(painted[0] + painted[1], 0);
    EXPECT_GT(placed[0] + placed[1], 0);
}

// Values written inside one update are read together: never one of an older update with one of
// a newer. The writer writes a pair of equal numbers that grow; a torn reading shows two.
TEST(UpdateBracket, ReadersNeverSeeHalfAnUpdate)
{
    UpdateBracket updates;
    SharedValue<std::int32_t> first, second;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int32_t n = 1; n <= 20000; ++n) {
            updates.BeginUpdate();
            first = n;
            std::this_thread::yield();  // a reader between the two writes is then likely
            second = n;
            updates.EndUpdate();
            std::this_thread::yield();  // and a reader between two updates
        }
        done = true;
    });
    long readings = 0, torn = 0, together = 0;
    while (!done) {
        std::int32_t a = 0, b = 0;
        const bool whole = updates.ReadTogether([&] {
            a = first;
            b = second;
        });
        ++readings;
        together += whole;
        torn += whole && a != b;  // a reading that gave up waiting says so
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << together << " readings said to be whole";
    EXPECT_GE(together, 100) << "of " << readings;
}

}  // namespace

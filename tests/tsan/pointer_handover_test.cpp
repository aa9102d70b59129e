// The hand-over between the vision thread following the pointer and the user-interface thread
// pressing ALT+D: the loop runs on a thread of its own with real waits, the test's thread moves
// the pointer between two balls, presses ALT+D and finishes the placement whenever the loop asks
// the overlay to refresh (or the wait's time is up). Under ThreadSanitizer (preset tsan) any
// unsynchronised access fails the test; in every build each press must land on an aim point of
// the ball the pointer was moved to.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "overlay/hotkeys.h"
#include "robot/vision_loop.h"
#include "tests/vision/fake_desktop.h"
#include "tools/painter/table_painter.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Millis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The pointer, the hotkeys' requests and the refresh requests: shared by the two threads.
struct Shared {
    std::atomic<int> pointerX{0}, pointerY{0};
    std::atomic<std::int32_t> asked{0};
    std::atomic<bool> stop{false};
    std::atomic<int> refreshes{0};
    std::atomic<bool> moved{false};
    std::mutex mutex;
    std::condition_variable wake;

    void Notify()
    {
        { std::lock_guard<std::mutex> lock(mutex); }
        wake.notify_all();
    }
};

class ThreadServices : public VisionServices {
public:
    ThreadServices(Shared& shared, const PixelImage& screen) : m_shared(shared), m_screen(screen)
    {
        m_desktop.windows.push_back(FakeWindow{0x100, "#32770", "", WindowRect{0, 0, 1024, 738}});
    }
    WindowService& Windows() override { return m_desktop; }
    bool TakeCapture(int, int, int width, int height, CaptureImage* image) override
    {
        m_kept = m_screen;
        *image = m_kept.View();
        image->width = width;
        image->height = height;
        return true;
    }
    bool RetakeCapturePart(int left, int top, int width, int height, CaptureImage* image) override
    {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) m_kept.SetPixel(x, y, m_screen.Pixel(x, y));
        *image = m_kept.View();
        return true;
    }
    void ReleaseCapture() override {}
    void GetPointer(int* x, int* y) override
    {
        *x = m_shared.pointerX;
        *y = m_shared.pointerY;
    }
    void PutEditStatus(const char*) override {}
    void RequestRepaint() override
    {
        ++m_shared.refreshes;
        m_shared.Notify();
    }
    void ShowOverlay(int* w, int* h) override
    {
        *w = 1280;
        *h = 1024;
    }
    void ListMonitors(MonitorList*) override {}
    void LayOverlay(const ScreenRect&) override {}
    Wake WaitForEvent(int ms, bool followPointer) override
    {
        std::unique_lock<std::mutex> lock(m_shared.mutex);
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (m_shared.stop) return Wake::Stop;
            if (m_shared.asked.load() != m_seenAsked) {
                m_seenAsked = m_shared.asked.load();
                return Wake::LockAsked;
            }
            if (followPointer && m_shared.moved.exchange(false)) return Wake::PointerMoved;
            if (m_shared.wake.wait_until(lock, until) == std::cv_status::timeout) return Wake::Timeout;
        }
    }
    std::int64_t NowMs() override { return Millis(); }
    std::int32_t LocksAsked() override { return m_shared.asked; }

private:
    Shared& m_shared;
    const PixelImage& m_screen;
    FakeDesktop m_desktop;
    PixelImage m_kept;
    std::int32_t m_seenAsked = 0;
};

// The user-interface thread's side: asks by raising the shared count and waking the loop.
class UiPlatform : public HotkeyPlatform {
public:
    explicit UiPlatform(Shared& shared) : m_shared(shared) {}
    int placedX = 0, placedY = 0, placements = 0;
    void Log(const char*) override {}
    void BringMainWindowToFront() override {}
    void GetPointer(int* x, int* y) override
    {
        *x = m_shared.pointerX;
        *y = m_shared.pointerY;
    }
    void SetPointer(int x, int y) override
    {
        placedX = x;
        placedY = y;
        ++placements;
    }
    void ShowMainWindow(bool) override {}
    std::int32_t AskForLock() override
    {
        const std::int32_t request = m_shared.asked.load() + 1;
        m_shared.asked = request;
        m_shared.Notify();
        return request;
    }
    // A clock ten times slower than the wall's: the wait for a fresh lock then lasts long enough
    // under ThreadSanitizer's slowness that a late answer never passes for a missing one.
    std::int64_t NowMs() override { return Millis() / 10; }

private:
    Shared& m_shared;
};

TEST(PointerHandover, EveryPressLandsOnTheBallThePointerWasMovedTo)
{
    const double balls[2][2] = {{300, 300}, {700, 400}};
    const PixelImage screen = PaintTable(TableScene{1, 0, {PaintedBall{balls[0][0], balls[0][1], 13.5, kWhiteBall},
                                                          PaintedBall{balls[1][0], balls[1][1], 13.5, kWhiteBall}}});
    Shared shared;
    shared.pointerX = 310;
    shared.pointerY = 300;
    TableSnapshot table;
    ThreadServices services(shared, screen);
    SharedValue<std::int32_t> interval{100};
    std::thread vision([&] {
        VisionLoop loop(table, services);
        loop.Run(interval);
    });

    UiPlatform platform(shared);
    AimPlacement placement;
    // Wait for the first pass's lock.
    for (int i = 0; i < 500 && table.lockAnswered.Get() == 0 && table.targetLocked.Get() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int wrong = 0, presses = 0;
    for (int round = 0; round < 40; ++round) {
        const int ball = round % 2 == 0 ? 1 : 0;
        // The player moves onto the other ball and presses ALT+D at once, or a little later.
        shared.pointerX = static_cast<int>(balls[ball][0]) + 10;
        shared.pointerY = static_cast<int>(balls[ball][1]);
        if (round % 4 < 2) {
            shared.moved = true;
            shared.Notify();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3 * 7));
        placement.Press(table, platform);
        ++presses;
        // The overlay's side: finish on a refresh request or when the wait's time is up.
        int seen = shared.refreshes;
        const std::int64_t start = Millis();
        while (placement.Waiting()) {
            if (shared.refreshes != seen) {
                seen = shared.refreshes;
                placement.Poll(table, platform);
            } else if (Millis() - start >= 10 * kFreshLockWaitMs) {
                placement.Expire(table, platform);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const double dx = platform.placedX - balls[ball][0], dy = platform.placedY - balls[ball][1];
        if (std::fabs(std::hypot(dx, dy) - 27.0) > 1.5) ++wrong;
    }
    shared.stop = true;
    shared.Notify();
    vision.join();
    EXPECT_EQ(platform.placements, presses);
    EXPECT_EQ(wrong, 0) << "of " << presses << " presses landed beside another ball";
    EXPECT_GT(table.quickLocks.Get(), 0);
}

}  // namespace

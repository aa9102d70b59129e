#include "robot/vision_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "aim/aim_geometry.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"

namespace {

// How far around the pointer (in game pixels) a quick lock copies the screen again: the lock
// looks for a seed up to two ball diameters from the pointer and measures the ball around it,
// reading at most a diameter and two pixels beyond the seed. What lies farther (a ball that
// touches the locked one) is read from the last pass's copy, at most a pass old. The lock by
// shape searches the same window.
int QuickLockReach(float ballDiameter)
{
    return FallbackLockReach(ballDiameter);
}

}  // namespace

void VisionLoop::Run(const SharedValue<std::int32_t>& recognitionInterval)
{
    if (!Pause(500, false)) return;
    Begin();
    while (RunPass(recognitionInterval.Get())) {
    }
}

void VisionLoop::Begin()
{
    m_table.targetLocked = 0;
    m_table.tableFound = 0;
    m_lastStatus = "no";
    m_normalReported = false;
    m_captureKept = false;
    m_mapFresh = false;
    m_postedValid = false;
    m_moved = false;
    m_answered = m_services.LocksAsked();  // requests of an earlier run are not this run's
    int width = 0, height = 0;
    m_services.ShowOverlay(&width, &height);
    m_table.captureWidth = width;
    m_table.captureHeight = height;
    m_screenArea = ScreenRect{0, 0, width, height};
    m_overlayArea = m_screenArea;
}

void VisionLoop::Report(const char* line)
{
    if (m_lastStatus == line) return;
    m_lastStatus = line;
    m_services.PutEditStatus(line);
}

void VisionLoop::Reset()
{
    m_normalReported = false;
    m_captureKept = false;
    m_table.targetLocked = 0;
    m_table.tableFound = 0;
    ClearPlan();
    RefreshIfChanged();
}

void VisionLoop::Plan(const CaptureImage* image)
{
    if (m_plans == nullptr) return;
    if (m_plannerOn == nullptr || m_plannerOn->Get() == 0) {
        ClearPlan();
        return;
    }
    if (!m_map) {
        m_map = std::make_unique<BallMap>();
        m_plan = std::make_unique<ShotPlan>();
        m_strokes = std::make_unique<ShotStrokes>();
    }
    if (image != nullptr) {
        m_map->Build(m_table, *image);
        m_mapFresh = true;
    }
    if (!m_mapFresh) {
        ClearPlan();
        return;
    }
    LegalChoice legal = LegalChoice::All;
    if (m_legal != nullptr) {
        const std::int32_t chosen = m_legal->Get();
        if (chosen >= 0 && chosen < static_cast<std::int32_t>(std::size(kLegalChoices))) legal = kLegalChoices[chosen];
    }
    double sigmaDegrees = kSkilledSigmaDegrees;
    if (m_sigmaMilliDegrees != nullptr && m_sigmaMilliDegrees->Get() > 0) sigmaDegrees = m_sigmaMilliDegrees->Get() / 1000.0;
    m_strokes->WantTerrain(m_nextShotTint != nullptr && m_nextShotTint->Get() != 0);
    PlanShots(m_table, *m_map, m_plan.get(), legal, sigmaDegrees, m_strokes.get());
    if (m_plans->Publish(*m_plan)) ++m_planVersion;
}

void VisionLoop::ClearPlan()
{
    if (m_plans != nullptr && m_plans->Clear()) ++m_planVersion;
}

bool VisionLoop::RunPass(int recognitionInterval)
{
    if (!Pause(recognitionInterval, true)) return false;
    m_table.passes = m_table.passes.Get() + 1;

    const WindowCheck check = FindAndCheckGameWindow(m_services.Windows(), m_table);
    if (check != WindowCheck::Ok) {
        Report(WindowCheckMessage(check));
        Reset();
        if (check == WindowCheck::NotFound) {
            FollowGame(nullptr);
            return Pause(1000, false);
        }
        return true;
    }

    m_table.captureWidth = kCaptureWidth;
    m_table.captureHeight = kCaptureHeight;
    const ScreenMapping screen = ScreenMapping::Of(m_table);
    const ScreenRect table{screen.originX, screen.originY, screen.originX + ScreenSpan(kCaptureWidth, screen.scale),
                           screen.originY + ScreenSpan(kCaptureHeight, screen.scale)};
    FollowGame(&table);
    m_captureKept = false;  // about to be copied anew
    CaptureImage image;
    if (!TakeGameCapture(screen, &image)) {
        // Nothing to recognise: never read a failed copy.
        Report(kMsgCaptureFailed);
        Reset();
        return true;
    }

    // The snapshot's geometry, lock and aim points are written in one short bracket, so that
    // the painting and the hotkeys read them together; what is said about them (which waits
    // for the user-interface thread) comes after it.
    m_table.updates.BeginUpdate();
    if (!SearchTable(m_table, image)) {
        m_table.updates.EndUpdate();
        m_services.ReleaseCapture();
        Report(kMsgGreenBackground);
        Reset();
        return true;
    }
    m_mapping = screen;
    m_captureKept = true;
    m_mapFresh = false;  // the balls are mapped anew after a lock
    int pointerX = 0, pointerY = 0;
    m_services.GetPointer(&pointerX, &pointerY);
    LockResult lock;
    const bool locked = LockAt(image, screen.GamePixelX(pointerX), screen.GamePixelY(pointerY), &lock);
    m_table.lockPointerX = pointerX;
    m_table.lockPointerY = pointerY;
    m_table.updates.EndUpdate();
    // Asked for outside the bracket: the overlay reads the snapshot as soon as it is asked.
    RefreshIfChanged();

    int x0 = 0, y0 = 0;
    VisibilityProbePoint(m_table, &x0, &y0);
    const bool visible = ProbeClothVisible(PixelTests::From(m_table, image), x0, y0);

    if (!visible) {
        Report(kMsgTableHidden);
    } else if (!m_normalReported) {
        m_normalReported = true;
        m_services.PutEditStatus(kMsgGameNormal);  // bypasses the filter on purpose
    }
    if (locked) {
        char line[1024];
        std::snprintf(line, sizeof line, kFmtTargetLocked, lock.seedX, lock.seedY, lock.width, lock.height);
        Report(line);
    }
    Plan(&image);

    RefreshIfChanged();
    const bool goOn = Pause(200, true);
    m_services.ReleaseCapture();
    return goOn;
}

void VisionLoop::FollowGame(const ScreenRect* table)
{
    m_monitors = MonitorList();
    m_services.ListMonitors(&m_monitors);
    const ScreenRect primary = m_monitors.Primary(m_screenArea);
    const ScreenRect area = table != nullptr ? MonitorForTable(m_monitors, *table, primary) : primary;
    if (area == m_overlayArea || area.Empty()) return;
    m_overlayArea = area;
    m_services.LayOverlay(area);
    RefreshIfChanged(true);  // the overlay draws everything again where it now lies
}

// The capture in the game's pixels: the screen copy itself on an unscaled display; on a
// scaled one, the copy of the stretched table averaged back to 1024 x 580.
bool VisionLoop::TakeGameCapture(const ScreenMapping& screen, CaptureImage* image)
{
    const int width = ScreenSpan(kCaptureWidth, screen.scale);
    const int height = ScreenSpan(kCaptureHeight, screen.scale);
    if (!m_services.TakeCapture(screen.originX, screen.originY, width, height, image)) return false;
    if (!screen.Scaled()) return true;
    if (!ResampleAreaAverage(*image, kCaptureWidth, kCaptureHeight, &m_gamePixels)) {
        m_services.ReleaseCapture();
        return false;
    }
    *image = m_gamePixels.View();
    return true;
}

bool VisionLoop::Pause(int milliseconds, bool follow)
{
    const std::int64_t end = m_services.NowMs() + std::max(milliseconds, 0);
    std::int64_t now = 0;
    do {
        now = m_services.NowMs();
        const bool following = follow && Following();
        // While a move waits for its quick lock, the wait ends when the lock is due; the
        // pointer's further moves until then need no waking.
        std::int64_t until = end;
        if (following && m_moved) until = std::min(end, m_lastQuickLock + kQuickLockGapMs);
        const int wait = static_cast<int>(std::max<std::int64_t>(until - now, 0));
        const Wake wake = m_services.WaitForEvent(wait, following && !m_moved);
        now = m_services.NowMs();
        if (wake == Wake::Stop) return false;
        if (wake == Wake::LockAsked) {
            QuickLock(m_services.LocksAsked());
            continue;
        }
        if (wake == Wake::PointerMoved) m_moved = true;
        if (following && m_moved && now >= m_lastQuickLock + kQuickLockGapMs) QuickLock(0);
    } while (now < end);
    return true;
}

void VisionLoop::QuickLock(std::int32_t answer)
{
    m_moved = false;
    int pointerX = 0, pointerY = 0;
    m_services.GetPointer(&pointerX, &pointerY);
    const bool moved = pointerX != m_table.lockPointerX.Get() || pointerY != m_table.lockPointerY.Get();
    if (answer == m_answered) answer = 0;  // answered already (by an earlier wake)
    // A device that reports motion while the pointer stays put (held against the screen's edge,
    // or caught by another program) makes no quick lock.
    if (!moved && answer == 0) return;
    if (!Following()) {
        AnswerWithoutLock(answer);  // nothing to lock from
        return;
    }
    m_lastQuickLock = m_services.NowMs();
    const int gameX = m_mapping.GamePixelX(pointerX), gameY = m_mapping.GamePixelY(pointerY);
    CaptureImage image;
    if (!RetakeAround(gameX, gameY, &image)) {
        // The next pass copies the whole table again and says what went wrong, if anything did.
        m_captureKept = false;
        AnswerWithoutLock(answer);
        return;
    }
    m_table.updates.BeginUpdate();
    LockAt(image, gameX, gameY, nullptr);
    m_table.lockPointerX = pointerX;
    m_table.lockPointerY = pointerY;
    if (answer != 0) m_table.lockAnswered = answer;
    m_table.updates.EndUpdate();
    if (answer != 0) m_answered = answer;
    m_table.quickLocks = m_table.quickLocks.Get() + 1;
    // No line for the log: the lock line keeps the rate of the passes.
    // The balls do not move while a player aims: the map of the last pass serves, or, when
    // that pass made none, one of the kept copy with its fresh part.
    Plan(m_mapFresh ? nullptr : &image);
    RefreshIfChanged(answer != 0);
}

bool VisionLoop::LockAt(const CaptureImage& image, int gameX, int gameY, LockResult* lock)
{
    BallFinder* shape = nullptr;
    if (m_shapeLockOn != nullptr && m_shapeLockOn->Get() != 0) {
        if (!m_lockFinder) m_lockFinder = std::make_unique<BallFinder>();
        shape = m_lockFinder.get();
    }
    const bool locked = LockBall(m_table, image, gameX, gameY, shape, lock);
    if (locked) ComputeAimPoints(m_table);
    return locked;
}

// The hotkey that asked is told at once and takes the lock the snapshot holds.
void VisionLoop::AnswerWithoutLock(std::int32_t answer)
{
    if (answer == 0) return;
    m_answered = answer;
    m_table.lockAnswered = answer;
    RefreshIfChanged(true);
}

bool VisionLoop::RetakeAround(int gameX, int gameY, CaptureImage* image)
{
    const int reach = QuickLockReach(m_table.ballDiameter.Get());
    // Capture coordinates (game pixels from the window's corner), cut to the capture.
    const std::int64_t x = std::int64_t{gameX} - m_mapping.originX, y = std::int64_t{gameY} - m_mapping.originY;
    PixelSpan part;
    part.left = static_cast<int>(std::clamp<std::int64_t>(x - reach, 0, kCaptureWidth));
    part.right = static_cast<int>(std::clamp<std::int64_t>(x + reach, -1, kCaptureWidth - 1));
    part.top = static_cast<int>(std::clamp<std::int64_t>(y - reach, 0, kCaptureHeight));
    part.bottom = static_cast<int>(std::clamp<std::int64_t>(y + reach, -1, kCaptureHeight - 1));
    if (!m_mapping.Scaled()) {
        if (part.Empty()) {
            // The pointer is far from the table: nothing near it to copy; the lock finds no ball.
            return m_services.RetakeCapturePart(m_mapping.originX, m_mapping.originY, 0, 0, image);
        }
        return m_services.RetakeCapturePart(m_mapping.originX + part.left, m_mapping.originY + part.top,
                                            part.right - part.left + 1, part.bottom - part.top + 1, image);
    }
    // A stretched table: the screen pixels that the part's game pixels average, copied again
    // and averaged into the kept game pixels.
    const int width = ScreenSpan(kCaptureWidth, m_mapping.scale);
    const int height = ScreenSpan(kCaptureHeight, m_mapping.scale);
    CaptureImage copy;
    if (part.Empty()) {
        if (!m_services.RetakeCapturePart(m_mapping.originX, m_mapping.originY, 0, 0, &copy)) return false;
        *image = m_gamePixels.View();
        return true;
    }
    const PixelSpan source = SourcePixelsOf(part, width, height, kCaptureWidth, kCaptureHeight);
    if (!m_services.RetakeCapturePart(m_mapping.originX + source.left, m_mapping.originY + source.top,
                                      source.right - source.left + 1, source.bottom - source.top + 1, &copy)) {
        return false;
    }
    if (copy.width != width || copy.height != height || !ResampleAreaAveragePart(copy, part, &m_gamePixels)) return false;
    *image = m_gamePixels.View();
    return true;
}

void VisionLoop::RefreshIfChanged(bool always)
{
    int pointerX = m_table.lockPointerX.Get(), pointerY = m_table.lockPointerY.Get();
    const GuideInputs inputs = GuideInputs::Of(m_table, pointerX, pointerY, m_planVersion, m_overlayArea);
    if (!always && m_postedValid && inputs == m_posted) return;
    m_posted = inputs;
    m_postedValid = true;
    m_services.RequestRepaint();
}

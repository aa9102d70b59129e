#include "robot/vision_loop.h"

#include <cstdio>

#include "aim/aim_geometry.h"
#include "vision/recognition.h"
#include "vision/resample.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"


void VisionLoop::Run(const SharedValue<std::int32_t>& recognitionInterval)
{
    if (!m_services.Wait(500)) return;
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
    m_table.targetLocked = 0;
    m_table.tableFound = 0;
    ClearPlan();
    m_services.RequestRepaint();
}

void VisionLoop::Plan(const CaptureImage& image)
{
    if (m_plans == nullptr) return;
    if (m_plannerOn == nullptr || m_plannerOn->Get() == 0) {
        m_plans->Clear();
        return;
    }
    if (!m_map) {
        m_map = std::make_unique<BallMap>();
        m_plan = std::make_unique<ShotPlan>();
    }
    m_map->Build(m_table, image);
    PlanShots(m_table, *m_map, m_plan.get());
    m_plans->Publish(*m_plan);
}

void VisionLoop::ClearPlan()
{
    if (m_plans != nullptr) m_plans->Clear();
}

bool VisionLoop::RunPass(int recognitionInterval)
{
    if (!m_services.Wait(recognitionInterval)) return false;

    const WindowCheck check = FindAndCheckGameWindow(m_services.Windows(), m_table);
    if (check != WindowCheck::Ok) {
        Report(WindowCheckMessage(check));
        Reset();
        if (check == WindowCheck::NotFound) {
            FollowGame(nullptr);
            return m_services.Wait(1000);
        }
        return true;
    }

    m_table.captureWidth = kCaptureWidth;
    m_table.captureHeight = kCaptureHeight;
    const ScreenMapping screen = ScreenMapping::Of(m_table);
    const ScreenRect table{screen.originX, screen.originY, screen.originX + ScreenSpan(kCaptureWidth, screen.scale),
                           screen.originY + ScreenSpan(kCaptureHeight, screen.scale)};
    FollowGame(&table);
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
    int pointerX = 0, pointerY = 0;
    m_services.GetPointer(&pointerX, &pointerY);
    LockResult lock;
    const bool locked = LockTargetBall(m_table, image, screen.GamePixelX(pointerX), screen.GamePixelY(pointerY), &lock);
    if (locked) ComputeAimPoints(m_table);
    m_table.updates.EndUpdate();
    // Asked for outside the bracket: the overlay reads the snapshot as soon as it is asked.
    m_services.RequestRepaint();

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
        Plan(image);
    } else {
        ClearPlan();
    }

    m_services.RequestRepaint();
    const bool goOn = m_services.Wait(200);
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
    m_services.RequestRepaint();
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

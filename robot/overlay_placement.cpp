#include "robot/overlay_placement.h"

#include <algorithm>

namespace {

std::int64_t OverlapArea(const ScreenRect& a, const ScreenRect& b)
{
    const std::int64_t width = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const std::int64_t height = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// Gap between two ranges [lo1, hi1) and [lo2, hi2); 0 where they meet or overlap.
std::int64_t Gap(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2)
{
    if (hi1 <= lo2) return std::int64_t{lo2} - hi1;
    if (hi2 <= lo1) return std::int64_t{lo1} - hi2;
    return 0;
}

// In floating point: a gap may reach 2^32, whose square no 64-bit integer holds.
double SquaredDistance(const ScreenRect& a, const ScreenRect& b)
{
    const double dx = static_cast<double>(Gap(a.left, a.right, b.left, b.right));
    const double dy = static_cast<double>(Gap(a.top, a.bottom, b.top, b.bottom));
    return dx * dx + dy * dy;
}

}  // namespace

bool MonitorList::Add(const ScreenRect& monitor, bool isPrimary)
{
    if (count >= kMaxMonitors) return false;
    if (isPrimary) primary = count;
    monitors[count++] = monitor;
    return true;
}

ScreenRect MonitorList::Primary(const ScreenRect& fallback) const
{
    return primary >= 0 && primary < count ? monitors[primary] : fallback;
}

ScreenRect MonitorForTable(const MonitorList& list, const ScreenRect& table, const ScreenRect& fallback)
{
    const int count = std::min(list.count, kMaxMonitors);
    if (count <= 0) return fallback;
    int best = -1;
    std::int64_t bestArea = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t area = OverlapArea(list.monitors[i], table);
        if (area > bestArea || (area == bestArea && area > 0 && i == list.primary)) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0) return list.monitors[best];
    // Nothing of the table on any monitor (a window pushed off every screen): the nearest.
    best = 0;
    for (int i = 1; i < count; ++i) {
        if (SquaredDistance(list.monitors[i], table) < SquaredDistance(list.monitors[best], table)) best = i;
    }
    return list.monitors[best];
}

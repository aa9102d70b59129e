#pragma once
// What the overlay's picture is drawn from, as the vision thread last published it: the table,
// the lock and its aim points, which aim point the pointer picks and whether it stands on it,
// the plan and where the overlay lies. The vision thread asks the overlay to refresh only when
// this changes, so that a still assistant asks the system for as little as possible.
#include <array>
#include <cstdint>

#include "robot/overlay_placement.h"
#include "vision/table_snapshot.h"

class GuideInputs {
public:
    // Read by the snapshot's only writer (the vision thread), so no bracket is needed.
    static GuideInputs Of(const TableSnapshot& table, int pointerX, int pointerY, std::int32_t planVersion,
                          const ScreenRect& overlay);

    bool operator==(const GuideInputs& other) const { return m_count == other.m_count && m_values == other.m_values; }
    bool operator!=(const GuideInputs& other) const { return !(*this == other); }

private:
    void Add(std::int32_t value);
    void Add(float value);

    std::array<std::int32_t, 64> m_values{};
    int m_count = 0;
};

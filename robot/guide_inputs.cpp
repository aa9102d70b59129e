#include "robot/guide_inputs.h"

#include <cstring>

#include "aim/aim_geometry.h"
#include "aim/screen_mapping.h"
#include "vision/table_layout.h"

void GuideInputs::Add(std::int32_t value)
{
    if (m_count < static_cast<int>(m_values.size())) m_values[static_cast<std::size_t>(m_count++)] = value;
}

void GuideInputs::Add(float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
}

GuideInputs GuideInputs::Of(const TableSnapshot& table, int pointerX, int pointerY, std::int32_t planVersion,
                            const ScreenRect& overlay)
{
    GuideInputs in;
    in.Add(overlay.left);
    in.Add(overlay.top);
    in.Add(overlay.right);
    in.Add(overlay.bottom);
    in.Add(planVersion);
    const bool found = table.tableFound.Get() != 0;
    const bool locked = table.targetLocked.Get() != 0;
    in.Add(std::int32_t{found});
    in.Add(std::int32_t{locked});
    if (!found) return in;  // nothing is drawn
    in.Add(table.windowLeft.Get());
    in.Add(table.windowTop.Get());
    in.Add(table.displayScale.Get());
    in.Add(table.tableLeft.Get());
    in.Add(table.tableTop.Get());
    in.Add(table.tableRight.Get());
    in.Add(table.tableBottom.Get());
    const PocketPoints pockets = ReadPocketPoints(table);
    for (int k = 0; k < kPocketCount; ++k) {
        in.Add(pockets.x[k]);
        in.Add(pockets.y[k]);
    }
    in.Add(table.ballRadius.Get());
    if (!locked) return in;  // the pointer matters only for the guide line of a lock
    in.Add(table.targetX.Get());
    in.Add(table.targetY.Get());
    const ScreenMapping screen = ScreenMapping::Of(table);
    AimPoint onScreen[kPocketCount];
    for (int k = 0; k < kPocketCount; ++k) {
        const AimPoint game = table.aimPoints[k].Load();
        in.Add(game.x);
        in.Add(game.y);
        onScreen[k] = screen.ToScreen(game);
    }
    // The guide line goes to the aim point nearest the pointer, in the colour that says whether
    // the pointer stands on it: the two things of the pointer the picture shows.
    const int guide = NearestAimPoint(onScreen, pointerX, pointerY, screen.Factor());
    const AimPoint& aim = onScreen[guide - 1];
    in.Add(std::int32_t{guide});
    in.Add(std::int32_t{RoundCoord(aim.x) == pointerX && RoundCoord(aim.y) == pointerY});
    return in;
}

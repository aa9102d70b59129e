#pragma once
// The guide drawn straight onto a device context: single pixels with SetPixel, outlines in the
// guide blue with the pen selected for the paint and the hollow brush; an outline in another
// colour (the planner's red pocket circle) with a pen of its own for that one shape.
#include <windows.h>

#include "overlay/guide_renderer.h"

class GdiCanvas : public GuideCanvas {
public:
    explicit GdiCanvas(HDC dc) : m_dc(dc) {}
    void SetPixel(int x, int y, std::uint32_t colour) override { ::SetPixel(m_dc, x, y, colour); }
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        HGDIOBJ old = SelectOutline(colour);
        Rectangle(m_dc, left, top, right, bottom);
        RestoreOutline(old);
    }
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        HGDIOBJ old = SelectOutline(colour);
        Ellipse(m_dc, left, top, right, bottom);
        RestoreOutline(old);
    }

private:
    // nullptr: the paint's own blue pen stays selected.
    HGDIOBJ SelectOutline(std::uint32_t colour)
    {
        if (colour == kGuideBlue) return nullptr;
        return SelectObject(m_dc, CreatePen(PS_SOLID, 1, colour));
    }
    void RestoreOutline(HGDIOBJ old)
    {
        if (old != nullptr) DeleteObject(SelectObject(m_dc, old));
    }

    HDC m_dc;
};

// Paints the guide as the overlay does: hollow brush, a one-pixel blue pen, the drawing;
// returns the aim-point label.
inline std::string PaintGuideOnDc(HDC dc, const GuideFrame& frame, int pointerX, int pointerY,
                                  const ShotPlan* plan = nullptr, const PlannerColours& colours = PlannerColours())
{
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, kGuideBlue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    GdiCanvas canvas(dc);
    const std::string label = PaintGuide(canvas, frame, pointerX, pointerY, plan, colours);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    return label;
}

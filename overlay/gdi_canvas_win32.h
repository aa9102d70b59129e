#pragma once
// The guide drawn straight onto a device context: single pixels with SetPixel, outlines in the
// colour of the pen selected for the paint (the frame's colour) with the hollow brush; an outline
// in another colour (the planner's red pocket circle) with a pen of its own for that one shape.
#include <windows.h>

#include "overlay/guide_renderer.h"

class GdiCanvas : public GuideCanvas {
public:
    // `penColour`: the colour of the pen selected in the device context.
    explicit GdiCanvas(HDC dc, std::uint32_t penColour = kGuideBlue) : m_dc(dc), m_penColour(penColour) {}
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
    // nullptr: the paint's own pen stays selected.
    HGDIOBJ SelectOutline(std::uint32_t colour)
    {
        if (colour == m_penColour) return nullptr;
        return SelectObject(m_dc, CreatePen(PS_SOLID, 1, colour));
    }
    void RestoreOutline(HGDIOBJ old)
    {
        if (old != nullptr) DeleteObject(SelectObject(m_dc, old));
    }

    HDC m_dc;
    std::uint32_t m_penColour;
};

// Paints the guide as the overlay does: hollow brush, a one-pixel pen in the frame's colour, the
// drawing in the style; returns the aim-point label.
inline std::string PaintGuideOnDc(HDC dc, const GuideFrame& frame, int pointerX, int pointerY, const ShotPlan* plan,
                                  const GuideStyle& style)
{
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, style.colours.frame);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    GdiCanvas canvas(dc, style.colours.frame);
    const std::string label = PaintGuide(canvas, frame, pointerX, pointerY, plan, style);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    return label;
}

inline std::string PaintGuideOnDc(HDC dc, const GuideFrame& frame, int pointerX, int pointerY,
                                  const ShotPlan* plan = nullptr, const PlannerColours& colours = PlannerColours())
{
    return PaintGuideOnDc(dc, frame, pointerX, pointerY, plan, GuideStyle{colours, 1});
}

#pragma once
// What the overlay shows, kept from one paint to the next: the drawing calls of the guide in
// their order and the aim-point label. The overlay records the picture of the current state,
// compares it with the one on the screen and repaints only where the two can differ, instead
// of erasing and drawing the whole screen after every pass: a layered window's full repaint
// is composed again by the system even when nothing on it changed.
#include <cstdint>
#include <string>
#include <vector>

#include "overlay/guide_renderer.h"

// A rectangle of screen pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const PixelRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// One drawing call: a pixel (x, y in a, b) or an outlined box (left, top, right, bottom).
struct GuideCall {
    enum Kind : std::uint8_t { kPixel, kRectangle, kEllipse };
    Kind kind = kPixel;
    int a = 0, b = 0, c = 0, d = 0;
    std::uint32_t colour = 0;

    bool operator==(const GuideCall& o) const
    {
        return kind == o.kind && a == o.a && b == o.b && c == o.c && d == o.d && colour == o.colour;
    }
    bool operator!=(const GuideCall& o) const { return !(*this == o); }
    // The pixels the call can touch (a box's outline lies inside the box, put in order).
    PixelRect Bounds() const;
};

class GuidePicture : public GuideCanvas {
public:
    // The paint of the guide for this state (PaintGuide), and its label.
    void Record(const GuideFrame& frame, int pointerX, int pointerY, const ShotPlan* plan = nullptr,
                const PlannerColours& colours = PlannerColours());
    // The same in a style (colours and line width).
    void Record(const GuideFrame& frame, int pointerX, int pointerY, const ShotPlan* plan, const GuideStyle& style);
    // The picture while the guide is hidden: nothing drawn, and no label to write.
    void RecordHidden();

    void SetPixel(int x, int y, std::uint32_t colour) override;
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override;
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override;

    // Draws the recorded calls onto `canvas` in their order, leaving out those that lie
    // wholly outside `clip` (the device context would clip them away anyway).
    void Replay(GuideCanvas& canvas, const PixelRect& clip) const;

    bool Hidden() const { return m_hidden; }
    const std::string& Label() const { return m_label; }
    const std::vector<GuideCall>& Calls() const { return m_calls; }
    bool SameDrawing(const GuidePicture& other) const { return m_calls == other.m_calls; }

private:
    std::vector<GuideCall> m_calls;  // kept between records: the paints reuse its memory
    std::string m_label;
    bool m_hidden = false;
};

// Rectangles that together cover every pixel at which the picture `after` may differ from
// `before` once both are drawn on a blank window; empty when the drawings are the same.
// Changed outlines give their areas (the old and the new: a rectangle's four edges, an ellipse's
// box), changed single pixels are gathered
// into the bounds of what changed within each 32 x 32 tile. Pictures whose outlines do not all
// come before their pixels (never the guide's) give the bounds of both whole drawings.
void ChangedArea(const GuidePicture& before, const GuidePicture& after, std::vector<PixelRect>* area);

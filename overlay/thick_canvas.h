#pragma once
// Wider lines for every element of the guide, the planner's included, by drawing through this
// canvas: each pixel a primitive draws becomes a round nib of the line width centred on it (the
// pixels whose centres lie within half the width of that pixel's centre: a plus for 2, a 3 x 3
// square for 3). Lines stay centred on the pixels they always had and rings grow as much
// inward as outward. Some pixels are never drawn: the aim pixels, on which ALT+D puts the
// pointer, must stay keyed out so that the click of the shot reaches the game.
//
// Rectangles reach the canvas below as rectangles moved by each step of the nib (exact on any
// canvas). Ellipses reach it as single pixels of the outline the raster canvas draws
// (overlay/raster_canvas.h), so that the overlay and the offline analyser draw the same pixels.
// A pixel already drawn in the same colour since the last outline is not drawn again.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "overlay/guide_renderer.h"

class ThickCanvas : public GuideCanvas {
public:
    struct Pixel {
        int x, y;
    };

    // Draws onto `target` with lines `width` pixels wide, never on a pixel of `keepClear`.
    ThickCanvas(GuideCanvas& target, int width, std::vector<Pixel> keepClear);

    void SetPixel(int x, int y, std::uint32_t colour) override;
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override;
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override;
    int LineWidth() const override { return m_width; }

    // The nib's offsets from the pixel it is centred on.
    static std::vector<Pixel> Nib(int width);

private:
    void Draw(std::int64_t x, std::int64_t y, std::uint32_t colour);
    bool KeptClear(std::int64_t x, std::int64_t y) const;

    GuideCanvas& m_target;
    int m_width;
    std::vector<Pixel> m_nib;
    std::vector<Pixel> m_keepClear;
    // Pixels drawn since the last outline, with their colour.
    std::unordered_map<std::uint64_t, std::uint32_t> m_drawn;
    std::vector<Pixel> m_outline;  // one ellipse's outline, kept for its memory
};

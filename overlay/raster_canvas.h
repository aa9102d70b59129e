#pragma once
// A guide canvas that draws into 32-bit pixels in memory (vision/capture_image.h), for the
// offline analyser and for tests.
//
// Rectangles and ellipses follow GDI's outline rules with a one-pixel solid pen and a
// hollow brush: the box is right and bottom exclusive, a reversed box is put in order, and
// an empty box draws nothing. The rectangle is pixel-exact to GDI's. The ellipse is the
// outline of the pixels whose centres lie inside the ellipse inscribed in the box: it
// touches all four sides of the box (leftmost column `left`, rightmost `right - 1`) and is
// symmetric like GDI's, but single pixels along the curve may differ from GDI's by one.
#include <cstdint>

#include "overlay/guide_renderer.h"
#include "vision/capture_image.h"

class RasterCanvas : public GuideCanvas {
public:
    // Draws into `bits` (rows `widthBytes` apart, top row first). Drawing coordinates are
    // screen pixels; the image's top-left pixel is at (originX, originY) on the screen.
    // Pixels outside the image are left out.
    RasterCanvas(std::uint8_t* bits, int width, int height, int widthBytes, int originX = 0,
                 int originY = 0);
    explicit RasterCanvas(PixelImage& image, int originX = 0, int originY = 0)
        : RasterCanvas(image.bits.data(), image.width, image.height, image.WidthBytes(), originX, originY)
    {
    }

    void SetPixel(int x, int y, std::uint32_t colour) override;
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override;
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override;

    // Colour (0x00BBGGRR) at a screen pixel; 0 outside the image.
    std::uint32_t Pixel(int x, int y) const;

    // Largest box side the ellipse draws; a larger one (far beyond any screen) is left out,
    // which keeps its integer arithmetic exact.
    static constexpr int kMaxEllipseSide = 32767;

private:
    bool Inside(std::int64_t x, std::int64_t y) const;

    std::uint8_t* m_bits;
    int m_width;
    int m_height;
    int m_widthBytes;
    int m_originX;
    int m_originY;
};

// The ellipse outline that RasterCanvas draws for the box, as single pixels onto any canvas
// (a pixel may come twice); nothing for an empty box or a side over kMaxEllipseSide.
void DrawEllipseOutlinePixels(GuideCanvas& canvas, int left, int top, int right, int bottom, std::uint32_t colour);

/*
 * Paints synthetic table captures. PaintTable allocates a zeroed buffer of 4 bytes per pixel,
 * fills it with the frame colour, lays the layout's cloth rectangle over it, then draws each ball
 * in scene order, so later balls cover earlier ones. Every write goes through SetPixel, which
 * drops coordinates outside the image, so rectangles and discs may run past the edges.
 */
#include "vision/table_painter.h"

#include <algorithm>
#include <cmath>

namespace {

struct ClothRect {
    int left, top, right, bottom;  // right and bottom exclusive
};

// The cloth covers the table frame of the layout (window at the capture's origin).
ClothRect ClothOf(int layout)
{
    // These match the tableLeft, tableTop, tableRight and tableBottom offsets of kLayout1 and
    // kLayout2. Any number other than 1 gets layout 2's rectangle, but PaintTable calls this only
    // for layout 1 or 2.
    if (layout == 1) return {20, 44, 1006, 567};
    return {41, 64, 986, 554};
}

}  // namespace

void PaintedImage::Fill(std::uint32_t colour)
{
    FillRect(0, 0, width, height, colour);
}

void PaintedImage::FillRect(int left, int top, int right, int bottom, std::uint32_t colour)
{
    // Clamping keeps both loops inside the image. A rectangle with left >= right or top >= bottom
    // paints nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) SetPixel(x, y, colour);
}

void PaintedImage::SetPixel(int x, int y, std::uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // The row stride is width * 4 bytes, the same as WidthBytes().
    std::uint8_t* p = &bits[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
    p[1] = static_cast<std::uint8_t>(colour >> 8);   // green
    p[2] = static_cast<std::uint8_t>(colour);        // red
    p[3] = 0;
}

std::uint32_t PaintedImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &bits[(static_cast<std::size_t>(y) * width + x) * 4];
    return MakeColour(p[2], p[1], p[0]);
}

void PaintBall(PaintedImage& image, const PaintedBall& ball)
{
    // Floor and ceil widen the box so that edge pixels are still tested. For example, centre 100.5
    // and radius 13.5 give x from 87 to 114.
    const int left = static_cast<int>(std::floor(ball.centreX - ball.radius));
    const int right = static_cast<int>(std::ceil(ball.centreX + ball.radius));
    const int top = static_cast<int>(std::floor(ball.centreY - ball.radius));
    const int bottom = static_cast<int>(std::ceil(ball.centreY + ball.radius));
    const double r2 = ball.radius * ball.radius;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double dx = x - ball.centreX, dy = y - ball.centreY;
            if (dx * dx + dy * dy <= r2) image.SetPixel(x, y, ball.colour);
        }
    }
}

PaintedImage PaintTable(const TableScene& scene, int width, int height)
{
    PaintedImage image;
    // A negative size becomes 0, which gives an empty buffer where every pixel write is dropped.
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.bits.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    image.Fill(kFrameColour);
    if (scene.layout == 1 || scene.layout == 2) {
        const std::uint32_t cloth =
            scene.cloth != 0 ? scene.cloth : (scene.layout == 1 ? kClothLayout1 : kClothLayout2);
        const ClothRect r = ClothOf(scene.layout);
        image.FillRect(r.left, r.top, r.right, r.bottom, cloth);
    }
    for (const PaintedBall& ball : scene.balls) PaintBall(image, ball);
    return image;
}

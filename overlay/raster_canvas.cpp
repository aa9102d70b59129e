#include "overlay/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The box [left, right) x [top, bottom) in order, as GDI puts a reversed box.
struct Box {
    std::int64_t left, top, right, bottom;

    Box(int l, int t, int r, int b) : left(std::min(l, r)), top(std::min(t, b)), right(std::max(l, r)), bottom(std::max(t, b)) {}
    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
};

// Largest n >= 0 with n * n * scale <= limit, and n of the parity `parity`; -1 when none.
// In doubled coordinates the pixel centres of a box of odd size lie on even offsets from the
// box centre and those of an even size on odd offsets, hence the parity.
std::int64_t LargestOffset(std::int64_t limit, std::int64_t scale, std::int64_t parity)
{
    std::int64_t n = static_cast<std::int64_t>(std::sqrt(static_cast<double>(limit) / static_cast<double>(scale)));
    while ((n + 1) * (n + 1) * scale <= limit) {
        ++n;
    }
    while (n > 0 && n * n * scale > limit) {
        --n;
    }
    if ((n & 1) != parity) {
        --n;
    }
    return n;
}

// The two outermost pixels inside the ellipse inscribed in the box on every column (or
// every row) of the box that lies on the image's [imageFirst, imageFirst + imageSize).
// Doubled coordinates relative to the box centre: with `along` the box size on the walked
// axis and `across` on the other, the pixel centres lie at u = 2p + 1 - along and
// v = 2q + 1 - across (p, q counted from the box's corner), and a pixel is inside when
// u^2 across^2 + v^2 along^2 <= along^2 across^2 (below 2^61 for sides up to 32767).
void EllipseExtremes(GuideCanvas& canvas, const Box& box, bool columns, std::int64_t imageFirst,
                     std::int64_t imageSize, std::uint32_t colour)
{
    const std::int64_t along = columns ? box.Width() : box.Height();
    const std::int64_t across = columns ? box.Height() : box.Width();
    const std::int64_t first = columns ? box.left : box.top;
    const std::int64_t crossFirst = columns ? box.top : box.left;
    const std::int64_t area = along * along * across * across;
    const std::int64_t from = std::max(first, imageFirst);
    const std::int64_t to = std::min(first + along, imageFirst + imageSize);
    for (std::int64_t p = from; p < to; ++p) {
        const std::int64_t u = 2 * (p - first) + 1 - along;
        const std::int64_t v = LargestOffset(area - u * u * across * across, along * along, (across + 1) & 1);
        if (v < 0) {
            continue;
        }
        const int line = static_cast<int>(p);
        const int low = static_cast<int>(crossFirst + (across - 1 - v) / 2);
        const int high = static_cast<int>(crossFirst + (across - 1 + v) / 2);
        if (columns) {
            canvas.SetPixel(line, low, colour);
            canvas.SetPixel(line, high, colour);
        } else {
            canvas.SetPixel(low, line, colour);
            canvas.SetPixel(high, line, colour);
        }
    }
}

}  // namespace

RasterCanvas::RasterCanvas(std::uint8_t* bits, int width, int height, int widthBytes, int originX,
                           int originY)
    : m_bits(bits), m_width(width), m_height(height), m_widthBytes(widthBytes), m_originX(originX),
      m_originY(originY)
{
}

bool RasterCanvas::Inside(std::int64_t x, std::int64_t y) const
{
    const std::int64_t ix = x - m_originX, iy = y - m_originY;
    return m_bits != nullptr && ix >= 0 && iy >= 0 && ix < m_width && iy < m_height;
}

void RasterCanvas::SetPixel(int x, int y, std::uint32_t colour)
{
    if (!Inside(x, y)) {
        return;
    }
    std::uint8_t* p = m_bits + (static_cast<std::int64_t>(y) - m_originY) * m_widthBytes +
                      (static_cast<std::int64_t>(x) - m_originX) * 4;
    StorePixel(p, colour);
}

std::uint32_t RasterCanvas::Pixel(int x, int y) const
{
    if (!Inside(x, y)) {
        return 0;
    }
    const std::uint8_t* p = m_bits + (static_cast<std::int64_t>(y) - m_originY) * m_widthBytes +
                            (static_cast<std::int64_t>(x) - m_originX) * 4;
    return LoadPixel(p);
}

void RasterCanvas::FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour)
{
    const Box box(left, top, right, bottom);
    if (box.Width() == 0 || box.Height() == 0) {
        return;
    }
    // Only the part of each edge that can lie on the image is walked.
    const std::int64_t x0 = std::max<std::int64_t>(box.left, m_originX);
    const std::int64_t x1 = std::min<std::int64_t>(box.right, static_cast<std::int64_t>(m_originX) + m_width);
    const std::int64_t y0 = std::max<std::int64_t>(box.top, m_originY);
    const std::int64_t y1 = std::min<std::int64_t>(box.bottom, static_cast<std::int64_t>(m_originY) + m_height);
    for (std::int64_t x = x0; x < x1; ++x) {
        SetPixel(static_cast<int>(x), static_cast<int>(box.top), colour);
        SetPixel(static_cast<int>(x), static_cast<int>(box.bottom - 1), colour);
    }
    for (std::int64_t y = y0; y < y1; ++y) {
        SetPixel(static_cast<int>(box.left), static_cast<int>(y), colour);
        SetPixel(static_cast<int>(box.right - 1), static_cast<int>(y), colour);
    }
}

namespace {

// The outline's pixels on the columns [xFirst, xFirst + xSize) and rows [yFirst, yFirst + ySize):
// every column's top and bottom inside pixel and every row's leftmost and rightmost one,
// together a thin closed outline.
void EllipseOutline(GuideCanvas& canvas, int left, int top, int right, int bottom, std::uint32_t colour,
                    std::int64_t xFirst, std::int64_t xSize, std::int64_t yFirst, std::int64_t ySize)
{
    const Box box(left, top, right, bottom);
    if (box.Width() == 0 || box.Height() == 0 || box.Width() > RasterCanvas::kMaxEllipseSide ||
        box.Height() > RasterCanvas::kMaxEllipseSide) {
        return;
    }
    EllipseExtremes(canvas, box, true, xFirst, xSize, colour);
    EllipseExtremes(canvas, box, false, yFirst, ySize, colour);
}

}  // namespace

void RasterCanvas::FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour)
{
    // Only the columns and rows that can lie on the image are walked.
    EllipseOutline(*this, left, top, right, bottom, colour, m_originX, m_width, m_originY, m_height);
}

void DrawEllipseOutlinePixels(GuideCanvas& canvas, int left, int top, int right, int bottom, std::uint32_t colour)
{
    const Box box(left, top, right, bottom);
    EllipseOutline(canvas, left, top, right, bottom, colour, box.left, box.Width(), box.top, box.Height());
}

#include "overlay/thick_canvas.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "overlay/raster_canvas.h"

namespace {

bool FitsInt(std::int64_t v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Collects the pixels an outline draws.
class OutlineCollector : public GuideCanvas {
public:
    explicit OutlineCollector(std::vector<ThickCanvas::Pixel>& pixels) : m_pixels(pixels) {}
    void SetPixel(int x, int y, std::uint32_t) override { m_pixels.push_back({x, y}); }
    void FrameRectangle(int, int, int, int, std::uint32_t) override {}
    void FrameEllipse(int, int, int, int, std::uint32_t) override {}

private:
    std::vector<ThickCanvas::Pixel>& m_pixels;
};

}  // namespace

ThickCanvas::ThickCanvas(GuideCanvas& target, int width, std::vector<Pixel> keepClear)
    : m_target(target), m_width(std::max(width, 1)), m_nib(Nib(width)), m_keepClear(std::move(keepClear))
{
}

std::vector<ThickCanvas::Pixel> ThickCanvas::Nib(int width)
{
    // Centres within width / 2: in quarters, 4 (dx^2 + dy^2) <= width^2.
    const int w = std::max(width, 1);
    std::vector<Pixel> nib;
    for (int dy = -w; dy <= w; ++dy) {
        for (int dx = -w; dx <= w; ++dx) {
            if (4 * (dx * dx + dy * dy) <= w * w) nib.push_back({dx, dy});
        }
    }
    return nib;
}

bool ThickCanvas::KeptClear(std::int64_t x, std::int64_t y) const
{
    return std::any_of(m_keepClear.begin(), m_keepClear.end(), [&](const Pixel& p) { return p.x == x && p.y == y; });
}

void ThickCanvas::Draw(std::int64_t x, std::int64_t y, std::uint32_t colour)
{
    if (!FitsInt(x) || !FitsInt(y) || KeptClear(x, y)) return;
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                              static_cast<std::uint32_t>(y);
    const auto [at, added] = m_drawn.try_emplace(key, colour);
    if (!added) {
        if (at->second == colour) return;  // it shows that colour already
        at->second = colour;
    }
    m_target.SetPixel(static_cast<int>(x), static_cast<int>(y), colour);
}

void ThickCanvas::SetPixel(int x, int y, std::uint32_t colour)
{
    for (const Pixel& d : m_nib) Draw(std::int64_t{x} + d.x, std::int64_t{y} + d.y, colour);
}

void ThickCanvas::FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour)
{
    m_drawn.clear();  // the outline may cover what was drawn before
    const std::int64_t l = std::min(left, right), r = std::max(left, right);
    const std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (l == r || t == b) return;
    // Copies with an aim pixel on their outline go pixel by pixel around it, after the others:
    // outlines before pixels keep the overlay's comparison of two pictures narrow.
    std::vector<Pixel> aroundAimPixel;
    for (const Pixel& d : m_nib) {
        const std::int64_t ml = l + d.x, mr = r + d.x, mt = t + d.y, mb = b + d.y;
        if (!FitsInt(ml) || !FitsInt(mr) || !FitsInt(mt) || !FitsInt(mb)) continue;
        const auto onOutline = [&](const Pixel& p) {
            return p.x >= ml && p.x < mr && p.y >= mt && p.y < mb &&
                   (p.x == ml || p.x == mr - 1 || p.y == mt || p.y == mb - 1);
        };
        // A box beyond any screen is left whole rather than walked pixel by pixel.
        const bool walkable = mr - ml <= RasterCanvas::kMaxEllipseSide && mb - mt <= RasterCanvas::kMaxEllipseSide;
        if (walkable && std::any_of(m_keepClear.begin(), m_keepClear.end(), onOutline)) {
            aroundAimPixel.push_back(d);
        } else {
            m_target.FrameRectangle(static_cast<int>(ml), static_cast<int>(mt), static_cast<int>(mr),
                                    static_cast<int>(mb), colour);
        }
    }
    for (const Pixel& d : aroundAimPixel) {
        const std::int64_t ml = l + d.x, mr = r + d.x, mt = t + d.y, mb = b + d.y;
        for (std::int64_t x = ml; x < mr; ++x) {
            Draw(x, mt, colour);
            Draw(x, mb - 1, colour);
        }
        for (std::int64_t y = mt; y < mb; ++y) {
            Draw(ml, y, colour);
            Draw(mr - 1, y, colour);
        }
    }
}

void ThickCanvas::FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour)
{
    m_drawn.clear();
    m_outline.clear();
    OutlineCollector collector(m_outline);
    DrawEllipseOutlinePixels(collector, left, top, right, bottom, colour);
    const auto order = [](const Pixel& p, const Pixel& q) { return std::tie(p.y, p.x) < std::tie(q.y, q.x); };
    std::sort(m_outline.begin(), m_outline.end(), order);
    m_outline.erase(std::unique(m_outline.begin(), m_outline.end(),
                                [](const Pixel& p, const Pixel& q) { return p.x == q.x && p.y == q.y; }),
                    m_outline.end());
    for (const Pixel& p : m_outline) SetPixel(p.x, p.y, colour);
}

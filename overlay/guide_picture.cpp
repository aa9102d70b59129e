/*
 * Records the guide's drawing as a list of calls, replays it onto a real canvas within a clip, and
 * finds the rectangles where two recordings can differ on the screen. Record empties the list and
 * lets PaintGuide draw into the picture itself, so each SetPixel, FrameRectangle and FrameEllipse
 * appends one call in drawing order. ChangedArea pairs outlines by their position among the
 * outlines, and pairs pixels by screen position after keeping each pixel's last colour. That is
 * only sound when every outline comes before every pixel; otherwise it falls back to the bounds of
 * both whole drawings.
 */
#include "overlay/guide_picture.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

namespace {

// Clamps a 64-bit edge into the int range, so INT_MAX + 1 becomes INT_MAX.
int Saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
}

// Puts the corners in order, so a box given right to left still has left below right. A pixel at x
// = INT_MAX has its right edge saturated to INT_MAX, so its box comes out empty.
PixelRect BoxOf(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    return PixelRect{Saturated(std::min(left, right)), Saturated(std::min(top, bottom)),
                     Saturated(std::max(left, right)), Saturated(std::max(top, bottom))};
}

bool Overlaps(const PixelRect& a, const PixelRect& b)
{
    return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

// An empty bounds is replaced rather than merged, so the zero default rectangle never pulls the
// union towards the origin.
void Include(PixelRect* bounds, const PixelRect& r)
{
    if (r.Empty()) return;
    if (bounds->Empty()) {
        *bounds = r;
        return;
    }
    bounds->left = std::min(bounds->left, r.left);
    bounds->top = std::min(bounds->top, r.top);
    bounds->right = std::max(bounds->right, r.right);
    bounds->bottom = std::max(bounds->bottom, r.bottom);
}

bool IsShape(const GuideCall& call) { return call.kind != GuideCall::kPixel; }

// All outlines before all pixels: then every pixel call lies over every outline, which is
// what the comparison below relies on.
bool ShapesFirst(const std::vector<GuideCall>& calls)
{
    const auto firstPixel = std::find_if(calls.begin(), calls.end(), [](const GuideCall& c) { return !IsShape(c); });
    return std::none_of(firstPixel, calls.end(), IsShape);
}

struct FinalPixel {
    int x, y;
    std::uint32_t colour;
};

// Row by row, then column by column.
bool Earlier(const FinalPixel& p, const FinalPixel& q) { return std::tie(p.y, p.x) < std::tie(q.y, q.x); }

// The colour each pixel ends with (the last call on it wins), ordered by row, then column.
std::vector<FinalPixel> FinalPixels(const std::vector<GuideCall>& calls)
{
    std::vector<FinalPixel> pixels;
    for (const GuideCall& call : calls) {
        if (!IsShape(call)) pixels.push_back({call.a, call.b, call.colour});
    }
    // The sort is stable, so pixels at one position keep their call order and the last of each run
    // is the last call drawn there.
    std::stable_sort(pixels.begin(), pixels.end(), Earlier);
    std::vector<FinalPixel> last;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Only the last of a run of equal positions is kept: red and then blue at (3, 1) leaves
        // blue.
        if (i + 1 < pixels.size() && pixels[i + 1].x == pixels[i].x && pixels[i + 1].y == pixels[i].y) continue;
        last.push_back(pixels[i]);
    }
    return last;
}

std::vector<GuideCall> ShapesOf(const std::vector<GuideCall>& calls)
{
    std::vector<GuideCall> shapes;
    for (const GuideCall& call : calls) {
        if (IsShape(call)) shapes.push_back(call);
    }
    return shapes;
}

// Where a changed outline can differ: a rectangle's outline lies on the four edges of its box
// (a table-sized box would otherwise ask for the whole table), an ellipse's anywhere in its box.
void AddOutlineArea(const GuideCall& call, std::vector<PixelRect>* area)
{
    const PixelRect box = call.Bounds();
    if (box.Empty()) return;
    // A rectangle two pixels wide or high, or less, has no inside to leave out, so its whole box
    // is used. Otherwise, for 10..110 by 20..70, the areas are row 20, row 69, and columns 10 and
    // 109 between rows 21 and 68.
    if (call.kind != GuideCall::kRectangle || box.right - box.left <= 2 || box.bottom - box.top <= 2) {
        area->push_back(box);
        return;
    }
    area->push_back({box.left, box.top, box.right, box.top + 1});
    area->push_back({box.left, box.bottom - 1, box.right, box.bottom});
    area->push_back({box.left, box.top + 1, box.left + 1, box.bottom - 1});
    area->push_back({box.right - 1, box.top + 1, box.right, box.bottom - 1});
}

constexpr int kTileShift = 5;  // 32 x 32 pixels

std::int64_t TileOf(int v) { return static_cast<std::int64_t>(v) >> kTileShift; }  // rounds down

// Changed pixels gathered per tile into the bounds of those in it.
void AddTiles(std::vector<FinalPixel>& changed, std::vector<PixelRect>* area)
{
    // Sorting by tile row, then by tile column, makes each tile's pixels one run for the loop
    // below.
    std::sort(changed.begin(), changed.end(), [](const FinalPixel& p, const FinalPixel& q) {
        return std::make_tuple(TileOf(p.y), TileOf(p.x)) < std::make_tuple(TileOf(q.y), TileOf(q.x));
    });
    for (std::size_t i = 0; i < changed.size();) {
        PixelRect tile;
        std::size_t j = i;
        for (; j < changed.size() && TileOf(changed[j].y) == TileOf(changed[i].y) &&
               TileOf(changed[j].x) == TileOf(changed[i].x);
             ++j) {
            // The exclusive edges are formed in 64 bits. Pixels (33, 5) and (40, 10) both lie in
            // tile row 0, column 1, and together give 33..41 by 5..11.
            Include(&tile, BoxOf(changed[j].x, changed[j].y, std::int64_t{changed[j].x} + 1,
                                 std::int64_t{changed[j].y} + 1));
        }
        if (!tile.Empty()) area->push_back(tile);  // empty only at the end of the int range
        i = j;
    }
}

}  // namespace

PixelRect GuideCall::Bounds() const
{
    // The pixel's exclusive edge is formed in 64 bits and then saturated, so a pixel at INT_MAX
    // has empty bounds.
    if (kind == kPixel) return BoxOf(a, b, std::int64_t{a} + 1, std::int64_t{b} + 1);
    return BoxOf(a, b, c, d);
}

void GuidePicture::Record(const GuideFrame& frame, int pointerX, int pointerY, const ShotPlan* plan,
                          const PlannerColours& colours)
{
    Record(frame, pointerX, pointerY, plan, GuideStyle{colours, 1});
}

void GuidePicture::Record(const GuideFrame& frame, int pointerX, int pointerY, const ShotPlan* plan,
                          const GuideStyle& style)
{
    m_calls.clear();
    m_hidden = false;
    // The label comes back from PaintGuide. With a line width above one, the calls recorded here
    // are what the wrapping canvas passes on to this picture.
    m_label = PaintGuide(*this, frame, pointerX, pointerY, plan, style);
}

// A hidden picture has no calls, so Replay draws nothing, and ChangedArea against it covers the
// area of each call in the other picture.
void GuidePicture::RecordHidden()
{
    m_calls.clear();
    m_hidden = true;
    m_label.clear();
}

void GuidePicture::SetPixel(int x, int y, std::uint32_t colour)
{
    m_calls.push_back({GuideCall::kPixel, x, y, 0, 0, colour});
}

void GuidePicture::FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour)
{
    m_calls.push_back({GuideCall::kRectangle, left, top, right, bottom, colour});
}

void GuidePicture::FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour)
{
    m_calls.push_back({GuideCall::kEllipse, left, top, right, bottom, colour});
}

void GuidePicture::Replay(GuideCanvas& canvas, const PixelRect& clip) const
{
    for (const GuideCall& call : m_calls) {
        // Calls stay in their recorded order, so later ones still draw over earlier ones inside
        // the clip.
        if (!Overlaps(call.Bounds(), clip)) continue;
        switch (call.kind) {
        case GuideCall::kPixel: canvas.SetPixel(call.a, call.b, call.colour); break;
        case GuideCall::kRectangle: canvas.FrameRectangle(call.a, call.b, call.c, call.d, call.colour); break;
        case GuideCall::kEllipse: canvas.FrameEllipse(call.a, call.b, call.c, call.d, call.colour); break;
        }
    }
}

void ChangedArea(const GuidePicture& before, const GuidePicture& after, std::vector<PixelRect>* area)
{
    area->clear();
    // Only the calls are compared, so a change in the label or the hidden flag alone gives no
    // area.
    if (before.SameDrawing(after)) return;
    const std::vector<GuideCall>& old = before.Calls();
    const std::vector<GuideCall>& now = after.Calls();
    if (!ShapesFirst(old) || !ShapesFirst(now)) {
        PixelRect whole;
        for (const GuideCall& call : old) Include(&whole, call.Bounds());
        for (const GuideCall& call : now) Include(&whole, call.Bounds());
        if (!whole.Empty()) area->push_back(whole);
        return;
    }
    // Outlines, call by call: where one differs, both its old and its new outline's area.
    const std::vector<GuideCall> oldShapes = ShapesOf(old), newShapes = ShapesOf(now);
    // Outlines are paired by index: old A, B against new A, C, B gives the areas of B and C at
    // index 1 and of B at index 2.
    for (std::size_t i = 0; i < std::max(oldShapes.size(), newShapes.size()); ++i) {
        const bool inOld = i < oldShapes.size(), inNew = i < newShapes.size();
        if (inOld && inNew && oldShapes[i] == newShapes[i]) continue;
        if (inOld) AddOutlineArea(oldShapes[i], area);
        if (inNew) AddOutlineArea(newShapes[i], area);
    }
    // Pixels lie over the outlines: one whose final colour (or presence) differs has changed.
    const std::vector<FinalPixel> oldPixels = FinalPixels(old), newPixels = FinalPixels(now);
    std::vector<FinalPixel> changed;
    std::size_t i = 0, j = 0;
    // Merges the two lists, both sorted by row then column. A pixel found only in the old list has
    // gone, one found only in the new list has appeared, and one found in both counts only when
    // its colour differs.
    while (i < oldPixels.size() || j < newPixels.size()) {
        if (j == newPixels.size() || (i < oldPixels.size() && Earlier(oldPixels[i], newPixels[j]))) {
            changed.push_back(oldPixels[i++]);
        } else if (i == oldPixels.size() || Earlier(newPixels[j], oldPixels[i])) {
            changed.push_back(newPixels[j++]);
        } else {
            if (oldPixels[i].colour != newPixels[j].colour) changed.push_back(newPixels[j]);
            ++i;
            ++j;
        }
    }
    AddTiles(changed, area);
}

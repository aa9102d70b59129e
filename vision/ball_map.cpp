#include "vision/ball_map.h"

#include <algorithm>

#include "vision/recognition.h"

namespace {

bool IsWhitePixel(std::uint32_t colour)
{
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    return r >= kWhiteChannelMin && g >= kWhiteChannelMin && b >= kWhiteChannelMin;
}

}  // namespace

void BallMap::Clear(MapStatus status)
{
    m_status = status;
    m_ballRadius = 0.0f;
    m_areaCount = 0;
    m_uncountedAreas = 0;
    m_cueBall = kNoArea;
    m_cueState = CueBallState::NoWhiteBall;
    m_regionLeft = m_regionTop = 0;
    m_regionWidth = m_regionHeight = 0;
}

int BallMap::BallCount() const
{
    int count = 0;
    for (int i = 0; i < m_areaCount; ++i)
        if (m_areas[i].kind == MapAreaKind::Ball) ++count;
    return count;
}

bool BallMap::Build(const TableSnapshot& table, const CaptureImage& image)
{
    Clear(MapStatus::Built);
    const int layout = table.layout;
    if (table.tableFound.Get() != 1 || (layout != 1 && layout != 2)) {
        Clear(MapStatus::NoTable);
        return false;
    }
    if (image.bits == nullptr || image.bitsPixel != 32 || image.width <= 0 || image.height <= 0 ||
        static_cast<std::int64_t>(image.widthBytes) < static_cast<std::int64_t>(image.width) * 4) {
        // Pixels outside a readable image read as black, which is a ball colour: refuse
        // rather than map a table full of one huge ball.
        Clear(MapStatus::BadImage);
        return false;
    }
    const PixelTests tests = PixelTests::From(table, image);
    const float diameter = table.ballDiameter;
    m_ballRadius = table.ballRadius;

    // The play area's interior (its bounds are strict) in capture pixels, cut to the capture.
    const std::int32_t windowLeft = table.windowLeft, windowTop = table.windowTop;
    const std::int64_t playLeft = table.playLeft, playRight = table.playRight;
    const std::int64_t playTop = table.playTop, playBottom = table.playBottom;
    const std::int64_t x0 = std::max<std::int64_t>(playLeft - windowLeft + 1, 0);
    const std::int64_t x1 = std::min<std::int64_t>(playRight - windowLeft - 1, image.width - 1);
    const std::int64_t y0 = std::max<std::int64_t>(playTop - windowTop + 1, 0);
    const std::int64_t y1 = std::min<std::int64_t>(playBottom - windowTop - 1, image.height - 1);
    if (x1 < x0 || y1 < y0) return true;  // the play area lies outside the capture: no ball
    const std::int64_t width = x1 - x0 + 1, height = y1 - y0 + 1;
    if (width * height > kMaxMapPixels) {
        Clear(MapStatus::RegionTooLarge);
        return false;
    }
    m_regionLeft = x0 + windowLeft;
    m_regionTop = y0 + windowTop;
    m_regionWidth = width;
    m_regionHeight = height;
    const std::size_t pixels = static_cast<std::size_t>(width * height);
    m_labels.assign(pixels, kNoBallLabel);
    if (m_queue.size() < pixels) m_queue.resize(pixels);

    // Region coordinates fit an int from here on (at most kMaxMapPixels pixels).
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int cx0 = static_cast<int>(x0), cy0 = static_cast<int>(y0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (tests.IsBallPixel(cx0 + x, cy0 + y))
                m_labels[static_cast<std::size_t>(y) * w + x] = kUnvisitedLabel;

    int whiteBalls = 0;
    for (int start = 0; start < static_cast<int>(pixels); ++start) {
        if (m_labels[static_cast<std::size_t>(start)] != kUnvisitedLabel) continue;
        const std::uint16_t label =
            m_areaCount < kMaxMapAreas ? static_cast<std::uint16_t>(m_areaCount + 1) : kUncountedLabel;
        int head = 0, tail = 0;
        m_queue[static_cast<std::size_t>(tail++)] = start;
        m_labels[static_cast<std::size_t>(start)] = label;
        int minX = w, minY = h, maxX = -1, maxY = -1, white = 0;
        while (head < tail) {
            const int p = m_queue[static_cast<std::size_t>(head++)];
            const int px = p % w, py = p / w;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
            if (IsWhitePixel(GetCapturePixel(image, cx0 + px, cy0 + py))) ++white;
            const int neighbours[4] = {px > 0 ? p - 1 : -1, px + 1 < w ? p + 1 : -1, py > 0 ? p - w : -1,
                                       py + 1 < h ? p + w : -1};
            for (int n : neighbours) {
                if (n < 0 || m_labels[static_cast<std::size_t>(n)] != kUnvisitedLabel) continue;
                m_labels[static_cast<std::size_t>(n)] = label;
                m_queue[static_cast<std::size_t>(tail++)] = n;
            }
        }
        const int areaWidth = maxX - minX + 1, areaHeight = maxY - minY + 1;
        const bool widthFits = FitsBallSize(diameter, areaWidth);
        const bool heightFits = FitsBallSize(diameter, areaHeight);
        const bool speck = !widthFits && !heightFits && static_cast<float>(areaWidth) < diameter &&
                           static_cast<float>(areaHeight) < diameter;
        if (speck) {
            for (int i = 0; i < tail; ++i)
                m_labels[static_cast<std::size_t>(m_queue[static_cast<std::size_t>(i)])] = kNoBallLabel;
            continue;
        }
        if (label == kUncountedLabel) {
            ++m_uncountedAreas;
            continue;
        }

        MapArea area;
        area.left = static_cast<std::int32_t>(m_regionLeft + minX);
        area.right = static_cast<std::int32_t>(m_regionLeft + maxX);
        area.top = static_cast<std::int32_t>(m_regionTop + minY);
        area.bottom = static_cast<std::int32_t>(m_regionTop + maxY);
        area.pixelCount = tail;
        area.whitePixelCount = white;
        if (widthFits && heightFits) {
            // Seed: the area's pixel nearest the bounding-box centre (the first one met on a tie).
            const int centre2X = minX + maxX, centre2Y = minY + maxY;  // doubled, no fractions
            long long best = -1;
            int seed = m_queue[0];
            for (int i = 0; i < tail; ++i) {
                const int p = m_queue[static_cast<std::size_t>(i)];
                const long long dx = 2LL * (p % w) - centre2X, dy = 2LL * (p / w) - centre2Y;
                const long long d = dx * dx + dy * dy;
                if (best < 0 || d < best) {
                    best = d;
                    seed = p;
                }
            }
            // The lock's measurement, step for step (see LockTargetBall).
            const int sx = cx0 + seed % w, sy = cy0 + seed / w;
            const BallBounds ball = MeasureBall(tests, sx, sy);
            if (FitsBallSize(diameter, ball.Width()) && FitsBallSize(diameter, ball.Height())) {
                area.kind = MapAreaKind::Ball;
                area.centreX = static_cast<float>(ball.left + ball.right) * 0.5f;
                area.centreY = static_cast<float>(ball.top + ball.bottom) * 0.5f;
                area.white = 100LL * white >= 1LL * kWhiteSharePercent * tail;
            }
        }
        if (area.white) {
            ++whiteBalls;
            m_cueBall = m_areaCount;
        }
        m_areas[m_areaCount++] = area;
    }

    if (whiteBalls == 1) {
        m_cueState = CueBallState::Found;
    } else {
        m_cueState = whiteBalls == 0 ? CueBallState::NoWhiteBall : CueBallState::SeveralWhiteBalls;
        m_cueBall = kNoArea;
    }
    return true;
}

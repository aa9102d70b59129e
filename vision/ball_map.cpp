#include "vision/ball_map.h"

#include <algorithm>
#include <cmath>

#include "vision/recognition.h"

namespace {

struct Shade {
    int brightness;  // the largest channel
    int spread;      // largest minus smallest channel
};

Shade ShadeOf(std::uint32_t colour)
{
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    const int high = std::max(r, std::max(g, b)), low = std::min(r, std::min(g, b));
    return Shade{high, high - low};
}

}  // namespace

// The white test of the header on the core of a ball centred at (centreX, centreY), capture
// pixels; `label` marks the ball's own pixels in the region whose top-left capture pixel is
// (regionX, regionY).
void BallMap::TestWhite(const CaptureImage& image, int regionX, int regionY, float centreX, float centreY,
                        std::uint16_t label, MapArea* area) const
{
    const double core = static_cast<double>(m_ballRadius) - kWhiteCoreInset;
    if (!(core > 0.0)) return;
    const double core2 = core * core;
    const int x0 = static_cast<int>(std::ceil(centreX - core)), x1 = static_cast<int>(std::floor(centreX + core));
    const int y0 = static_cast<int>(std::ceil(centreY - core)), y1 = static_cast<int>(std::floor(centreY + core));
    // One walk over the core: every pixel's brightness, and that of the ball's own pixels
    // that pass the spread test; the relative test waits for the level.
    int histogram[256] = {};
    int passing[256] = {};
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - static_cast<double>(centreX), dy = y - static_cast<double>(centreY);
            if (dx * dx + dy * dy > core2) continue;
            ++count;
            const Shade shade = ShadeOf(GetCapturePixel(image, x, y));
            ++histogram[shade.brightness];
            const std::int64_t rx = static_cast<std::int64_t>(x) - regionX, ry = static_cast<std::int64_t>(y) - regionY;
            if (rx < 0 || ry < 0 || rx >= m_regionWidth || ry >= m_regionHeight ||
                m_labels[static_cast<std::size_t>(ry * m_regionWidth + rx)] != label)
                continue;
            if (100 * shade.spread <= kWhiteSpreadPercent * shade.brightness) ++passing[shade.brightness];
        }
    }
    if (count == 0) return;
    // The level that the brightest tenth of the core reaches.
    int level = 255;
    for (int above = 0; level > 0; --level) {
        above += histogram[level];
        if (10LL * above >= count) break;
    }
    int white = 0;
    for (int b = 0; b < 256; ++b)
        if (100 * b >= kWhiteRelativePercent * level) white += passing[b];
    area->corePixelCount = count;
    area->whitePixelCount = white;
    area->white = level >= kWhiteBrightMin && 100LL * white >= 1LL * kWhiteSharePercent * count;
}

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

    // Region coordinates fit an int from here on (at most kMaxMapPixels pixels).
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int cx0 = static_cast<int>(x0), cy0 = static_cast<int>(y0);
    if (!m_finder.Find(tests, PixelSpan{cx0, cy0, cx0 + w - 1, cy0 + h - 1}) || m_finder.Searched().left != cx0 ||
        m_finder.Searched().top != cy0) {
        Clear(MapStatus::BadImage);
        return false;
    }

    // Areas in the order of their first pixel, row by row; the finder's labels become the
    // map's, with area indices.
    const std::vector<FoundBall>& balls = m_finder.Balls();
    const std::vector<std::uint16_t>& found = m_finder.Labels();
    const std::size_t ballLabels = balls.size() + 1;
    m_areaOfLabel.assign(ballLabels + m_finder.Obstacles().size(), kUnvisitedLabel);
    auto slot = [&](std::uint16_t label) -> std::uint16_t& {
        return m_areaOfLabel[label < BallFinder::kObstacleLabel ? label : ballLabels + (label - BallFinder::kObstacleLabel)];
    };
    int finderBall[kMaxMapAreas];  // the finder's ball of each ball area
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const std::uint16_t label = found[i];
            if (label == 0) continue;
            std::uint16_t& area = slot(label);
            if (area == kUnvisitedLabel) {
                if (m_areaCount < kMaxMapAreas) {
                    area = static_cast<std::uint16_t>(m_areaCount + 1);
                    MapArea& a = m_areas[m_areaCount];
                    a = MapArea{};
                    a.left = a.right = static_cast<std::int32_t>(m_regionLeft + x);
                    a.top = a.bottom = static_cast<std::int32_t>(m_regionTop + y);
                    if (label < BallFinder::kObstacleLabel) {
                        a.kind = MapAreaKind::Ball;
                        finderBall[m_areaCount] = label - 1;
                    }
                    ++m_areaCount;
                } else {
                    area = kUncountedLabel;
                    ++m_uncountedAreas;
                }
            }
            m_labels[i] = area;
            if (area == kUncountedLabel) continue;
            MapArea& a = m_areas[area - 1];
            a.left = std::min(a.left, static_cast<std::int32_t>(m_regionLeft + x));
            a.right = std::max(a.right, static_cast<std::int32_t>(m_regionLeft + x));
            a.bottom = static_cast<std::int32_t>(m_regionTop + y);
            ++a.pixelCount;
        }
    }

    int whiteBalls = 0;
    for (int k = 0; k < m_areaCount; ++k) {
        MapArea& area = m_areas[k];
        if (area.kind != MapAreaKind::Ball) continue;
        const FoundBall& ball = balls[static_cast<std::size_t>(finderBall[k])];
        // The lock's own centre where the lock measures this ball as it stands (so the map and
        // a lock on the same ball agree to the bit); the fitted centre where it cannot, as for a
        // ball that touches another or a stick.
        float centreX = ball.x, centreY = ball.y;
        const int sx = static_cast<int>(std::lround(ball.x)), sy = static_cast<int>(std::lround(ball.y));
        if (tests.IsBallPixel(sx, sy)) {
            const BallBounds measured = MeasureBall(tests, sx, sy);
            const float mx = static_cast<float>(measured.left + measured.right) * 0.5f - static_cast<float>(windowLeft);
            const float my = static_cast<float>(measured.top + measured.bottom) * 0.5f - static_cast<float>(windowTop);
            if (FitsBallSize(diameter, measured.Width()) && FitsBallSize(diameter, measured.Height()) &&
                std::fabs(mx - ball.x) <= kLockCentreAgreement && std::fabs(my - ball.y) <= kLockCentreAgreement) {
                centreX = mx;
                centreY = my;
            }
        }
        area.centreX = centreX + static_cast<float>(windowLeft);
        area.centreY = centreY + static_cast<float>(windowTop);
        TestWhite(image, cx0, cy0, centreX, centreY, static_cast<std::uint16_t>(k + 1), &area);
        const BallReading reading = ReadBall(image, ball.x, ball.y, ball.radius, layout);
        area.poolClass = ClassifyPoolReading(reading);
        area.snookerClass = ClassifySnookerReading(reading);
        if (area.white) {
            ++whiteBalls;
            m_cueBall = k;
        }
    }

    if (whiteBalls == 1) {
        m_cueState = CueBallState::Found;
    } else {
        m_cueState = whiteBalls == 0 ? CueBallState::NoWhiteBall : CueBallState::SeveralWhiteBalls;
        m_cueBall = kNoArea;
    }
    return true;
}

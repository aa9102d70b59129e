#include "vision/resample.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kWeightOne = 1u << 16;

// The source pixels that one target pixel covers on one axis, with their shares of it in
// 1/65536 that add up to exactly 65536.
struct Tap {
    int source;
    std::uint32_t weight;
};
struct AxisTaps {
    std::vector<int> first;  // first tap of target pixel i; first[i + 1] ends it
    std::vector<Tap> taps;
};

// Target pixel i covers [i·n, (i+1)·n) and source pixel j covers [j·m, (j+1)·m), both in units
// of 1/m of a source pixel, so the overlaps are whole numbers.
AxisTaps MakeTaps(int n, int m)
{
    AxisTaps axis;
    axis.first.reserve(static_cast<std::size_t>(m) + 1);
    for (int i = 0; i < m; ++i) {
        axis.first.push_back(static_cast<int>(axis.taps.size()));
        const std::int64_t start = static_cast<std::int64_t>(i) * n, end = start + n;
        std::uint32_t given = 0;
        std::size_t largest = axis.taps.size();
        for (std::int64_t j = start / m; j * m < end && j < n; ++j) {
            const std::int64_t lo = j * m > start ? j * m : start;
            const std::int64_t hi = (j + 1) * m < end ? (j + 1) * m : end;
            if (hi <= lo) continue;
            const auto weight = static_cast<std::uint32_t>((hi - lo) * kWeightOne / n);
            if (largest == axis.taps.size() || weight > axis.taps[largest].weight) largest = axis.taps.size();
            axis.taps.push_back(Tap{static_cast<int>(j), weight});
            given += weight;
        }
        axis.taps[largest].weight += kWeightOne - given;  // what truncation left over
    }
    axis.first.push_back(static_cast<int>(axis.taps.size()));
    return axis;
}

}  // namespace

namespace {

bool Readable(const CaptureImage& source)
{
    if (source.width <= 0 || source.height <= 0) return false;
    const std::uint64_t size =
        static_cast<std::uint64_t>(source.height - 1) * static_cast<std::uint64_t>(source.widthBytes) +
        static_cast<std::uint64_t>(source.width) * 4u;
    return source.Fits(size);
}

// The average of the target pixels of `part` (inside a width x height target whose rows are
// `out` and `outBytes` apart). Rows first: every source row that the part's rows cover is
// averaged across into the part's columns, kept in 1/256 of a level (three channels), then
// the columns of that down into the part's rows.
void AverageInto(const CaptureImage& source, int width, int height, const PixelSpan& part, std::uint8_t* out,
                 std::size_t outBytes)
{
    const AxisTaps across = MakeTaps(source.width, width);
    const AxisTaps down = MakeTaps(source.height, height);
    const int columns = part.right - part.left + 1;
    const int firstRow = down.taps[down.first[part.top]].source;
    const int lastRow = down.taps[down.first[part.bottom + 1] - 1].source;
    const std::size_t rowValues = static_cast<std::size_t>(columns) * 3;
    std::vector<std::uint16_t> rows(rowValues * static_cast<std::size_t>(lastRow - firstRow + 1));
    for (int y = firstRow; y <= lastRow; ++y) {
        const std::uint8_t* line = source.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.widthBytes);
        std::uint16_t* row = &rows[rowValues * static_cast<std::size_t>(y - firstRow)];
        for (int x = part.left; x <= part.right; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int t = across.first[x]; t < across.first[x + 1]; ++t) {
                const std::uint8_t* p = line + static_cast<std::size_t>(across.taps[t].source) * 4;
                const std::uint32_t w = across.taps[t].weight;
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
            }
            for (int c = 0; c < 3; ++c) row[(x - part.left) * 3 + c] = static_cast<std::uint16_t>((sum[c] + 128u) >> 8);
        }
    }
    for (int y = part.top; y <= part.bottom; ++y) {
        std::uint8_t* line = out + static_cast<std::size_t>(y) * outBytes;
        for (int x = part.left; x <= part.right; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int t = down.first[y]; t < down.first[y + 1]; ++t) {
                const std::uint16_t* p =
                    &rows[rowValues * static_cast<std::size_t>(down.taps[t].source - firstRow) + (x - part.left) * 3];
                const std::uint32_t w = down.taps[t].weight;
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
            }
            // Bytes as a pixel holds them: blue, green, red, and an unused fourth.
            for (int c = 0; c < 3; ++c) line[x * 4 + c] = static_cast<std::uint8_t>((sum[c] + (1u << 23)) >> 24);
            line[x * 4 + 3] = 0;
        }
    }
}

// The first and last source pixel that target pixels first..last of m (over a source of n)
// take a share of: target pixel i covers [i·n/m, (i+1)·n/m) of the source.
void SourceRange(int first, int last, int n, int m, int* from, int* to)
{
    *from = static_cast<int>(static_cast<std::int64_t>(first) * n / m);
    const std::int64_t end = static_cast<std::int64_t>(last + 1) * n;  // exclusive, in 1/m
    *to = static_cast<int>((end + m - 1) / m) - 1;
}

}  // namespace

bool ResampleAreaAverage(const CaptureImage& source, int width, int height, PixelImage* target)
{
    if (width <= 0 || height <= 0 || !Readable(source)) return false;
    PixelImage result(width, height);
    AverageInto(source, width, height, PixelSpan{0, 0, width - 1, height - 1}, result.bits.data(),
                static_cast<std::size_t>(result.WidthBytes()));
    *target = std::move(result);
    return true;
}

bool ResampleAreaAveragePart(const CaptureImage& source, const PixelSpan& part, PixelImage* target)
{
    if (target == nullptr || target->width <= 0 || target->height <= 0 || !Readable(source)) return false;
    if (part.Empty() || part.left < 0 || part.top < 0 || part.right >= target->width || part.bottom >= target->height)
        return false;
    AverageInto(source, target->width, target->height, part, target->bits.data(),
                static_cast<std::size_t>(target->WidthBytes()));
    return true;
}

PixelSpan SourcePixelsOf(const PixelSpan& part, int sourceWidth, int sourceHeight, int width, int height)
{
    PixelSpan source;
    if (part.Empty() || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return source;
    SourceRange(part.left, part.right, sourceWidth, width, &source.left, &source.right);
    SourceRange(part.top, part.bottom, sourceHeight, height, &source.top, &source.bottom);
    return source;
}

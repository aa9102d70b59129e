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

bool ResampleAreaAverage(const CaptureImage& source, int width, int height, PixelImage* target)
{
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return false;
    const std::uint64_t size =
        static_cast<std::uint64_t>(source.height - 1) * static_cast<std::uint64_t>(source.widthBytes) +
        static_cast<std::uint64_t>(source.width) * 4u;
    if (!source.Fits(size)) return false;

    const AxisTaps across = MakeTaps(source.width, width);
    const AxisTaps down = MakeTaps(source.height, height);

    // Rows first: every source row averaged across into `width` pixels, kept in 1/256 of a
    // level (three channels), then the columns of that down into `height` rows.
    const std::size_t rowValues = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint16_t> rows(rowValues * static_cast<std::size_t>(source.height));
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* line = source.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.widthBytes);
        std::uint16_t* out = &rows[rowValues * static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int t = across.first[x]; t < across.first[x + 1]; ++t) {
                const std::uint8_t* p = line + static_cast<std::size_t>(across.taps[t].source) * 4;
                const std::uint32_t w = across.taps[t].weight;
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
            }
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<std::uint16_t>((sum[c] + 128u) >> 8);
        }
    }

    PixelImage result(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = &result.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(result.WidthBytes())];
        for (int x = 0; x < width; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int t = down.first[y]; t < down.first[y + 1]; ++t) {
                const std::uint16_t* p = &rows[rowValues * static_cast<std::size_t>(down.taps[t].source) + x * 3];
                const std::uint32_t w = down.taps[t].weight;
                for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
            }
            // Bytes as a pixel holds them: blue, green, red, and an unused fourth.
            for (int c = 0; c < 3; ++c) out[x * 4 + c] = static_cast<std::uint8_t>((sum[c] + (1u << 23)) >> 24);
            out[x * 4 + 3] = 0;
        }
    }
    *target = std::move(result);
    return true;
}

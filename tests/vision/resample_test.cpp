// The area average that brings a stretched capture back to the game's pixels.
#include "vision/resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-row or one-column image of grey levels.
PixelImage Greys(const std::vector<int>& levels, bool row)
{
    const int n = static_cast<int>(levels.size());
    PixelImage image(row ? n : 1, row ? 1 : n);
    for (int i = 0; i < n; ++i) image.SetPixel(row ? i : 0, row ? 0 : i, MakeColour(levels[i], levels[i], levels[i]));
    return image;
}

std::vector<int> Reds(const PixelImage& image)
{
    std::vector<int> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.push_back(static_cast<int>(image.Pixel(x, y) & 0xFF));
    return out;
}

TEST(ResampleAreaAverage, EachTargetPixelIsTheMeanOfTheAreaItCovers)
{
    const struct {
        const char* why;
        std::vector<int> source;
        int size;
        std::vector<int> expected;
    } cases[] = {
        {"same size: unchanged", {0, 7, 255, 128}, 4, {0, 7, 255, 128}},
        {"halved", {0, 255, 10, 20, 255, 255}, 3, {128, 15, 255}},  // 127.5 rounds up
        {"two thirds: a whole and a half pixel each", {255, 0, 0}, 2, {170, 0}},
        {"two thirds, the middle shared", {0, 90, 30}, 2, {30, 50}},
        {"four fifths", {100, 100, 100, 100, 200}, 4, {100, 100, 100, 180}},
        {"one pixel of everything", {10, 20, 30, 40}, 1, {25}},
    };
    for (const auto& c : cases) {
        for (const bool row : {true, false}) {
            PixelImage out;
            ASSERT_TRUE(ResampleAreaAverage(Greys(c.source, row).View(), row ? c.size : 1, row ? 1 : c.size, &out))
                << c.why;
            EXPECT_EQ(Reds(out), c.expected) << c.why << (row ? " across" : " down");
        }
    }
}

TEST(ResampleAreaAverage, UniformColourStaysExactAtEveryRatio)
{
    const std::uint32_t colour = MakeColour(20, 128, 0);
    const int sizes[][2] = {{1280, 725}, {1536, 870}, {1126, 638}, {2048, 1160}, {1131, 641}, {1024, 580}};
    for (const auto& size : sizes) {
        const PixelImage source(size[0], size[1], colour);
        PixelImage out;
        ASSERT_TRUE(ResampleAreaAverage(source.View(), 1024, 580, &out));
        ASSERT_EQ(out.width, 1024);
        ASSERT_EQ(out.height, 580);
        int wrong = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) wrong += out.Pixel(x, y) != colour;
        EXPECT_EQ(wrong, 0) << size[0] << " x " << size[1];
    }
}

TEST(ResampleAreaAverage, ChannelsStayApartAndRowStridesAreHonoured)
{
    // 4 x 2 pixels in rows of 24 bytes (8 bytes of padding), averaged to 2 x 1.
    std::vector<std::uint8_t> bits(48, 0xEE);
    const std::uint32_t colours[2][4] = {{MakeColour(255, 0, 0), MakeColour(0, 255, 0), MakeColour(0, 0, 255),
                                          MakeColour(0, 0, 255)},
                                         {MakeColour(255, 0, 0), MakeColour(0, 255, 0), MakeColour(0, 0, 255),
                                          MakeColour(255, 255, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) StorePixel(&bits[y * 24 + x * 4], colours[y][x]);
    const CaptureImage source{4, 2, 24, 32, bits.data()};
    PixelImage out;
    ASSERT_TRUE(ResampleAreaAverage(source, 2, 1, &out));
    EXPECT_EQ(out.Pixel(0, 0), MakeColour(128, 128, 0));
    EXPECT_EQ(out.Pixel(1, 0), MakeColour(64, 64, 255));
    EXPECT_EQ(out.bits[3], 0);  // the fourth byte of a pixel stays unused
}

TEST(ResampleAreaAverage, UnreadableSourceOrEmptySizeIsRefused)
{
    const PixelImage good(8, 8, MakeColour(1, 2, 3));
    std::vector<std::uint8_t> bits(8 * 4 * 8);
    const CaptureImage cases[] = {
        CaptureImage{8, 8, 32, 32, nullptr},      // no pixels
        CaptureImage{8, 8, 31, 32, bits.data()},  // rows shorter than their pixels
        CaptureImage{8, 8, 32, 24, bits.data()},  // not 32 bits per pixel
        CaptureImage{0, 8, 32, 32, bits.data()},
        CaptureImage{8, -1, 32, 32, bits.data()},
    };
    for (const CaptureImage& source : cases) {
        PixelImage out = good;
        EXPECT_FALSE(ResampleAreaAverage(source, 4, 4, &out)) << source.width << " " << source.widthBytes;
        EXPECT_EQ(out.bits, good.bits);  // left as it was
    }
    for (const int size : {0, -4}) {
        PixelImage out = good;
        EXPECT_FALSE(ResampleAreaAverage(good.View(), size, 4, &out));
        EXPECT_FALSE(ResampleAreaAverage(good.View(), 4, size, &out));
        EXPECT_EQ(out.bits, good.bits);
    }
}

// A source of varied pixels (every channel different from its neighbours).
PixelImage Varied(int width, int height, int seed)
{
    PixelImage image(width, height);
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.SetPixel(x, y, MakeColour(static_cast<int>(state >> 8) & 255, static_cast<int>(state >> 16) & 255,
                                            static_cast<int>(state >> 24) & 255));
        }
    }
    return image;
}

// A quick lock refreshes one part of a stretched copy: the source pixels the part averages are
// copied again and only the part is averaged again. That must give exactly what averaging the
// whole new copy gives there, leave every other pixel as it was, and need no source pixel
// outside the span it names.
TEST(ResampleAreaAveragePart, APartAveragedAgainEqualsTheWholeAverageThere)
{
    const struct {
        int sourceWidth, sourceHeight;
        PixelSpan part;
    } cases[] = {
        {1536, 870, {300, 200, 500, 400}},  // 150 %
        {1280, 725, {0, 0, 120, 90}},       // 125 %, at the corner
        {1131, 641, {900, 480, 1023, 579}},  // 110.4 %, at the far corner
        {2048, 1160, {511, 289, 511, 289}},  // 200 %, one pixel
        {1024, 580, {10, 20, 30, 40}},       // unscaled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << " x " << c.sourceHeight);
        const PixelImage before = Varied(c.sourceWidth, c.sourceHeight, 1);
        const PixelImage fresh = Varied(c.sourceWidth, c.sourceHeight, 2);
        PixelImage wholeBefore, wholeFresh;
        ASSERT_TRUE(ResampleAreaAverage(before.View(), 1024, 580, &wholeBefore));
        ASSERT_TRUE(ResampleAreaAverage(fresh.View(), 1024, 580, &wholeFresh));

        // Only the source span of the part is fresh in the copy, as after a partial screen copy.
        const PixelSpan span = SourcePixelsOf(c.part, c.sourceWidth, c.sourceHeight, 1024, 580);
        ASSERT_FALSE(span.Empty());
        ASSERT_GE(span.left, 0);
        ASSERT_LT(span.right, c.sourceWidth);
        ASSERT_LT(span.bottom, c.sourceHeight);
        PixelImage copy = before;
        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x) copy.SetPixel(x, y, fresh.Pixel(x, y));

        PixelImage target = wholeBefore;
        ASSERT_TRUE(ResampleAreaAveragePart(copy.View(), c.part, &target));
        int wrongInside = 0, changedOutside = 0;
        for (int y = 0; y < 580; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const bool inside = x >= c.part.left && x <= c.part.right && y >= c.part.top && y <= c.part.bottom;
                if (inside) wrongInside += target.Pixel(x, y) != wholeFresh.Pixel(x, y);
                if (!inside) changedOutside += target.Pixel(x, y) != wholeBefore.Pixel(x, y);
            }
        }
        EXPECT_EQ(wrongInside, 0) << "the span leaves out a source pixel the part needs";
        EXPECT_EQ(changedOutside, 0);

        // The span is no wider than needed: its edge pixels each count in the part.
        const PixelSpan inner{span.left + 1, span.top + 1, span.right - 1, span.bottom - 1};
        if (c.sourceWidth != 1024) {
            PixelImage narrower = before;
            for (int y = span.top; y <= span.bottom; ++y)
                for (int x = inner.left; x <= inner.right; ++x) narrower.SetPixel(x, y, fresh.Pixel(x, y));
            PixelImage partial = wholeBefore;
            ASSERT_TRUE(ResampleAreaAveragePart(narrower.View(), c.part, &partial));
            EXPECT_NE(partial.bits, target.bits) << "the span's first and last columns were not needed";
        }
    }
}

TEST(ResampleAreaAveragePart, RefusesAPartOutsideTheTargetOrATargetOfAnotherSize)
{
    const PixelImage source = Varied(1536, 870, 3);
    PixelImage target;
    ASSERT_TRUE(ResampleAreaAverage(source.View(), 1024, 580, &target));
    const PixelImage kept = target;
    const PixelSpan bad[] = {{-1, 0, 10, 10}, {0, 0, 1024, 10}, {0, 570, 10, 580}, {20, 20, 10, 30}};
    for (const PixelSpan& part : bad) {
        EXPECT_FALSE(ResampleAreaAveragePart(source.View(), part, &target)) << part.left << "," << part.top;
        EXPECT_EQ(target.bits, kept.bits);
    }
    PixelImage none;
    EXPECT_FALSE(ResampleAreaAveragePart(source.View(), PixelSpan{0, 0, 5, 5}, &none));
    EXPECT_TRUE(SourcePixelsOf(PixelSpan{}, 1536, 870, 1024, 580).Empty());
}

}  // namespace

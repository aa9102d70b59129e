// The painter's lit balls, the fixture of the white test: shading from the centre to the rim,
// the highlight, the anti-aliased rim and the stripes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tools/painter/table_painter.h"

namespace {

// FNV-1a over an image's bytes: a picture's fingerprint.
std::uint64_t Fingerprint(const PixelImage& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : image.bits) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

constexpr std::uint32_t kCloth = MakeColour(20, 128, 0);

int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

TEST(LitBall, ShadingHighlightRimAndStripes)
{
    PixelImage image(200, 200, kCloth);
    LitBall ball;  // the game's white, 115 % at the centre to 70 % at the rim
    ball.centreX = 100;
    ball.centreY = 100;
    ball.radius = 20;
    PaintLitBall(image, ball);

    // The centre is brighter than the colour itself: every channel clamped at 255.
    EXPECT_EQ(image.Pixel(100, 100), MakeColour(255, 255, 255));
    // Two pixels inside the rim (distance 18 of 20 on the axis, samples 17.625 .. 18.375):
    // about 1.15 - 0.45 * 18 / 20 = 0.745 of the colour.
    const std::uint32_t nearRim = image.Pixel(118, 100);
    EXPECT_NEAR(Red(nearRim), 235 * 0.745, 2.0);
    EXPECT_NEAR(Blue(nearRim), 230 * 0.745, 2.0);
    // Every pixel fully inside is at least 70 % and stays grey.
    for (int y = 80; y <= 120; ++y) {
        for (int x = 80; x <= 120; ++x) {
            const double d = std::hypot(x - 100.0, y - 100.0);
            if (d > 19.2) continue;
            const std::uint32_t p = image.Pixel(x, y);
            EXPECT_GE(Red(p), static_cast<int>(235 * 0.70)) << x << "," << y;
            EXPECT_LE(std::abs(Red(p) - Blue(p)), 10) << x << "," << y;
        }
    }
    // The highlight up and to the left is whiter than the same place down and to the right.
    const std::uint32_t lit = image.Pixel(93, 93), shaded = image.Pixel(107, 107);
    EXPECT_GE(Blue(lit), 245);
    EXPECT_GE(Blue(lit), Blue(shaded) + 30);
    // Anti-aliased rim: the pixel whose square the circle halves (x = 120 covers 119.5 .. 120.5)
    // lies between the cloth and the ball's rim colour; beyond the disc the cloth is untouched.
    const std::uint32_t edge = image.Pixel(120, 100);
    EXPECT_GT(Red(edge), Red(kCloth) + 40);
    EXPECT_LT(Red(edge), 235 * 0.70 - 40);
    EXPECT_EQ(image.Pixel(122, 100), kCloth);
    EXPECT_EQ(image.Pixel(100, 78), kCloth);

    // A striped ball: the band across the middle in its colour, the caps in the ball's.
    PixelImage striped(200, 200, kCloth);
    ball.striped = true;
    ball.stripeColour = MakeColour(30, 60, 200);
    ball.highlight = false;
    PaintLitBall(striped, ball);
    const std::uint32_t band = striped.Pixel(110, 100), cap = striped.Pixel(100, 115);
    EXPECT_GT(Blue(band), 2 * Red(band));
    EXPECT_LE(std::abs(Red(cap) - Blue(cap)), 10);
    EXPECT_GT(Green(cap), 150);
    // The band reaches half a radius from the middle: row 109 lies inside it, row 111 outside.
    EXPECT_GT(Blue(striped.Pixel(100, 109)), 2 * Red(striped.Pixel(100, 109)));
    EXPECT_LE(std::abs(Red(striped.Pixel(100, 111)) - Blue(striped.Pixel(100, 111))), 10);
}

// Lit balls of both sizes, plain and striped, on sub-pixel centres, as the painter drew them
// before stripes could turn: their fingerprints were taken from that painter, so a change to a
// single byte of these pictures fails here.
TEST(LitBall, PicturesOfBallsWithUnturnedStripesStayTheSame)
{
    const struct {
        double x, y, radius;
        std::uint32_t colour, stripe;
        bool highlight;
        double halfWidth;
        std::uint64_t fingerprint;
    } cases[] = {
        {40.3, 30.7, 13.5, MakeColour(235, 235, 230), 0, true, 0.5, 0x6d77162c01f6d056ull},
        {41.0, 30.0, 16.0, MakeColour(250, 200, 20), 0, true, 0.5, 0xcd9581b9307c2a04ull},
        {39.6, 31.2, 13.5, MakeColour(240, 240, 232), MakeColour(20, 60, 200), true, 0.5, 0xf66b76c234878c0cull},
        {40.5, 30.5, 16.0, MakeColour(240, 240, 232), MakeColour(220, 30, 30), false, 0.5, 0x1a009d26d4277d7dull},
        {40.25, 29.75, 16.0, MakeColour(240, 240, 232), MakeColour(250, 100, 20), true, 0.3, 0xb30018cac42b9448ull},
    };
    for (const auto& c : cases) {
        PixelImage image(80, 60, kCloth);
        LitBall ball;
        ball.centreX = c.x;
        ball.centreY = c.y;
        ball.radius = c.radius;
        ball.colour = c.colour;
        ball.highlight = c.highlight;
        ball.striped = c.stripe != 0;
        ball.stripeColour = c.stripe;
        ball.stripeHalfWidth = c.halfWidth;
        PaintLitBall(image, ball);
        EXPECT_EQ(Fingerprint(image), c.fingerprint) << c.x << "," << c.y << " r " << c.radius;
    }
}

// A turned stripe: upright at 90 degrees (the picture of the unturned ball mirrored about the
// diagonal, up to the rounding of a sum taken in another order), and at 45 degrees a band from
// the upper left to the lower right with white caps across it.
TEST(LitBall, StripesTurnAboutTheCentre)
{
    LitBall ball;
    ball.radius = 13.5;
    ball.colour = MakeColour(240, 240, 232);
    ball.striped = true;
    ball.stripeColour = MakeColour(20, 60, 200);
    PixelImage flat(80, 80, kCloth), upright(80, 80, kCloth);
    ball.centreX = 31.2;
    ball.centreY = 40.3;
    PaintLitBall(flat, ball);
    ball.centreX = 40.3;
    ball.centreY = 31.2;
    ball.stripeAngle = 90.0;
    PaintLitBall(upright, ball);
    int bandPixels = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t a = upright.Pixel(x, y), b = flat.Pixel(y, x);
            ASSERT_LE(std::abs(Red(a) - Red(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(Green(a) - Green(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(Blue(a) - Blue(b)), 1) << x << "," << y;
            if (Blue(a) > 2 * Red(a) + 40) ++bandPixels;
        }
    }
    EXPECT_GT(bandPixels, 250);  // the band is there, not only the caps
    // Upright: above and below the centre lie in the band, left and right in the caps.
    EXPECT_GT(Blue(upright.Pixel(40, 41)), 2 * Red(upright.Pixel(40, 41)));
    EXPECT_LE(std::abs(Red(upright.Pixel(50, 31)) - Blue(upright.Pixel(50, 31))), 12);

    PixelImage diagonal(80, 80, kCloth);
    ball.centreX = ball.centreY = 40.0;
    ball.radius = 16.0;
    ball.highlight = false;
    ball.stripeAngle = 45.0;
    PaintLitBall(diagonal, ball);
    for (const int step : {-10, -6, 6, 10}) {
        const std::uint32_t along = diagonal.Pixel(40 + step, 40 + step);  // on the band's line
        const std::uint32_t across = diagonal.Pixel(40 + step, 40 - step);  // 0.53 r or more off it
        EXPECT_GT(Blue(along), 2 * Red(along) + 40) << step;
        EXPECT_LE(std::abs(Red(across) - Blue(across)), 12) << step;
        EXPECT_GT(Green(across), 150) << step;
    }
}

}  // namespace

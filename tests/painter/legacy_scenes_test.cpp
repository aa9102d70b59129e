// Scenes of flat balls paint exactly as they did before the painter learnt tables in play: the
// bundled sample captures and many tests compare against these pictures. Each case's picture is
// pinned by a hash taken from the painter before the clutter was added.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/painter/table_painter.h"

namespace {

// FNV-1a over the size and every byte of the pixels.
std::uint64_t HashImage(const PixelImage& image)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (int value : {image.width, image.height})
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(value >> shift));
    for (std::uint8_t byte : image.bits) mix(byte);
    return hash;
}

PaintedBall Ball(double x, double y, double radius, std::uint32_t colour = kWhiteBall)
{
    return PaintedBall{x, y, radius, colour};
}

struct LegacyCase {
    const char* name;
    TableScene scene;
    int width, height;
    std::uint64_t hash;
};

TEST(LegacyScenes, PaintByteForByteAsBefore)
{
    const LegacyCase cases[] = {
        {"empty layout 1", TableScene{1, 0, {}}, kCaptureWidth, kCaptureHeight, 0xf181e034d9b8aaa1ull},
        {"empty layout 2", TableScene{2, 0, {}}, kCaptureWidth, kCaptureHeight, 0xb0fd3678eb54d6a1ull},
        {"no cloth", TableScene{0, 0, {Ball(300, 200, 13.5)}}, kCaptureWidth, kCaptureHeight, 0x98b2296a184db4c6ull},
        {"one ball layout 1", TableScene{1, 0, {Ball(300, 200, 13.5)}}, kCaptureWidth, kCaptureHeight, 0xdaaea710c7ace8e4ull},
        {"one ball layout 2", TableScene{2, 0, {Ball(600, 300, 16)}}, kCaptureWidth, kCaptureHeight, 0x462666fe593a21deull},
        {"touching and coloured",
         TableScene{1, 0, {Ball(400, 300, 13.5), Ball(427, 300, 13.5, MakeColour(230, 40, 40))}}, kCaptureWidth,
         kCaptureHeight, 0xefe48ab7571d3592ull},
        {"sub-pixel and cut by the edge",
         TableScene{2, 0, {Ball(41.3, 300.7, 16), Ball(-5, 10, 20, MakeColour(20, 20, 200)), Ball(1020.5, 577.25, 13.5)}},
         kCaptureWidth, kCaptureHeight, 0x45de129219127f2ull},
        {"own cloth colour", TableScene{1, MakeColour(10, 60, 150), {Ball(500, 250, 13.5)}}, kCaptureWidth,
         kCaptureHeight, 0xd331b7d7c561fc50ull},
        {"whole window", TableScene{2, 0, {Ball(700, 400, 16, MakeColour(250, 200, 20))}}, 1024, 738, 0x9e07e8a12ee18827ull},
        {"small picture", TableScene{1, 0, {Ball(30, 30, 13.5)}}, 64, 48, 0x94b6d7ca0be59698ull},
    };
    for (const LegacyCase& c : cases) {
        const PixelImage image = PaintTable(c.scene, c.width, c.height);
        EXPECT_EQ(HashImage(image), c.hash) << c.name << std::hex << " hash 0x" << HashImage(image);
    }
}

// Lit balls painted straight onto a table, as the white test and the planner's tests do.
TEST(LegacyScenes, LitBallsPaintAsBefore)
{
    PixelImage image = PaintTable(TableScene{1, 0, {}});
    LitBall white;
    white.centreX = 300.3;
    white.centreY = 200.6;
    PaintLitBall(image, white);
    LitBall striped;
    striped.centreX = 420.5;
    striped.centreY = 310.25;
    striped.radius = 16;
    striped.colour = MakeColour(240, 240, 232);
    striped.striped = true;
    striped.stripeColour = MakeColour(20, 60, 200);
    PaintLitBall(image, striped);
    EXPECT_EQ(HashImage(image), 0x5d8adbf7cf8cec28ull) << std::hex << "hash 0x" << HashImage(image);
}

}  // namespace

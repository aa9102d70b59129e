#pragma once
// Paints synthetic captures of the game's table for tests, tools and the simulated game:
// the upper 1024 x 580 pixels of a game window at (0, 0), with the cloth of a layout, a
// frame colour outside every cloth band, and balls as filled discs.
#include <cstdint>
#include <vector>

#include "vision/capture_image.h"

inline constexpr int kCaptureWidth = 1024;
inline constexpr int kCaptureHeight = 580;

// Colours as 0x00BBGGRR.
constexpr std::uint32_t MakeColour(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}
inline constexpr std::uint32_t kClothLayout1 = MakeColour(20, 128, 0);  // hue 74
inline constexpr std::uint32_t kClothLayout2 = MakeColour(70, 128, 0);  // hue 58
inline constexpr std::uint32_t kFrameColour = MakeColour(150, 80, 40);  // hue 15, wood
inline constexpr std::uint32_t kWhiteBall = MakeColour(255, 255, 255);

struct PaintedBall {
    double centreX = 0.0;  // capture pixels; pixel (x, y) is covered when
    double centreY = 0.0;  // (x - centreX)^2 + (y - centreY)^2 <= radius^2
    double radius = 13.5;
    std::uint32_t colour = kWhiteBall;
};

struct TableScene {
    int layout = 1;                  // 1 or 2; 0 paints no cloth at all
    std::uint32_t cloth = 0;         // 0: the layout's own cloth colour
    std::vector<PaintedBall> balls;
};

// A 32-bit capture: bytes blue, green, red, 0 per pixel, rows top to bottom.
struct PaintedImage {
    int width = kCaptureWidth;
    int height = kCaptureHeight;
    std::vector<std::uint8_t> bits;  // width * height * 4

    int WidthBytes() const { return width * 4; }
    void Fill(std::uint32_t colour);
    void FillRect(int left, int top, int right, int bottom, std::uint32_t colour);  // right/bottom exclusive
    void SetPixel(int x, int y, std::uint32_t colour);
    std::uint32_t Pixel(int x, int y) const;

    // The image as the recognition reads a capture (valid while the image lives).
    CaptureImage View() const
    {
        return CaptureImage{width, height, WidthBytes(), 32, bits.data()};
    }
};

// Paints the scene into a capture of width x height (1024 x 580 by default): frame colour
// everywhere, the cloth over the table frame of the layout, then the balls in order.
PaintedImage PaintTable(const TableScene& scene, int width = kCaptureWidth, int height = kCaptureHeight);

// Paints a disc onto an existing image.
void PaintBall(PaintedImage& image, const PaintedBall& ball);

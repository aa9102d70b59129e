#pragma once
// Pixels as the program holds them: 32-bit pixels whose bytes are blue, green, red and an
// ignored fourth byte (what a 32-bit GDI bitmap holds), rows from top to bottom. Colours are
// 32-bit values 0x00BBGGRR (red in the lowest byte). CaptureImage is a view of such pixels
// (a screen copy's, or a PixelImage's); PixelImage owns them (painted frames, decoded files,
// annotated copies).
#include <cstdint>
#include <vector>

constexpr std::uint32_t MakeColour(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// The one packing of a colour into a pixel's four bytes, and back (the fourth byte ignored).
inline void StorePixel(std::uint8_t* p, std::uint32_t colour)
{
    p[0] = static_cast<std::uint8_t>(colour >> 16);  // blue
    p[1] = static_cast<std::uint8_t>(colour >> 8);   // green
    p[2] = static_cast<std::uint8_t>(colour);        // red
    p[3] = 0;
}
inline std::uint32_t LoadPixel(const std::uint8_t* p) { return MakeColour(p[2], p[1], p[0]); }

struct CaptureImage {
    std::int32_t width = 0;       // pixels in a row (1024 during a pass)
    std::int32_t height = 0;      // rows (580 during a pass)
    std::int32_t widthBytes = 0;  // bytes from one row to the next
    std::int32_t bitsPixel = 0;   // 32
    const std::uint8_t* bits = nullptr;

    // True when every pixel of width x height can be read inside a buffer of `size` bytes.
    bool Fits(std::uint64_t size) const;
};

// Colour of one pixel as 0x00BBGGRR; 0 for a position outside the image.
std::uint32_t GetCapturePixel(const CaptureImage& image, int x, int y);

// An image that owns its pixels, rows packed (4 * width bytes apart).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // width * height * 4

    PixelImage() = default;
    // A width x height image (negative sizes count as 0) in one colour.
    PixelImage(int width, int height, std::uint32_t colour = 0);

    int WidthBytes() const { return width * 4; }
    void Fill(std::uint32_t colour);
    void FillRect(int left, int top, int right, int bottom, std::uint32_t colour);  // right/bottom exclusive
    void SetPixel(int x, int y, std::uint32_t colour);  // outside: nothing
    std::uint32_t Pixel(int x, int y) const;             // outside: 0

    // The image as the recognition reads a capture (valid while the image lives unchanged).
    CaptureImage View() const { return CaptureImage{width, height, WidthBytes(), 32, bits.data()}; }
};

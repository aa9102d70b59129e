#pragma once
// A captured rectangle of the screen as the recognition reads it: 32-bit pixels whose
// bytes are blue, green, red and an ignored fourth byte, rows from top to bottom.
#include <cstdint>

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

#include "vision/capture_image.h"

#include <cstddef>

bool CaptureImage::Fits(std::uint64_t size) const
{
    if (bits == nullptr || width <= 0 || height <= 0 || bitsPixel != 32) return false;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 4u;
    if (widthBytes < 0 || static_cast<std::uint64_t>(widthBytes) < rowBytes) return false;
    const std::uint64_t needed =
        static_cast<std::uint64_t>(height - 1) * static_cast<std::uint64_t>(widthBytes) + rowBytes;
    return needed <= size;
}

std::uint32_t GetCapturePixel(const CaptureImage& image, int x, int y)
{
    // Only 32-bit images are ever produced; anything else reads as "outside".
    if (image.bits == nullptr || image.bitsPixel != 32) return 0;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.widthBytes) +
                               static_cast<std::size_t>(x) * 4u;
    const std::uint8_t* b = image.bits + offset;
    const std::uint32_t p = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    // Pixels are stored blue, green, red: exchange the lowest and third bytes.
    return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

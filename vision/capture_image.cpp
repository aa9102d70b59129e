#include "vision/capture_image.h"

#include <algorithm>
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
    // The fourth byte stays in the top byte, as the copy of the screen gives it.
    return LoadPixel(b) | (static_cast<std::uint32_t>(b[3]) << 24);
}

PixelImage::PixelImage(int width, int height, std::uint32_t colour)
    : width(std::max(width, 0)), height(std::max(height, 0))
{
    bits.resize(static_cast<std::size_t>(this->width) * this->height * 4);
    Fill(colour);
}

void PixelImage::Fill(std::uint32_t colour) { FillRect(0, 0, width, height, colour); }

void PixelImage::FillRect(int left, int top, int right, int bottom, std::uint32_t colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) StorePixel(&bits[(static_cast<std::size_t>(y) * width + x) * 4], colour);
}

void PixelImage::SetPixel(int x, int y, std::uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    StorePixel(&bits[(static_cast<std::size_t>(y) * width + x) * 4], colour);
}

std::uint32_t PixelImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return LoadPixel(&bits[(static_cast<std::size_t>(y) * width + x) * 4]);
}

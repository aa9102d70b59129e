#pragma once
// Reading and writing the analyser's images: BMP (24 or 32 bits per pixel, uncompressed) and
// PNG in, PNG out, as a PixelImage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vision/capture_image.h"

// Largest side accepted: beyond any screen, and it bounds the memory a header can ask for.
inline constexpr int kMaxImageSide = 16384;
// Largest file read.
inline constexpr std::size_t kMaxImageFileBytes = 256u * 1024u * 1024u;

// Decodes a BMP or PNG held in memory. On failure returns false and a one-line reason.
bool DecodeImage(const std::uint8_t* data, std::size_t size, PixelImage* image, std::string* error);

// Reads and decodes a file.
bool LoadImageFile(const std::string& path, PixelImage* image, std::string* error);

// Writes the image as PNG; false with a reason when the file cannot be written completely.
bool WritePngFile(const std::string& path, const PixelImage& image, std::string* error);

// Encodes 24-bit or 32-bit uncompressed BMP (bottom-up), for tests and sample files.
std::vector<std::uint8_t> EncodeBmp(const PixelImage& image, int bitsPerPixel);

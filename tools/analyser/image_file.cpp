#include "tools/analyser/image_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <stb_image.h>
#include <stb_image_write.h>

namespace {

std::uint32_t ReadLe(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

void WriteLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

bool Fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

// The BMP header is checked here in full before the decoder sees the file: the decoder
// would fill the rows of a truncated file with zeros instead of failing.
bool CheckBmp(const std::uint8_t* data, std::size_t size, std::string* error)
{
    constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
    if (size < kFileHeader + kInfoHeader) {
        return Fail(error, "truncated BMP header");
    }
    const std::uint32_t pixelOffset = ReadLe(data + 10, 4);
    const std::uint32_t headerSize = ReadLe(data + 14, 4);
    const std::int32_t width = static_cast<std::int32_t>(ReadLe(data + 18, 4));
    const std::int32_t height = static_cast<std::int32_t>(ReadLe(data + 22, 4));
    const std::uint32_t planes = ReadLe(data + 26, 2);
    const std::uint32_t bitsPerPixel = ReadLe(data + 28, 2);
    const std::uint32_t compression = ReadLe(data + 30, 4);
    if (headerSize < kInfoHeader || headerSize > 1024 || planes != 1) {
        return Fail(error, "unsupported BMP header");
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return Fail(error, "unsupported BMP: " + std::to_string(bitsPerPixel) + " bits per pixel (24 or 32 needed)");
    }
    // 0: plain rows; 3: 32-bit pixels with colour masks.
    if (compression != 0 && !(compression == 3 && bitsPerPixel == 32)) {
        return Fail(error, "unsupported BMP: compressed pixels");
    }
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || rows == 0 || width > kMaxImageSide || rows > kMaxImageSide) {
        return Fail(error, "BMP size " + std::to_string(width) + " x " + std::to_string(rows) + " out of range");
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    if (pixelOffset < kFileHeader + headerSize || pixelOffset + rowBytes * rows > size) {
        return Fail(error, "truncated BMP: pixel data incomplete");
    }
    return true;
}

std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The PNG's chunks are walked here before the decoder sees the file: the decoder takes a
// chunk's length and the image size on trust and reserves memory for them before it finds
// that the file is too short (a 90-byte file could ask for gigabytes).
bool CheckPng(const std::uint8_t* data, std::size_t size, std::string* error)
{
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
        return Fail(error, "corrupt or truncated PNG header");
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return Fail(error, "PNG size " + std::to_string(width) + " x " + std::to_string(height) + " out of range");
    }
    constexpr std::size_t kSignature = 8, kChunkFrame = 12;  // length, type, CRC
    std::uint64_t imageData = 0;
    int bitDepth = 0, colourType = -1;
    bool ended = false;
    for (std::size_t at = kSignature; !ended;) {
        if (size - at < kChunkFrame) {
            return Fail(error, at == size ? "truncated PNG: no end chunk" : "truncated PNG: the file ends inside a chunk");
        }
        const std::uint32_t length = ReadBe32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - kChunkFrame) {
            return Fail(error, "truncated PNG: a chunk runs past the end of the file");
        }
        const std::uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            bitDepth = type[4 + 8];
            colourType = type[4 + 9];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData += length;
        }
        ended = std::memcmp(type, "IEND", 4) == 0;
        at += kChunkFrame + length;
    }
    // Deflate packs at most about 1032 bytes into one: fewer image-data bytes than the
    // pixels need at that rate cannot hold the image.
    const int samples = colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const std::uint64_t pixelBytes =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * samples * bitDepth + 7) / 8;
    if (imageData * 1100 + 1024 < pixelBytes) {
        return Fail(error, "truncated PNG: too little image data for its size");
    }
    return true;
}

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, PixelImage* image, std::string* error)
{
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data == nullptr || size == 0) {
        return Fail(error, "empty file");
    }
    if (size > kMaxImageFileBytes) {
        return Fail(error, "file too large");
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (!CheckBmp(data, size, error)) {
            return false;
        }
    } else if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        if (!CheckPng(data, size, error)) {
            return false;
        }
    } else {
        return Fail(error, "not a BMP or PNG image");
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbFree> rgb(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 3));
    if (!rgb) {
        const char* reason = stbi_failure_reason();
        return Fail(error, std::string("cannot decode image: ") + (reason ? reason : "unknown reason"));
    }
    image->width = width;
    image->height = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    image->bits.assign(pixels * 4, 0);
    for (std::size_t i = 0; i < pixels; ++i) {
        const stbi_uc* p = rgb.get() + i * 3;
        StorePixel(&image->bits[i * 4], MakeColour(p[0], p[1], p[2]));
    }
    return true;
}

bool LoadImageFile(const std::string& path, PixelImage* image, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Fail(error, "cannot open " + path);
    }
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (data.size() + got > kMaxImageFileBytes) {
            tooLarge = true;
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        return Fail(error, "cannot read " + path);
    }
    if (tooLarge) {
        return Fail(error, "file too large: " + path);
    }
    return DecodeImage(data.data(), data.size(), image, error);
}

bool WritePngFile(const std::string& path, const PixelImage& image, std::string* error)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.bits.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return Fail(error, "no image to write");
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        const std::uint32_t colour = LoadPixel(&image.bits[i * 4]);
        rgb[i * 3 + 0] = static_cast<std::uint8_t>(colour);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(colour >> 16);
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 3, rgb.data(), image.width * 3)) {
        return Fail(error, "cannot encode PNG");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return Fail(error, "cannot create " + path);
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return Fail(error, "cannot write " + path);
    }
    return true;
}

std::vector<std::uint8_t> EncodeBmp(const PixelImage& image, int bitsPerPixel)
{
    const int bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * bytesPerPixel + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    WriteLe(out, 54 + pixelBytes, 4);
    WriteLe(out, 0, 4);
    WriteLe(out, 54, 4);
    WriteLe(out, 40, 4);
    WriteLe(out, static_cast<std::uint32_t>(image.width), 4);
    WriteLe(out, static_cast<std::uint32_t>(image.height), 4);  // bottom-up rows
    WriteLe(out, 1, 2);
    WriteLe(out, static_cast<std::uint32_t>(bytesPerPixel * 8), 2);
    WriteLe(out, 0, 4);
    WriteLe(out, pixelBytes, 4);
    WriteLe(out, 2835, 4);  // 72 dpi
    WriteLe(out, 2835, 4);
    WriteLe(out, 0, 4);
    WriteLe(out, 0, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.bits.data() + static_cast<std::size_t>(y) * image.WidthBytes();
        for (int x = 0; x < image.width; ++x) {
            out.insert(out.end(), row + x * 4, row + x * 4 + bytesPerPixel);
        }
        out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(image.width) * bytesPerPixel), 0);
    }
    return out;
}

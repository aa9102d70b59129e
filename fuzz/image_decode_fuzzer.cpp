// Arbitrary bytes as an image file handed to the offline analyser: decoding either fails with a
// reason or gives an image whose size is in range and whose pixel block matches it, nothing is
// read outside the input (copied into an allocation of exactly its size), and a decoded image
// survives a round trip through both BMP forms the analyser writes unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tools/analyser/image_file.h"

namespace {

void Fail(const std::string& what)
{
    std::fprintf(stderr, "image_decode_fuzzer: %s\n", what.c_str());
    std::abort();
}

void CheckRoundTrip(const PixelImage& image, int bitsPerPixel)
{
    const std::vector<std::uint8_t> file = EncodeBmp(image, bitsPerPixel);
    PixelImage again;
    std::string error;
    if (!DecodeImage(file.data(), file.size(), &again, &error)) {
        Fail("a written " + std::to_string(bitsPerPixel) + "-bit BMP does not decode: " + error);
    }
    if (again.width != image.width || again.height != image.height || again.bits != image.bits) {
        Fail("a written " + std::to_string(bitsPerPixel) + "-bit BMP decodes to other pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(exact.get(), data, size);

    PixelImage image;
    std::string error = "untouched";
    if (!DecodeImage(size == 0 ? nullptr : exact.get(), size, &image, &error)) {
        if (error.empty() || error == "untouched") Fail("a refusal without a reason");
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        Fail("decoded size out of range: " + std::to_string(image.width) + " x " + std::to_string(image.height));
    }
    if (image.bits.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Fail("pixel block does not match the size");
    }
    for (std::size_t i = 3; i < image.bits.size(); i += 4) {
        if (image.bits[i] != 0) Fail("the fourth byte of a pixel is not 0");
    }
    // Large images make the round trip slow without covering more of the decoder.
    if (image.bits.size() <= 1u << 20) {
        CheckRoundTrip(image, 24);
        CheckRoundTrip(image, 32);
    }
    return 0;
}

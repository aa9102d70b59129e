// The image coder is header-only; its implementation is compiled once, here, limited to
// the two formats the analyser reads.
#include "tools/analyser/image_file.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
// The decoder holds to the analyser's largest side too, whatever a header claims.
#define STBI_MAX_DIMENSIONS kMaxImageSide
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

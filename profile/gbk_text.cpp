#include "profile/gbk_text.h"

#include <cstdio>
#include <cstring>

std::size_t GbkCutLength(const char* text, std::size_t length, std::size_t maxBytes)
{
    // A lead byte without its second byte (at the limit or at the end of the text) is dropped.
    const std::size_t limit = length < maxBytes ? length : maxBytes;
    std::size_t pos = 0;
    while (pos < limit) {
        const std::size_t step = IsGbkLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
        if (pos + step > limit) {
            break;
        }
        pos += step;
    }
    return pos;
}

std::size_t CopyCut(char* dest, std::size_t capacity, const char* src)
{
    if (capacity == 0) {
        return 0;
    }
    const std::size_t length = GbkCutLength(src, std::strlen(src), capacity - 1);
    std::memcpy(dest, src, length);
    dest[length] = '\0';
    return length;
}

bool GbkContains(const char* text, const char* needle)
{
    const std::size_t needleLength = std::strlen(needle);
    for (const char* p = text; *p != '\0';) {
        if (std::strncmp(p, needle, needleLength) == 0) {
            return true;
        }
        p += IsGbkLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
    }
    return needleLength == 0;
}

std::size_t FormatCut(char* buffer, std::size_t capacity, const char* format, va_list args)
{
    const int wanted = std::vsnprintf(buffer, capacity, format, args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (static_cast<std::size_t>(wanted) < capacity) {
        return static_cast<std::size_t>(wanted);
    }
    const std::size_t length = GbkCutLength(buffer, capacity - 1, capacity - 1);
    buffer[length] = '\0';
    return length;
}

#pragma once
// The ANSI code page as the XML document needs it: which bytes start a two-byte character,
// and the conversion of decoded character references from UTF-16. On Windows this is the
// system's code page service; elsewhere a GBK (code page 936) converter, so that the tests
// on the build machine see the bytes the target systems produce.
#include <cstddef>
#include <cstdint>

class CodePageService {
public:
    virtual ~CodePageService() = default;
    // True when the byte is the first byte of a two-byte character.
    virtual bool IsLeadByte(unsigned char byte) const = 0;
    // Converts `count` UTF-16 units into at most `capacity` bytes. Returns the number of bytes
    // written, or 0 when the units have no exact form in the code page (the conversion would
    // have produced the default character or a near look-alike) or do not fit.
    virtual int FromUtf16(const char16_t* units, int count, char* out, int capacity) const = 0;

    // One code point through its UTF-16 form (a surrogate pair from U+10000 on), as FromUtf16
    // gives it. Keeping out what is no character (surrogates, values past U+10FFFF) is the
    // caller's part: each has its own answer for those.
    int FromCodePoint(std::uint32_t codePoint, char* out, int capacity) const
    {
        char16_t units[2];
        int count = 1;
        if (codePoint < 0x10000) {
            units[0] = static_cast<char16_t>(codePoint);
        } else {
            const std::uint32_t above = codePoint - 0x10000;
            units[0] = static_cast<char16_t>(0xD800 + (above >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + (above & 0x3FF));
            count = 2;
        }
        return FromUtf16(units, count, out, capacity);
    }
};

// The code page of the system: the ANSI code page on Windows, GBK elsewhere.
const CodePageService& SystemAnsiCodePage();

// GBK (code page 936) whatever the system's code page is.
const CodePageService& GbkCodePage();

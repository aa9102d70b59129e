#pragma once
// The ANSI code page as the XML document needs it: which bytes start a two-byte character,
// and the conversion of decoded character references from UTF-16. On Windows this is the
// system's code page service; elsewhere a GBK (code page 936) converter, so that the tests
// on the build machine see the bytes the target systems produce.
#include <cstddef>

class CodePageService {
public:
    virtual ~CodePageService() = default;
    // True when the byte is the first byte of a two-byte character.
    virtual bool IsLeadByte(unsigned char byte) const = 0;
    // Converts `count` UTF-16 units into at most `capacity` bytes. Returns the number of bytes
    // written, or 0 when the units have no exact form in the code page (the conversion would
    // have produced the default character or a near look-alike) or do not fit.
    virtual int FromUtf16(const char16_t* units, int count, char* out, int capacity) const = 0;
};

// The code page of the system: the ANSI code page on Windows, GBK elsewhere.
const CodePageService& SystemAnsiCodePage();

// GBK (code page 936) whatever the system's code page is.
const CodePageService& GbkCodePage();

#pragma once
// Byte texts in the ANSI code page (GBK): a lead byte 0x81..0xFE starts a two-byte character.
// Cutting and searching must respect those pairs, or a cut leaves half a character behind and
// a search for '@' (0x40, a valid second byte) matches inside a Chinese character.
#include <cstdarg>
#include <cstddef>

// True when byte b starts a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Longest prefix of text (of length `length`) with at most maxBytes bytes that does not end
// inside a two-byte character (a text that was already cut may end in a lone lead byte).
std::size_t GbkCutLength(const char* text, std::size_t length, std::size_t maxBytes);

// Copies src into dest of `capacity` bytes (capacity >= 1), cut to fit on a character
// boundary, always NUL-terminated. Returns the number of bytes copied.
std::size_t CopyCut(char* dest, std::size_t capacity, const char* src);

// Multibyte-aware search: true when `needle` occurs in `text` at a character boundary.
bool GbkContains(const char* text, const char* needle);

// vsnprintf into `buffer` (capacity >= 1), an over-long result cut on a character boundary.
// Returns the length stored.
std::size_t FormatCut(char* buffer, std::size_t capacity, const char* format, va_list args);

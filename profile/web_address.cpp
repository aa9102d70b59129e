/*
 * Decides which texts may reach the shell and describes refused ones for the log. IsWebAddress
 * checks three things in turn: the characters, an http or https scheme in any case, and the host.
 * The host is taken from the authority, which runs up to the first "/", "?" or "#". IsMailLink
 * needs "mailto:" followed by at least one allowed character. DescribeAddress turns any text into
 * one printable line.
 */
#include "profile/web_address.h"

#include <cstdio>
#include <cstring>

namespace {

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        // Only the text is lowered, so the prefix must be written in lower case. If the text ends
        // early, its NUL differs from the prefix character and the result is false.
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *prefix) return false;
    }
    return true;
}

// Printable ASCII apart from the blank, the quotes and the backslash.
bool IsAddressCharacter(unsigned char c)
{
    // Every byte from 0x7F up is refused, so a GBK two-byte character anywhere makes the whole
    // text fail.
    return c > 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '`' && c != '\\';
}

bool AllAddressCharacters(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        if (!IsAddressCharacter(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

// The host of an authority "[user@]host[:port]": not empty, and a port, when given, of digits.
bool HasHost(const char* authority, std::size_t length)
{
    const char* begin = authority;
    const char* end = authority + length;
    for (const char* p = begin; p < end; ++p) {
        // The last "@" wins: for "a@b@host:1" the host part starts at "host".
        if (*p == '@') begin = p + 1;
    }
    const char* colon = nullptr;
    if (begin < end && *begin == '[') {  // an IPv6 literal
        const char* close = static_cast<const char*>(std::memchr(begin, ']', static_cast<std::size_t>(end - begin)));
        // "[]" has no address inside and is refused. After "]", only the authority's end or a ":"
        // may follow.
        if (close == nullptr || close == begin + 1) return false;
        colon = close + 1 < end ? close + 1 : nullptr;
        if (colon != nullptr && *colon != ':') return false;
    } else {
        colon = static_cast<const char*>(std::memchr(begin, ':', static_cast<std::size_t>(end - begin)));
        if ((colon != nullptr ? colon : end) == begin) return false;
    }
    if (colon != nullptr) {
        // The port check accepts an empty port such as "host:", because the loop then runs zero
        // times.
        for (const char* p = colon + 1; p < end; ++p) {
            if (*p < '0' || *p > '9') return false;
        }
    }
    return true;
}

}  // namespace

bool IsWebAddress(const char* text)
{
    if (text == nullptr || !AllAddressCharacters(text)) return false;
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(text, "http://")) {
        schemeLength = 7;
    } else if (StartsWithNoCase(text, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    const char* authority = text + schemeLength;
    const std::size_t length = std::strcspn(authority, "/?#");
    return HasHost(authority, length);
}

bool IsMailLink(const char* text)
{
    // text[7] is read only after the 7-byte prefix matched, so it is within the string.
    return text != nullptr && StartsWithNoCase(text, "mailto:") && text[7] != '\0' && AllAddressCharacters(text);
}

void DescribeAddress(const char* text, char* out, std::size_t capacity)
{
    std::size_t used = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        char piece[5] = {static_cast<char>(c), '\0'};
        // An escape such as "\x7F" takes four characters plus the NUL, which exactly fills piece.
        if (c < 0x20 || c >= 0x7F) std::snprintf(piece, sizeof piece, "\\x%02X", c);
        const std::size_t pieceLength = std::strlen(piece);
        // One byte is kept back for the NUL. A piece that does not fit ends the output whole, so
        // an escape is never cut in half.
        if (used + pieceLength + 1 > capacity) break;
        std::memcpy(out + used, piece, pieceLength);
        used += pieceLength;
    }
    // capacity must be at least 1. A null or empty text gives "".
    out[used] = '\0';
}

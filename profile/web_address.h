#pragma once
// Addresses that reach the shell: the download page and the page list of the configuration
// document (which anyone answering for a configuration server can write), and the links of the
// About box and the upgrade notice. The shell's "open" verb starts whatever it is given
// (programs, shares, file: addresses, any registered protocol), so only two kinds of text are
// ever handed to it:
//   a web address: "http://" or "https://" (scheme in any letter case) and a host;
//   a mail link:   "mailto:" (any letter case) and an address;
// both made only of printable ASCII without blanks, quotes or backslashes (a page address with
// other characters is written percent-encoded).
#include <cstddef>

bool IsWebAddress(const char* text);
bool IsMailLink(const char* text);

// The text for a log record about a refused address: printable ASCII kept, every other byte
// written as \xNN, so that the record stays one line; cut to `capacity` (>= 1), NUL-terminated.
void DescribeAddress(const char* text, char* out, std::size_t capacity);

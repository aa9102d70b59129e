#pragma once
// Character references in element text: decimal and hexadecimal references and the named
// character entities of HTML 4.01 plus "apos", turned into the ANSI code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/code_page.h"

struct NamedEntity {
    const char* name;
    std::uint32_t codePoint;
};

// The named-entity table: 252 HTML 4.01 names and "apos".
extern const NamedEntity kNamedEntities[];
extern const std::size_t kNamedEntityCount;

// Code point of a named entity, 0 when the name is unknown. Names compare with their case
// ("Agrave" and "agrave" are different letters).
std::uint32_t LookupNamedEntity(std::string_view name);

// Appends `size` bytes of `text` to `out` with every reference that has an exact form in the
// code page replaced by that form. Single pass; never longer than the input; reads no byte
// outside [text, text + size).
void DecodeEntities(const char* text, std::size_t size, const CodePageService& codePage, std::string& out);

#pragma once
// The tokenizer of the XML document: one call returns the next node of the text. It reads
// only the bytes [text, text + size), so it also serves pieces of a document.
namespace XmlNode {
inline constexpr int kEndOfDocument = -2;
inline constexpr int kError = -1;
inline constexpr int kEndTag = 0;
inline constexpr int kElement = 1;  // start tag
inline constexpr int kText = 2;
inline constexpr int kWhitespace = 4;
inline constexpr int kCData = 8;
inline constexpr int kProcessingInstruction = 0x10;
inline constexpr int kComment = 0x20;
inline constexpr int kDocumentType = 0x40;
}  // namespace XmlNode

struct XmlToken {
    int type = XmlNode::kEndOfDocument;
    int start = 0;   // offset of the node's first byte
    int length = 0;  // bytes of the node
    // Start and end tags: the name starts after "<" (start tag) or "</" (end tag).
    int nameLength = 0;
    bool empty = false;  // a start tag closed by "/>"
    // Error nodes: the error record's name, the "type" of an unterminated tag (or null) and
    // the offset of the "<" that the error is about.
    const char* error = nullptr;
    const char* unterminatedType = nullptr;
    int errorOffset = 0;
};

// TAB, LF, CR and blank.
inline bool IsXmlWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A to Z and a to z: the only bytes that tag names compare ignoring case, and what starts a
// declaration keyword.
inline bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The node that starts at `pos` (0 <= pos <= size).
XmlToken NextXmlToken(const char* text, int size, int pos);

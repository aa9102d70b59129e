#include "xml/xml_tokenizer.h"

#include <string_view>

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

bool IsNameStart(unsigned char c)
{
    // Letters, "_", ":" and every byte from "a" upward, the bytes of multibyte names included.
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a';
}

// Byte classes for the scans inside a start tag.
enum : unsigned char { kBlank = 1, kSlash = 2, kClose = 4, kEquals = 8 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>('\n')] = of[static_cast<unsigned char>('\r')] = kBlank;
        of[static_cast<unsigned char>('/')] = kSlash;
        of[static_cast<unsigned char>('>')] = kClose;
        of[static_cast<unsigned char>('=')] = kEquals;
    }
};
constexpr ByteClasses kClasses;

class Scanner {
public:
    // Fills `token` in place: building a token aside and copying it out costs more than the
    // scanning itself on short nodes.
    Scanner(const char* text, int size, XmlToken& token)
        : text_(text), size_(size), view_(text, static_cast<std::size_t>(size)), token_(token)
    {
    }

    void Next(int pos)
    {
        token_.start = pos;
        if (pos >= size_) {
            return;
        }
        if (text_[pos] != '<') {
            return TextNode(pos);
        }
        if (pos + 1 >= size_) {
            return Unterminated("tag");
        }
        const char c = text_[pos + 1];
        if (IsNameStart(static_cast<unsigned char>(c))) {
            return StartTag(pos);
        }
        switch (c) {
        case '/':
            return EndTag(pos);
        case '?':
            return Closed(XmlNode::kProcessingInstruction, "?>", pos + 2, "processing_instruction");
        case '!':
            return Exclamation(pos);
        default:
            return Error("first_tag_syntax", pos);
        }
    }

private:
    void TextNode(int pos)
    {
        const std::size_t lt = view_.find('<', static_cast<std::size_t>(pos));
        const int end = lt == kNotFound ? size_ : static_cast<int>(lt);
        token_.type = XmlNode::kWhitespace;
        for (int i = pos; i < end; ++i) {
            if (!IsXmlWhitespace(text_[i])) {
                token_.type = XmlNode::kText;
                break;
            }
        }
        token_.length = end - pos;
        return;
    }

    unsigned char ClassAt(int i) const { return kClasses.of[static_cast<unsigned char>(text_[i])]; }

    void StartTag(int pos)
    {
        int i = pos + 1;
        while (i < size_ && (ClassAt(i) & (kBlank | kSlash | kClose)) == 0) {
            ++i;
        }
        token_.nameLength = i - (pos + 1);
        int plainSlash = -1;  // a "/" that is not part of an attribute value
        for (;;) {
            while (i < size_ && (ClassAt(i) & (kSlash | kClose | kEquals)) == 0) {
                ++i;
            }
            if (i >= size_) {
                return Unterminated("start_tag");
            }
            const char c = text_[i];
            if (c == '>') {
                token_.type = XmlNode::kElement;
                token_.empty = plainSlash == i - 1;
                token_.length = i + 1 - pos;
                return;
            }
            if (c != '=') {
                if (c == '/') {
                    plainSlash = i;
                }
                ++i;
                continue;
            }
            ++i;
            while (i < size_ && IsXmlWhitespace(text_[i])) {
                ++i;
            }
            if (i >= size_) {
                return Unterminated("start_tag");
            }
            const char quote = text_[i];
            if (quote == '"' || quote == '\'') {
                const std::size_t close = view_.find(quote, static_cast<std::size_t>(i) + 1);
                if (close == kNotFound) {
                    return Unterminated("start_tag");
                }
                i = static_cast<int>(close) + 1;
            } else {
                // An unquoted value runs to whitespace or the end of the tag; a "/" in it is
                // part of the value.
                while (i < size_ && (ClassAt(i) & (kBlank | kClose)) == 0) {
                    ++i;
                }
            }
        }
    }

    void EndTag(int pos)
    {
        const std::size_t close = view_.find('>', static_cast<std::size_t>(pos) + 2);
        if (close == kNotFound) {
            return Unterminated("end_tag");
        }
        int i = pos + 2;
        while (i < static_cast<int>(close) && !IsXmlWhitespace(text_[i]) && text_[i] != '/') {
            ++i;
        }
        token_.type = XmlNode::kEndTag;
        token_.nameLength = i - (pos + 2);
        token_.length = static_cast<int>(close) + 1 - pos;
        return;
    }

    void Exclamation(int pos)
    {
        if (pos + 2 >= size_) {
            return Unterminated("tag");
        }
        switch (text_[pos + 2]) {
        case '-':
            return Section(pos, '-', "comment_tag_syntax", XmlNode::kComment, "-->", "comment");
        case '[':
            return Section(pos, 'C', "cdata_section_syntax", XmlNode::kCData, "]]>", "cdata_section");
        case 'D':
            return DocumentType(pos);
        default:
            return Error("exclamation_tag_syntax", pos);
        }
    }

    // "<!-" and "<![" open a comment or a CDATA section when their fourth byte is `fourth`.
    void Section(int pos, char fourth, const char* error, int type, std::string_view close,
                 const char* unterminatedType)
    {
        if (pos + 3 >= size_) {
            return Unterminated("tag");
        }
        if (text_[pos + 3] != fourth) {
            return Error(error, pos);
        }
        return Closed(type, close, pos + 4, unterminatedType);
    }

    // A node that runs to the first `close` at or after `from`.
    void Closed(int type, std::string_view close, int from, const char* unterminatedType)
    {
        const std::size_t at = from <= size_ ? view_.find(close, static_cast<std::size_t>(from)) : kNotFound;
        if (at == kNotFound) {
            return Unterminated(unterminatedType);
        }
        token_.type = type;
        token_.length = static_cast<int>(at + close.size()) - token_.start;
        return;
    }

    // Skips a quoted string that opens at `i`; returns the offset after it, or -1 at the end.
    int SkipQuoted(int i) const
    {
        const std::size_t close = view_.find(text_[i], static_cast<std::size_t>(i) + 1);
        return close == kNotFound ? -1 : static_cast<int>(close) + 1;
    }

    void DocumentType(int pos)
    {
        int i = pos + 3;
        for (;;) {
            if (i < 0 || i >= size_) {
                return Unterminated("document_type");
            }
            const char c = text_[i];
            if (c == '>') {
                token_.type = XmlNode::kDocumentType;
                token_.length = i + 1 - pos;
                return;
            }
            if (c == '"' || c == '\'') {
                i = SkipQuoted(i);
                continue;
            }
            if (c != '<' || i + 1 >= size_ || text_[i + 1] != '!') {
                ++i;
                continue;
            }
            if (i + 2 >= size_) {
                return Unterminated("document_type");
            }
            const char kind = text_[i + 2];
            if (kind == '-' && i + 3 < size_ && text_[i + 3] == '-') {
                const std::size_t close = view_.find("-->", static_cast<std::size_t>(i) + 4);
                i = close == kNotFound ? -1 : static_cast<int>(close) + 3;
            } else if (kind == 'A' || kind == 'E' || kind == 'N') {
                i = SkipDeclaration(i + 3);
            } else if (IsAsciiLetter(kind)) {
                return Error("doctype_tag_syntax", i);
            } else {
                ++i;
            }
        }
    }

    // A nested declaration up to its ">", quoted strings skipped; -1 at the end of the text.
    int SkipDeclaration(int i) const
    {
        while (i >= 0 && i < size_) {
            const char c = text_[i];
            if (c == '>') {
                return i + 1;
            }
            i = (c == '"' || c == '\'') ? SkipQuoted(i) : i + 1;
        }
        return -1;
    }

    // The text ends inside the node, so everything after its "<" belongs to it: the error node
    // runs to the end. (Resuming at the next "<" would search the rest of the text again for
    // every "<" in it.)
    void Unterminated(const char* type)
    {
        token_.unterminatedType = type;
        token_.type = XmlNode::kError;
        token_.error = "unterminated_tag_syntax";
        token_.errorOffset = token_.start;
        token_.length = size_ - token_.start;
    }

    // A syntax error: the error node runs from the token's start through the next ">" or up to
    // the next "<" after the offending "<", whichever comes first.
    void Error(const char* error, int at)
    {
        token_.type = XmlNode::kError;
        token_.error = error;
        token_.errorOffset = at;
        int end = size_;
        for (int i = at + 1; i < size_; ++i) {
            if (text_[i] == '>') {
                end = i + 1;
                break;
            }
            if (text_[i] == '<') {
                end = i;
                break;
            }
        }
        token_.length = end - token_.start;
        return;
    }

    const char* text_;
    int size_;
    std::string_view view_;
    XmlToken& token_;
};

}  // namespace

XmlToken NextXmlToken(const char* text, int size, int pos)
{
    XmlToken token;
    Scanner(text, size, token).Next(pos);
    return token;
}

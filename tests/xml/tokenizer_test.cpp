/*
 * Checks NextXmlToken, which takes a buffer, its length and a start offset and returns one
 * XmlToken for the node found there: its type, start, length, name length, empty-element flag and
 * error details. The table gives the expected first token of each text. One test tokenizes each
 * text once at offset 0. Another walks every prefix of every text node by node, feeding each
 * token's end back in as the next position. A third walks one small document the same way. Every
 * call goes through TokenAt, which hands over an exact-size heap copy with no terminating zero, so
 * any read past the length is caught.
 */
#include "xml/xml_tokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One expected first token. nameLength and empty are compared only for element and end-tag rows,
// and errorOffset only for error rows. For all other rows they are zero or false and go unchecked.
struct TokenCase {
    const char* text;
    int type;
    int length;
    int nameLength;
    bool empty;
    const char* error;  // error record name, "" for none
    // Names the kind of node the text ended inside, for unterminated errors; nullptr when the
    // token should carry none, and then it is compared as "".
    const char* unterminatedType;
    // Compared only on error rows. In the DOCTYPE row it is 13, where "<!FOO" begins inside
    // "<!DOCTYPE r [<!FOO x>]>"; the token itself still runs through the first ">", 21 bytes.
    int errorOffset;
};

// Runs the tokenizer on an exact-size heap copy, so that a read past the end is caught.
XmlToken TokenAt(const std::string& text, int pos)
{
    // std::string::copy writes no terminator, so the tokenizer can only rely on the length it is
    // given. For the empty text this is a zero-byte block.
    std::unique_ptr<char[]> copy(new char[text.size()]);
    text.copy(copy.get(), text.size());
    return NextXmlToken(copy.get(), static_cast<int>(text.size()), pos);
}

// Lengths count every byte of the node, delimiters included. A quoted value hides ">": "<a
// x=\"1>2\">" is 11 bytes, not 7. An error node stops before a following "<": "<1 <a>" gives 3.
// nameLength counts only the name: "<root\tx='1'>" gives 4 of 12.
const TokenCase kTokenCases[] = {
    // text and whitespace
    {"abc<x>", XmlNode::kText, 3, 0, false, "", nullptr, 0},
    {" \t\r\n<x>", XmlNode::kWhitespace, 4, 0, false, "", nullptr, 0},
    {"  a  ", XmlNode::kText, 5, 0, false, "", nullptr, 0},
    {"", XmlNode::kEndOfDocument, 0, 0, false, "", nullptr, 0},
    // start tags
    {"<a>", XmlNode::kElement, 3, 1, false, "", nullptr, 0},
    {"<a/>", XmlNode::kElement, 4, 1, true, "", nullptr, 0},
    {"<a />", XmlNode::kElement, 5, 1, true, "", nullptr, 0},
    {"<root\tx='1'>", XmlNode::kElement, 12, 4, false, "", nullptr, 0},
    {"<a x=\"1>2\">", XmlNode::kElement, 11, 1, false, "", nullptr, 0},
    {"<a x='\"'>", XmlNode::kElement, 9, 1, false, "", nullptr, 0},
    {"<a x= \"v\"/>", XmlNode::kElement, 11, 1, true, "", nullptr, 0},
    {"<a x=1/>", XmlNode::kElement, 8, 1, false, "", nullptr, 0},   // "/" ends the unquoted value
    {"<a x=1 />", XmlNode::kElement, 9, 1, true, "", nullptr, 0},
    {"<a x=>", XmlNode::kElement, 6, 1, false, "", nullptr, 0},
    {"<a \"b>", XmlNode::kElement, 6, 1, false, "", nullptr, 0},      // a quote outside a value
    {"<_x:y>", XmlNode::kElement, 6, 4, false, "", nullptr, 0},
    {"<:a>", XmlNode::kElement, 4, 2, false, "", nullptr, 0},
    {"<\xd6\xd0>", XmlNode::kElement, 4, 2, false, "", nullptr, 0},
    {"<{x>", XmlNode::kElement, 4, 2, false, "", nullptr, 0},          // every byte from "a" up
    // end tags
    {"</a>", XmlNode::kEndTag, 4, 1, false, "", nullptr, 0},
    {"</abc  >", XmlNode::kEndTag, 8, 3, false, "", nullptr, 0},
    {"</>", XmlNode::kEndTag, 3, 0, false, "", nullptr, 0},
    // other nodes
    {"<?xml version='1.0'?>", XmlNode::kProcessingInstruction, 21, 0, false, "", nullptr, 0},
    {"<?>?>", XmlNode::kProcessingInstruction, 5, 0, false, "", nullptr, 0},
    {"<!-- a > b -->", XmlNode::kComment, 14, 0, false, "", nullptr, 0},
    {"<!---->", XmlNode::kComment, 7, 0, false, "", nullptr, 0},
    {"<![CDATA[<a>]]>", XmlNode::kCData, 15, 0, false, "", nullptr, 0},
    {"<![C]]>", XmlNode::kCData, 7, 0, false, "", nullptr, 0},
    {"<!DOCTYPE r>", XmlNode::kDocumentType, 12, 0, false, "", nullptr, 0},
    {"<!DOCTYPE r SYSTEM \"a>b\">", XmlNode::kDocumentType, 25, 0, false, "", nullptr, 0},
    {"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA \">\"><!ENTITY e 'x>'><!NOTATION n SYSTEM 'n'>]>",
     XmlNode::kDocumentType, 101, 0, false, "", nullptr, 0},
    {"<!DOCTYPE r [<!-- > --><!ELEMENT r ANY>]>", XmlNode::kDocumentType, 41, 0, false, "", nullptr, 0},
    // syntax errors: the node runs through the next ">" or up to the next "<"
    {"<1>x", XmlNode::kError, 3, 0, false, "first_tag_syntax", nullptr, 0},
    {"< a>", XmlNode::kError, 4, 0, false, "first_tag_syntax", nullptr, 0},
    {"<1 <a>", XmlNode::kError, 3, 0, false, "first_tag_syntax", nullptr, 0},
    {"<!-x>", XmlNode::kError, 5, 0, false, "comment_tag_syntax", nullptr, 0},
    {"<![X[a]]>", XmlNode::kError, 9, 0, false, "cdata_section_syntax", nullptr, 0},
    {"<!X>", XmlNode::kError, 4, 0, false, "exclamation_tag_syntax", nullptr, 0},
    {"<!d>", XmlNode::kError, 4, 0, false, "exclamation_tag_syntax", nullptr, 0},
    {"<!DOCTYPE r [<!FOO x>]>", XmlNode::kError, 21, 0, false, "doctype_tag_syntax", nullptr, 13},
    // the text ends inside a node: the rest of the text belongs to it
    {"<", XmlNode::kError, 1, 0, false, "unterminated_tag_syntax", "tag", 0},
    {"<!", XmlNode::kError, 2, 0, false, "unterminated_tag_syntax", "tag", 0},
    {"<!-", XmlNode::kError, 3, 0, false, "unterminated_tag_syntax", "tag", 0},
    {"<![", XmlNode::kError, 3, 0, false, "unterminated_tag_syntax", "tag", 0},
    {"<a", XmlNode::kError, 2, 0, false, "unterminated_tag_syntax", "start_tag", 0},
    {"<a x=", XmlNode::kError, 5, 0, false, "unterminated_tag_syntax", "start_tag", 0},
    {"<a x=\"1>2", XmlNode::kError, 9, 0, false, "unterminated_tag_syntax", "start_tag", 0},
    {"</a", XmlNode::kError, 3, 0, false, "unterminated_tag_syntax", "end_tag", 0},
    {"<?pi ?", XmlNode::kError, 6, 0, false, "unterminated_tag_syntax", "processing_instruction", 0},
    {"<!-- a --", XmlNode::kError, 9, 0, false, "unterminated_tag_syntax", "comment", 0},
    {"<!-- a <b>", XmlNode::kError, 10, 0, false, "unterminated_tag_syntax", "comment", 0},
    {"<![CDATA[x]]", XmlNode::kError, 12, 0, false, "unterminated_tag_syntax", "cdata_section", 0},
    {"<!DOCTYPE r [", XmlNode::kError, 13, 0, false, "unterminated_tag_syntax", "document_type", 0},
    {"<!DOCTYPE r \"x>", XmlNode::kError, 15, 0, false, "unterminated_tag_syntax", "document_type", 0},
    {"<!DOCTYPE r [<!", XmlNode::kError, 15, 0, false, "unterminated_tag_syntax", "document_type", 0},
};

// Only the first token is compared, so its start is 0 for every row.
TEST(XmlTokenizer, FirstNodeOfEachKind)
{
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.text);
        const XmlToken token = TokenAt(c.text, 0);
        EXPECT_EQ(token.type, c.type);
        EXPECT_EQ(token.start, 0);
        EXPECT_EQ(token.length, c.length);
        // The name length and the empty flag are checked only for start and end tags.
        if (c.type == XmlNode::kElement || c.type == XmlNode::kEndTag) {
            EXPECT_EQ(token.nameLength, c.nameLength);
            EXPECT_EQ(token.empty, c.empty);
        }
        // A null error string is compared as "", so a row with "" demands that the token carries
        // no error record.
        EXPECT_STREQ(token.error ? token.error : "", c.error);
        EXPECT_STREQ(token.unterminatedType ? token.unterminatedType : "",
                     c.unterminatedType ? c.unterminatedType : "");
        // The offset is checked on error rows only; every row but the DOCTYPE one expects 0.
        if (c.type == XmlNode::kError) {
            EXPECT_EQ(token.errorOffset, c.errorOffset);
        }
    }
}

// Every node of every prefix of every case, each text in an exact-size heap copy: the tokenizer
// always advances, stays inside the text and never reads past it (AddressSanitizer watches).
TEST(XmlTokenizer, EveryPrefixIsTokenizedInsideItsBytes)
{
    // Every table text plus two whole documents, so tokens are also started at offsets other than
    // 0.
    std::vector<std::string> texts;
    for (const TokenCase& c : kTokenCases) {
        texts.push_back(c.text);
    }
    texts.push_back("<r a='1' b=\"2\" c=3><!--c--><?p?><![CDATA[d]]>t&amp;<e/></r>");
    texts.push_back("<!DOCTYPE r [<!ENTITY a \"b\"><!-- c -->]><r/>");
    for (const std::string& text : texts) {
        // Sizes run from 0 to the full length inclusive, so both the empty prefix and the complete
        // text are tokenized.
        for (std::size_t size = 0; size <= text.size(); ++size) {
            const std::string prefix = text.substr(0, size);
            SCOPED_TRACE(prefix);
            int pos = 0;
            int nodes = 0;
            for (;;) {
                const XmlToken token = TokenAt(prefix, pos);
                if (token.type == XmlNode::kEndOfDocument) {
                    // The end of the document may come only once every byte has been consumed. For
                    // example, the prefix "<a" gives one unterminated error token of length 2,
                    // then the end at position 2.
                    EXPECT_EQ(pos, static_cast<int>(size));
                    break;
                }
                // A zero-length token would leave pos unchanged and the loop would never end.
                ASSERT_GT(token.length, 0);
                ASSERT_LE(token.start + token.length, static_cast<int>(size));
                pos = token.start + token.length;
                // Each node takes at least one byte, so there can be no more nodes than bytes. The
                // bound stops a runaway loop even if the length checks were bypassed.
                ASSERT_LE(++nodes, static_cast<int>(size));
            }
        }
    }
}

TEST(XmlTokenizer, NodesFollowEachOtherThroughADocument)
{
    // Byte offsets: "<r>" 0–3, "a" 3–4, the comment 4–12, " " 12–13, "<b x='>'/>" 13–23, "</r>"
    // 23–27. The quoted ">" must not end the tag.
    const std::string text = "<r>a<!--c--> <b x='>'/></r>";
    const int expected[] = {XmlNode::kElement, XmlNode::kText, XmlNode::kComment, XmlNode::kWhitespace,
                            XmlNode::kElement, XmlNode::kEndTag, XmlNode::kEndOfDocument};
    int pos = 0;
    for (int type : expected) {
        const XmlToken token = TokenAt(text, pos);
        ASSERT_EQ(token.type, type) << "at " << pos;
        // The next node starts where this one ends, which is how a caller is expected to chain
        // calls.
        pos = token.start + token.length;
    }
    // After the end-of-document token, all 27 bytes have been consumed.
    EXPECT_EQ(pos, static_cast<int>(text.size()));
}

}  // namespace

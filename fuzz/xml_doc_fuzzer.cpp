// Arbitrary bytes as an XML document: the index must stay consistent, every element must be
// reached by the four navigation operations, no text may exceed its content, nothing may read
// outside the text (the input is copied into an allocation of exactly its size), and the
// verdict must agree with the fuzzer's own reading of the document (CheckVerdict).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/xml/xml_index_check.h"
#include "xml/code_page.h"
#include "xml/xml_doc.h"
#include "xml/xml_entities.h"
#include "xml/xml_tokenizer.h"

namespace {

void Fail(const std::string& what)
{
    std::fprintf(stderr, "xml_doc_fuzzer: %s\n", what.c_str());
    std::abort();
}

// The verdict is checked against the fuzzer's own reading of the document, never against the
// index flags that the parser derives it from:
//  1. Evidence. An empty text has no element and is ill-formed; any other ill-formed text has
//     at least one error record, and a well-formed one has none.
//  2. A document called well-formed, read through navigation and its bytes, has exactly one
//     top-level element, and every element reached either has an end tag "</" + the name of
//     its start tag + ... + ">" (no other ">" in it), or has none, a start tag ending in "/>"
//     and no content.
//  3. Its root element's bytes alone, without whatever stands before and after them, parse as
//     a well-formed document with the same tree and texts (offsets moved by the root's start).
//  4. The other direction, so that calling everything ill-formed cannot pass: from the tree
//     navigation read out of any input, the fuzzer writes a document well-formed by
//     construction (WriteWellFormed) and the parser must accept it and read the same tree back.
//  5. A parse of some other document in between does not change what the same text reads as.

// One element as navigation reaches it, in document order.
struct Node {
    int record = 0;
    int parent = -1;  // node number of the parent, -1 at the top level
    int depth = 1;
    std::string name;  // the bytes after "<" up to a blank, "/" or ">"
    std::string text;  // ElementText()
    bool endTag = false;
    bool hasChildren = false;
};

bool EndsTagName(char c)
{
    return IsXmlWhitespace(c) || c == '/' || c == '>';
}

std::string TagName(std::string_view tag, std::size_t from)
{
    std::size_t end = from;
    while (end < tag.size() && !EndsTagName(tag[end])) {
        ++end;
    }
    return std::string(tag.substr(from, end - from));
}

std::string_view StartTag(const CXmlDoc& doc, const ElemRecord& element)
{
    return doc.Doc().substr(static_cast<std::size_t>(element.start), static_cast<std::size_t>(element.StartTagLength()));
}

std::string_view EndTag(const CXmlDoc& doc, const ElemRecord& element)
{
    const int at = element.start + element.length - element.EndTagLength();
    return doc.Doc().substr(static_cast<std::size_t>(at), static_cast<std::size_t>(element.EndTagLength()));
}

// The tree as the four navigation operations reach it, from the start of the document.
std::vector<Node> ReadTree(CXmlDoc& doc)
{
    std::vector<int> visited;
    std::vector<std::string> texts;
    std::vector<int> parents;
    const std::string walkFault = WalkXmlDoc(doc, visited, &texts, &parents);
    if (!walkFault.empty()) {
        Fail(walkFault);
    }
    std::vector<Node> nodes(visited.size());
    // Node number of each record reached; records run from 1 to PosFree() - 1.
    std::vector<int> nodeOf(static_cast<std::size_t>(std::max(doc.PosFree(), 1)), -1);
    const auto reached = [&nodeOf](int record) -> int& {
        if (record <= 0 || static_cast<std::size_t>(record) >= nodeOf.size()) {
            Fail("navigation reached a record outside the index");
        }
        return nodeOf[static_cast<std::size_t>(record)];
    };
    for (std::size_t k = 0; k < visited.size(); ++k) {
        Node& node = nodes[k];
        node.record = visited[k];
        if (reached(node.record) >= 0) {
            Fail("navigation reached an element twice");
        }
        reached(node.record) = static_cast<int>(k);
        if (parents[k] != 0) {
            node.parent = reached(parents[k]);
            if (node.parent < 0) {
                Fail("navigation reached an element before its parent");
            }
            node.depth = nodes[static_cast<std::size_t>(node.parent)].depth + 1;
            nodes[static_cast<std::size_t>(node.parent)].hasChildren = true;
        }
        const ElemRecord& element = doc.Element(node.record);
        node.name = TagName(StartTag(doc, element), 1);
        node.text = texts[k];
        node.endTag = element.EndTagLength() > 0;
    }
    return nodes;
}

bool SameNode(const Node& a, const Node& b)
{
    return a.parent == b.parent && a.depth == b.depth && a.name == b.name && a.text == b.text &&
           a.endTag == b.endTag && a.hasChildren == b.hasChildren;
}

void CheckWellFormed(const CXmlDoc& doc, const std::vector<Node>& nodes)
{
    if (nodes.empty() || nodes[0].parent != -1 ||
        std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.parent == -1; }) != 1) {
        Fail("well-formed without exactly one top-level element");
    }
    for (const Node& node : nodes) {
        const ElemRecord& element = doc.Element(node.record);
        const std::string_view start = StartTag(doc, element);
        if (start.size() < 3 || start.front() != '<' || start.back() != '>' || node.name.empty()) {
            Fail("well-formed with a start tag that is none");
        }
        if (!node.endTag) {
            if (start[start.size() - 2] != '/' || element.length != element.StartTagLength() || node.hasChildren) {
                Fail("well-formed with an element that is neither empty nor ended: " + node.name);
            }
            continue;
        }
        const std::string_view end = EndTag(doc, element);
        if (end.size() < 3 || end.substr(0, 2) != "</" || end.find('>') != end.size() - 1) {
            Fail("well-formed with an end tag that is none");
        }
        if (TagName(end, 2) != node.name) {
            Fail("well-formed with the end tag of another element: " + node.name);
        }
    }
}

// The name in the written document: the element's own when it is a plain ASCII name.
std::string WrittenName(const std::string& name)
{
    const auto plain = [](char c, bool first) {
        return IsAsciiLetter(c) || c == '_' || c == ':' || (!first && ((c >= '0' && c <= '9') || c == '.' || c == '-'));
    };
    bool ok = !name.empty() && name.size() <= 64;
    for (std::size_t k = 0; ok && k < name.size(); ++k) {
        ok = plain(name[k], k == 0);
    }
    return ok ? name : "x";
}

// A text as the written document gives it back: bytes from 0x80 up become "?", so that no
// two-byte character can swallow the "&" of an escape.
std::string WrittenText(const std::string& text)
{
    std::string plain = text;
    for (char& c : plain) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            c = '?';
        }
    }
    return plain;
}

// The tree as a document that is well-formed by construction: one root "r" around every
// element; an element with children holds only them, a leaf holds its text escaped, and an
// element without an end tag is written "<name/>".
std::string WriteWellFormed(const std::vector<Node>& nodes)
{
    std::string out = "<r>";
    std::vector<std::string> open;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Node& node = nodes[k];
        while (open.size() >= static_cast<std::size_t>(node.depth)) {
            out += "</" + open.back() + ">";
            open.pop_back();
        }
        const std::string name = WrittenName(node.name);
        if (node.hasChildren) {
            out += "<" + name + ">";
            open.push_back(name);
        } else if (!node.endTag) {
            out += "<" + name + "/>";
        } else {
            out += "<" + name + ">";
            for (char c : WrittenText(node.text)) {
                out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
            }
            out += "</" + name + ">";
        }
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out + "</r>";
}

void CheckWrittenDocument(CXmlDoc& written, const std::vector<Node>& nodes)
{
    const std::string text = WriteWellFormed(nodes);
    if (!written.LoadFromString(text)) {
        Fail("a document written well-formed was refused: " + written.Result() + " in " + text);
    }
    if (!written.Result().empty()) {
        Fail("error records on a document written well-formed: " + written.Result());
    }
    const std::vector<Node> read = ReadTree(written);
    CheckWellFormed(written, read);
    if (read.size() != nodes.size() + 1) {
        Fail("the written document reads back another number of elements");
    }
    Node root;
    root.name = "r";
    root.endTag = true;
    root.hasChildren = !nodes.empty();
    if (!SameNode(read[0], root)) {
        Fail("the written document's root reads back otherwise");
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        Node expected = nodes[k];
        expected.parent = nodes[k].parent + 1;
        expected.depth = nodes[k].depth + 1;
        expected.name = WrittenName(nodes[k].name);
        expected.text = nodes[k].hasChildren ? "" : WrittenText(nodes[k].text);
        if (!SameNode(read[k + 1], expected)) {
            Fail("written element " + std::to_string(k) + " reads back otherwise");
        }
    }
}

// The root's bytes alone read as the same tree.
void CheckRootAlone(const CXmlDoc& doc, const std::vector<Node>& nodes)
{
    const ElemRecord& root = doc.Element(nodes[0].record);
    CXmlDoc alone(GbkCodePage());
    if (!alone.LoadFromString(doc.Doc().substr(static_cast<std::size_t>(root.start), static_cast<std::size_t>(root.length)))) {
        Fail("the root of a well-formed document is ill-formed alone: " + alone.Result());
    }
    const std::vector<Node> read = ReadTree(alone);
    if (read.size() != nodes.size()) {
        Fail("the root alone has another number of elements");
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const ElemRecord& was = doc.Element(nodes[k].record);
        const ElemRecord& is = alone.Element(read[k].record);
        if (!SameNode(read[k], nodes[k]) || is.start != was.start - root.start || is.length != was.length ||
            is.tagLengths != was.tagLengths) {
            Fail("element " + std::to_string(k) + " of the root alone reads otherwise");
        }
    }
}

// Checks 1 to 3; returns the tree read (the position is left at the end of the document).
std::vector<Node> CheckVerdict(CXmlDoc& doc, bool wellFormed, std::size_t size)
{
    const std::string& result = doc.Result();
    if (wellFormed && !result.empty()) {
        Fail("well-formed with error records: " + result);
    }
    if (!wellFormed && size > 0 && result.empty()) {
        Fail("ill-formed without an error record");
    }
    if (result.size() >= CXmlDoc::kResultLimit && result.rfind('<') >= CXmlDoc::kResultLimit) {
        Fail("error record added past the limit");
    }
    const std::vector<Node> nodes = ReadTree(doc);
    if (wellFormed) {
        CheckWellFormed(doc, nodes);
        CheckRootAlone(doc, nodes);
    }
    return nodes;
}

// Checks 4 and 5, both in the same document object.
void CheckWrittenAndReread(CXmlDoc& doc, const std::vector<Node>& nodes, bool wellFormed)
{
    const std::string text(doc.Doc());
    const std::string result = doc.Result();
    int deepest = 0;
    for (const Node& node : nodes) {
        deepest = std::max(deepest, node.depth);
    }
    if (deepest < kMaxElementLevel) {  // the written root adds a level
        CheckWrittenDocument(doc, nodes);
    }
    if (doc.LoadFromString(text) != wellFormed || doc.Result() != result) {
        Fail("the same text parsed again gives another verdict");
    }
    const std::vector<Node> again = ReadTree(doc);
    if (again.size() != nodes.size() ||
        !std::equal(again.begin(), again.end(), nodes.begin(),
                    [](const Node& a, const Node& b) { return a.record == b.record && SameNode(a, b); })) {
        Fail("the same text parsed again reads otherwise");
    }
}

void CheckTokens(const char* text, int size)
{
    int pos = 0;
    for (;;) {
        const XmlToken token = NextXmlToken(text, size, pos);
        if (token.type == XmlNode::kEndOfDocument) {
            break;
        }
        if (token.start != pos || token.length <= 0 || token.start + token.length > size) {
            Fail("token outside the text or not advancing");
        }
        pos = token.start + token.length;
    }
}

// Searches by name: each found element has that name's bytes right after its "<".
void SearchByNames(CXmlDoc& doc, const char* text, int size)
{
    const char* names[] = {"a", "ROOT", "version", "wopen", "\xd6\xd0"};
    for (const char* name : names) {
        while (doc.FindNextChild(name)) {
            const ElemRecord& child = doc.Element(doc.PosChild());
            const std::size_t length = std::strlen(name);
            const int nameAt = child.start + 1;
            if (nameAt + static_cast<long long>(length) > size) {
                Fail("found a name that does not fit the text");
            }
            bool same = true;
            for (std::size_t k = 0; k < length; ++k) {
                const char c = text[nameAt + static_cast<int>(k)];
                same = same && (c == name[k] || ((doc.DocFlags() & CXmlDoc::kCompareNoCase) != 0 &&
                                                 (c | 0x20) == (name[k] | 0x20)));
            }
            if (!same && !IsXmlWhitespace(text[nameAt])) {
                Fail(std::string("found an element not named ") + name);
            }
        }
        doc.EnterElement();  // the next name is searched one level down
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> text(new char[size]);
    if (size > 0) {
        std::memcpy(text.get(), data, size);
    }
    const int length = static_cast<int>(size);
    CheckTokens(text.get(), length);

    std::string decoded;
    DecodeEntities(text.get(), size, GbkCodePage(), decoded);
    if (decoded.size() > size) {
        Fail("decoded text longer than its source");
    }

    CXmlDoc doc(GbkCodePage());
    const bool wellFormed = doc.LoadFromString(std::string_view(text.get(), size));
    if (doc.Doc() != std::string_view(text.get(), size)) {
        Fail("document text differs from the input");
    }
    const std::string indexFault = CheckXmlIndex(doc);
    if (!indexFault.empty()) {
        Fail(indexFault);
    }
    const std::vector<Node> nodes = CheckVerdict(doc, wellFormed, size);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k].record != static_cast<int>(k) + 1) {
            Fail("navigation missed or repeated an element");
        }
    }
    if (static_cast<int>(nodes.size()) != (doc.PosFree() > 1 ? doc.PosFree() - 1 : 0)) {
        Fail("navigation did not reach every element");
    }
    CheckWrittenAndReread(doc, nodes, wellFormed);

    doc.SetDocFlags(size % 2 == 0 ? 0 : CXmlDoc::kCompareNoCase);
    doc.LoadFromString(std::string_view(text.get(), size));
    SearchByNames(doc, text.get(), length);
    return 0;
}

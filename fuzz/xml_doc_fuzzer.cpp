// Arbitrary bytes as an XML document: the index must stay consistent, every element must be
// reached by the four navigation operations, no text may exceed its content, and nothing may
// read outside the text (the input is copied into an allocation of exactly its size).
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

void CheckVerdict(const CXmlDoc& doc, bool wellFormed)
{
    bool expected = false;
    if (doc.PosFree() > 1) {
        const ElemRecord& document = doc.Element(0);
        expected = (document.flags & ElemFlag::kIllFormed) == 0 && document.firstChild != 0 &&
                   doc.Element(document.firstChild).next == 0;
    }
    if (wellFormed != expected) {
        Fail("verdict does not follow the index");
    }
    const std::string& result = doc.Result();
    if (wellFormed && !result.empty()) {
        Fail("well-formed with error records: " + result);
    }
    if (result.size() >= CXmlDoc::kResultLimit && result.rfind('<') >= CXmlDoc::kResultLimit) {
        Fail("error record added past the limit");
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
    CheckVerdict(doc, wellFormed);
    const std::string indexFault = CheckXmlIndex(doc);
    if (!indexFault.empty()) {
        Fail(indexFault);
    }
    std::vector<int> visited;
    const std::string walkFault = WalkXmlDoc(doc, visited);
    if (!walkFault.empty()) {
        Fail(walkFault);
    }
    for (std::size_t k = 0; k < visited.size(); ++k) {
        if (visited[k] != static_cast<int>(k) + 1) {
            Fail("navigation missed or repeated an element");
        }
    }
    if (static_cast<int>(visited.size()) != (doc.PosFree() > 1 ? doc.PosFree() - 1 : 0)) {
        Fail("navigation did not reach every element");
    }

    doc.SetDocFlags(size % 2 == 0 ? 0 : CXmlDoc::kCompareNoCase);
    doc.LoadFromString(std::string_view(text.get(), size));
    SearchByNames(doc, text.get(), length);
    return 0;
}

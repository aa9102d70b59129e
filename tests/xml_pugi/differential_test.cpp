// The same documents read by CXmlDoc and by pugixml: on well-formed ones both see the same
// elements, nesting, names, attributes and decoded texts; ill-formed ones both refuse.
// The documents are written in UTF-8; CXmlDoc reads their GBK form, as the program does after
// its download, and pugixml's UTF-8 results are turned into GBK for the comparison.
#include <gtest/gtest.h>
#include <iconv.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "tests/xml/xml_generated_documents.h"
#include "tests/xml/xml_index_check.h"
#include "xml/code_page.h"
#include "xml/xml_doc.h"
#include "xml/xml_entities.h"

namespace {

std::string Utf8ToGbk(const std::string& utf8)
{
    // The whole text is converted in one iconv call.
    iconv_t converter = iconv_open("GBK", "UTF-8");
    // For every character in these tests, GBK needs no more bytes than UTF-8, so the input size
    // plus one byte is room enough.
    std::string out(utf8.size() + 1, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dest = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &dest, &outLeft);
    iconv_close(converter);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << "no GBK form: " << utf8;
    // Keeps only the bytes written. On failure this is the part converted before the stop.
    out.resize(out.size() - outLeft);
    return out;
}

struct Attribute {
    std::string name, value;
    // Name and value are compared as GBK bytes after decoding.
    bool operator==(const Attribute& o) const { return name == o.name && value == o.value; }
};

struct ElementView {
    int depth = 0;
    std::string name;
    std::vector<Attribute> attributes;
    std::string text;
    bool operator==(const ElementView& o) const
    {
        // depth, name, attributes in order, and text must all agree.
        return depth == o.depth && name == o.name && attributes == o.attributes && text == o.text;
    }
};

// Lets gtest print a differing element readably.
std::ostream& operator<<(std::ostream& os, const ElementView& e)
{
    os << e.depth << " <" << e.name;
    for (const Attribute& a : e.attributes) {
        os << " " << a.name << "=[" << a.value << "]";
    }
    return os << "> [" << e.text << "]";
}

bool IsBlank(const std::string& s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The start tag's name and attributes, read from its bytes.
void ReadStartTag(std::string_view tag, ElementView& view)
{
    // Starts after "<". The name runs to whitespace, "/" or ">".
    std::size_t i = 1;
    while (i < tag.size() && tag[i] != '/' && tag[i] != '>' && !IsXmlWhitespace(tag[i])) {
        view.name += tag[i++];
    }
    for (;;) {
        while (i < tag.size() && IsXmlWhitespace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') {
            return;
        }
        Attribute a;
        // The attribute name runs to "=" or whitespace. The loop after it skips any mix of "=" and
        // whitespace, as in "x = \"v\"".
        while (i < tag.size() && tag[i] != '=' && !IsXmlWhitespace(tag[i])) {
            a.name += tag[i++];
        }
        while (i < tag.size() && (tag[i] == '=' || IsXmlWhitespace(tag[i]))) {
            ++i;
        }
        // The value is the text between this quote and the next one of the same kind, so "a>b" in
        // x="a>b" stays whole. It is decoded like element text.
        const char quote = tag[i];
        const std::size_t close = tag.find(quote, i + 1);
        const std::string_view raw = tag.substr(i + 1, close - i - 1);
        DecodeEntities(raw.data(), raw.size(), GbkCodePage(), a.value);
        view.attributes.push_back(a);
        i = close + 1;
    }
}

std::vector<ElementView> ReadWithXmlDoc(const std::string& gbk, bool& wellFormed)
{
    CXmlDoc doc(GbkCodePage());
    // The index check and the walk run even on ill-formed input, so a refused document must still
    // leave a consistent index.
    wellFormed = doc.LoadFromString(gbk);
    std::vector<int> visited;
    std::vector<std::string> texts;
    EXPECT_EQ(CheckXmlIndex(doc), "");
    EXPECT_EQ(WalkXmlDoc(doc, visited, &texts), "");
    std::vector<ElementView> views;
    for (std::size_t k = 0; k < visited.size(); ++k) {
        const ElemRecord& r = doc.Element(visited[k]);
        ElementView view;
        // Top-level elements have level 1, the same as the depth the peer walk starts from.
        view.depth = r.Level();
        // The start tag's bytes are read straight from the loaded text, using the record's offset
        // and start-tag length.
        ReadStartTag(doc.Doc().substr(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.StartTagLength())),
                     view);
        view.text = texts[k];
        views.push_back(view);
    }
    return views;
}

// The text rule of CXmlDoc in terms of the peer's nodes: nothing when there are child
// elements; the whole content when it holds no markup; otherwise the texts that are not
// blank and the CDATA sections.
std::string PeerText(const pugi::xml_node& node)
{
    std::string text;
    // Counts comments, processing instructions, CDATA and declarations. Any element child makes
    // the text "" at once.
    int markup = 0;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            return "";
        }
        if (child.type() != pugi::node_pcdata) {
            ++markup;
        }
    }
    for (pugi::xml_node child : node.children()) {
        const std::string value = child.value();
        // CDATA always counts. Character data counts when the content holds no markup at all, or
        // when it is not blank: "<r> <!--x--> </r>" gives "", while "<r>  </r>" gives two spaces.
        if (child.type() == pugi::node_cdata || (child.type() == pugi::node_pcdata && (markup == 0 || !IsBlank(value)))) {
            text += value;
        }
    }
    return Utf8ToGbk(text);
}

void ReadPeerElement(const pugi::xml_node& node, int depth, std::vector<ElementView>& views)
{
    ElementView view;
    view.depth = depth;
    view.name = Utf8ToGbk(node.name());
    for (pugi::xml_attribute a : node.attributes()) {
        view.attributes.push_back(Attribute{Utf8ToGbk(a.name()), Utf8ToGbk(a.value())});
    }
    view.text = PeerText(node);
    views.push_back(view);
    // Only element children are visited, in document order at depth+1, matching the depth-first
    // order of WalkXmlDoc.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            ReadPeerElement(child, depth + 1, views);
        }
    }
}

// parse_ws_pcdata keeps blank text nodes, and the comment, PI and declaration flags keep those
// nodes so PeerText can count them as markup. These flags replace pugixml's defaults, so line-end
// and attribute-whitespace conversion stay off.
constexpr unsigned kPeerFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                                pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;

std::vector<ElementView> ReadWithPeer(const std::string& utf8, bool& ok)
{
    pugi::xml_document doc;
    ok = doc.load_buffer(utf8.data(), utf8.size(), kPeerFlags, pugi::encoding_utf8).status == pugi::status_ok;
    std::vector<ElementView> views;
    if (ok) {
        // Only element children of the document give views, each starting at depth 1.
        for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                ReadPeerElement(child, 1, views);
            }
        }
    }
    return views;
}

void ExpectSameReading(const std::string& utf8)
{
    bool peerOk = false;
    bool wellFormed = false;
    const std::vector<ElementView> peer = ReadWithPeer(utf8, peerOk);
    // Both readers get the same document, pugixml in UTF-8 and CXmlDoc in its GBK form.
    const std::vector<ElementView> ours = ReadWithXmlDoc(Utf8ToGbk(utf8), wellFormed);
    ASSERT_TRUE(peerOk);
    EXPECT_TRUE(wellFormed);
    // The sizes must match before the loop, or indexing past the shorter list would follow.
    ASSERT_EQ(ours.size(), peer.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i], peer[i]) << "element " << i;
    }
}

const char* const kHandWritten[] = {
    "<r/>",
    u8"<ROOT><version>3.53</version><message>新版本 &amp; 更多</message><wopen><a>u1</a><b>u2</b></wopen></ROOT>",
    "<?xml version=\"1.0\"?>\n<!-- c -->\n<r a='1' b=\"&lt;2&gt;\">\n  <c>x<!--n-->y</c>\n  <d><![CDATA[<&>]]></d>\n</r>\n",
    "<r>  </r>",
    "<r> <!--x--> </r>",
    "<r><a x=\"a>b\" y='\"'/><b>&#20013;&#x4E2D;&#65;</b></r>",
    u8"<中文 属性=\"值\">文字</中文>",
    "<r><a>t<b/>u</a><c/></r>",
    "<r><?pi x?>t</r>",
};

TEST(XmlDifferential, HandWrittenWellFormedDocuments)
{
    for (const char* text : kHandWritten) {
        SCOPED_TRACE(text);
        ExpectSameReading(text);
    }
}

TEST(XmlDifferential, GeneratedWellFormedDocuments)
{
    // Seed n gives a budget of 1 + n % 60 elements and a depth limit of 1 + n % 9.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        xmlgen::Generator generator(seed);
        const std::string text = generator.Document(1 + static_cast<int>(seed % 60), 1 + static_cast<int>(seed % 9));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
        ExpectSameReading(text);
        // Stops at the first seed with a fatal failure, so one bad seed does not flood the log.
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(XmlDifferential, ShapedBenchmarkDocuments)
{
    for (xmlgen::Shape shape : {xmlgen::Shape::ConfigLike, xmlgen::Shape::DeepNesting, xmlgen::Shape::AttributeHeavy,
                                xmlgen::Shape::TextHeavy}) {
        SCOPED_TRACE(static_cast<int>(shape));
        ExpectSameReading(xmlgen::ShapedDocument(shape, 100000));
    }
}

// Empty or blank text, unclosed or mismatched elements, names differing only in case, and nodes
// cut off by the end of the text.
const char* const kIllFormed[] = {
    "",
    "   ",
    "<r>",
    "<r><a></r>",
    "<r></a></r>",
    "<a></A>",
    "<r><!-- x</r>",
    "<r><1/></r>",
    "<r><![CDATA[x</r>",
    "<r><!X></r>",
    "<r a='1></r>",
    "<r/><",
    "<r><a></b></r>",
};

TEST(XmlDifferential, IllFormedDocumentsAreRefusedByBoth)
{
    for (const char* text : kIllFormed) {
        SCOPED_TRACE(text);
        bool peerOk = true;
        // Both flags start true, so only the readers' own answers can make the expectations pass.
        bool wellFormed = true;
        ReadWithPeer(text, peerOk);
        // The texts are plain ASCII, so their GBK and UTF-8 bytes are the same and no conversion
        // is needed.
        ReadWithXmlDoc(text, wellFormed);
        EXPECT_FALSE(peerOk);
        EXPECT_FALSE(wellFormed);
    }
}

}  // namespace

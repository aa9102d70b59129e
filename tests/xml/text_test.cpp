// Element texts and character references. The documents are GBK (the sources are compiled to
// GBK), and the decoding is checked against the GBK code page on every platform.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xml/code_page.h"
#include "xml/xml_doc.h"
#include "xml/xml_entities.h"

namespace {

struct TextCase {
    const char* content;  // between <r> and </r>
    const char* text;
};

const TextCase kTextCases[] = {
    {"plain", "plain"},
    {"  ", "  "},                                  // no markup: the whole content
    {" <!--c--> ", ""},                            // whitespace nodes around markup give nothing
    {"x<!--c-->y", "xy"},
    {" x <!--c--> y ", " x  y "},
    {"a<?pi x?>b", "ab"},
    {"a<![CDATA[<&amp;>]]>b", "a<&amp;>b"},        // CDATA is taken as it is
    {"<![C]]>", ""},
    {"a</q>b", "ab"},                              // a lone end tag inside gives nothing
    {"中文", "中文"},
    // references: single pass, XML and HTML names, numbers
    {"a &amp;lt; b", "a &lt; b"},
    {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
    {"&#65;&#x41;&#X41;&#x0041;", "AAAA"},
    {"&#20013;&#x4E2D;&#x4e2d;", "中中中"},
    {"&#0020013;", "中"},                          // eight characters: the longest name
    {"&#00020013;", "&#00020013;"},                // ";" past the look-ahead
    {"&Alpha;&alpha;", "Αα"},                      // names keep their case
    {"&ALPHA;&Amp;", "&ALPHA;&Amp;"},
    {"&euro;&#x20AC;", "\x80\x80"},
    {"&nbsp;", "&nbsp;"},                          // U+00A0 has no GBK form
    {"&Agrave;", "&Agrave;"},                      // no look-alike "A" either
    {"&#x10000;&#128512;", "&#x10000;&#128512;"},  // beyond the basic plane: no GBK form
    {"&#xD800;&#x110000;&#0;", "&#xD800;&#x110000;&#0;"},
    {"&#;&#x;&#12a;&#xG1;&nosuch;", "&#;&#x;&#12a;&#xG1;&nosuch;"},
    {"a&b; & c", "a&b; & c"},
    {"&a\xd6\xd0;", "&a\xd6\xd0;"},                // a byte from 0x80 up ends the look-ahead
    {"\x81&amp;", "\x81&amp;"},                    // a lead byte takes the next byte with it
    {"&amp", "&amp"},
    {"&", "&"},
    {"\xd6", "\xd6"},                              // a lead byte as the last byte
};

TEST(XmlText, ElementTextOfEachContent)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.content);
        CXmlDoc doc(GbkCodePage());
        doc.LoadFromString(std::string("<r>") + c.content + "</r>");
        ASSERT_TRUE(doc.FindNextElement("r"));
        EXPECT_EQ(doc.ElementText(), c.text);
    }
}

TEST(XmlText, EmptyTextWithoutContentOrWithChildElements)
{
    for (const char* text : {"<r/>", "<r></r>", "<r>text<c/>more</r>", "<r><c>x</c></r>", "<r>x"}) {
        SCOPED_TRACE(text);
        CXmlDoc doc;
        doc.LoadFromString(text);
        ASSERT_TRUE(doc.FindNextElement());
        EXPECT_EQ(doc.ElementText(), "");
    }
    CXmlDoc doc;
    EXPECT_EQ(doc.ElementText(), "");  // no current element
}

// Every decoded piece, fed in an exact-size heap copy: the decoder never reads past the text.
TEST(XmlText, DecodingStaysInsideTheText)
{
    for (const TextCase& c : kTextCases) {
        const std::string content = c.content;
        for (std::size_t size = 0; size <= content.size(); ++size) {
            std::unique_ptr<char[]> copy(new char[size]);
            std::memcpy(copy.get(), content.data(), size);
            std::string out;
            DecodeEntities(copy.get(), size, GbkCodePage(), out);
            EXPECT_LE(out.size(), size) << content.substr(0, size);
        }
    }
}

// Records what it is asked to convert; answers with `answer` bytes of "U", or refuses.
class RecordingCodePage : public CodePageService {
public:
    explicit RecordingCodePage(int answer) : answer_(answer) {}
    bool IsLeadByte(unsigned char) const override { return false; }
    int FromUtf16(const char16_t* units, int count, char*out, int capacity) const override
    {
        asked.assign(units, units + count);
        if (answer_ > capacity) {
            return 0;
        }
        std::memset(out, 'U', static_cast<std::size_t>(answer_));
        return answer_;
    }
    mutable std::u16string asked;

private:
    int answer_;
};

struct Utf16Case {
    const char* reference;
    std::u16string units;
};

TEST(XmlText, CodePointsBecomeUtf16WithSurrogatePairs)
{
    const Utf16Case cases[] = {
        {"&#x41;", u"\x0041"},
        {"&#xFFFF;", u"\xFFFF"},
        {"&#x10000;", u"\xD800\xDC00"},
        {"&#x1F600;", u"\xD83D\xDE00"},
        {"&#x10FFFF;", u"\xDBFF\xDFFF"},
        {"&thetasym;", u"\x03D1"},
        {"&hArr;", u"\x21D4"},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.reference);
        RecordingCodePage codePage(1);
        std::string out;
        DecodeEntities(c.reference, std::strlen(c.reference), codePage, out);
        EXPECT_EQ(codePage.asked, c.units);
        EXPECT_EQ(out, "U");
    }
}

TEST(XmlText, RefusedOrOverlongConversionsKeepTheReference)
{
    for (int answer : {0, 5}) {  // refused; five bytes for a four-byte reference
        RecordingCodePage codePage(answer);
        std::string out;
        DecodeEntities("&lt;&#x4E2D;", 12, codePage, out);
        EXPECT_EQ(out, answer == 0 ? "&lt;&#x4E2D;" : "&lt;UUUUU");
    }
}

TEST(XmlText, GbkCodePageService)
{
    const CodePageService& gbk = GbkCodePage();
    EXPECT_TRUE(gbk.IsLeadByte(0x81));
    EXPECT_TRUE(gbk.IsLeadByte(0xD6));
    EXPECT_TRUE(gbk.IsLeadByte(0xFE));
    EXPECT_FALSE(gbk.IsLeadByte(0x80));
    EXPECT_FALSE(gbk.IsLeadByte(0xFF));
    EXPECT_FALSE(gbk.IsLeadByte('&'));
    struct {
        std::u16string units;
        std::string bytes;  // "" = refused
    } cases[] = {
        {u"A", "A"},
        {u"\x4E2D", "\xD6\xD0"},
        {u"\x03B1", "\xA6\xC1"},
        {u"\x20AC", "\x80"},
        {u"\x00C0", ""},
        {u"\xD800", ""},
        {u"\xD840\xDC00", ""},  // U+20000
    };
    for (const auto& c : cases) {
        char out[5];
        const int n = gbk.FromUtf16(c.units.data(), static_cast<int>(c.units.size()), out, sizeof out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.bytes) << static_cast<int>(c.units[0]);
    }
    char one[1];
    const char16_t zhong = 0x4E2D;
    EXPECT_EQ(gbk.FromUtf16(&zhong, 1, one, 1), 0);  // no room
}

TEST(XmlEntities, TableHoldsTheHtmlNamesAndApos)
{
    ASSERT_EQ(kNamedEntityCount, 253u);
    std::set<std::string> names;
    std::set<std::string> lowered;
    for (std::size_t i = 0; i < kNamedEntityCount; ++i) {
        const std::string name = kNamedEntities[i].name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(LookupNamedEntity(name), kNamedEntities[i].codePoint) << name;
        std::string low = name;
        for (char& ch : low) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        lowered.insert(low);
    }
    EXPECT_EQ(names.size() - lowered.size(), 64u);  // names that exist in two cases
}

TEST(XmlEntities, KnownCodePoints)
{
    const NamedEntity known[] = {
        {"nbsp", 0xA0}, {"copy", 0xA9}, {"Agrave", 0xC0}, {"agrave", 0xE0}, {"times", 0xD7},
        {"szlig", 0xDF}, {"yuml", 0xFF}, {"Yuml", 0x178}, {"fnof", 0x192}, {"Alpha", 0x391},
        {"Omega", 0x3A9}, {"alpha", 0x3B1}, {"sigmaf", 0x3C2}, {"omega", 0x3C9}, {"piv", 0x3D6},
        {"mdash", 0x2014}, {"dagger", 0x2020}, {"Dagger", 0x2021}, {"euro", 0x20AC}, {"trade", 0x2122},
        {"rArr", 0x21D2}, {"rarr", 0x2192}, {"forall", 0x2200}, {"sdot", 0x22C5}, {"lang", 0x2329},
        {"loz", 0x25CA}, {"diams", 0x2666}, {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    };
    for (const NamedEntity& e : known) {
        EXPECT_EQ(LookupNamedEntity(e.name), e.codePoint) << e.name;
    }
    for (const char* unknown : {"", "AMP", "Lt", "ALPHA", "agrav", "agravee", "#65", "nbsp;"}) {
        EXPECT_EQ(LookupNamedEntity(unknown), 0u) << unknown;
    }
}

}  // namespace

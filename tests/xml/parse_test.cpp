/*
 * Tests LoadFromString: the well-formed verdict, the error records appended to Result, and the
 * element records it builds. Ill-formed input covers unended elements, whose children are handed
 * to their parent, lone end tags, syntax errors and the limits of the record fields. After every
 * load CheckXmlIndex must find the index sound, and for prefixes WalkXmlDoc must reach each record
 * once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/xml/xml_index_check.h"
#include "xml/xml_doc.h"

namespace {

struct ParseCase {
    const char* text;
    bool wellFormed;
    const char* result;  // the exact error records
};

// Offsets count bytes from the start of the text. offset2 is one past the "<" of the end tag that
// left the element unended, or the text length when the text ended. In "<r><a><b/></r>", "</r>" is
// at 10, so offset2 is 11.
const ParseCase kParseCases[] = {
    {"", false, ""},
    {" \r\n\t", false, "<no_root_element/>"},
    {"just text", false, "<no_root_element/>"},
    {"<!-- only a comment -->", false, "<no_root_element/>"},
    {"<a/>", true, ""},
    {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<r>x</r>\n<!-- end -->", true, ""},
    {"<r><![CDATA[</r>]]></r>", true, ""},
    {"<r a='</r>'><b c=\"<x>\"/></r>", true, ""},
    {"<\xd6\xd0>x</\xd6\xd0>", true, ""},
    {"<a></a><b/>", false, "<root_has_sibling/>"},
    {"<r><a><b/></r>", false, "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"11\"/>"},
    {"<r></x></r>", false, "<lone_end_tag tagname=\"x\" offset=\"3\"/>"},
    {"<a></A>", false,
     "<lone_end_tag tagname=\"A\" offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"7\"/>"},
    {"<a><b></a></b>", false,
     "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/><lone_end_tag tagname=\"b\" offset=\"10\"/>"},
    {"<a><b>", false,
     "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"6\"/>"
     "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/><root_has_sibling/>"},
    {"<r><!-- x", false,
     "<unterminated_tag_syntax type=\"comment\" offset=\"3\"/>"
     "<unended_start_tag tagname=\"r\" offset=\"0\" offset2=\"9\"/>"},
    {"<r><a x='", false,
     "<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"
     "<unended_start_tag tagname=\"r\" offset=\"0\" offset2=\"9\"/>"},
    {"<r/><", false, "<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
    {"<r><1></r>", false, "<first_tag_syntax offset=\"3\"/>"},
    {"<r><!-x></r>", false, "<comment_tag_syntax offset=\"3\"/>"},
    {"<r><![X]]></r>", false, "<cdata_section_syntax offset=\"3\"/>"},
    {"<!DOCTYPE r [<!X>]><r/>", false, "<doctype_tag_syntax offset=\"13\"/>"},
    {"<r><!Y></r>", false, "<exclamation_tag_syntax offset=\"3\"/>"},
    // end tags that do not close the innermost element, before and after elements opened later
    {"<a><b><c></x></b></y></a>", false,
     "<lone_end_tag tagname=\"x\" offset=\"9\"/><unended_start_tag tagname=\"c\" offset=\"6\" offset2=\"14\"/>"
     "<lone_end_tag tagname=\"y\" offset=\"17\"/>"},
    {"<a><a><b></a></a>", false, "<unended_start_tag tagname=\"b\" offset=\"6\" offset2=\"10\"/>"},
    {"<a><b></x><c></a>", false,
     "<lone_end_tag tagname=\"x\" offset=\"6\"/><unended_start_tag tagname=\"c\" offset=\"10\" offset2=\"14\"/>"
     "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"14\"/>"},
    {"<a><b></x></b><b></c></b></a>", false,
     "<lone_end_tag tagname=\"x\" offset=\"6\"/><lone_end_tag tagname=\"c\" offset=\"17\"/>"},
    // names in the records are escaped
    {"<r></a&\"'<b></r>", false, "<lone_end_tag tagname=\"a&amp;&quot;&apos;&lt;b\" offset=\"3\"/>"},
    {"<a&b><c/>", false, "<unended_start_tag tagname=\"a&amp;b\" offset=\"0\" offset2=\"9\"/><root_has_sibling/>"},
};

// Every case is checked for its verdict and its exact records. The text must stay unchanged in
// Doc, and all three positions must be 0 after loading.
TEST(XmlParse, VerdictsAndErrorRecords)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        CXmlDoc doc;
        EXPECT_EQ(doc.LoadFromString(c.text), c.wellFormed);
        EXPECT_EQ(doc.Result(), c.result);
        EXPECT_EQ(doc.Doc(), c.text);
        EXPECT_EQ(CheckXmlIndex(doc), "");
        EXPECT_EQ(doc.Pos() + doc.PosParent() + doc.PosChild(), 0);
    }
}

// Each load replaces the text, index and Result. A null pointer fails and leaves an empty text
// with nothing to find.
TEST(XmlParse, EachLoadReplacesTheLastOne)
{
    CXmlDoc doc;
    EXPECT_FALSE(doc.LoadFromString("<a><b>"));
    EXPECT_NE(doc.Result(), "");
    EXPECT_TRUE(doc.LoadFromString(std::string("<x/>")));
    EXPECT_EQ(doc.Result(), "");
    // Record 0 for the document plus the one for "x".
    EXPECT_EQ(doc.PosFree(), 2);
    EXPECT_FALSE(doc.LoadFromString(static_cast<const char*>(nullptr)));
    EXPECT_EQ(doc.Doc(), "");
    EXPECT_FALSE(doc.FindNextElement());
}

// Every prefix of some documents, each from a buffer of exactly its size without a
// terminator: the text ends inside every kind of node, and the index stays sound.
TEST(XmlParse, EveryPrefixFromAnExactSizeBuffer)
{
    // The first text is well-formed only when whole and starts with "<?". The second is ill-formed
    // everywhere, so text[1] == '?' picks out the one text whose full length may load well-formed.
    const char* const texts[] = {
        "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]><r a=\"1\" b='>'><c>t&amp;&#x4E2D;</c>"
        "<!-- c --><![CDATA[d]]><e/><f x=1 />\xd6\xd0</r>",
        "<r><a><b></a></x><1><!-x><![X]]><!Y></r><s/>",
    };
    for (const char* full : texts) {
        const std::string text = full;
        for (std::size_t size = 0; size <= text.size(); ++size) {
            // The buffer has exactly size bytes and no terminator, so only the length bounds the
            // parse; size 0 still allocates an empty array.
            std::unique_ptr<char[]> buffer(new char[size]);
            std::memcpy(buffer.get(), text.data(), size);
            SCOPED_TRACE(text.substr(0, size));
            CXmlDoc doc;
            const bool wellFormed = doc.LoadFromString(std::string_view(buffer.get(), size));
            EXPECT_EQ(wellFormed, size == text.size() && text[1] == '?');
            ASSERT_EQ(CheckXmlIndex(doc), "");
            std::vector<int> visited;
            ASSERT_EQ(WalkXmlDoc(doc, visited), "");
            // The walk must reach every element record once, all of them except record 0.
            EXPECT_EQ(static_cast<int>(visited.size()), doc.PosFree() - 1);
        }
    }
}

TEST(XmlParse, ReloadingPartsOfItsOwnText)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString("<r><abc/></r>"));
    EXPECT_TRUE(doc.LoadFromString(doc.Doc()));                // same size: the block is used again
    EXPECT_EQ(doc.Doc(), "<r><abc/></r>");
    EXPECT_TRUE(doc.LoadFromString(doc.Doc().substr(3, 6)));  // a new block, copied from the old one
    EXPECT_EQ(doc.Doc(), "<abc/>");
    // The index was rebuilt for "<abc/>": record 0 plus one element.
    EXPECT_EQ(doc.PosFree(), 2);
}

TEST(XmlParse, StreamingModesRefuseToLoad)
{
    // With either file mode set, loading fails before touching the loaded text.
    for (int mode : {CXmlDoc::kReadFileMode, CXmlDoc::kWriteFileMode}) {
        CXmlDoc doc;
        ASSERT_TRUE(doc.LoadFromString("<a/>"));
        doc.SetDocFlags(mode);
        EXPECT_FALSE(doc.LoadFromString("<b/>"));
        EXPECT_EQ(doc.Doc(), "<a/>");  // nothing changed
    }
}

// The bits field holds the flags without the level bits, which are checked apart through Level().
struct RecordFields {
    int start, length, startTag, endTag, level;
    std::uint32_t bits;
    int parent, firstChild, next, prev;
};

// Entry 0 of expected only fills the slot of record 0 and is not compared.
void ExpectRecords(const CXmlDoc& doc, const std::vector<RecordFields>& expected)
{
    ASSERT_EQ(doc.PosFree(), static_cast<int>(expected.size()));
    for (std::size_t i = 1; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const ElemRecord& r = doc.Element(static_cast<int>(i));
        const RecordFields& e = expected[i];
        EXPECT_EQ(r.start, e.start);
        EXPECT_EQ(r.length, e.length);
        EXPECT_EQ(r.StartTagLength(), e.startTag);
        EXPECT_EQ(r.EndTagLength(), e.endTag);
        EXPECT_EQ(r.Level(), e.level);
        EXPECT_EQ(r.flags & ~ElemFlag::kLevelMask, e.bits);
        EXPECT_EQ(r.parent, e.parent);
        EXPECT_EQ(r.firstChild, e.firstChild);
        EXPECT_EQ(r.next, e.next);
        EXPECT_EQ(r.prev, e.prev);
    }
}

// r spans 26 bytes. a's prev is 4, the last sibling, so prev is circular while next ends at 0, and
// r, as an only child, has prev 1, itself. b is a 4-byte empty tag with no end tag, and c starts
// at 15.
TEST(XmlParse, RecordsOfAWellFormedDocument)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString("<r><a>t</a><b/><c></c></r>"));
    const std::uint32_t first = ElemFlag::kFirstChild;
    ExpectRecords(doc, {
        {},
        {0, 26, 3, 4, 1, first, 0, 2, 0, 1},
        {3, 8, 3, 4, 2, first, 1, 0, 3, 4},
        {11, 4, 4, 0, 2, 0, 1, 0, 4, 2},
        {15, 7, 3, 4, 2, 0, 1, 0, 0, 3},
    });
    EXPECT_EQ(doc.Element(0).length, 26);
    EXPECT_EQ(doc.Element(0).firstChild, 1);
    EXPECT_EQ(doc.Element(0).flags, 0u);
}

// The unended a keeps only its 3-byte start tag and no children. b and c become r's children at
// level 2, after a in order, and the document record is marked ill-formed.
TEST(XmlParse, UnendedElementHandsItsChildrenToItsParent)
{
    CXmlDoc doc;
    // <r>0 <a>3 <b/>6 <c>10 x13 </c>14 </r>18
    EXPECT_FALSE(doc.LoadFromString("<r><a><b/><c>x</c></r>"));
    EXPECT_EQ(doc.Result(), "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"19\"/>");
    const std::uint32_t first = ElemFlag::kFirstChild;
    ExpectRecords(doc, {
        {},
        {0, 22, 3, 4, 1, first, 0, 2, 0, 1},
        {3, 3, 3, 0, 2, first | ElemFlag::kUnended, 1, 0, 3, 4},
        {6, 4, 4, 0, 2, 0, 1, 0, 4, 2},
        {10, 8, 3, 4, 2, 0, 1, 0, 0, 3},
    });
    EXPECT_EQ(doc.Element(0).flags & ElemFlag::kIllFormed, ElemFlag::kIllFormed);
}

// The three unended elements are reported innermost first. All six records become r's children at
// level 2 in text order: a 2, p 3, b 4, q 5, c 6, s 7.
TEST(XmlParse, NestedUnendedElementsFlattenInDocumentOrder)
{
    CXmlDoc doc;
    // <r>0 <a>3 <p/>6 <b>10 <q/>13 <c>17 <s/>20 </r>24
    EXPECT_FALSE(doc.LoadFromString("<r><a><p/><b><q/><c><s/></r>"));
    EXPECT_EQ(doc.Result(),
              "<unended_start_tag tagname=\"c\" offset=\"17\" offset2=\"25\"/>"
              "<unended_start_tag tagname=\"b\" offset=\"10\" offset2=\"25\"/>"
              "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"25\"/>");
    ASSERT_EQ(CheckXmlIndex(doc), "");
    std::vector<int> children;
    for (int i = doc.Element(1).firstChild; i != 0; i = doc.Element(i).next) {
        children.push_back(i);
        EXPECT_EQ(doc.Element(i).Level(), 2);
    }
    EXPECT_EQ(children, (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

// The bad tag sits inside a, but a is unended, so the content error is set on r instead.
TEST(XmlParse, ContentErrorFlagMovesToTheParentOfAnUnendedElement)
{
    CXmlDoc doc;
    EXPECT_FALSE(doc.LoadFromString("<r><a><1></r>"));
    EXPECT_EQ(doc.Element(1).flags & ElemFlag::kContentError, ElemFlag::kContentError);
    EXPECT_EQ(doc.Element(2).flags & ElemFlag::kContentError, 0u);
    EXPECT_EQ(doc.Element(0).flags & ElemFlag::kIllFormed, ElemFlag::kIllFormed);

    EXPECT_FALSE(doc.LoadFromString("<r><a/></x></r>"));  // a lone end tag marks the open element
    EXPECT_EQ(doc.Element(1).flags & ElemFlag::kContentError, ElemFlag::kContentError);
    EXPECT_EQ(doc.Element(2).flags & ElemFlag::kContentError, 0u);
}

// Records are added only while Result is below kResultLimit; a record begun below it is written
// whole, so the text may end past the limit.
TEST(XmlParse, ErrorRecordsStopAtAThousandCharacters)
{
    std::string text = "<r>";
    for (int i = 0; i < 200; ++i) {
        text += "</x>";
    }
    text += "</r>";
    CXmlDoc doc;
    EXPECT_FALSE(doc.LoadFromString(text));
    const std::string& result = doc.Result();
    ASSERT_GE(result.size(), CXmlDoc::kResultLimit);
    const std::size_t lastRecord = result.rfind('<');
    EXPECT_LT(lastRecord, CXmlDoc::kResultLimit);  // the last record began below the limit
    // The 26th "</x>" starts after "<r>" and 25 four-byte end tags, at offset 103.
    EXPECT_EQ(result.substr(lastRecord), "<lone_end_tag tagname=\"x\" offset=\"" + std::to_string(3 + 4 * 25) + "\"/>");
    std::size_t records = 0;
    for (std::size_t at = result.find("<lone_end_tag"); at != std::string::npos; at = result.find("<lone_end_tag", at + 1)) {
        ++records;
    }
    EXPECT_EQ(records, 26u);  // 25 records make 973 characters; the 26th is the last
}

// Generated documents at the limits of the record fields.
TEST(XmlParse, StartTagAtAndPastTheTwentyTwoBitLimit)
{
    for (int tagLength : {kMaxStartTagLength, kMaxStartTagLength + 1}) {
        for (bool empty : {true, false}) {
            // "<a x='" (6 bytes) plus tagLength - 9 letters plus a 3-byte ending gives a tag of
            // exactly tagLength bytes.
            const std::string tag = "<a x='" + std::string(static_cast<std::size_t>(tagLength - 9), 'v') +
                                    (empty ? "'/>" : "' >");
            ASSERT_EQ(tag.size(), static_cast<std::size_t>(tagLength));
            const std::string text = "<r>" + tag + (empty ? "" : "t</a>") + "</r>";
            SCOPED_TRACE(std::to_string(tagLength) + (empty ? " empty" : " with content"));
            CXmlDoc doc;
            const bool fits = tagLength <= kMaxStartTagLength;
            EXPECT_EQ(doc.LoadFromString(text), fits);
            EXPECT_EQ(CheckXmlIndex(doc), "");
            if (fits) {
                ASSERT_EQ(doc.PosFree(), 3);
                EXPECT_EQ(doc.Element(2).StartTagLength(), tagLength);
                EXPECT_EQ(doc.Element(2).EndTagLength(), empty ? 0 : 4);
                EXPECT_EQ(doc.Element(1).length, static_cast<int>(text.size()));
            } else {
                EXPECT_EQ(doc.PosFree(), 2);
                EXPECT_EQ(doc.Result(), std::string("<tag_too_long type=\"start_tag\" offset=\"3\"/>") +
                                            (empty ? "" : "<lone_end_tag tagname=\"a\" offset=\"" +
                                                              std::to_string(3 + tagLength + 1) + "\"/>"));
            }
        }
    }
}

TEST(XmlParse, EndTagAtAndPastTheTenBitLimit)
{
    for (int tagLength : {kMaxEndTagLength, kMaxEndTagLength + 1}) {
        // "</r" plus tagLength - 4 blanks plus ">" makes an end tag of exactly tagLength bytes.
        const std::string text = "<r>x</r" + std::string(static_cast<std::size_t>(tagLength - 4), ' ') + ">";
        SCOPED_TRACE(tagLength);
        CXmlDoc doc;
        const bool fits = tagLength <= kMaxEndTagLength;
        EXPECT_EQ(doc.LoadFromString(text), fits);
        EXPECT_EQ(CheckXmlIndex(doc), "");
        ASSERT_EQ(doc.PosFree(), 2);
        if (fits) {
            EXPECT_EQ(doc.Element(1).EndTagLength(), tagLength);
            EXPECT_EQ(doc.Element(1).length, static_cast<int>(text.size()));
            EXPECT_EQ(doc.Result(), "");
        } else {
            EXPECT_EQ(doc.Element(1).EndTagLength(), 0);
            EXPECT_EQ(doc.Result(), "<tag_too_long type=\"end_tag\" offset=\"4\"/><unended_start_tag tagname=\"r\" "
                                    "offset=\"0\" offset2=\"" + std::to_string(text.size()) + "\"/>");
        }
    }
}

TEST(XmlParse, NestingAtAndPastTheSixteenBitLevel)
{
    for (int depth : {kMaxElementLevel, kMaxElementLevel + 1}) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "<a>";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</a>";
        }
        SCOPED_TRACE(depth);
        CXmlDoc doc;
        const bool fits = depth <= kMaxElementLevel;
        EXPECT_EQ(doc.LoadFromString(text), fits);
        ASSERT_EQ(CheckXmlIndex(doc), "");
        // In both cases the last record sits at level kMaxElementLevel.
        EXPECT_EQ(doc.Element(doc.PosFree() - 1).Level(), kMaxElementLevel);
        if (!fits) {
            // The rejected start tag is the one after kMaxElementLevel three-byte tags, and its
            // end tag is then reported lone.
            const std::string expected =
                "<nesting_too_deep offset=\"" + std::to_string(3 * kMaxElementLevel) + "\"/><lone_end_tag";
            EXPECT_EQ(doc.Result().substr(0, expected.size()), expected);
        }
    }
}

// 60000 nested unended elements are each handed up to the parent, ending at level 1 as one chain
// of siblings, i linked to i + 1 and the last to 0.
TEST(XmlParse, DeepUnendedChainIsRepairedWithoutRecursion)
{
    const int depth = 60000;
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    CXmlDoc doc;
    EXPECT_FALSE(doc.LoadFromString(text));
    ASSERT_EQ(CheckXmlIndex(doc), "");
    ASSERT_EQ(doc.PosFree(), depth + 1);
    for (int i = 1; i <= depth; ++i) {
        ASSERT_EQ(doc.Element(i).Level(), 1) << i;
        ASSERT_EQ(doc.Element(i).next, i < depth ? i + 1 : 0) << i;
    }
}

}  // namespace

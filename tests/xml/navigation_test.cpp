/*
 * Tests how the four navigation calls of CXmlDoc move the parent, current and child positions,
 * given as record numbers with 0 for none. Each NavStep names a call, an optional name, the
 * expected return and the three positions after it, and RunSteps checks them in order on one
 * document. Other tests cover name matching and flags, documents with no element, the mode flags
 * and a walk over every record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xml/xml_index_check.h"
#include "xml/xml_doc.h"

namespace {

enum class Op { Next, Child, Enter, Leave };

// The three ints are the record numbers expected from PosParent, Pos and PosChild after the call.
struct NavStep {
    Op op;
    const char* name;
    bool result;
    int parent, pos, child;
};

// <r>1 <a/>2 <b>3 <c/>4 <d/>5 </b> <a/>6 </r>
const char kTree[] = "<r><a/><b><c/><d/></b><a/></r>";

// A second Child "b" searches after record 3 and fails but keeps 3. Child "a" continues from there
// and finds record 6, not 2. Enter makes the child position current. Leave makes the element left
// the child position again.
const NavStep kSteps[] = {
    {Op::Enter, nullptr, false, 0, 0, 0},   // no current element
    {Op::Leave, nullptr, false, 0, 0, 0},   // already at the top
    {Op::Next, "x", false, 0, 0, 0},
    {Op::Next, "r", true, 0, 1, 0},
    {Op::Next, "r", false, 0, 1, 0},        // the root has no sibling
    {Op::Child, "b", true, 0, 1, 3},
    {Op::Child, "b", false, 0, 1, 3},
    {Op::Child, "a", true, 0, 1, 6},
    {Op::Enter, nullptr, true, 1, 6, 0},
    {Op::Next, nullptr, false, 1, 6, 0},    // the last child
    {Op::Leave, nullptr, true, 0, 1, 6},
    {Op::Child, nullptr, false, 0, 1, 6},
    {Op::Enter, nullptr, true, 1, 6, 0},
    {Op::Leave, nullptr, true, 0, 1, 6},
    {Op::Leave, nullptr, false, 0, 1, 6},
};

bool Run(CXmlDoc& doc, Op op, const char* name)
{
    switch (op) {
    case Op::Next: return doc.FindNextElement(name);
    case Op::Child: return doc.FindNextChild(name);
    case Op::Enter: return doc.EnterElement();
    case Op::Leave: return doc.LeaveElement();
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// NodeType is expected to be 1 whenever there is a current element and 0 when there is none.
void RunSteps(CXmlDoc& doc, const std::vector<NavStep>& steps)
{
    int number = 0;
    for (const NavStep& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        EXPECT_EQ(Run(doc, s.op, s.name), s.result);
        EXPECT_EQ(doc.PosParent(), s.parent);
        EXPECT_EQ(doc.Pos(), s.pos);
        EXPECT_EQ(doc.PosChild(), s.child);
        EXPECT_EQ(doc.NodeType(), s.pos != 0 ? 1 : 0);
    }
}

TEST(XmlNavigation, PositionAfterEachOperation)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString(kTree));
    RunSteps(doc, std::vector<NavStep>(std::begin(kSteps), std::end(kSteps)));
}

// After Leave from inside b with d current, b becomes current again and d its child position; the
// same happens one level up.
TEST(XmlNavigation, EnteringWithoutAChildPositionLeavesNoCurrentElement)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString(kTree));
    RunSteps(doc, {
        {Op::Next, "r", true, 0, 1, 0},
        {Op::Enter, nullptr, true, 1, 0, 0},
        {Op::Next, "b", true, 1, 3, 0},      // searching starts at the parent's first child
        {Op::Enter, nullptr, true, 3, 0, 0},
        {Op::Next, "d", true, 3, 5, 0},
        {Op::Leave, nullptr, true, 1, 3, 5},
        {Op::Leave, nullptr, true, 0, 1, 3},
    });
}

// With no current element, FindNextChild first makes the next top-level element (r, record 1)
// current. It keeps it even though r has no child "c", and a nameless call then finds r's first
// child, record 2.
TEST(XmlNavigation, FindNextChildWithoutCurrentElementFindsOneFirst)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString(kTree));
    RunSteps(doc, {{Op::Child, "c", false, 0, 1, 0}, {Op::Child, nullptr, true, 0, 1, 2}});
}

// Records are r = 1 and s1 to s5 = 2 to 6. The search for "s1" only looks after s3 and fails, and
// "s5" is then found from s3.
TEST(XmlNavigation, AFailedSearchKeepsThePosition)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString("<r><s1/><s2/><s3/><s4/><s5/></r>"));
    RunSteps(doc, {
        {Op::Next, "r", true, 0, 1, 0},
        {Op::Enter, nullptr, true, 1, 0, 0},
        {Op::Next, "s3", true, 1, 4, 0},
        {Op::Next, "s1", false, 1, 4, 0},
        {Op::Next, "s5", true, 1, 6, 0},
    });
}

// The start tag to load, the name searched for, the flags set before searching, and whether the
// element is found.
struct NameCase {
    const char* tag;
    const char* wanted;
    int flags;
    bool found;
};

const NameCase kNameCases[] = {
    {"<version>", "version", 0, true},
    {"<Version>", "version", 0, false},          // names compare with their case
    {"<version>", "versio", 0, false},
    {"<versio>", "version", 0, false},
    {"<version x='1'>", "version", 0, true},
    {"<version/>", "version", 0, true},
    {"<a;b>", "a", 0, true},                     // ";" ends the name when comparing
    {"<a?b>", "a", 0, true},
    {"<a\\b>", "a", 0, true},
    {"<a>", "a/b", 0, true},                     // the wanted name ends at "/", "=", "[", blank
    {"<a>", "a[2]", 0, true},
    {"<a>", "a=1", 0, true},
    {"<a>", "a b", 0, true},
    {"<a>", "a.b", 0, false},
    {"<Version>", "vERSION", CXmlDoc::kCompareNoCase, true},
    {"<\xd6\xd0>", "\xd6\xd0", 0, true},
    {"<X\xd6Y>", "x\xd6y", CXmlDoc::kCompareNoCase, false},  // exact after a byte from 0x80 up
    {"<X\xd6y>", "x\xd6y", CXmlDoc::kCompareNoCase, true},
};

// The added "</x>" does not match the tag, so the load result is not checked; the element record
// still exists and is searched.
TEST(XmlNavigation, NameMatching)
{
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.wanted);
        CXmlDoc doc;
        doc.LoadFromString(std::string(c.tag) + "</x>");
        doc.SetDocFlags(c.flags);
        EXPECT_EQ(doc.FindNextElement(c.wanted), c.found);
        EXPECT_EQ(doc.Pos(), c.found ? 1 : 0);
    }
}

// Texts with no element leave an empty index, so every call fails and the element text is empty.
TEST(XmlNavigation, NothingToFindInAnEmptyIndex)
{
    for (const char* text : {"", "   ", "text only"}) {
        CXmlDoc doc;
        doc.LoadFromString(text);
        EXPECT_FALSE(doc.FindNextElement());
        EXPECT_FALSE(doc.FindNextChild());
        EXPECT_FALSE(doc.EnterElement());
        EXPECT_FALSE(doc.LeaveElement());
        EXPECT_EQ(doc.ElementText(), "");
    }
}

// In kWriteFileMode both searches fail. In kReadFileMode FindNextElement finds the root, but
// FindNextChild still fails.
TEST(XmlNavigation, WriteFileModeStopsTheSearches)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString(kTree));
    doc.SetDocFlags(CXmlDoc::kWriteFileMode);
    EXPECT_FALSE(doc.FindNextElement());
    EXPECT_FALSE(doc.FindNextChild());
    doc.SetDocFlags(CXmlDoc::kReadFileMode);
    EXPECT_TRUE(doc.FindNextElement());
    EXPECT_FALSE(doc.FindNextChild());
}

// The walk must visit records 1 to PosFree - 1 in that order. Records are numbered in document
// order even when unended elements were repaired or the text has several top-level elements.
TEST(XmlNavigation, WalkReachesEveryElementInDocumentOrderAlsoAfterRepairs)
{
    for (const char* text : {kTree, "<r><a><b/><c>x</c></r>", "<a><b><c>", "<a/><b><c/></b>text<d/>",
                             "<r><a><p/><b><q/><c><s/></r><t/>"}) {
        SCOPED_TRACE(text);
        CXmlDoc doc;
        doc.LoadFromString(text);
        std::vector<int> visited;
        ASSERT_EQ(WalkXmlDoc(doc, visited), "");
        std::vector<int> all;
        for (int i = 1; i < doc.PosFree(); ++i) {
            all.push_back(i);
        }
        EXPECT_EQ(visited, all);
    }
}

}  // namespace

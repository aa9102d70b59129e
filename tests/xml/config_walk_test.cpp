// The configuration document read the way the online configuration reads it: "ROOT", then
// "version", "message", "softpage", "wopenflag" and "wopen" searched for in this order among
// the siblings after the one found before, each text cut to its field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_doc.h"

namespace {

// Holds what ReadConfig got; loaded and rootFound show at which step reading stopped, and each
// string stays empty when its element is not found.
struct OnlineValues {
    bool loaded = false;
    bool rootFound = false;
    std::string version, message, softPage, openFlag;
    std::vector<std::string> pages;
    bool pagesLogged = false;  // the "connected" line follows a non-empty page list
};

// Keeps at most fieldSize - 1 characters, so a field of 128 yields up to 127 characters; a shorter
// text comes back whole.
std::string Cut(const std::string& text, std::size_t fieldSize)
{
    return text.substr(0, fieldSize - 1);  // the field keeps its terminating NUL
}

// Each named FindNextElement search starts after the sibling found before. A failed search leaves
// the position where it was, so a missing "version" still lets "message" be found.
OnlineValues ReadConfig(const std::string& body)
{
    OnlineValues values;
    CXmlDoc doc;
    values.loaded = doc.LoadFromString(body);
    if (!values.loaded) {
        return values;  // the attempt fails and the next source is tried
    }
    // Only top-level elements are searched here, and names compare with their case, so "root" is
    // not found.
    values.rootFound = doc.FindNextElement("ROOT");
    if (!values.rootFound) {
        return values;
    }
    // Entering right after a search leaves ROOT as parent with no current element, so the next
    // search begins at ROOT's first child.
    doc.EnterElement();
    if (doc.FindNextElement("version")) {
        values.version = Cut(doc.ElementText(), 128);
    }
    if (doc.FindNextElement("message")) {
        values.message = Cut(doc.ElementText(), 1024);
    }
    if (doc.FindNextElement("softpage")) {
        values.softPage = Cut(doc.ElementText(), 1024);
    }
    if (doc.FindNextElement("wopenflag")) {
        values.openFlag = Cut(doc.ElementText(), 1024);
    }
    // FindNextChild without a name finds wopen's first child element. Entering then makes that
    // child current. When wopen has no element child, the block is skipped, so pages stays empty
    // and pagesLogged false.
    if (doc.FindNextElement("wopen") && doc.FindNextChild()) {
        doc.EnterElement();
        do {
            values.pages.push_back(Cut(doc.ElementText(), 1024));
        } while (doc.FindNextElement());
        // Returns to wopen as the current element, still under ROOT, so the LeaveElement below
        // leaves ROOT.
        doc.LeaveElement();
        values.pagesLogged = true;
    }
    // ROOT is the first element in the text, so it is record 1 and leaving its content makes it
    // current again.
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.Pos(), 1);
    return values;
}

// Lines end in CR LF. The message holds a line break and an entity, the URL holds an escaped "&",
// and the three wopen children have different names, one of them a CDATA section.
const char kFullConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<ROOT>\r\n"
    "  <version>3.53</version>\r\n"
    "  <message>新版本已发布，请升级。\r\n第二行 &amp; 更多</message>\r\n"
    "  <softpage>http://example.invalid/down.html?a=1&amp;b=2</softpage>\r\n"
    "  <wopenflag>on</wopenflag>\r\n"
    "  <wopen>\r\n"
    "    <p1>http://example.invalid/1</p1>\r\n"
    "    <page>http://example.invalid/2</page>\r\n"
    "    <x3><![CDATA[http://example.invalid/3?a&b]]></x3>\r\n"
    "  </wopen>\r\n"
    "</ROOT>\r\n";

TEST(ConfigWalk, FullDocument)
{
    const OnlineValues v = ReadConfig(kFullConfig);
    ASSERT_TRUE(v.loaded);
    ASSERT_TRUE(v.rootFound);
    EXPECT_EQ(v.version, "3.53");
    // The entity comes back decoded, and the CR LF inside the text is kept.
    EXPECT_EQ(v.message, "新版本已发布，请升级。\r\n第二行 & 更多");
    EXPECT_EQ(v.softPage, "http://example.invalid/down.html?a=1&b=2");
    EXPECT_EQ(v.openFlag, "on");
    EXPECT_EQ(v.pages, (std::vector<std::string>{"http://example.invalid/1", "http://example.invalid/2",
                                                  "http://example.invalid/3?a&b"}));
    EXPECT_TRUE(v.pagesLogged);
}

TEST(ConfigWalk, ElementsOutOfOrderAreNotSeen)
{
    // "version" is looked for first, among all children; "message" only after it.
    const OnlineValues v = ReadConfig("<ROOT><message>m</message><version>3.6</version></ROOT>");
    EXPECT_EQ(v.version, "3.6");
    EXPECT_EQ(v.message, "");
    // "message" is found behind "softpage", so the following "softpage" search starts after
    // "message" and finds nothing.
    const OnlineValues w = ReadConfig("<ROOT><softpage>s</softpage><message>m</message></ROOT>");
    EXPECT_EQ(w.message, "m");
    EXPECT_EQ(w.softPage, "");
}

TEST(ConfigWalk, OtherElementsBetweenAreSkipped)
{
    // The unknown elements are passed over, and the missing "message" does not stop the later
    // searches.
    const OnlineValues v = ReadConfig("<ROOT><x/><version>3.6</version><y>z</y><wopenflag>on</wopenflag></ROOT>");
    EXPECT_EQ(v.version, "3.6");
    EXPECT_EQ(v.openFlag, "on");
    EXPECT_EQ(v.message, "");
}

TEST(ConfigWalk, EmptyPageListLogsNothing)
{
    // An empty wopen, a self-closed one and one holding only text: none of them has a child
    // element.
    for (const char* body : {"<ROOT><wopen></wopen></ROOT>", "<ROOT><wopen/></ROOT>", "<ROOT><wopen> x </wopen></ROOT>"}) {
        const OnlineValues v = ReadConfig(body);
        ASSERT_TRUE(v.rootFound) << body;
        EXPECT_TRUE(v.pages.empty()) << body;
        EXPECT_FALSE(v.pagesLogged) << body;
    }
}

TEST(ConfigWalk, NamesAreCaseSensitive)
{
    const OnlineValues v = ReadConfig("<ROOT><Version>9</Version></ROOT>");
    EXPECT_EQ(v.version, "");
    // The text loads, but the lower-case root fails the "ROOT" search.
    EXPECT_FALSE(ReadConfig("<root><version>9</version></root>").rootFound);
}

TEST(ConfigWalk, IllFormedBodiesFailTheAttempt)
{
    // Two roots, a mismatched end tag, empty text, a cut-off tag and an HTML body left unclosed
    // all fail to load, so ReadConfig returns before any search.
    for (const char* body : {"<ROOT/><ROOT/>", "<ROOT><version>3.6</ROOT>", "", "<ROOT><version>3",
                             "<html><body>302 Found</body>"}) {
        EXPECT_FALSE(ReadConfig(body).loaded) << body;
    }
    // A body cut in the middle, as a too long download is.
    const std::string full = kFullConfig;
    EXPECT_FALSE(ReadConfig(full.substr(0, full.size() / 2)).loaded);
}

TEST(ConfigWalk, TextsAreCutToTheirFields)
{
    // 3000 characters exceed every field: version keeps 127, and message and the page keep 1023.
    const std::string longText(3000, 'v');
    const OnlineValues v = ReadConfig("<ROOT><version>" + longText + "</version><message>" + longText +
                                      "</message><wopen><a>" + longText + "</a></wopen></ROOT>");
    EXPECT_EQ(v.version.size(), 127u);
    EXPECT_EQ(v.message.size(), 1023u);
    ASSERT_EQ(v.pages.size(), 1u);
    EXPECT_EQ(v.pages[0].size(), 1023u);
}

}  // namespace

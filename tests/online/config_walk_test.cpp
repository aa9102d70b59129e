// The configuration walk of the online fetch, run for real on a served document: "ROOT", then
// "version", "message", "softpage", "wopenflag" and "wopen" searched for in this order among
// the siblings after the one found before, each text cut to its field, with its log records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "profile/online_config.h"
#include "profile/soft_profile.h"
#include "tests/online/fake_online.h"
#include "tests/profile/fake_platform.h"

namespace {

using Texts = std::vector<std::string>;

// The only source, tried once: a body that does not load ends the fetch.
const char kSource[] = "http://walk.test/kr/qv/CONFIG.xml";

const std::string kPagesLine = std::string(kOnlinePagesLine) + "\r\n";

// What the fetch left behind for one served body.
struct Walked {
    int fetched = 0;
    std::string version, message, softPage, openFlag;
    Texts pages;
    Texts log;  // record texts without their stamps
    Texts notices;
    std::size_t requests = 0;

    long Count(const std::string& record) const { return std::count(log.begin(), log.end(), record); }
};

class ConfigWalk : public ::testing::Test {
protected:
    void SetUp() override { SetConfigSources({{kSource, 1}}); }
    void TearDown() override { SetConfigSources({}); }

    // The body is UTF-8, as a server sends it; the fields hold the converted (GBK) texts.
    static Walked Walk(const std::string& body)
    {
        FakePlatform platform;
        CSoftProfile profile(platform);
        FakeOnline online;
        profile.m_logEnabled = 1;
        profile.SetOnlineServices(&online);
        online.answers[kSource] = {200, body};
        Walked walked;
        walked.fetched = profile.FetchOnlineConfig();
        walked.version = profile.m_srvVersion;
        walked.message = profile.m_srvMessage;
        walked.softPage = profile.m_srvSoftPage;
        walked.openFlag = profile.m_srvOpenFlag;
        walked.pages = profile.m_pageList;
        walked.log = platform.Texts();
        walked.notices = online.notices;
        walked.requests = online.requests.size();
        return walked;
    }
};

const char kFullConfig[] =
    u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    u8"<ROOT>\r\n"
    u8"  <version>3.53</version>\r\n"
    u8"  <message>新版本已发布，请升级。\r\n第二行 &amp; 更多</message>\r\n"
    u8"  <softpage>http://example.invalid/down.html?a=1&amp;b=2</softpage>\r\n"
    u8"  <wopenflag>on</wopenflag>\r\n"
    u8"  <wopen>\r\n"
    u8"    <p1>http://example.invalid/1</p1>\r\n"
    u8"    <page>http://example.invalid/2</page>\r\n"
    u8"    <x3><![CDATA[http://example.invalid/3?a&b]]></x3>\r\n"
    u8"  </wopen>\r\n"
    u8"</ROOT>\r\n";

TEST_F(ConfigWalk, FullDocument)
{
    const Walked w = Walk(kFullConfig);
    ASSERT_EQ(w.fetched, 1);
    const std::string message = "新版本已发布，请升级。\r\n第二行 & 更多";
    EXPECT_EQ(w.version, "3.53");
    EXPECT_EQ(w.message, message);
    EXPECT_EQ(w.softPage, "http://example.invalid/down.html?a=1&b=2");
    EXPECT_EQ(w.openFlag, "on");
    EXPECT_EQ(w.pages, (Texts{"http://example.invalid/1", "http://example.invalid/2", "http://example.invalid/3?a&b"}));
    EXPECT_EQ(w.notices, Texts{message});
    // Every value in the order taken, then the walk back out of ROOT.
    const Texts expected = {"c\r\n",
                            "c.\r\n",
                            "3.53\r\n",
                            message + "\r\n",
                            ":p\r\n",
                            "http://example.invalid/down.html?a=1&b=2\r\n",
                            "on\r\n",
                            "http://example.invalid/1\r\n",
                            "http://example.invalid/2\r\n",
                            "http://example.invalid/3?a&b\r\n",
                            kPagesLine,
                            "c..\r\n",
                            message + "\r\n"};
    EXPECT_EQ(w.log, expected);
}

TEST_F(ConfigWalk, ElementsOutOfOrderAreNotSeen)
{
    struct Case {
        const char* body;
        const char* version;
        const char* message;
        const char* softPage;
    };
    const Case cases[] = {
        // "version" is looked for first, among all children; "message" only after it.
        {"<ROOT><message>m</message><version>3.6</version></ROOT>", "3.6", "", ""},
        {"<ROOT><softpage>s</softpage><message>m</message></ROOT>", "", "m", ""},
    };
    for (const Case& c : cases) {
        const Walked w = Walk(c.body);
        ASSERT_EQ(w.fetched, 1) << c.body;
        EXPECT_EQ(w.version, c.version) << c.body;
        EXPECT_EQ(w.message, c.message) << c.body;
        EXPECT_EQ(w.softPage, c.softPage) << c.body;
        EXPECT_EQ(w.notices.size(), std::string(c.message).empty() ? 0u : 1u) << c.body;
    }
}

TEST_F(ConfigWalk, OtherElementsBetweenAreSkipped)
{
    const Walked w = Walk("<ROOT><x/><version>3.6</version><y>z</y><wopenflag>on</wopenflag></ROOT>");
    ASSERT_EQ(w.fetched, 1);
    EXPECT_EQ(w.version, "3.6");
    EXPECT_EQ(w.openFlag, "on");
    EXPECT_EQ(w.message, "");
    EXPECT_EQ(w.Count("z\r\n"), 0);
}

TEST_F(ConfigWalk, EmptyPageListLogsNothing)
{
    for (const char* body : {"<ROOT><wopen></wopen></ROOT>", "<ROOT><wopen/></ROOT>", "<ROOT><wopen> x </wopen></ROOT>"}) {
        const Walked w = Walk(body);
        ASSERT_EQ(w.fetched, 1) << body;
        EXPECT_TRUE(w.pages.empty()) << body;
        EXPECT_EQ(w.Count(kPagesLine), 0) << body;
        EXPECT_EQ(w.Count("c..\r\n"), 1) << body;
    }
}

TEST_F(ConfigWalk, NamesAreCaseSensitive)
{
    const Walked v = Walk("<ROOT><Version>9</Version></ROOT>");
    EXPECT_EQ(v.fetched, 1);
    EXPECT_EQ(v.version, "");
    const Walked w = Walk("<root><version>9</version></root>");
    EXPECT_EQ(w.fetched, 0);
    EXPECT_EQ(w.version, "");
    EXPECT_EQ(w.log, (Texts{"c\r\n", "c.\r\n", "SerializeFromXml:ROOT failed\r\n"}));
}

TEST_F(ConfigWalk, IllFormedBodiesFailTheAttempt)
{
    const std::string full = kFullConfig;
    const std::string bodies[] = {"<ROOT/><ROOT/>", "<ROOT><version>3.6</ROOT>", "", "<ROOT><version>3",
                                  "<html><body>302 Found</body>",
                                  full.substr(0, full.size() / 2)};  // cut in the middle, as a too long download is
    for (const std::string& body : bodies) {
        const Walked w = Walk(body);
        EXPECT_EQ(w.fetched, 0) << body;
        EXPECT_EQ(w.requests, 1u) << body;
        // Nothing is taken: the walk never starts.
        EXPECT_EQ(w.log, Texts{"c\r\n"}) << body;
        EXPECT_EQ(w.version, "") << body;
        EXPECT_EQ(w.message, "") << body;
        EXPECT_TRUE(w.pages.empty()) << body;
    }
}

TEST_F(ConfigWalk, TextsAreCutToTheirFields)
{
    const std::string longText(3000, 'v');
    const Walked w = Walk("<ROOT><version>" + longText + "</version><message>" + longText + "</message><wopen><a>" +
                          longText + "</a></wopen></ROOT>");
    ASSERT_EQ(w.fetched, 1);
    // Each field keeps its terminating NUL: 128 and 1024 bytes.
    EXPECT_EQ(w.version, std::string(127, 'v'));
    EXPECT_EQ(w.message, std::string(1023, 'v'));
    ASSERT_EQ(w.pages.size(), 1u);
    EXPECT_EQ(w.pages[0], std::string(1023, 'v'));
}

}  // namespace

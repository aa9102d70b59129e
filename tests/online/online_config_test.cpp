// Online configuration as plain logic: the version rule, the UTF-8 conversion, the body
// transfer with its cut and its bounds, the fifteen attempts, the element walk and the loop of
// the online thread, on scripted services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "profile/online_config.h"
#include "profile/soft_profile.h"
#include "tests/online/fake_online.h"
#include "tests/profile/fake_platform.h"
#include "xml/xml_doc.h"

namespace {

using Texts = std::vector<std::string>;

// Four sources, which SetUp registers in this order; the tests tell them apart only by URL, and
// each ends in the same path.
const char kPrimary[] = "http://primary.test/kr/qv/CONFIG.xml";
const char kMirror1[] = "http://mirror1.test:8081/kr/qv/CONFIG.xml";
const char kMirror2[] = "http://mirror2.test:8082/kr/qv/CONFIG.xml";
const char kMirror3[] = "http://mirror3.test:8083/kr/qv/CONFIG.xml";

// UTF-8 bytes of a text written in this (UTF-8) source file.
std::string Utf8(const char* text) { return std::string(text); }

// Wraps children in ROOT, the one top-level name the walk accepts; the name is matched case by
// case, so "root" fails the fetch.
std::string Document(const std::string& children) { return "<ROOT>" + children + "</ROOT>"; }

// Each test gets a fresh platform, profile and set of scripted services, so request lists, log
// records and notices never carry over from one test to the next.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 12 + 1 + 1 + 1 gives the fifteen attempts that AllFifteenAttemptsFail counts: the
        // primary first, then each mirror once.
        SetConfigSources({{kPrimary, 12}, {kMirror1, 1}, {kMirror2, 1}, {kMirror3, 1}});
        // Without this flag the profile keeps no records, and the log comparisons below would see
        // an empty list.
        profile.m_logEnabled = 1;
        profile.SetOnlineServices(&online);
    }
    // An empty list puts the built-in sources back, as ConfigSources.BuiltInOrderAndPath shows, so
    // later tests do not inherit these test URLs.
    void TearDown() override { SetConfigSources({}); }

    // The platform keeps record texts without their stamps, so whole records can be compared as
    // plain strings.
    Texts LogTexts() const { return platform.Texts(); }
    bool Logged(const std::string& text) const
    {
        const Texts texts = LogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::vector<std::string> Pages() const { return profile.m_pageList; }

    // Members are built in declaration order, so platform must come before profile, which takes it
    // by reference when it is constructed.
    FakePlatform platform;
    CSoftProfile profile{platform};
    FakeOnline online;
};

// The built-in version behaves as "3.52", and the comparison is byte by byte on text. "3.6" is
// newer because '6' > '5'. "10.0" is not newer because '1' < '3'. "3.5" is a prefix of it and so
// is older. An empty text is never newer.
TEST(ServerVersion, ByteWiseTextComparisonAgainstTheBuiltInVersion)
{
    struct Case {
        const char* server;
        int newer;
    };
    const Case cases[] = {
        {"3.53", 1}, {"3.6", 1},  {"4", 1},    {"3.520", 1}, {"3.52a", 1},
        {"3.52", 0}, {"10.0", 0}, {"3.51", 0}, {"3.5", 0},   {"", 0},
        {"3.52 ", 1},  // a trailing blank is a longer text
    };
    FakePlatform platform;
    CSoftProfile profile(platform);
    for (const Case& c : cases) {
        // All case texts are far shorter than the 128-byte version field, so strcpy stays inside
        // it.
        std::strcpy(profile.m_srvVersion, c.server);
        EXPECT_EQ(profile.IsServerVersionNewer(), c.newer) << '"' << c.server << '"';
    }
}

TEST(Utf8ToAnsi, ConvertsToGbkAndMarksWhatItCannotShow)
{
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    const Case cases[] = {
        {"plain <ROOT/>", "plain <ROOT/>"},
        {Utf8(u8"星尘助手"), "星尘助手"},             // the literal on the right is GBK
        {Utf8(u8"当前版本是最新版本!"), "当前版本是最新版本!"},
        {"a\xFF" "b", "a?b"},                          // a byte that starts nothing
        {"\xE6\x98", "??"},                            // a sequence cut by the end
        {"\xC0\x80x", "??x"},                          // an overlong form
        {"\xED\xA0\x80", "???"},                       // an encoded surrogate
        {"\xF0\x9F\x98\x80!", "?!"},                   // a character outside GBK
        {"\xE2\x82", "??"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The 0x5A fill makes any byte the conversion did not write stand out against what it did
        // write.
        std::memset(out, 0x5A, sizeof out);
        // A result of 1 means the converted text and its terminator fitted in the 64 bytes.
        ASSERT_EQ(Utf8ToAnsi(c.utf8.c_str(), out, sizeof out), 1) << c.utf8;
        EXPECT_EQ(std::string(out), c.ansi) << c.utf8;
    }
}

// Capacity counts the GBK output bytes including the terminator. "星" needs 3 bytes, so 2 is
// refused even though one UTF-16 unit and a terminator would fit 2. The emoji converts to "?" plus
// a NUL, so 3 is enough.
TEST(Utf8ToAnsi, RefusesOutputThatDoesNotFitAndWritesNothingBeyond)
{
    struct Case {
        std::string utf8;
        std::size_t capacity;
        int result;
    };
    const Case cases[] = {
        {"abc", 4, 1},
        {"abc", 3, 0},                     // the terminator has no room
        {Utf8(u8"星"), 3, 1},              // two GBK bytes and the terminator
        {Utf8(u8"星"), 2, 0},              // two UTF-16 units fit the count, the GBK text does not
        {"\xF0\x9F\x98\x80", 2, 0},        // three units (a surrogate pair and the terminator)
        {"\xF0\x9F\x98\x80", 3, 1},
        {"", 1, 1},
        {"a", 0, 0},
    };
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 0x5A, sizeof out);
        EXPECT_EQ(Utf8ToAnsi(c.utf8.c_str(), out, c.capacity), c.result) << c.utf8 << " " << c.capacity;
        // Every byte from the capacity onward must still hold the fill, on success and on refusal
        // alike.
        for (std::size_t i = c.capacity; i < sizeof out; ++i) {
            ASSERT_EQ(out[i], 0x5A) << "written past the capacity at " << i;
        }
        // A refusal with any room leaves an empty text, so a caller never reads half a conversion.
        if (c.result == 0 && c.capacity > 0) {
            EXPECT_EQ(out[0], '\0');
        }
    }
}

// The chunk of 3 makes the 14-byte body arrive in five reads (3, 3, 3, 3, 2). The 6 zero bytes
// after it end at byte 20, which must keep its fill.
TEST_F(OnlineTest, BodyIsKeptWithSixZeroBytesAfterIt)
{
    online.answers[kPrimary] = {200, "<ROOT>x</ROOT>", 3};
    std::vector<char> buffer(100, 'Z');
    // length goes in as the capacity and comes back as the number of body bytes kept.
    std::size_t length = 64;
    ASSERT_EQ(profile.DownloadToMemory(kPrimary, buffer.data(), length), 1);
    EXPECT_EQ(length, 14u);
    EXPECT_EQ(std::string(buffer.data(), 14), "<ROOT>x</ROOT>");
    EXPECT_EQ(std::string(buffer.data() + 14, 6), std::string(6, '\0'));
    EXPECT_EQ(buffer[20], 'Z');
    // opened returns to zero only if HttpClose ran after the one HttpGet.
    EXPECT_EQ(online.opened, 0) << "the request is closed";
}

// At most capacity minus 8 bytes are kept, followed by 6 zero bytes. For capacity 50, 42 bytes are
// kept and zeros fill bytes 42 to 47. A capacity of 9 keeps a single byte, and 8 is refused
// outright.
TEST_F(OnlineTest, LongBodyIsCutEightBytesBeforeTheEndAndReadingStops)
{
    struct Case {
        std::size_t bodySize;
        std::size_t chunk;
        std::size_t capacity;
        std::size_t kept;
    };
    const Case cases[] = {
        {10 * 1024 * 1024, 10240, kConfigTransferBuffer, kConfigTransferBuffer - 8},  // a 10 MB body
        {100, 7, 50, 42},
        {42, 42, 50, 42},   // exactly capacity - 8
        {41, 10, 50, 41},
        {9, 9, 9, 1},       // the smallest capacity that is accepted
    };
    for (const Case& c : cases) {
        online.answers[kPrimary] = {200, std::string(c.bodySize, 'b'), c.chunk};
        // The services object is shared by all cases, so the read count is reset before each one.
        online.reads = 0;
        std::vector<char> buffer(c.capacity + 16, 'Z');
        std::size_t length = c.capacity;
        ASSERT_EQ(profile.DownloadToMemory(kPrimary, buffer.data(), length), 1) << c.bodySize;
        EXPECT_EQ(length, c.kept);
        EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + static_cast<long>(c.kept), 'b'),
                  static_cast<long>(c.kept));
        for (std::size_t i = c.kept; i < c.kept + 6; ++i) {
            EXPECT_EQ(buffer[i], '\0');
        }
        for (std::size_t i = c.capacity; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 'Z') << "written past the capacity";
        }
        // The bound shows the transfer stops at the cut instead of draining the body. For the case
        // of 100 bytes in chunks of 7, it allows at most 42 / 7 + 2 = 8 reads.
        EXPECT_LE(online.reads, static_cast<int>(c.kept / std::min(c.chunk, kConfigReadChunk)) + 2)
            << "reading stops at the cut";
    }
}

// Any status but 200 fails the attempt, redirects included, and nothing follows them. "reset
// mid-body" fails on the read after 100 bytes. "one byte a second" moves the clock 1000 ms per
// byte, and the next test shows the clock ending such a transfer.
TEST_F(OnlineTest, FailedTransfersAndOtherStatusesFailTheAttemptWithoutTouchingTheBuffer)
{
    struct Case {
        const char* what;
        FakeAnswer answer;
        bool answered;
    };
    const Case cases[] = {
        {"301", {301, "<ROOT/>"}, true},
        {"302", {302, "<ROOT/>"}, true},
        {"303", {303, "<ROOT/>"}, true},
        {"404", {404, "<ROOT/>"}, true},
        {"500", {500, "<ROOT/>"}, true},
        {"no answer", {}, false},
        {"reset mid-body", {200, std::string(5000, 'r'), 50, 100}, true},
        {"one byte a second", {200, std::string(600, 's'), 1, -1, 1000}, true},
    };
    for (const Case& c : cases) {
        // Clearing the answers leaves the "no answer" case without a URL, so HttpGet reports no
        // connection.
        online.answers.clear();
        if (c.answered) {
            online.answers[kPrimary] = c.answer;
        }
        std::vector<char> buffer(256, '\0');
        std::size_t length = 200;
        EXPECT_EQ(profile.DownloadToMemory(kPrimary, buffer.data(), length), 0) << c.what;
        EXPECT_EQ(length, 0u) << c.what;
        // The buffer is checked only for non-200 answers: a 200 whose transfer breaks may already
        // have written part of its body.
        if (c.answer.status != 200) {
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), '\0'), 256) << c.what;
        }
        EXPECT_EQ(online.opened, 0) << c.what << ": the request is closed";
    }
}

// Each one-byte read moves the clock a second. The expected count is the whole seconds in the
// attempt limit plus the read that crosses it.
TEST_F(OnlineTest, TricklingBodyIsGivenUpAtTheAttemptLimit)
{
    online.answers[kPrimary] = {200, std::string(100000, 's'), 1, -1, 1000};
    std::vector<char> buffer(kConfigTransferBuffer);
    std::size_t length = buffer.size();
    EXPECT_EQ(profile.DownloadToMemory(kPrimary, buffer.data(), length), 0);
    EXPECT_EQ(online.reads, static_cast<int>(kConfigAttemptLimitMs / 1000) + 1);
}

TEST_F(OnlineTest, ReaderClaimingMoreThanItWasGivenRoomForIsNotBelieved)
{
    // claimExtra makes every read report one MiB more than it copied. The kept length and the
    // untouched tail show the count is not used past the real capacity.
    online.answers[kPrimary] = {200, std::string(30000, 'c'), kConfigReadChunk, -1, 0, 1 << 20};
    std::vector<char> buffer(20000 + 16, 'Z');
    std::size_t length = 20000;
    ASSERT_EQ(profile.DownloadToMemory(kPrimary, buffer.data(), length), 1);
    EXPECT_EQ(length, 20000u - 8);
    for (std::size_t i = 20000; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], 'Z');
    }
}

// A capacity of 8 or less is refused before any request is made, with only a log record left
// behind.
TEST_F(OnlineTest, TinyCapacityIsRefusedWithALogRecord)
{
    char buffer[8] = {};
    std::size_t length = sizeof buffer;
    EXPECT_EQ(profile.DownloadToMemory(kPrimary, buffer, length), 0);
    EXPECT_TRUE(online.requests.empty());
    EXPECT_TRUE(Logged("Download2Mem bufLen <=8 \r\n"));
}

TEST_F(OnlineTest, DownloadConfigLoadsOnlyWellFormedDocuments)
{
    struct Case {
        const char* what;
        std::string body;
        int loaded;
    };
    // A byte-order mark still loads, and so does invalid UTF-8 inside a text, whose bytes the
    // conversion marks later. Two top-level elements, empty or unclosed bodies, and plain text all
    // fail.
    const Case cases[] = {
        {"plain", Document("<version>3.52</version>"), 1},
        {"byte-order mark", "\xEF\xBB\xBF" + Document("<version>3.52</version>"), 1},  // "?" before the root
        {"two top-level elements", "<ROOT/><ROOT/>", 0},
        {"not XML", "HTTP says hello", 0},
        {"empty", "", 0},
        {"unclosed", "<ROOT><version>3.6</version>", 0},
        {"invalid UTF-8 inside text", Document("<message>a\xFF\xFE" "b</message>"), 1},
    };
    for (const Case& c : cases) {
        online.answers[kPrimary] = {200, c.body};
        CXmlDoc document;
        EXPECT_EQ(profile.DownloadConfig(kPrimary, document), c.loaded) << c.what;
    }
}

// The primary has no answer, so it takes all 12 attempts. Mirror 1's 302 fails its single attempt,
// and mirror 2 loads. Mirror 3 is never asked, so its 9.9 is never taken.
TEST_F(OnlineTest, AttemptOrderTwelveOnThePrimaryThenEachMirrorOnce)
{
    // Primary down, a redirect on mirror 1 (not followed), mirror 2 up.
    online.answers[kMirror1] = {302, ""};
    online.answers[kMirror2] = {200, Document("<version>3.52</version>")};
    online.answers[kMirror3] = {200, Document("<version>9.9</version>")};
    ASSERT_EQ(profile.FetchOnlineConfig(), 1);
    Texts expected(12, kPrimary);
    expected.push_back(kMirror1);
    expected.push_back(kMirror2);
    EXPECT_EQ(online.requests, expected);
    EXPECT_STREQ(profile.m_srvVersion, "3.52");
}

TEST_F(OnlineTest, AllFifteenAttemptsFailThenTheThreadEndsWithItsRecords)
{
    // When every source fails, OnlineStep returns false and leaves the state at -1. The records
    // end with the start record, the failure record and the end record, and no notice is shown.
    ASSERT_FALSE(profile.OnlineStep());
    EXPECT_EQ(online.requests.size(), 15u);
    EXPECT_EQ(profile.m_onlineState, -1);
    const Texts texts = LogTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "c\r\n");
    EXPECT_EQ(texts[texts.size() - 2], kOnlineFailedLog);
    EXPECT_EQ(texts.back(), kOnlineOverLog);
    EXPECT_TRUE(online.notices.empty());
    // Nothing resets the state: the thread has ended and a further turn fetches nothing.
    EXPECT_TRUE(profile.OnlineStep());
    EXPECT_EQ(online.requests.size(), 15u);
}

// The chunk of 17 splits elements across reads, so the body is rebuilt from pieces before parsing.
// "other" stands between the searched names and is skipped. No upgrade is shown because "3.52"
// equals the built-in version, so the log ends with the current-version record after the repeated
// message.
TEST_F(OnlineTest, FullDocumentIsTakenInOrderWithItsLogRecords)
{
    const std::string body = Document(Utf8(u8"<version>3.52</version><message>第一行\n第二行 &amp; more</message>"
                                           u8"<other>skipped</other><softpage>http://dl.test/get</softpage>"
                                           u8"<wopenflag>on</wopenflag>"
                                           u8"<wopen><a>http://p.test/1</a><page>http://p.test/2</page>"
                                           u8"<zz x=\"1\">http://p.test/3</zz></wopen>"));
    online.answers[kPrimary] = {200, body, 17};
    ASSERT_TRUE(profile.OnlineStep());
    EXPECT_EQ(profile.m_onlineState, 1);
    const std::string message = "第一行\n第二行 & more";
    EXPECT_EQ(std::string(profile.m_srvMessage), message);
    EXPECT_EQ(online.notices, Texts{message});
    EXPECT_EQ(Pages(), (Texts{"http://p.test/1", "http://p.test/2", "http://p.test/3"}));
    EXPECT_EQ(online.upgrades, 0);
    const Texts expected = {"c\r\n",
                            "c.\r\n",
                            "3.52\r\n",
                            message + "\r\n",
                            ":p\r\n",
                            "http://dl.test/get\r\n",
                            "on\r\n",
                            "http://p.test/1\r\n",
                            "http://p.test/2\r\n",
                            "http://p.test/3\r\n",
                            std::string(kOnlinePagesLine) + "\r\n",
                            "c..\r\n",
                            message + "\r\n",
                            kOnlineCurrentLog};
    EXPECT_EQ(LogTexts(), expected);
    EXPECT_EQ(online.requests.size(), 1u);
}

// Each case builds its own platform, profile and services, so records and notices never mix
// between cases. No case takes a message: one stands before version, and one is spelled "MESSAGE".
TEST_F(OnlineTest, DocumentEdgeCases)
{
    struct Case {
        const char* what;
        std::string children;
        const char* version;
        int upgrades;
        std::size_t pages;
        bool pagesLine;
    };
    const Case cases[] = {
        // "version" is searched first and found; "message" stands before it and is not seen.
        {"message before version", "<message>m</message><version>3.52</version>", "3.52", 0, 0, false},
        {"empty wopen", "<version>3.52</version><wopen></wopen>", "3.52", 0, 0, false},
        {"wopen of text only", "<wopen>http://x.test</wopen>", "", 0, 0, false},
        {"newer version", "<version>3.6</version>", "3.6", 1, 0, false},
        {"numerically newer, textually older", "<version>10.0</version>", "10.0", 0, 0, false},
        {"version with children", "<version><b>3.9</b></version>", "", 0, 0, false},
        {"nothing at all", "", "", 0, 0, false},
        {"unknown elements only", "<Version>9</Version><MESSAGE>m</MESSAGE>", "", 0, 0, false},
        {"wopen before softpage", "<wopen><a>u</a></wopen><softpage>s</softpage>", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        FakePlatform casePlatform;
        CSoftProfile caseProfile(casePlatform);
        FakeOnline caseOnline;
        caseProfile.m_logEnabled = 1;
        caseProfile.SetOnlineServices(&caseOnline);
        caseOnline.answers[kPrimary] = {200, Document(c.children)};
        // In every case OnlineStep returns true, because a document with ROOT counts as fetched
        // whatever its children.
        ASSERT_TRUE(caseProfile.OnlineStep()) << c.what;
        EXPECT_STREQ(caseProfile.m_srvVersion, c.version) << c.what;
        EXPECT_TRUE(caseOnline.notices.empty()) << c.what;
        EXPECT_EQ(caseOnline.upgrades, c.upgrades) << c.what;
        EXPECT_EQ(caseProfile.PageCount(), c.pages) << c.what;
        const Texts texts = casePlatform.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kOnlinePagesLine) + "\r\n"), c.pagesLine ? 1 : 0)
            << c.what;
        // The current-version record is written exactly when no upgrade is offered, hence 1 minus
        // the upgrade count.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kOnlineCurrentLog)), 1 - c.upgrades) << c.what;
    }
}

// The same ill-formed body fails each of the 12 primary attempts (13 requests in all), and mirror
// 1 then supplies 3.52.
TEST_F(OnlineTest, TwoTopLevelElementsFailTheAttemptAndTheNextSourceIsTried)
{
    online.answers[kPrimary] = {200, Document("<version>9.9</version>") + "<ROOT/>"};
    online.answers[kMirror1] = {200, Document("<version>3.52</version>")};
    ASSERT_EQ(profile.FetchOnlineConfig(), 1);
    EXPECT_EQ(online.requests.size(), 13u);
    EXPECT_STREQ(profile.m_srvVersion, "3.52");
}

// A well-formed document without ROOT ends the whole fetch after one request, unlike an ill-formed
// one: the mirror is not tried and the state becomes -1.
TEST_F(OnlineTest, DocumentWithoutRootFailsAndNoFurtherSourceIsTried)
{
    online.answers[kPrimary] = {200, "<CONFIG><version>9.9</version></CONFIG>"};
    online.answers[kMirror1] = {200, Document("<version>3.52</version>")};
    EXPECT_FALSE(profile.OnlineStep());
    EXPECT_EQ(online.requests.size(), 1u);
    EXPECT_EQ(profile.m_onlineState, -1);
    EXPECT_STREQ(profile.m_srvVersion, "");
    EXPECT_TRUE(Logged("SerializeFromXml:ROOT failed\r\n"));
    EXPECT_TRUE(Logged(kOnlineOverLog));
}

// 700 "星" are 2100 UTF-8 bytes and 1400 GBK bytes. The 1024-byte field keeps 511 whole characters,
// which is 1022 bytes, rather than splitting the 512th. ASCII texts fill 1023 bytes, and the
// version field 127.
TEST_F(OnlineTest, LongTextsAreCutToTheirFieldsOnCharacterBoundaries)
{
    const std::string longAscii(5000, 'v');
    std::string longChinese;
    for (int i = 0; i < 700; ++i) {
        longChinese += Utf8(u8"星");
    }
    online.answers[kPrimary] = {200, Document("<version>" + longAscii + "</version><message>" + longChinese +
                                              "</message><softpage>" + longAscii + "</softpage><wopenflag>" +
                                              longAscii + "</wopenflag><wopen><p>" + longAscii + "</p></wopen>")};
    ASSERT_TRUE(profile.OnlineStep());
    EXPECT_EQ(std::strlen(profile.m_srvVersion), 127u);
    EXPECT_EQ(std::strlen(profile.m_srvMessage), 1022u) << "whole two-byte characters only";
    EXPECT_EQ(std::strlen(profile.m_srvSoftPage), 1023u);
    EXPECT_EQ(std::strlen(profile.m_srvOpenFlag), 1023u);
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Pages()[0].size(), 1023u);
    EXPECT_EQ(online.upgrades, 1) << "127 'v' bytes sort after \"3.52\"";
}

TEST_F(OnlineTest, ChineseNoticeArrivesInGbk)
{
    online.answers[kPrimary] = {200, Utf8(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n  <version>3.52</version>\n"
                                          u8"  <message>欢迎使用星尘助手！</message>\n</ROOT>\n")};
    ASSERT_TRUE(profile.OnlineStep());
    EXPECT_EQ(online.notices, Texts{"欢迎使用星尘助手！"});
}

// A stop requested before the step means no request, no record and state 0.
TEST_F(OnlineTest, StopBeforeOrDuringTheFetchWritesNothingFurther)
{
    online.RequestStop();
    EXPECT_FALSE(profile.OnlineStep());
    EXPECT_TRUE(online.requests.empty());
    EXPECT_EQ(profile.m_onlineState, 0);
    EXPECT_TRUE(LogTexts().empty());

    // A stop while a body arrives: the attempt ends, no further attempt, nothing taken.
    FakePlatform otherPlatform;
    CSoftProfile other(otherPlatform);
    // This reader requests a stop on every read, so the first attempt breaks mid-body. Nothing is
    // taken, no further source is tried, and the state stays 0.
    struct StoppingOnline : FakeOnline {
        long HttpRead(char* buffer, std::size_t capacity) override
        {
            RequestStop();
            return FakeOnline::HttpRead(buffer, capacity);
        }
    } stopping;
    other.SetOnlineServices(&stopping);
    stopping.answers[kPrimary] = {200, Document("<version>9.9</version>"), 4};
    EXPECT_FALSE(other.OnlineStep());
    EXPECT_EQ(stopping.requests.size(), 1u);
    EXPECT_STREQ(other.m_srvVersion, "");
    EXPECT_EQ(other.m_onlineState, 0);
}

// Without SetOnlineServices, neither entry point fetches anything.
TEST_F(OnlineTest, WithoutServicesNothingIsFetched)
{
    FakePlatform otherPlatform;
    CSoftProfile other(otherPlatform);
    EXPECT_FALSE(other.OnlineStep());
    EXPECT_EQ(other.FetchOnlineConfig(), 0);
}

TEST(ConfigSources, BuiltInOrderAndPath)
{
    const std::vector<ConfigSource> sources = BuiltInConfigSources();
    ASSERT_EQ(sources.size(), 4u);
    const int attempts[] = {12, 1, 1, 1};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i].attempts, attempts[i]);
        EXPECT_EQ(sources[i].url.rfind("http://", 0), 0u) << sources[i].url;
        EXPECT_EQ(sources[i].url.substr(sources[i].url.size() - 17), kConfigPath) << sources[i].url;
    }
    // A list that is set replaces the built-ins entirely, and an empty one brings all four back.
    SetConfigSources({{"http://a.test/kr/qv/CONFIG.xml", 2}});
    EXPECT_EQ(ConfigSources().size(), 1u);
    SetConfigSources({});
    EXPECT_EQ(ConfigSources().size(), 4u);
}

}  // namespace

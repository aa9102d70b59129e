// Settings object: paths, ini validation, log records, identity and page opening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "profile/identity.h"
#include "tests/profile/fake_platform.h"

namespace {

using Texts = std::vector<std::string>;

std::string Stamp(const SoftTime& utc)
{
    char out[kLogStampSize];
    FormatLogStamp(utc, out, sizeof out);
    return out;
}

TEST(LogStamp, BeijingTimeWithTheDateCarriedOver)
{
    struct Case {
        SoftTime utc;
        const char* expected;
    };
    const Case cases[] = {
        {{2026, 5, 5, 1, 17, 30, 5, 0}, "[2026.05.02-01:30:05]:"},    // 17:30 UTC on 1 May
        {{2026, 5, 5, 1, 15, 59, 59, 0}, "[2026.05.01-23:59:59]:"},   // last hour of the same day
        {{2026, 5, 5, 1, 16, 0, 0, 0}, "[2026.05.02-00:00:00]:"},     // first hour of the next day
        {{2026, 4, 4, 30, 20, 1, 2, 0}, "[2026.05.01-04:01:02]:"},    // month end
        {{2026, 12, 4, 31, 23, 59, 58, 0}, "[2027.01.01-07:59:58]:"}, // year end
        {{2028, 2, 1, 28, 18, 0, 0, 0}, "[2028.02.29-02:00:00]:"},    // leap year
        {{2027, 2, 1, 28, 18, 0, 0, 0}, "[2027.03.01-02:00:00]:"},    // common year
        {{2100, 2, 1, 28, 18, 0, 0, 0}, "[2100.03.01-02:00:00]:"},    // century, not leap
        {{2000, 2, 1, 28, 18, 0, 0, 0}, "[2000.02.29-02:00:00]:"},    // 400-year leap
        {{2026, 1, 4, 1, 0, 0, 0, 0}, "[2026.01.01-08:00:00]:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stamp(c.utc), c.expected);
    }
}

TEST(IniValidation, EdgeList)
{
    struct Case {
        const char *ver, *title, *studio, *email, *web;
        bool ok;
    };
    const Case cases[] = {
        {"3.60", "Title", "Studio", "a@b", "w.x", true},
        {"3", "Title", "Studio", "a@b", "w.x", false},           // version without a point
        {"3.60", "T", "Studio", "a@b", "w.x", false},            // title of one byte
        {"3.60", "Title", "S", "a@b", "w.x", false},             // studio of one byte
        {"3.60", "Title", "", "a@b", "w.x", false},              // studio empty
        {"3.60", "Title", "Studio", "ab", "w.x", false},         // e-mail without "@"
        {"3.60", "Title", "Studio", "a@b", "wx", false},         // web without "."
        {"3.60", "星", "尘", "a@b", "w.x", true},                // one Chinese character each: 2 bytes
        {"3.60", "Title", "Studio", "丂", "w.x", false},         // "@" only as a second byte
        {"", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniIdentityValid(c.ver, c.title, c.studio, c.email, c.web), c.ok)
            << c.ver << " " << c.title << " " << c.studio << " " << c.email << " " << c.web;
    }
}

TEST(SoftProfile, BuiltInIdentityAndPaths)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    EXPECT_STREQ(profile.m_version, "3.52");
    EXPECT_STREQ(profile.m_softName, "星尘助手");
    EXPECT_STREQ(profile.m_studio, "翠岭软件工作室");
    EXPECT_STREQ(profile.m_email, kSoftEmail);
    EXPECT_EQ(std::string(profile.m_homepage).find("/kr/qv/index.htm"), std::strlen(profile.m_homepage) - 16);
    EXPECT_STREQ(profile.m_exeDir, "C:\\Games\\Stardust\\");
    EXPECT_STREQ(profile.m_logPath, "C:\\Games\\Stardust\\qvKrLog.txt");
    EXPECT_STREQ(profile.m_iniPath, "C:\\Games\\Stardust\\qv.ini");
    EXPECT_STREQ(profile.m_iniVer, " ");
    EXPECT_STREQ(profile.m_iniStudio, "");
    EXPECT_EQ(profile.m_iniOk, 0);
    EXPECT_EQ(profile.m_logEnabled, 0);
    char caption[64];
    profile.FormatCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "星尘助手3.52");
}

TEST(SoftProfile, PathsFromOddModuleNames)
{
    struct Case {
        std::string module, dir;
    };
    const std::string longDir = "C:\\" + std::string(300, 'd') + "\\x.exe";
    const Case cases[] = {
        {"stardust.exe", "\\"},                     // no backslash at all
        {"", "\\"},
        {"C:\\stardust.exe", "C:\\"},
        {longDir, "C:\\"},                          // cut to 259 bytes: the last backslash is the first one
        {"C:\\" + std::string(250, 'a') + "\\" + std::string(20, 'b'), "C:\\" + std::string(250, 'a') + "\\"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.modulePath = c.module;
        CSoftProfile profile(platform);
        EXPECT_EQ(std::string(profile.m_exeDir), c.dir) << c.module.size();
        EXPECT_EQ(std::string(profile.m_logPath), c.dir + "qvKrLog.txt");
        EXPECT_EQ(std::string(profile.m_iniPath), c.dir + "qv.ini");
    }
}

TEST(SoftProfile, NoIniFileKeepsBuiltInIdentityAndWritesNothing)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    int window = 0;
    profile.ReadIni(&window);
    EXPECT_EQ(profile.m_hMainWnd, &window);
    EXPECT_EQ(profile.m_iniOk, 0);
    EXPECT_EQ(profile.m_logEnabled, 0);
    profile.WriteLog("dropped\r\n");
    EXPECT_TRUE(platform.appended.empty());
    EXPECT_TRUE(platform.events.empty()) << "no lock is even taken while the log is off";
}

TEST(SoftProfile, IniWithOnlyTheLogSwitch)
{
    FakePlatform platform;
    platform.iniExists = true;
    platform.ini["flog"] = "on";
    CSoftProfile profile(platform);
    profile.ReadIni(nullptr);
    EXPECT_EQ(profile.m_logEnabled, 1);
    EXPECT_EQ(profile.m_iniOk, 0);
    const Texts expected = {"logflag=1\r\n", "iver \r\n",  "ititle \r\n", "istudio \r\n",
                            "iemail \r\n",   "iweb \r\n",  "iflog on\r\n", "iniOk is 0\r\n"};
    EXPECT_EQ(platform.Texts(), expected);
    for (const std::string& path : platform.appendedPaths) {
        EXPECT_EQ(path, "C:\\Games\\Stardust\\qvKrLog.txt");
    }
    for (const std::string& record : platform.appended) {
        EXPECT_EQ(record.rfind("[2026.05.02-01:30:05]:", 0), 0u) << record;
    }
    char caption[64];
    profile.FormatCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "星尘助手3.52");
}

TEST(SoftProfile, LogSwitchIsCaseSensitive)
{
    for (const char* value : {"On", "ON", "on ", " on", "yes", ""}) {
        FakePlatform platform;
        platform.iniExists = true;
        platform.ini["flog"] = value;
        CSoftProfile profile(platform);
        profile.ReadIni(nullptr);
        EXPECT_EQ(profile.m_logEnabled, 0) << "'" << value << "'";
        EXPECT_TRUE(platform.appended.empty());
    }
}

TEST(SoftProfile, ValidIniReplacesTheShownIdentity)
{
    FakePlatform platform;
    platform.iniExists = true;
    platform.ini = {{"ver", "4.01"}, {"title", "银河"}, {"studio", "工作室"},
                    {"email", "me@example.org"}, {"web", "www.example.org"}};
    CSoftProfile profile(platform);
    profile.ReadIni(nullptr);
    EXPECT_EQ(profile.m_iniOk, 1);
    EXPECT_EQ(profile.m_logEnabled, 0);
    char caption[64];
    profile.FormatCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "银河4.01");
    const ShownIdentity shown = profile.Shown();
    EXPECT_STREQ(shown.studio, "工作室");
    EXPECT_STREQ(shown.email, "me@example.org");
    EXPECT_STREQ(shown.homepage, "www.example.org");
    EXPECT_STREQ(profile.m_version, "3.52") << "the ini never changes the built-in version";
}

TEST(SoftProfile, IniValuesAreCutAt127BytesOnCharacterBoundaries)
{
    FakePlatform platform;
    platform.iniExists = true;
    // The stand-in cuts to 127 bytes like the system call.
    std::string title = "a";
    for (int i = 0; i < 70; ++i) {
        title += "星";
    }
    platform.ini["title"] = title;  // 141 bytes: cut to 127, which ends on a whole character
    platform.ini["ver"] = std::string(300, '9');
    CSoftProfile profile(platform);
    profile.ReadIni(nullptr);
    EXPECT_EQ(std::strlen(profile.m_iniTitle), 127u);
    EXPECT_EQ(std::string(profile.m_iniTitle), title.substr(0, 127));
    EXPECT_EQ(std::strlen(profile.m_iniVer), 127u);

    std::string halves = "ab";
    for (int i = 0; i < 70; ++i) {
        halves += "尘";
    }
    FakePlatform odd;
    odd.iniExists = true;
    odd.ini["studio"] = halves;  // 142 bytes; 127 would end inside a character
    CSoftProfile oddProfile(odd);
    oddProfile.ReadIni(nullptr);
    EXPECT_EQ(std::string(oddProfile.m_iniStudio), halves.substr(0, 126));
}

TEST(SoftProfile, WriteLogStampsEachRecordUnderTheLock)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    profile.WriteLog("abc\r\n");
    platform.now = {2026, 12, 4, 31, 16, 5, 6, 0};
    profile.WriteLogLine("line");
    const Texts expected = {"[2026.05.02-01:30:05]:abc\r\n", "[2027.01.01-00:05:06]:line\r\n"};
    EXPECT_EQ(platform.appended, expected);
    const Texts events = {"lock", "unlock", "lock", "unlock"};
    EXPECT_EQ(platform.events, events);

    platform.appendFails = true;
    profile.WriteLog("lost\r\n");
    EXPECT_EQ(platform.lockDepth, 0) << "a failed open still releases the lock";
}

TEST(SoftProfile, LogPrintfCutsOverlongRecords)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    EXPECT_EQ(profile.LogPrintf("n=%d %s\r\n", 42, "x"), 8);
    const std::string huge(100000, 'q');
    EXPECT_EQ(profile.LogPrintf("%s", huge.c_str()), 81919);
    ASSERT_EQ(platform.Texts().size(), 2u);
    EXPECT_EQ(platform.Texts()[0], "n=42 x\r\n");
    EXPECT_EQ(platform.Texts()[1], huge.substr(0, 81919));

    std::string chinese = "ab";  // 81,919 bytes would end inside a character
    while (chinese.size() < 90000) {
        chinese += "尘";
    }
    const int length = profile.LogPrintf("%s", chinese.c_str());
    EXPECT_EQ(length, 81918) << "a cut leaves no half character";
    EXPECT_EQ(platform.Texts()[2], chinese.substr(0, 81918));
}

TEST(SoftProfile, LogIdentityDump)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    profile.LogIdentity();
    const Texts texts = platform.Texts();
    ASSERT_EQ(texts.size(), 23u);
    EXPECT_EQ(texts[0], "KR_SOFT_VER 3.52\r\n");
    EXPECT_EQ(texts[1], "KR_SOFT_NAME 星尘助手\r\n");
    EXPECT_EQ(texts[5], "KR_LOGFILENAME qvKrLog.txt\r\n");
    EXPECT_EQ(texts[6], "KR_INIFILENAME qv.ini\r\n");
    EXPECT_EQ(texts[7], std::string("KR_CONFIG_KORVU ") + kConfigUrl + "\r\n");
    EXPECT_EQ(texts[8], "logflag 1\r\n");
    EXPECT_EQ(texts[14], "cdir C:\\Games\\Stardust\\\r\n");
    EXPECT_EQ(texts[17], "iniOk 0\r\n");
    EXPECT_EQ(texts[22], "iflog  \r\n");
}

TEST(PageOpening, OpenPageUsesBothBrowsersUntilTheUpgradeNotice)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    profile.OpenPage("http://a.example/p");
    const Texts both = {"open http://a.example/p", "sleep 500", "open iexplore.exe | \"http://a.example/p\"",
                        "sleep 500"};
    EXPECT_EQ(platform.Opens(), both);
    profile.m_upgradeShown = 1;
    profile.OpenPage("http://b.example/");
    EXPECT_EQ(platform.Opens(), both);
    EXPECT_EQ(platform.Texts().back(), "updata true so no open \r\n");
}

TEST(PageOpening, RandomPageAtExit)
{
    struct Case {
        const char* flag;
        std::vector<const char*> pages;
        const char* logged;  // last log text, or null for none
        bool opens;
    };
    const Case cases[] = {
        {"", {"http://p1/", "http://p2/"}, "n_wopenflag off 2\r\n", false},
        {"off", {}, "n_wopenflag off 0\r\n", false},
        {"On", {"http://p1/"}, "n_wopenflag off 1\r\n", false},
        {"on", {}, nullptr, false},
        {"on", {"http://p1/", "http://p2/", "http://p3/"}, "OpenUrlList", true},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        CSoftProfile profile(platform);
        profile.m_logEnabled = 1;
        std::strcpy(profile.m_srvOpenFlag, c.flag);
        for (const char* page : c.pages) {
            profile.AddPage(page);
        }
        std::srand(7);
        profile.OpenRandomPage();
        if (c.logged == nullptr) {
            EXPECT_TRUE(platform.appended.empty()) << c.flag;
        } else {
            ASSERT_FALSE(platform.appended.empty()) << c.flag;
            EXPECT_EQ(platform.Texts().back().rfind(c.logged, 0), 0u) << platform.Texts().back();
        }
        if (!c.opens) {
            EXPECT_TRUE(platform.Opens().empty()) << c.flag;
            continue;
        }
        // Exactly one page of the list, in both browsers, and the log names the same one.
        const Texts opens = platform.Opens();
        ASSERT_EQ(opens.size(), 4u);
        const std::string url = opens[0].substr(5);
        EXPECT_EQ(opens[2], "open iexplore.exe | \"" + url + "\"");
        std::srand(7);
        const int index = std::rand() % 3;
        EXPECT_EQ(url, c.pages[static_cast<std::size_t>(index)]);
        EXPECT_EQ(platform.Texts()[0],
                  "OpenUrlList size 3 id " + std::to_string(index) + " [" + url + "]\r\n");
    }
}

TEST(PageOpening, LinkTargets)
{
    struct Case {
        const char* target;
        Texts events;
        const char* logged;  // the log record of a refusal, or null
    };
    const Case cases[] = {
        {"mailto:me@example.org", {"open mailto:me@example.org"}, nullptr},
        {"MAILTO:me@x", {"open MAILTO:me@x"}, nullptr},
        {"http://w.example/",
         {"open http://w.example/", "sleep 500", "open iexplore.exe | \"http://w.example/\"", "sleep 500"},
         nullptr},
        // "mailto" elsewhere than at the start makes no mail link.
        {"xmailtoy", {}, "refused to open [xmailtoy]: not a web address\r\n"},
        {"\\\\host\\share\\mailto.exe", {}, "refused to open [\\\\host\\share\\mailto.exe]: not a web address\r\n"},
        {"mailto:a b@x", {}, "refused to open [mailto:a b@x]: not a web address\r\n"},
        {"C:\\Windows\\System32\\cmd.exe", {}, "refused to open [C:\\Windows\\System32\\cmd.exe]: not a web address\r\n"},
        {"www.example.com", {}, "refused to open [www.example.com]: not a web address\r\n"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        CSoftProfile profile(platform);
        profile.m_logEnabled = 1;
        OpenLinkUrl(profile, c.target);
        EXPECT_EQ(platform.Opens(), c.events) << c.target;
        if (c.logged == nullptr) {
            EXPECT_TRUE(platform.Texts().empty()) << c.target;
        } else {
            EXPECT_EQ(platform.Texts(), Texts{c.logged}) << c.target;
        }
    }
}

TEST(PageOpening, AddressesFromTheDocumentThatAreNoWebPagesOpenNothing)
{
    const char* refused[] = {"C:\\x.exe", "\\\\h\\s\\x.exe", "file:///c:/x", "cmd", "javascript:alert(1)", ""};
    for (const char* url : refused) {
        FakePlatform platform;
        CSoftProfile profile(platform);
        profile.m_logEnabled = 1;
        profile.OpenPage(url);
        EXPECT_TRUE(platform.Opens().empty()) << url;
        ASSERT_EQ(platform.Texts().size(), 1u) << url;
        EXPECT_EQ(platform.Texts()[0], std::string("refused to open [") + url + "]: not a web address\r\n");
    }
    // The forced upgrade still ends in the notice and at exit opens nothing, as before.
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    std::strcpy(profile.m_srvOpenFlag, "on");
    profile.AddPage("\\\\h\\s\\x.exe");
    profile.OpenRandomPage();
    EXPECT_TRUE(platform.Opens().empty());
    ASSERT_EQ(platform.Texts().size(), 2u);
    EXPECT_EQ(platform.Texts()[0], "OpenUrlList size 1 id 0 [\\\\h\\s\\x.exe]\r\n");
    EXPECT_EQ(platform.Texts()[1], "refused to open [\\\\h\\s\\x.exe]: not a web address\r\n");
}

TEST(PageOpening, ARefusedAddressIsLoggedOnOneLine)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    profile.OpenPage("http://x.example/\r\n[2026.01.01-00:00:00]:forged\t\xB0\xA1");
    EXPECT_TRUE(platform.Opens().empty());
    EXPECT_EQ(platform.Texts(),
              Texts{"refused to open [http://x.example/\\x0D\\x0A[2026.01.01-00:00:00]:forged\\x09\\xB0\\xA1]: "
                    "not a web address\r\n"});
    // The longest page the document can give, escaped, still fits the record whole.
    FakePlatform longPlatform;
    CSoftProfile longProfile(longPlatform);
    longProfile.m_logEnabled = 1;
    const std::string gbk(1023, '\xB0');
    longProfile.OpenPage(gbk.c_str());
    ASSERT_EQ(longPlatform.Texts().size(), 1u);
    EXPECT_EQ(longPlatform.Texts()[0].size(), std::string("refused to open []: not a web address\r\n").size() + 4 * 1023);
}

TEST(PageOpening, PageListEntriesAreCut)
{
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.AddPage(std::string(2000, 'u').c_str());
    ASSERT_EQ(profile.PageCount(), 1u);
    EXPECT_EQ(profile.m_pageList[0].size(), 1023u);
}

}  // namespace

namespace {

TEST(PlannerSwitch, OnOnlyForExactlyOnAndRememberedInTheIni)
{
    struct Case {
        bool fileExists;
        const char* value;  // null: no key
        bool on;
    };
    const Case cases[] = {
        {false, nullptr, false}, {true, nullptr, false}, {true, "on", true},
        {true, "On", false},     {true, "off", false},  {true, " on", false},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.iniExists = c.fileExists;
        if (c.value != nullptr) platform.ini["plan"] = c.value;
        CSoftProfile profile(platform);
        EXPECT_EQ(profile.ReadPlannerSwitch(), c.on) << (c.value ? c.value : "(none)");
    }
    // Saved, then read back by the next start.
    FakePlatform platform;
    CSoftProfile profile(platform);
    profile.SavePlannerSwitch(true);
    EXPECT_EQ(platform.ini["plan"], "on");
    EXPECT_TRUE(CSoftProfile(platform).ReadPlannerSwitch());
    profile.SavePlannerSwitch(false);
    EXPECT_EQ(platform.ini["plan"], "off");
    EXPECT_FALSE(CSoftProfile(platform).ReadPlannerSwitch());
}

TEST(PlannerSwitch, AFailedSaveIsLogged)
{
    FakePlatform platform;
    platform.iniWriteFails = true;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    profile.SavePlannerSwitch(true);
    ASSERT_EQ(platform.Texts().size(), 1u);
    EXPECT_EQ(platform.Texts()[0], "cannot write plan=on to C:\\Games\\Stardust\\qv.ini\r\n");
}

}  // namespace

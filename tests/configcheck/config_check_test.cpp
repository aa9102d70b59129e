// The CONFIG.xml checker: what it reports for good and bad documents, and where.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/configcheck/config_check.h"

namespace {

std::string Utf8(const char* text) { return text; }

TEST(ConfigCheck, PackagedSampleIsTakenAndCurrent)
{
    std::ifstream file(STARDUST_SOURCE_DIR "/packaging/server/CONFIG.xml", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ConfigReport report = CheckConfig(bytes);
    EXPECT_TRUE(report.wellFormed);
    EXPECT_TRUE(report.taken);
    EXPECT_EQ(report.version, "3.52");
    EXPECT_FALSE(report.forcesUpgrade);
    EXPECT_EQ(report.message.rfind("欢迎使用星尘助手！", 0), 0u);  // GBK
    EXPECT_EQ(report.pages.size(), 2u);
    EXPECT_TRUE(report.unshowable.empty());
    EXPECT_EQ(ReportExitCode(report), 0);
}

TEST(ConfigCheck, WhatTheAssistantTakes)
{
    const ConfigReport report = CheckConfig(Utf8(u8"<ROOT><version>3.6</version><message>新版</message>"
                                                 u8"<softpage>http://d.test/</softpage><wopenflag>on</wopenflag>"
                                                 u8"<wopen><x>http://a.test</x><y>http://b.test</y></wopen></ROOT>"));
    EXPECT_TRUE(report.taken);
    EXPECT_TRUE(report.forcesUpgrade);
    EXPECT_EQ(report.message, "新版");
    EXPECT_EQ(report.softPage, "http://d.test/");
    EXPECT_EQ(report.openFlag, "on");
    EXPECT_EQ(report.pages, (std::vector<std::string>{"http://a.test", "http://b.test"}));
    const std::string text = FormatReport(report);
    EXPECT_NE(text.find("forces the upgrade"), std::string::npos) << text;
    EXPECT_NE(text.find("one page opens at exit"), std::string::npos) << text;
    EXPECT_NE(text.find("  http://b.test\n"), std::string::npos) << text;
}

TEST(ConfigCheck, AddressesTheAssistantWouldRefuseAreMarked)
{
    const ConfigReport report = CheckConfig(
        Utf8(u8"<ROOT><version>3.52</version><softpage>\\\\h\\s\\x.exe</softpage><wopenflag>on</wopenflag>"
             u8"<wopen><a>http://a.test/</a><b>file:///c:/x</b><c>C:\\x.exe</c></wopen></ROOT>"));
    const std::string text = FormatReport(report);
    const char* marked[] = {"softpage: \\\\h\\s\\x.exe  <- refused", "  file:///c:/x  <- refused", "  C:\\x.exe  <- refused"};
    for (const char* line : marked) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_NE(text.find("  http://a.test/\n"), std::string::npos) << "a web address is not marked\n" << text;
    EXPECT_EQ(ReportExitCode(report), 0) << "the document is still taken";
}

TEST(ConfigCheck, ErrorRecordsGetLineAndColumn)
{
    struct Case {
        std::string document;
        const char* record;
        int line;
        int column;
    };
    const Case cases[] = {
        {"<ROOT>\n  <version>3.6</version>\n  </message>\n</ROOT>", "<lone_end_tag", 3, 3},
        {Utf8(u8"<ROOT>\n<message>星尘</mess>\n</ROOT>"), "<lone_end_tag", 2, 12},  // columns in characters
        {"<ROOT/>\n<ROOT/>", "<root_has_sibling", 0, 0},
        {"  \n", "<no_root_element", 0, 0},
    };
    for (const Case& c : cases) {
        const ConfigReport report = CheckConfig(c.document);
        EXPECT_FALSE(report.wellFormed) << c.document;
        EXPECT_FALSE(report.taken) << c.document;
        EXPECT_EQ(ReportExitCode(report), 1);
        bool found = false;
        for (const ConfigProblem& problem : report.problems) {
            if (problem.record.rfind(c.record, 0) == 0) {
                found = true;
                if (c.line > 0) {
                    EXPECT_EQ(problem.line, c.line) << problem.record;
                    EXPECT_EQ(problem.column, c.column) << problem.record;
                }
            }
        }
        EXPECT_TRUE(found) << c.document << " lacks " << c.record;
        EXPECT_NE(FormatReport(report).find("taken: no"), std::string::npos);
    }
}

TEST(ConfigCheck, CharactersGbkCannotShowAndMalformedBytesAreListed)
{
    const ConfigReport report =
        CheckConfig(Utf8(u8"<ROOT>\n<message>ok \U0001F600 é\xFF</message>\n</ROOT>"));
    EXPECT_TRUE(report.taken);
    ASSERT_EQ(report.unshowable.size(), 2u);
    EXPECT_EQ(report.unshowable[0].code, U'\U0001F600');
    EXPECT_EQ(report.unshowable[0].line, 2);
    EXPECT_EQ(report.unshowable[0].column, 13);
    EXPECT_TRUE(report.unshowable[1].malformed);
    EXPECT_EQ(report.unshowable[1].column, 16);
    EXPECT_EQ(report.message, "ok ? \xA8\xA6?");  // é is in GBK (A8 A6)
    EXPECT_NE(FormatReport(report).find("U+1F600 has no GBK form"), std::string::npos);
}

TEST(ConfigCheck, EmptyFileSaysSo)
{
    const ConfigReport report = CheckConfig("");
    EXPECT_FALSE(report.taken);
    EXPECT_NE(FormatReport(report).find("empty file"), std::string::npos) << FormatReport(report);
}

TEST(ConfigCheck, OverlongFileIsCutAsTheDownloadWould)
{
    const std::string document = "<ROOT><message>" + std::string(300000, 'm') + "</message></ROOT>";
    const ConfigReport report = CheckConfig(document);
    EXPECT_TRUE(report.cut);
    EXPECT_FALSE(report.taken);
    EXPECT_NE(FormatReport(report).find("too long"), std::string::npos);
}

}  // namespace

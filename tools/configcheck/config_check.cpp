#include "tools/configcheck/config_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "profile/identity.h"
#include "profile/online_config.h"
#include "profile/soft_profile.h"
#include "profile/web_address.h"
#include "xml/code_page.h"
#include "xml/xml_doc.h"

namespace {

// A settings object needs its platform; the check writes no log and opens nothing.
class SilentPlatform final : public ProfilePlatform {
public:
    void ModuleFileName(char* buffer, std::size_t capacity) override
    {
        if (capacity > 0) buffer[0] = '\0';
    }
    bool FileExists(const char*) override { return false; }
    void ReadIniString(const char*, const char*, const char*, char* buffer, std::size_t capacity) override
    {
        if (capacity > 0) buffer[0] = '\0';
    }
    bool WriteIniString(const char*, const char*, const char*, const char*) override { return false; }
    void LockLog() override {}
    void UnlockLog() override {}
    bool AppendToFile(const char*, const char*, std::size_t) override { return true; }
    SoftTime UtcNow() override { return {}; }
    void ShellOpen(const char*, const char*) override {}
    void SleepMs(unsigned) override {}
};

// Serves the file as the one source's answer.
class FileServices final : public OnlineServices {
public:
    explicit FileServices(const std::string& bytes) : m_bytes(bytes) {}
    int HttpGet(const char*) override
    {
        m_offset = 0;
        return 200;
    }
    long HttpRead(char* buffer, std::size_t capacity) override
    {
        std::size_t count = m_bytes.size() - m_offset;
        count = count < capacity ? count : capacity;
        std::memcpy(buffer, m_bytes.data() + m_offset, count);
        m_offset += count;
        return static_cast<long>(count);
    }
    void HttpClose() override {}
    std::uint64_t NowMs() override { return 0; }
    void ShowNotice(const char*) override {}
    void ShowUpgrade() override {}

private:
    const std::string& m_bytes;
    std::size_t m_offset = 0;
};

// Line and column (in characters) of a byte offset of an ANSI text.
void Locate(const std::string& text, std::size_t offset, int& line, int& column)
{
    const CodePageService& codePage = SystemAnsiCodePage();
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < text.size() && i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
            continue;
        }
        if (codePage.IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && i + 1 < offset) {
            ++i;
        }
        ++column;
    }
}

long long NumberAttribute(const std::string& record, const char* name)
{
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = record.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    return std::strtoll(record.c_str() + at + key.size(), nullptr, 10);
}

// Characters of the UTF-8 file that the ANSI code page cannot show, and malformed bytes,
// decoded by the same rules as the fetch's conversion.
std::vector<UnshowableCharacter> FindUnshowable(const std::string& bytes)
{
    std::vector<UnshowableCharacter> found;
    int line = 1;
    int column = 1;
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.c_str());
    const auto* end = begin + bytes.size();
    const unsigned char* p = begin;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        p += 3;  // the byte-order mark turns into a "?" before the root, which the document ignores
    }
    while (p < end) {
        const unsigned char* start = p;
        const char32_t code = DecodeUtf8(p);
        char form[8];
        if (code == 0xFFFD && p - start == 1) {
            found.push_back({code, line, column, true});
        } else if (AnsiFormOf(code, form) == 0) {
            found.push_back({code, line, column, false});
        }
        if (code == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return found;
}

// The assistant opens only web addresses; anything else it refuses (and logs).
std::string RefusedMark(const std::string& address)
{
    return IsWebAddress(address.c_str()) ? "" : "  <- refused: not a web address, the assistant would not open it";
}

}  // namespace

ConfigReport CheckConfig(const std::string& fileBytes)
{
    ConfigReport report;
    report.empty = fileBytes.empty();
    report.unshowable = FindUnshowable(fileBytes);
    // The document as the fetch converts it.
    const std::size_t keep = kConfigTransferBuffer - kConfigBodyReserve;
    report.cut = fileBytes.size() > keep;
    const std::string body = fileBytes.substr(0, keep);
    std::vector<char> ansi(kConfigTransferBuffer, '\0');
    report.converted = Utf8ToAnsi(body.c_str(), ansi.data(), ansi.size()) != 0;
    if (report.converted) {
        const std::string text(ansi.data());
        CXmlDoc document;
        report.wellFormed = document.LoadFromString(text.c_str());
        const std::string& records = document.Result();
        for (std::size_t at = records.find('<'); at != std::string::npos; at = records.find('<', at + 1)) {
            const std::size_t end = records.find("/>", at);
            if (end == std::string::npos) {
                break;
            }
            ConfigProblem problem;
            problem.record = records.substr(at, end + 2 - at);
            const long long offset = NumberAttribute(problem.record, "offset");
            if (offset >= 0) {
                Locate(text, static_cast<std::size_t>(offset), problem.line, problem.column);
            }
            report.problems.push_back(problem);
            at = end;
        }
    }
    // What the assistant takes: its own fetch on the file.
    SilentPlatform platform;
    CSoftProfile profile(platform);
    FileServices services(fileBytes);
    profile.SetOnlineServices(&services);
    SetConfigSources({{"file", 1}});
    report.taken = profile.FetchOnlineConfig() != 0;
    SetConfigSources({});
    report.version = profile.m_srvVersion;
    report.forcesUpgrade = report.taken && profile.IsServerVersionNewer() != 0;
    report.message = profile.m_srvMessage;
    report.softPage = profile.m_srvSoftPage;
    report.openFlag = profile.m_srvOpenFlag;
    report.pages = profile.m_pageList;
    return report;
}

std::string FormatReport(const ConfigReport& report)
{
    std::string out;
    char line[256];
    if (report.empty) {
        out += "empty file: no document\n";
    }
    if (report.cut) {
        std::snprintf(line, sizeof line, "too long: the download keeps only the first %zu bytes\n",
                      kConfigTransferBuffer - kConfigBodyReserve);
        out += line;
    }
    if (!report.converted) {
        out += "conversion failed: the text does not fit the conversion buffer\n";
    }
    out += report.wellFormed ? "well-formed: yes\n" : "well-formed: no\n";
    for (const ConfigProblem& problem : report.problems) {
        if (problem.line > 0) {
            std::snprintf(line, sizeof line, "  line %d, column %d: ", problem.line, problem.column);
            out += line;
        } else {
            out += "  ";
        }
        out += problem.record + "\n";
    }
    for (const UnshowableCharacter& c : report.unshowable) {
        if (c.malformed) {
            std::snprintf(line, sizeof line, "  line %d, column %d: malformed UTF-8 byte, shown as \"?\"\n", c.line,
                          c.column);
        } else {
            std::snprintf(line, sizeof line, "  line %d, column %d: U+%04X has no GBK form, shown as \"?\"\n",
                          c.line, c.column, static_cast<unsigned>(c.code));
        }
        out += line;
    }
    if (!report.taken) {
        out += "taken: no (the assistant would try the next source, or give up)\n";
        return out;
    }
    out += "taken: yes\n";
    out += "version: \"" + report.version + "\"";
    out += std::string(report.forcesUpgrade ? " (newer than " : " (not newer than ") + kSoftVersion +
           (report.forcesUpgrade ? ": forces the upgrade)\n" : ": no upgrade)\n");
    out += "message:\n" + report.message + "\n";
    out += "softpage: " + report.softPage + RefusedMark(report.softPage) + "\n";
    out += "wopenflag: \"" + report.openFlag + "\"" +
           (report.openFlag == "on" ? " (one page opens at exit)\n" : " (no page opens at exit)\n");
    std::snprintf(line, sizeof line, "wopen: %zu page(s)\n", report.pages.size());
    out += line;
    for (const std::string& page : report.pages) {
        out += "  " + page + RefusedMark(page) + "\n";
    }
    return out;
}

int ReportExitCode(const ConfigReport& report) { return report.taken ? 0 : 1; }

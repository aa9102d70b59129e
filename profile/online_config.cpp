#include "profile/online_config.h"

#include <algorithm>
#include <cstring>

#include "profile/gbk_text.h"
#include "profile/identity.h"
#include "profile/soft_profile.h"
#include "xml/code_page.h"
#include "xml/xml_doc.h"

namespace {

constexpr int kPrimaryAttempts = 12;

std::mutex& SourcesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<ConfigSource>& ReplacedSources()
{
    static std::vector<ConfigSource> sources;
    return sources;
}

}  // namespace

char32_t DecodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p;
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {  // the terminator also ends a short sequence here
            ++p;
            return 0xFFFD;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++p;
        return 0xFFFD;
    }
    p += length;
    return code;
}

int AnsiFormOf(char32_t code, char* out)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    const int count = SystemAnsiCodePage().FromCodePoint(code, out, 8);
    return count > 0 ? count : 0;
}

std::vector<ConfigSource> BuiltInConfigSources()
{
    // The addresses are values of the build (profile/CMakeLists.txt).
    return {{kConfigUrl, kPrimaryAttempts}, {STARDUST_MIRROR1_URL, 1}, {STARDUST_MIRROR2_URL, 1}, {STARDUST_MIRROR3_URL, 1}};
}

std::vector<ConfigSource> ConfigSources()
{
    std::lock_guard<std::mutex> lock(SourcesLock());
    return ReplacedSources().empty() ? BuiltInConfigSources() : ReplacedSources();
}

void SetConfigSources(std::vector<ConfigSource> sources)
{
    std::lock_guard<std::mutex> lock(SourcesLock());
    ReplacedSources() = std::move(sources);
}

int Utf8ToAnsi(const char* source, char* destination, std::size_t capacity)
{
    if (capacity == 0) {
        return 0;
    }
    destination[0] = '\0';
    // UTF-16 units, terminator included, as the system's conversion would count them.
    std::size_t units = 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p != 0;) {
        units += DecodeUtf8(p) >= 0x10000 ? 2 : 1;
    }
    if (units > capacity) {
        return 0;
    }
    std::size_t used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p != 0;) {
        char bytes[8];
        int count = AnsiFormOf(DecodeUtf8(p), bytes);
        if (count == 0) {  // no form in the code page: the default character
            bytes[0] = '?';
            count = 1;
        }
        if (used + static_cast<std::size_t>(count) + 1 > capacity) {
            destination[0] = '\0';
            return 0;
        }
        std::memcpy(destination + used, bytes, static_cast<std::size_t>(count));
        used += static_cast<std::size_t>(count);
    }
    destination[used] = '\0';
    return 1;
}

bool CSoftProfile::OnlineStopped() const { return m_online == nullptr || m_online->StopRequested(); }

int CSoftProfile::IsServerVersionNewer() const
{
    // A text comparison of bytes, on purpose: "3.6" is newer than "3.52", "10.0" is not.
    return std::strcmp(m_srvVersion, m_version) > 0 ? 1 : 0;
}

int CSoftProfile::DownloadToMemory(const char* url, char* buffer, std::size_t& length)
{
    const std::size_t capacity = length;
    length = 0;
    if (capacity <= kConfigBodyReserve) {
        WriteLog("Download2Mem bufLen <=8 \r\n");
        return 0;
    }
    if (m_online == nullptr) {
        return 0;
    }
    OnlineServices& online = *m_online;
    const std::uint64_t started = online.NowMs();
    const int status = online.HttpGet(url);
    int result = 0;
    if (status == 200) {
        const std::size_t limit = capacity - kConfigBodyReserve;
        std::vector<char> chunk(kConfigReadChunk);
        std::size_t kept = 0;
        result = 1;
        while (kept < limit) {
            if (online.StopRequested() || online.NowMs() - started > kConfigAttemptLimitMs) {
                result = 0;  // a trickling body is given up
                break;
            }
            const long got = online.HttpRead(chunk.data(), chunk.size());
            if (got < 0) {
                result = 0;
                break;
            }
            if (got == 0) {
                break;
            }
            // A reader that claims more than it was given room for is not believed.
            const std::size_t received = std::min(static_cast<std::size_t>(got), chunk.size());
            const std::size_t take = std::min(received, limit - kept);
            std::memcpy(buffer + kept, chunk.data(), take);
            kept += take;
        }
        if (result == 1) {
            length = kept;
            std::memset(buffer + kept, 0, 6);  // kept <= capacity - 8
        }
    }
    // 301/302/303 are not followed and, like every other status, fail the attempt.
    online.HttpClose();
    return result;
}

int CSoftProfile::DownloadConfig(const char* url, CXmlDoc& document)
{
    std::vector<char> body(kConfigTransferBuffer, '\0');
    std::size_t length = body.size();
    if (!DownloadToMemory(url, body.data(), length)) {
        return 0;
    }
    std::vector<char> ansi(kConfigTransferBuffer, '\0');
    if (!Utf8ToAnsi(body.data(), ansi.data(), ansi.size())) {
        return 0;
    }
    return document.LoadFromString(ansi.data()) ? 1 : 0;
}

bool CSoftProfile::TakeElement(CXmlDoc& document, const char* name, char* field, std::size_t capacity)
{
    if (!document.FindNextElement(name)) {
        return false;
    }
    const std::string text = document.ElementText();
    {
        std::lock_guard<std::mutex> lock(m_pageLock);  // the exit reads the switch under it
        CopyCut(field, capacity, text.c_str());
    }
    WriteLogLine(field);
    return true;
}

int CSoftProfile::FetchOnlineConfig()
{
    CXmlDoc document;
    WriteLog("c\r\n");
    bool loaded = false;
    for (const ConfigSource& source : ConfigSources()) {
        for (int attempt = 0; attempt < source.attempts && !loaded; ++attempt) {
            if (OnlineStopped()) {
                return 0;
            }
            loaded = DownloadConfig(source.url.c_str(), document) != 0;
        }
        if (loaded) {
            break;
        }
    }
    if (!loaded) {
        return 0;
    }
    // Values are taken over under the lock that the program's exit takes, so that nothing
    // is written into the settings once the exit has begun.
    std::unique_lock<std::mutex> takeOver(m_online->TakeOverLock());
    if (OnlineStopped()) {
        return 0;
    }
    WriteLog("c.\r\n");
    if (!document.FindNextElement("ROOT")) {
        WriteLog("SerializeFromXml:ROOT failed\r\n");
        return 0;
    }
    document.EnterElement();
    TakeElement(document, "version", m_srvVersion, sizeof m_srvVersion);
    if (TakeElement(document, "message", m_srvMessage, sizeof m_srvMessage)) {
        WriteLogLine(":p");
        // The message log waits for the window's thread: never while holding the lock.
        takeOver.unlock();
        m_online->ShowNotice(m_srvMessage);
        takeOver.lock();
        if (OnlineStopped()) {
            return 0;
        }
    }
    TakeElement(document, "softpage", m_srvSoftPage, sizeof m_srvSoftPage);
    TakeElement(document, "wopenflag", m_srvOpenFlag, sizeof m_srvOpenFlag);
    if (document.FindNextElement("wopen") && document.FindNextChild()) {
        document.EnterElement();
        do {
            char page[kText];
            CopyCut(page, sizeof page, document.ElementText().c_str());
            AddPage(page);
            WriteLogLine(page);
        } while (document.FindNextElement());
        document.LeaveElement();
        WriteLogLine(kOnlinePagesLine);
    }
    document.LeaveElement();
    WriteLog("c..\r\n");
    WriteLogLine(m_srvMessage);
    return 1;
}

bool CSoftProfile::OnlineStep()
{
    if (OnlineStopped()) {
        return false;
    }
    if (m_onlineState == 0) {
        if (!FetchOnlineConfig()) {
            std::lock_guard<std::mutex> takeOver(m_online->TakeOverLock());
            if (OnlineStopped()) {
                return false;  // the program is ending: nothing more is written
            }
            m_onlineState = -1;
            WriteLog(kOnlineFailedLog);
            WriteLog(kOnlineOverLog);
            return false;
        }
        m_onlineState = 1;
        if (IsServerVersionNewer()) {
            m_online->ShowUpgrade();
        } else {
            std::lock_guard<std::mutex> takeOver(m_online->TakeOverLock());
            if (!OnlineStopped()) {
                WriteLog(kOnlineCurrentLog);
            }
        }
    }
    return !OnlineStopped();
}

#pragma once
// The one settings object: built-in identity, paths, ini values and their verdict, the log
// file, the values of the online configuration, the page list and the upgrade flag.
// Everything here is plain logic; the file system, the named mutex, the clock and the shell
// are reached through ProfilePlatform (Windows glue in soft_profile_win32.cpp).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "profile/guide_settings.h"

class CXmlDoc;
class OnlineServices;

// Same layout as the Windows SYSTEMTIME: year, month, day of week, day, hour, minute,
// second, millisecond.
struct SoftTime {
    std::uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

class ProfilePlatform {
public:
    virtual ~ProfilePlatform() = default;
    // Full path of the executable, NUL-terminated and cut to the buffer.
    virtual void ModuleFileName(char* buffer, std::size_t capacity) = 0;
    virtual bool FileExists(const char* path) = 0;
    // Value of a key of an ini file, "" when absent, NUL-terminated and cut to the buffer.
    virtual void ReadIniString(const char* path, const char* section, const char* key, char* buffer,
                               std::size_t capacity) = 0;
    // Writes a key of an ini file (the file is made when missing); false when it cannot.
    virtual bool WriteIniString(const char* path, const char* section, const char* key, const char* value) = 0;
    // The lock that serialises log writers of this and other processes.
    virtual void LockLog() = 0;
    virtual void UnlockLog() = 0;
    // Appends bytes to a file, creating it when missing; false when it cannot be opened.
    virtual bool AppendToFile(const char* path, const char* data, std::size_t length) = 0;
    virtual SoftTime UtcNow() = 0;
    // The shell's "open" verb on a file or URL, with optional parameters, shown normally.
    virtual void ShellOpen(const char* file, const char* parameters) = 0;
    virtual void SleepMs(unsigned milliseconds) = 0;
};

// Log stamp "[yyyy.mm.dd-hh:mm:ss]:" in Beijing time (UTC+8), the date carried over at midnight.
// `out` must hold at least kLogStampSize bytes.
inline constexpr std::size_t kLogStampSize = 32;
void FormatLogStamp(const SoftTime& utc, char* out, std::size_t capacity);

// The ini identity passes when: version contains ".", title and studio are longer than one
// byte, e-mail contains "@", web contains "." (searches respect two-byte characters).
bool IniIdentityValid(const char* ver, const char* title, const char* studio, const char* email, const char* web);

// What the windows show: the ini identity when it passed, else the built-in one.
struct ShownIdentity {
    const char* name;
    const char* version;
    const char* studio;
    const char* email;
    const char* homepage;
};

class CSoftProfile {
public:
    static constexpr std::size_t kShortText = 128;
    static constexpr std::size_t kText = 1024;
    static constexpr std::size_t kModulePathBuffer = 260;
    static constexpr std::size_t kIniValueBuffer = 128;
    static constexpr std::size_t kLogFormatBuffer = 81920;

    explicit CSoftProfile(ProfilePlatform& platform);
    CSoftProfile(const CSoftProfile&) = delete;
    CSoftProfile& operator=(const CSoftProfile&) = delete;

    void ReadIni(void* mainWindow);
    void LogIdentity();
    void WriteLog(const char* text);
    int LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLogLine(const char* text);

    // Web pages (the online configuration fills the list, the exit reads it).
    void AddPage(const char* url);
    std::size_t PageCount() const;
    // Opens a web address in both browsers; refuses (log record) any other text.
    void OpenPage(const char* url);
    void OpenRandomPage();
    // Defined with the upgrade dialog (shell); needs the message log and the hyperlink.
    void ShowUpgradeNotice();

    // Online configuration (online_config.cpp; the thread in online_win32.cpp).
    void SetOnlineServices(OnlineServices* services) { m_online = services; }
    void StartOnline();
    // One turn of the online thread's loop; false when the thread is to end.
    bool OnlineStep();
    int FetchOnlineConfig();
    int DownloadConfig(const char* url, CXmlDoc& document);
    // `length`: the capacity in, the bytes received out.
    int DownloadToMemory(const char* url, char* buffer, std::size_t& length);
    int IsServerVersionNewer() const;

    // The shot planner's switch, remembered in the ini file under kIniPlannerKey: on only when
    // the value is exactly "on" (off without a file or key). Saving writes "on" or "off"; a
    // failed write is logged and the switch is then only not remembered.
    bool ReadPlannerSwitch();
    void SavePlannerSwitch(bool on);

    // The guide's settings from section "guide" into m_guide (the defaults without a file or
    // key); each refused value gives its line for the message log in `refusals`.
    const GuideSettings& ReadGuideSettings(std::vector<std::string>* refusals);
    // Takes them into m_guide and writes them to the ini file, whose other lines stay as they
    // are; false (and a log record) when the file cannot be written: they then hold for this run.
    bool SaveGuideSettings(const GuideSettings& settings);

    ShownIdentity Shown() const;
    // Caption of the main window: shown name directly followed by shown version.
    void FormatCaption(char* out, std::size_t capacity) const;

    ProfilePlatform& Platform() { return m_platform; }

private:
    ProfilePlatform& m_platform;
    mutable std::mutex m_pageLock;
    OnlineServices* m_online = nullptr;

    bool OnlineStopped() const;
    // Finds the next element of that name, cuts its text into the field and logs it.
    bool TakeElement(CXmlDoc& document, const char* name, char* field, std::size_t capacity);

public:
    // Settings and state (texts NUL-terminated, GBK).
    std::vector<std::string> m_pageList;  // guarded by m_pageLock
    int m_logEnabled = 0;
    int m_onlineState = 0;
    void* m_hMainWnd = nullptr;
    std::atomic<int> m_upgradeShown{0};  // set by the online thread, read at exit
    char m_version[kShortText];
    char m_softName[kText];
    char m_email[kText];
    char m_homepage[kText];
    char m_studio[kText];
    char m_exeDir[kText];
    char m_logPath[kText];
    char m_iniPath[kText];
    int m_iniOk = 0;
    char m_iniVer[kText];
    char m_iniTitle[kText];
    char m_iniStudio[kText];
    char m_iniEmail[kText];
    char m_iniWeb[kText];
    char m_iniFlog[kText];
    char m_srvVersion[kShortText] = {};
    char m_srvMessage[kText] = {};
    char m_srvSoftPage[kText] = {};
    char m_srvOpenFlag[kText] = {};
    SoftTime m_startTime = {};
    GuideSettings m_guide;  // read and written on the user-interface thread only
};

// Opens a link target: a mail link once with the shell; a web address with the shell, then
// after 500 ms with "iexplore.exe" and the quoted address as parameter, then waits 500 ms
// again; anything else not at all, with a log record (profile/web_address.h).
void OpenLinkUrl(CSoftProfile& profile, const char* target);

// The program's one settings object (Windows build).
extern CSoftProfile g_softProfile;

// The settings object on Windows: paths beside the executable, ini and log files, the named
// mutex shared by two processes, and the shell-opening seam.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "profile/gbk_text.h"
#include "profile/profile_win32.h"
#include "tests/helpers/test_helpers_win32.h"

namespace {


std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PointAt(CSoftProfile& profile, const std::string& dir)
{
    CopyCut(profile.m_exeDir, sizeof profile.m_exeDir, dir.c_str());
    CopyCut(profile.m_iniPath, sizeof profile.m_iniPath, (dir + "qv.ini").c_str());
    CopyCut(profile.m_logPath, sizeof profile.m_logPath, (dir + "qvKrLog.txt").c_str());
}

TEST(SoftProfileWin32, PathsAreBesideTheExecutable)
{
    const std::string dir = TestProgramDir();
    EXPECT_EQ(std::string(g_softProfile.m_exeDir), dir);
    EXPECT_EQ(std::string(g_softProfile.m_iniPath), dir + "qv.ini");
    EXPECT_EQ(std::string(g_softProfile.m_logPath), dir + "qvKrLog.txt");
}

TEST(SoftProfileWin32, IniFileReadAndLogFileWritten)
{
    TempDir dir;
    {
        std::ofstream ini(dir.Path() + "qv.ini", std::ios::binary);
        ini << "[config]\r\nver=4.10\r\ntitle=" << "银河" << "\r\nstudio=" << "工作室"
            << "\r\nemail=me@example.org\r\nweb=www.example.org\r\nflog=on\r\n";
    }
    CSoftProfile profile(Win32ProfilePlatform());
    PointAt(profile, dir.Path());
    profile.ReadIni(nullptr);
    EXPECT_EQ(profile.m_iniOk, 1);
    EXPECT_EQ(profile.m_logEnabled, 1);
    EXPECT_STREQ(profile.m_iniTitle, "银河");
    char caption[64];
    profile.FormatCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "银河4.10");

    profile.WriteLog("abc\r\n");
    const std::string log = ReadFile(dir.Path() + "qvKrLog.txt");
    const std::regex record(R"(\[\d{4}\.\d{2}\.\d{2}-\d{2}:\d{2}:\d{2}\]:)");
    std::vector<std::string> texts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(std::regex_search(line, record)) << line;
        ASSERT_EQ(line.back(), '\r');
        texts.push_back(line.substr(22, line.size() - 23));
    }
    const std::vector<std::string> expected = {"logflag=1",     "iver 4.10", "ititle 银河", "istudio 工作室",
                                               "iemail me@example.org", "iweb www.example.org", "iflog on",
                                               "iniOk is 1",    "abc"};
    EXPECT_EQ(texts, expected);

    // Records are only ever appended.
    profile.WriteLog("def\r\n");
    EXPECT_EQ(ReadFile(dir.Path() + "qvKrLog.txt").substr(0, log.size()), log);
}

TEST(SoftProfileWin32, NoIniFileMeansNoLogFile)
{
    TempDir dir;
    CSoftProfile profile(Win32ProfilePlatform());
    PointAt(profile, dir.Path());
    profile.ReadIni(nullptr);
    profile.WriteLog("dropped\r\n");
    EXPECT_EQ(profile.m_iniOk, 0);
    EXPECT_EQ(GetFileAttributesA((dir.Path() + "qvKrLog.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

struct MutexProbe {
    HANDLE mutex;
    DWORD result;
};

// Takes and releases the mutex on another thread (a thread of this process that owned it
// could take it again at once).
DWORD WINAPI ProbeMutex(LPVOID parameter)
{
    auto* probe = static_cast<MutexProbe*>(parameter);
    probe->result = WaitForSingleObject(probe->mutex, 2000);
    if (probe->result == WAIT_OBJECT_0) {
        ReleaseMutex(probe->mutex);
    }
    return 0;
}

TEST(SoftProfileWin32, UnwritableLogDropsTheRecordAndReleasesTheMutex)
{
    TempDir dir;
    CSoftProfile profile(Win32ProfilePlatform());
    PointAt(profile, dir.Path() + "missing\\");
    profile.m_logEnabled = 1;
    profile.WriteLog("lost\r\n");
    // The mutex was released: another process-wide owner can take it at once.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "qvKrLog.txt");
    ASSERT_NE(mutex, nullptr);
    MutexProbe args{mutex, 0};
    HANDLE thread = CreateThread(nullptr, 0, ProbeMutex, &args, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(mutex);
    EXPECT_EQ(args.result, WAIT_OBJECT_0);
}

TEST(SoftProfileWin32, TwoProcessesWriteWholeRecords)
{
    TempDir dir;
    const std::string logPath = dir.Path() + "qvKrLog.txt";
    const std::string helper = TestProgramDir() + "log_writer.exe";
    std::vector<HANDLE> processes;
    for (const char* id : {"A", "B"}) {
        const std::string command = "\"" + helper + "\" \"" + logPath + "\" " + id + " 1000";
        processes.push_back(StartProcess(command));
        ASSERT_NE(processes.back(), nullptr) << command;
    }
    for (HANDLE process : processes) {
        EXPECT_EQ(WaitProcess(process, 120000), 0u);
        CloseHandle(process);
    }
    const std::string log = ReadFile(logPath);
    const std::regex whole(
        R"(\[\d{4}\.\d{2}\.\d{2}-\d{2}:\d{2}:\d{2}\]:([AB]) (\d+) \.{64}\r)");
    std::map<std::string, int> next = {{"A", 0}, {"B", 0}};
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << "record " << count << ": " << line;
        EXPECT_EQ(std::stoi(match[2]), next[match[1]]++) << "records of one writer stay in order";
    }
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(next["A"], 1000);
    EXPECT_EQ(next["B"], 1000);
}

std::vector<std::string>* g_recorded = nullptr;

void Record(const char* file, const char* parameters)
{
    g_recorded->push_back(std::string(file) + (parameters != nullptr ? std::string(" | ") + parameters : ""));
}

TEST(SoftProfileWin32, PagesGoThroughTheShellSeam)
{
    std::vector<std::string> recorded;
    g_recorded = &recorded;
    const ShellOpenFunction previous = SetShellOpenFunction(Record);
    CSoftProfile profile(Win32ProfilePlatform());
    const DWORD start = GetTickCount();
    profile.OpenPage("http://page.example/");
    const DWORD elapsed = GetTickCount() - start;
    SetShellOpenFunction(previous);
    const std::vector<std::string> expected = {"http://page.example/", "iexplore.exe | \"http://page.example/\""};
    EXPECT_EQ(recorded, expected);
    EXPECT_GE(elapsed, 900u) << "two waits of 500 ms";
}

}  // namespace

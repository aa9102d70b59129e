#pragma once
// Helpers of the shell's window tests: a recorder on the shell-opening seam and a private log
// file for g_softProfile (waiting and pumping: tests/helpers/test_helpers_win32.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "profile/gbk_text.h"
#include "profile/profile_win32.h"
#include "profile/soft_profile.h"
#include "tests/helpers/test_helpers_win32.h"

inline std::string WindowText(HWND window)
{
    char text[70000] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Records every opening through the shell seam instead of starting a browser.
class ShellRecorder {
public:
    ShellRecorder() { m_previous = SetShellOpenFunction(&ShellRecorder::Record); Instance() = this; }
    ~ShellRecorder()
    {
        SetShellOpenFunction(m_previous);
        Instance() = nullptr;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }

private:
    static ShellRecorder*& Instance()
    {
        static ShellRecorder* instance = nullptr;
        return instance;
    }
    static void Record(const char* file, const char* parameters)
    {
        ShellRecorder* self = Instance();
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_calls.push_back(std::string(file) + (parameters != nullptr ? std::string(" | ") + parameters : ""));
    }
    ShellOpenFunction m_previous;
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// Switches the log of g_softProfile on, into a fresh file of its own, for one test.
class TestLogFile {
public:
    TestLogFile()
    {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        m_path = std::string(base) + "sdshell" + std::to_string(GetCurrentProcessId()) + "_" +
                 std::to_string(GetTickCount()) + ".txt";
        CopyCut(m_savedPath, sizeof m_savedPath, g_softProfile.m_logPath);
        CopyCut(g_softProfile.m_logPath, sizeof g_softProfile.m_logPath, m_path.c_str());
        g_softProfile.m_logEnabled = 1;
    }
    ~TestLogFile()
    {
        g_softProfile.m_logEnabled = 0;
        CopyCut(g_softProfile.m_logPath, sizeof g_softProfile.m_logPath, m_savedPath);
        DeleteFileA(m_path.c_str());
    }
    // Record texts, without their stamps.
    std::vector<std::string> Records() const
    {
        std::ifstream in(m_path, std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A record runs from the end of its stamp to the next stamp (texts need not end a line).
        static const std::regex stamp(R"(\[\d{4}\.\d{2}\.\d{2}-\d{2}:\d{2}:\d{2}\]:)");
        std::vector<std::string> records;
        std::vector<std::pair<std::size_t, std::size_t>> stamps;
        for (auto it = std::sregex_iterator(all.begin(), all.end(), stamp); it != std::sregex_iterator(); ++it) {
            stamps.emplace_back(static_cast<std::size_t>(it->position()), static_cast<std::size_t>(it->length()));
        }
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            const std::size_t start = stamps[i].first + stamps[i].second;
            const std::size_t end = i + 1 < stamps.size() ? stamps[i + 1].first : all.size();
            records.push_back(all.substr(start, end - start));
        }
        return records;
    }

private:
    std::string m_path;
    char m_savedPath[CSoftProfile::kText];
};

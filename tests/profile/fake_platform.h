#pragma once
// A recording stand-in for the Windows services of the settings object.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "profile/soft_profile.h"

class FakePlatform : public ProfilePlatform {
public:
    std::string modulePath = "C:\\Games\\Stardust\\stardust.exe";
    bool iniExists = false;
    std::map<std::string, std::string> ini;          // key -> raw value in section "config"
    std::map<std::string, std::map<std::string, std::string>> sections;  // the other sections
    std::vector<std::string> appended;               // one entry per AppendToFile call
    std::vector<std::string> appendedPaths;
    std::vector<std::string> events;                 // lock, unlock, open, sleep in order
    bool appendFails = false;
    bool iniWriteFails = false;
    SoftTime now{2026, 5, 5, 1, 17, 30, 5, 0};
    int lockDepth = 0;

    void ModuleFileName(char* buffer, std::size_t capacity) override
    {
        std::strncpy(buffer, modulePath.c_str(), capacity - 1);
        buffer[capacity - 1] = '\0';
    }
    bool FileExists(const char*) override { return iniExists; }
    void ReadIniString(const char*, const char* section, const char* key, char* buffer,
                       std::size_t capacity) override
    {
        const std::map<std::string, std::string>& keys = std::string(section) == "config" ? ini : sections[section];
        const auto found = keys.find(key);
        const std::string value = found != keys.end() ? found->second : "";
        std::strncpy(buffer, value.c_str(), capacity - 1);
        buffer[capacity - 1] = '\0';
    }
    bool WriteIniString(const char*, const char* section, const char* key, const char* value) override
    {
        if (iniWriteFails) return false;
        (std::string(section) == "config" ? ini : sections[section])[key] = value;
        iniExists = true;
        return true;
    }
    void LockLog() override
    {
        ++lockDepth;
        events.push_back("lock");
    }
    void UnlockLog() override
    {
        --lockDepth;
        events.push_back("unlock");
    }
    bool AppendToFile(const char* path, const char* data, std::size_t length) override
    {
        EXPECT_EQ(lockDepth, 1) << "records are written under the log lock";
        if (appendFails) {
            return false;
        }
        appended.emplace_back(data, length);
        appendedPaths.emplace_back(path);
        return true;
    }
    SoftTime UtcNow() override { return now; }
    void ShellOpen(const char* file, const char* parameters) override
    {
        events.push_back(std::string("open ") + file + (parameters ? std::string(" | ") + parameters : ""));
    }
    void SleepMs(unsigned milliseconds) override { events.push_back("sleep " + std::to_string(milliseconds)); }

    // Record texts without their stamps.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& record : appended) {
            texts.push_back(record.substr(record.find("]:") + 2));
        }
        return texts;
    }
    std::vector<std::string> Opens() const
    {
        std::vector<std::string> opens;
        for (const std::string& event : events) {
            if (event.rfind("open ", 0) == 0 || event.rfind("sleep ", 0) == 0) {
                opens.push_back(event);
            }
        }
        return opens;
    }
};

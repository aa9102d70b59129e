// Linked only into the test build of the program (stardust-online-test.exe), never into the
// shipped one. Before WinMain runs it takes two settings from the environment:
//   STARDUST_TEST_CONFIG_SOURCES  four URLs (primary, mirrors 1 to 3) in place of the build's
//                                 hosts, so the tests point the program at loopback servers
//                                 on ports chosen when they run;
//   STARDUST_TEST_SHELL_LOG       a file that records every page the program opens, one line
//                                 "file<TAB>parameters", in place of starting a browser.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "profile/online_config.h"
#include "profile/profile_win32.h"

namespace {

std::string Environment(const char* name)
{
    char value[4096] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string& ShellLogPath()
{
    static std::string path;
    return path;
}

void RecordShellOpen(const char* file, const char* parameters)
{
    if (FILE* log = std::fopen(ShellLogPath().c_str(), "ab")) {
        std::fprintf(log, "%s\t%s\n", file, parameters != nullptr ? parameters : "");
        std::fclose(log);
    }
}

const bool g_installed = [] {
    std::istringstream urls(Environment("STARDUST_TEST_CONFIG_SOURCES"));
    std::vector<ConfigSource> sources;
    const int attempts[] = {12, 1, 1, 1};
    for (std::string url; sources.size() < 4 && urls >> url;) {
        sources.push_back({url, attempts[sources.size()]});
    }
    if (!sources.empty()) {
        SetConfigSources(sources);
    }
    ShellLogPath() = Environment("STARDUST_TEST_SHELL_LOG");
    if (!ShellLogPath().empty()) {
        SetShellOpenFunction(RecordShellOpen);
    }
    return true;
}();

}  // namespace

// Test helper: writes N log records "<id> <n> <padding>\r\n" into the given log file through
// the settings object, as a second instance of the program would.
//   log_writer.exe LOGPATH ID COUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "profile/gbk_text.h"
#include "profile/profile_win32.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        return 2;
    }
    CSoftProfile profile(Win32ProfilePlatform());
    CopyCut(profile.m_logPath, sizeof profile.m_logPath, argv[1]);
    profile.m_logEnabled = 1;
    const int count = std::atoi(argv[3]);
    for (int n = 0; n < count; ++n) {
        profile.LogPrintf("%s %d %s\r\n", argv[2], n, "................................................................");
    }
    return 0;
}

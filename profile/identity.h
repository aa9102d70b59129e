#pragma once
// The program's built-in identity. The version, the contact address and the web hosts are
// values of the build (build_values.h, written by CMake; neutral placeholders by default).
#include "build_values.h"

inline constexpr char kSoftVersion[] = STARDUST_VERSION_TEXT;
inline constexpr char kSoftName[] = "星尘助手";
inline constexpr char kSoftStudio[] = "翠岭软件工作室";
inline constexpr char kSoftEmail[] = STARDUST_CONTACT_EMAIL;
inline constexpr char kSoftHomepage[] = "http://" STARDUST_HOME_HOST "/kr/qv/index.htm";
inline constexpr char kConfigUrl[] = STARDUST_CONFIG_URL;
inline constexpr char kLogFileName[] = "qvKrLog.txt";
inline constexpr char kIniFileName[] = "qv.ini";
inline constexpr char kIniSection[] = "config";
// The shot planner's switch (beyond the keys of the identity and the log switch).
inline constexpr char kIniPlannerKey[] = "plan";

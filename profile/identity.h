#pragma once
// The program's built-in identity. The contact address and the web hosts are values of the
// build (cmake -DSTARDUST_CONTACT_EMAIL=... -DSTARDUST_HOME_HOST=... -DSTARDUST_CONFIG_HOST=...);
// the defaults are neutral placeholders.

#ifndef STARDUST_CONTACT_EMAIL
#define STARDUST_CONTACT_EMAIL "contact@example.com"
#endif
#ifndef STARDUST_HOME_HOST
#define STARDUST_HOME_HOST "www.example.com"
#endif
#ifndef STARDUST_CONFIG_HOST
#define STARDUST_CONFIG_HOST "config.example.com"
#endif

inline constexpr char kSoftVersion[] = "3.52";
inline constexpr char kSoftName[] = "星尘助手";
inline constexpr char kSoftStudio[] = "翠岭软件工作室";
inline constexpr char kSoftEmail[] = STARDUST_CONTACT_EMAIL;
inline constexpr char kSoftHomepage[] = "http://" STARDUST_HOME_HOST "/kr/qv/index.htm";
inline constexpr char kConfigUrl[] = "http://" STARDUST_CONFIG_HOST "/kr/qv/CONFIG.xml";
inline constexpr char kLogFileName[] = "qvKrLog.txt";
inline constexpr char kIniFileName[] = "qv.ini";
inline constexpr char kIniSection[] = "config";

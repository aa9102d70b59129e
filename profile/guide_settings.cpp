#include "profile/guide_settings.h"

#include <cstdio>
#include <cstring>

#include "profile/gbk_text.h"

namespace {

struct SchemeValue {
    GuideScheme scheme;
    const char* text;
};
constexpr SchemeValue kSchemes[] = {{GuideScheme::kStandard, "standard"},
                                    {GuideScheme::kHighContrast, "contrast"},
                                    {GuideScheme::kColourBlind, "colourblind"}};

struct WidthValue {
    int lineWidth;
    const char* text;
};
constexpr WidthValue kWidths[] = {{1, "1"}, {2, "2"}, {3, "3"}, {kLineWidthFollowsScale, "scale"}};

constexpr char kOn[] = "on";
constexpr char kOff[] = "off";

// How much of a refused value the message log repeats: enough to recognise it, never a whole
// line of whatever the file holds.
constexpr std::size_t kShownValueBytes = 32;

void Refuse(const char* key, const char* value, const char* fallback, std::vector<std::string>* refusals)
{
    char shown[kShownValueBytes + 1];
    CopyCut(shown, sizeof shown, value);
    for (char* c = shown; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20) *c = '?';  // the log line stays one line
    }
    char line[192];
    std::snprintf(line, sizeof line, kFmtGuideValueRefused, key, shown, fallback);
    refusals->push_back(line);
}

}  // namespace

const char* SchemeIniValue(GuideScheme scheme)
{
    for (const SchemeValue& v : kSchemes) {
        if (v.scheme == scheme) return v.text;
    }
    return kSchemes[0].text;
}

const char* LineWidthIniValue(int lineWidth)
{
    for (const WidthValue& v : kWidths) {
        if (v.lineWidth == lineWidth) return v.text;
    }
    return kWidths[0].text;
}

const char* SwitchIniValue(bool on) { return on ? kOn : kOff; }

bool ParseSchemeValue(const char* text, GuideScheme* scheme)
{
    for (const SchemeValue& v : kSchemes) {
        if (std::strcmp(text, v.text) == 0) {
            *scheme = v.scheme;
            return true;
        }
    }
    return false;
}

bool ParseLineWidthValue(const char* text, int* lineWidth)
{
    for (const WidthValue& v : kWidths) {
        if (std::strcmp(text, v.text) == 0) {
            *lineWidth = v.lineWidth;
            return true;
        }
    }
    return false;
}

bool ParseSwitchValue(const char* text, bool* on)
{
    if (std::strcmp(text, kOn) == 0 || std::strcmp(text, kOff) == 0) {
        *on = std::strcmp(text, kOn) == 0;
        return true;
    }
    return false;
}

GuideSettings GuideSettingsFromValues(const char* scheme, const char* width, const char* clickThrough,
                                      std::vector<std::string>* refusals)
{
    const GuideSettings defaults;
    GuideSettings settings;
    if (scheme[0] != '\0' && !ParseSchemeValue(scheme, &settings.scheme)) {
        Refuse(kIniSchemeKey, scheme, SchemeIniValue(defaults.scheme), refusals);
    }
    if (width[0] != '\0' && !ParseLineWidthValue(width, &settings.lineWidth)) {
        Refuse(kIniWidthKey, width, LineWidthIniValue(defaults.lineWidth), refusals);
    }
    if (clickThrough[0] != '\0' && !ParseSwitchValue(clickThrough, &settings.clickThrough)) {
        Refuse(kIniClickThroughKey, clickThrough, SwitchIniValue(defaults.clickThrough), refusals);
    }
    return settings;
}

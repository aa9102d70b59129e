#include "profile/guide_settings.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "profile/gbk_text.h"

namespace {

// The texts written for the choices, in the order of kGuideSchemes and kGuideLineWidths.
constexpr const char* kSchemeTexts[] = {"standard", "contrast", "colourblind"};
constexpr const char* kWidthTexts[] = {"1", "2", "3", "scale"};
static_assert(std::size(kSchemeTexts) == std::size(kGuideSchemes));
static_assert(std::size(kWidthTexts) == std::size(kGuideLineWidths));

constexpr char kOn[] = "on";
constexpr char kOff[] = "off";

// A choice's text; the first choice's for a value that is none of them.
template <typename T, std::size_t N>
const char* TextOf(const T (&choices)[N], const char* const (&texts)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (choices[i] == value) return texts[i];
    }
    return texts[0];
}

// The choice whose text `text` is exactly; false for any other text.
template <typename T, std::size_t N>
bool ChoiceOf(const T (&choices)[N], const char* const (&texts)[N], const char* text, T* value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(text, texts[i]) == 0) {
            *value = choices[i];
            return true;
        }
    }
    return false;
}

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

const char* SchemeIniValue(GuideScheme scheme) { return TextOf(kGuideSchemes, kSchemeTexts, scheme); }

const char* LineWidthIniValue(int lineWidth) { return TextOf(kGuideLineWidths, kWidthTexts, lineWidth); }

const char* SwitchIniValue(bool on) { return on ? kOn : kOff; }

bool ParseSchemeValue(const char* text, GuideScheme* scheme)
{
    return ChoiceOf(kGuideSchemes, kSchemeTexts, text, scheme);
}

bool ParseLineWidthValue(const char* text, int* lineWidth)
{
    return ChoiceOf(kGuideLineWidths, kWidthTexts, text, lineWidth);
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
                                      const char* shapeLock, std::vector<std::string>* refusals)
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
    if (shapeLock[0] != '\0' && !ParseSwitchValue(shapeLock, &settings.shapeLock)) {
        Refuse(kIniShapeLockKey, shapeLock, SwitchIniValue(defaults.shapeLock), refusals);
    }
    return settings;
}

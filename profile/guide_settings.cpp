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
constexpr const char* kLevelTexts[] = {"beginner", "skilled", "expert"};
constexpr const char* kBallsTexts[] = {"all", "solids", "stripes", "nineball", "reds", "colours"};
static_assert(std::size(kLevelTexts) == std::size(kPlayerLevels));
static_assert(std::size(kBallsTexts) == std::size(kBallsChoices));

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
    if (text == nullptr) return false;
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

const char* LevelIniValue(PlayerLevel level) { return TextOf(kPlayerLevels, kLevelTexts, level); }

const char* BallsIniValue(BallsToPlay balls) { return TextOf(kBallsChoices, kBallsTexts, balls); }

bool ParseLevelValue(const char* text, PlayerLevel* level) { return ChoiceOf(kPlayerLevels, kLevelTexts, text, level); }

bool ParseBallsValue(const char* text, BallsToPlay* balls) { return ChoiceOf(kBallsChoices, kBallsTexts, text, balls); }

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

std::string FullStrokeIniValue(int tenths)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
    return text;
}

bool ParseFullStrokeValue(const char* text, int* tenths)
{
    int whole = 0, digits = 0, i = 0;
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 3) return false;
        whole = whole * 10 + (text[i] - '0');
    }
    if (digits == 0) return false;
    int tenth = 0;
    if (text[i] == '.') {
        if (text[i + 1] < '0' || text[i + 1] > '9') return false;
        tenth = text[i + 1] - '0';
        i += 2;
    }
    if (text[i] != '\0') return false;
    const int value = whole * 10 + tenth;
    if (value < kMinFullStrokeTenths || value > kMaxFullStrokeTenths) return false;
    *tenths = value;
    return true;
}

GuideSettings GuideSettingsFromValues(const GuideIniValues& values, std::vector<std::string>* refusals)
{
    const GuideSettings defaults;
    GuideSettings settings;
    // Each key: its value parsed into the setting, or refused to the default with a line.
    const auto take = [refusals](const char* key, const char* value, bool parsed, const char* fallback) {
        if (value[0] != '\0' && !parsed) Refuse(key, value, fallback, refusals);
    };
    take(kIniSchemeKey, values.scheme, ParseSchemeValue(values.scheme, &settings.scheme),
         SchemeIniValue(defaults.scheme));
    take(kIniWidthKey, values.width, ParseLineWidthValue(values.width, &settings.lineWidth),
         LineWidthIniValue(defaults.lineWidth));
    take(kIniClickThroughKey, values.clickThrough, ParseSwitchValue(values.clickThrough, &settings.clickThrough),
         SwitchIniValue(defaults.clickThrough));
    take(kIniShapeLockKey, values.shapeLock, ParseSwitchValue(values.shapeLock, &settings.shapeLock),
         SwitchIniValue(defaults.shapeLock));
    take(kIniLevelKey, values.level, ParseLevelValue(values.level, &settings.level), LevelIniValue(defaults.level));
    take(kIniBallsKey, values.balls, ParseBallsValue(values.balls, &settings.balls), BallsIniValue(defaults.balls));
    take(kIniFullStrokeKey, values.fullStroke, ParseFullStrokeValue(values.fullStroke, &settings.fullStrokeTenths),
         FullStrokeIniValue(defaults.fullStrokeTenths).c_str());
    take(kIniNextShotTintKey, values.nextShotTint, ParseSwitchValue(values.nextShotTint, &settings.nextShotTint),
         SwitchIniValue(defaults.nextShotTint));
    return settings;
}

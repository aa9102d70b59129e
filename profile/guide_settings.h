#pragma once
// How the guide is drawn, whether the overlay takes the mouse and whether the lock by shape
// follows the designed lock, as the player chooses in the settings window. Remembered in qv.ini under a section of its own ("guide"), apart from the
// identity and switches of "config". Every default is the program's own look and behaviour.
#include <string>
#include <vector>

enum class GuideScheme { kStandard, kHighContrast, kColourBlind };

// The line width that follows the display's scale (1 at 100 %, rounded up above it).
inline constexpr int kLineWidthFollowsScale = 0;

// The choices in the order the settings window lists them (the first is the default).
inline constexpr GuideScheme kGuideSchemes[] = {GuideScheme::kStandard, GuideScheme::kHighContrast,
                                                GuideScheme::kColourBlind};
inline constexpr int kGuideLineWidths[] = {1, 2, 3, kLineWidthFollowsScale};

struct GuideSettings {
    GuideScheme scheme = GuideScheme::kStandard;
    int lineWidth = 1;          // 1, 2, 3 or kLineWidthFollowsScale
    bool clickThrough = false;  // on: the overlay takes no mouse input at all
    // On: where the designed lock measures no ball, the ball found by its shape is locked. It
    // acts only where the designed lock finds nothing, hence on by default; off gives exactly
    // the designed lock.
    bool shapeLock = true;

    bool operator==(const GuideSettings& o) const
    {
        return scheme == o.scheme && lineWidth == o.lineWidth && clickThrough == o.clickThrough &&
               shapeLock == o.shapeLock;
    }
    bool operator!=(const GuideSettings& o) const { return !(*this == o); }
};

inline constexpr char kIniGuideSection[] = "guide";
inline constexpr char kIniSchemeKey[] = "scheme";
inline constexpr char kIniWidthKey[] = "width";
inline constexpr char kIniClickThroughKey[] = "clickthrough";
inline constexpr char kIniShapeLockKey[] = "shapelock";

// The values written under those keys ("standard", "contrast", "colourblind"; "1", "2", "3",
// "scale"; "on", "off" for both switches).
const char* SchemeIniValue(GuideScheme scheme);
const char* LineWidthIniValue(int lineWidth);
const char* SwitchIniValue(bool on);

// Reading them back: exactly the written texts, nothing else (an empty text is no value).
bool ParseSchemeValue(const char* text, GuideScheme* scheme);
bool ParseLineWidthValue(const char* text, int* lineWidth);
bool ParseSwitchValue(const char* text, bool* on);

// A value of the file that was refused, told in the message log with the default taken.
inline constexpr char kFmtGuideValueRefused[] = "qv.ini 的 [guide] %s=%s 无效，已改用默认值 %s\r\n";

// The settings from the values found under the four keys ("" where a key is missing): a value
// that is not one of the written texts leaves the default and adds its line to `refusals`.
GuideSettings GuideSettingsFromValues(const char* scheme, const char* width, const char* clickThrough,
                                      const char* shapeLock, std::vector<std::string>* refusals);

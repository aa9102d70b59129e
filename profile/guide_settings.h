#pragma once
// How the guide is drawn, whether the overlay takes the mouse, whether the lock by shape
// follows the designed lock, and how the best shots of the table are judged (the player's
// level and the balls the player may hit), as the player chooses in the settings window. Remembered in qv.ini under a section of its own ("guide"), apart from the
// identity and switches of "config". Every default is the program's own look and behaviour.
#include <string>
#include <vector>

enum class GuideScheme { kStandard, kHighContrast, kColourBlind };

// How steadily the player aims: the spread of the cue's direction the best shots' chances are
// reckoned with (新手, 熟练, 高手).
enum class PlayerLevel { kBeginner, kSkilled, kExpert };
// The balls the best shots may pot (全部, 全色, 花色, 九球, 斯诺克·红球, 斯诺克·彩球), in the
// order of the planner's choices.
enum class BallsToPlay { kAll, kSolids, kStripes, kNineBall, kSnookerReds, kSnookerColours };

// The line width that follows the display's scale (1 at 100 %, rounded up above it).
inline constexpr int kLineWidthFollowsScale = 0;

// The choices in the order the settings window lists them (the first is the default).
inline constexpr GuideScheme kGuideSchemes[] = {GuideScheme::kStandard, GuideScheme::kHighContrast,
                                                GuideScheme::kColourBlind};
inline constexpr int kGuideLineWidths[] = {1, 2, 3, kLineWidthFollowsScale};
// The levels from the least steady on; the default is the middle one.
inline constexpr PlayerLevel kPlayerLevels[] = {PlayerLevel::kBeginner, PlayerLevel::kSkilled, PlayerLevel::kExpert};
inline constexpr BallsToPlay kBallsChoices[] = {BallsToPlay::kAll,         BallsToPlay::kSolids,
                                                BallsToPlay::kStripes,     BallsToPlay::kNineBall,
                                                BallsToPlay::kSnookerReds, BallsToPlay::kSnookerColours};

// The speed of the game's full stroke, in tenths of a metre per second: the best shots' power
// is told as a share of it ("力度 35%"). The default is the fastest stroke the planner tries
// (6 m/s, a firm stroke in real pool), so every power told is 100 % or less; a player who
// knows the game's own sets it in qv.ini.
inline constexpr int kDefaultFullStrokeTenths = 60;
inline constexpr int kMinFullStrokeTenths = 10;   // 1 m/s
inline constexpr int kMaxFullStrokeTenths = 200;  // 20 m/s

struct GuideSettings {
    GuideScheme scheme = GuideScheme::kStandard;
    int lineWidth = 1;          // 1, 2, 3 or kLineWidthFollowsScale
    bool clickThrough = false;  // on: the overlay takes no mouse input at all
    // On: where the designed lock measures no ball, the ball found by its shape is locked. It
    // acts only where the designed lock finds nothing, hence on by default; off gives exactly
    // the designed lock.
    bool shapeLock = true;
    // The best shots (with 进阶辅助 only).
    PlayerLevel level = PlayerLevel::kSkilled;
    BallsToPlay balls = BallsToPlay::kAll;
    int fullStrokeTenths = kDefaultFullStrokeTenths;
    // The overlay dots where the cue ball is worth leaving after the best shot (the next-shot
    // map); off unless set in qv.ini.
    bool nextShotTint = false;

    bool operator==(const GuideSettings& o) const
    {
        return scheme == o.scheme && lineWidth == o.lineWidth && clickThrough == o.clickThrough &&
               shapeLock == o.shapeLock && level == o.level && balls == o.balls &&
               fullStrokeTenths == o.fullStrokeTenths && nextShotTint == o.nextShotTint;
    }
    bool operator!=(const GuideSettings& o) const { return !(*this == o); }
};

inline constexpr char kIniGuideSection[] = "guide";
inline constexpr char kIniSchemeKey[] = "scheme";
inline constexpr char kIniWidthKey[] = "width";
inline constexpr char kIniClickThroughKey[] = "clickthrough";
inline constexpr char kIniShapeLockKey[] = "shapelock";
inline constexpr char kIniLevelKey[] = "level";
inline constexpr char kIniBallsKey[] = "balls";
inline constexpr char kIniFullStrokeKey[] = "fullstroke";
inline constexpr char kIniNextShotTintKey[] = "nextmap";

// The values written under those keys ("standard", "contrast", "colourblind"; "1", "2", "3",
// "scale"; "on", "off" for both switches; "beginner", "skilled", "expert"; "all", "solids",
// "stripes", "nineball", "reds", "colours").
const char* SchemeIniValue(GuideScheme scheme);
const char* LineWidthIniValue(int lineWidth);
const char* SwitchIniValue(bool on);
const char* LevelIniValue(PlayerLevel level);
const char* BallsIniValue(BallsToPlay balls);

// Reading them back: exactly the written texts, nothing else (an empty text is no value).
bool ParseSchemeValue(const char* text, GuideScheme* scheme);
bool ParseLineWidthValue(const char* text, int* lineWidth);
bool ParseSwitchValue(const char* text, bool* on);
bool ParseLevelValue(const char* text, PlayerLevel* level);
bool ParseBallsValue(const char* text, BallsToPlay* balls);
// The full stroke as written ("6.0": metres per second with one decimal) and read back: digits,
// optionally a point and one digit, from kMinFullStrokeTenths to kMaxFullStrokeTenths.
std::string FullStrokeIniValue(int tenths);
bool ParseFullStrokeValue(const char* text, int* tenths);

// A value of the file that was refused, told in the message log with the default taken.
inline constexpr char kFmtGuideValueRefused[] = "qv.ini 的 [guide] %s=%s 无效，已改用默认值 %s\r\n";

// The texts found under the keys ("" where a key is missing), in the order of kGuideIniKeys.
struct GuideIniValues {
    const char* scheme = "";
    const char* width = "";
    const char* clickThrough = "";
    const char* shapeLock = "";
    const char* level = "";
    const char* balls = "";
    const char* fullStroke = "";
    const char* nextShotTint = "";
};
inline constexpr const char* kGuideIniKeys[] = {kIniSchemeKey,    kIniWidthKey, kIniClickThroughKey,
                                                kIniShapeLockKey, kIniLevelKey, kIniBallsKey,
                                                kIniFullStrokeKey, kIniNextShotTintKey};

// The settings from those values: a value that is not one of the written texts leaves the
// default and adds its line to `refusals`.
GuideSettings GuideSettingsFromValues(const GuideIniValues& values, std::vector<std::string>* refusals);

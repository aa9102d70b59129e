// The guide's settings in qv.ini: section "guide", read at start with every value checked, saved
// by the settings window beside whatever else the file holds. The lock by shape's switch is
// among them, on unless the file says "off".
#include "profile/guide_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "profile/soft_profile.h"
#include "tests/profile/fake_platform.h"

namespace {

std::string Refusal(const char* key, const char* value, const char* fallback)
{
    char line[256];
    std::snprintf(line, sizeof line, kFmtGuideValueRefused, key, value, fallback);
    return line;
}

TEST(GuideSettings, EveryWrittenValueReadsBack)
{
    for (GuideScheme scheme : {GuideScheme::kStandard, GuideScheme::kHighContrast, GuideScheme::kColourBlind}) {
        GuideScheme read = GuideScheme::kStandard;
        ASSERT_TRUE(ParseSchemeValue(SchemeIniValue(scheme), &read));
        EXPECT_EQ(read, scheme);
    }
    for (int width : {1, 2, 3, kLineWidthFollowsScale}) {
        int read = -1;
        ASSERT_TRUE(ParseLineWidthValue(LineWidthIniValue(width), &read));
        EXPECT_EQ(read, width);
    }
    for (bool on : {false, true}) {
        bool read = !on;
        ASSERT_TRUE(ParseSwitchValue(SwitchIniValue(on), &read));
        EXPECT_EQ(read, on);
    }
    for (PlayerLevel level : kPlayerLevels) {
        PlayerLevel read = level == PlayerLevel::kExpert ? PlayerLevel::kBeginner : PlayerLevel::kExpert;
        ASSERT_TRUE(ParseLevelValue(LevelIniValue(level), &read));
        EXPECT_EQ(read, level);
    }
    for (BallsToPlay balls : kBallsChoices) {
        BallsToPlay read = balls == BallsToPlay::kAll ? BallsToPlay::kStripes : BallsToPlay::kAll;
        ASSERT_TRUE(ParseBallsValue(BallsIniValue(balls), &read));
        EXPECT_EQ(read, balls);
    }
    EXPECT_STREQ(SchemeIniValue(GuideScheme::kHighContrast), "contrast");
    EXPECT_STREQ(LevelIniValue(PlayerLevel::kSkilled), "skilled");
    EXPECT_STREQ(BallsIniValue(BallsToPlay::kNineBall), "nineball");
    EXPECT_STREQ(LineWidthIniValue(kLineWidthFollowsScale), "scale");
}

TEST(GuideSettings, ValuesFromTheFile)
{
    struct Case {
        const char* scheme;
        const char* width;
        const char* clickThrough;
        const char* shapeLock;
        GuideSettings want;
        std::vector<std::string> refusals;
    };
    const GuideSettings defaults;
    ASSERT_TRUE(defaults.shapeLock) << "the lock by shape is on unless the player turns it off";
    const Case cases[] = {
        {"", "", "", "", defaults, {}},  // keys missing (or empty)
        {"contrast", "3", "on", "off", {GuideScheme::kHighContrast, 3, true, false}, {}},
        {"colourblind", "scale", "off", "on", {GuideScheme::kColourBlind, kLineWidthFollowsScale, false, true}, {}},
        {"standard", "2", "", "", {GuideScheme::kStandard, 2, false, true}, {}},
        {"", "", "", "off", {GuideScheme::kStandard, 1, false, false}, {}},  // the one switch alone
        // Anything else is refused: the default, and a line that says so.
        {"Contrast", "4", "yes", "no",
         defaults,
         {Refusal("scheme", "Contrast", "standard"), Refusal("width", "4", "1"), Refusal("clickthrough", "yes", "off"),
          Refusal("shapelock", "no", "on")}},
        {"contrast ", "0", "ON", "OFF", {GuideScheme::kStandard, 1, false, true},
         {Refusal("scheme", "contrast ", "standard"), Refusal("width", "0", "1"), Refusal("clickthrough", "ON", "off"),
          Refusal("shapelock", "OFF", "on")}},
        // One bad value leaves the good ones.
        {"colourblind", "wide", "on", "off", {GuideScheme::kColourBlind, 1, true, false}, {Refusal("width", "wide", "1")}},
        {"contrast", "2", "on", "0", {GuideScheme::kHighContrast, 2, true, true}, {Refusal("shapelock", "0", "on")}},
        {"", "", "", "off ", defaults, {Refusal("shapelock", "off ", "on")}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> refusals;
        EXPECT_EQ(GuideSettingsFromValues({c.scheme, c.width, c.clickThrough, c.shapeLock}, &refusals), c.want)
            << c.scheme << "|" << c.shapeLock;
        EXPECT_EQ(refusals, c.refusals) << c.scheme << "|" << c.shapeLock;
    }
}

TEST(GuideSettings, TheBestShotsChoicesFromTheFile)
{
    struct Case {
        const char* level;
        const char* balls;
        PlayerLevel wantLevel;
        BallsToPlay wantBalls;
        std::vector<std::string> refusals;
    };
    const GuideSettings defaults;
    ASSERT_EQ(defaults.level, PlayerLevel::kSkilled);
    ASSERT_EQ(defaults.balls, BallsToPlay::kAll);
    const Case cases[] = {
        {"", "", PlayerLevel::kSkilled, BallsToPlay::kAll, {}},
        {"beginner", "solids", PlayerLevel::kBeginner, BallsToPlay::kSolids, {}},
        {"expert", "colours", PlayerLevel::kExpert, BallsToPlay::kSnookerColours, {}},
        {"skilled", "reds", PlayerLevel::kSkilled, BallsToPlay::kSnookerReds, {}},
        {"Expert", "stripes", PlayerLevel::kSkilled, BallsToPlay::kStripes, {Refusal("level", "Expert", "skilled")}},
        {"expert", "9ball", PlayerLevel::kExpert, BallsToPlay::kAll, {Refusal("balls", "9ball", "all")}},
        {"1", "全部", PlayerLevel::kSkilled, BallsToPlay::kAll,
         {Refusal("level", "1", "skilled"), Refusal("balls", "全部", "all")}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> refusals;
        GuideIniValues values;
        values.level = c.level;
        values.balls = c.balls;
        const GuideSettings read = GuideSettingsFromValues(values, &refusals);
        EXPECT_EQ(read.level, c.wantLevel) << c.level;
        EXPECT_EQ(read.balls, c.wantBalls) << c.balls;
        EXPECT_EQ(refusals, c.refusals) << c.level << "|" << c.balls;
        // The other settings keep their defaults.
        EXPECT_EQ(read.scheme, defaults.scheme);
        EXPECT_EQ(read.shapeLock, defaults.shapeLock);
    }
}

TEST(GuideSettings, TheNextShotMapFromTheFile)
{
    ASSERT_FALSE(GuideSettings().nextShotTint) << "off unless set";
    const struct {
        const char* text;
        bool on;
        bool refused;
    } cases[] = {{"", false, false}, {"on", true, false}, {"off", false, false}, {"ON", false, true},
                 {"1", false, true}, {"on ", false, true}, {"开", false, true}};
    for (const auto& c : cases) {
        GuideIniValues values;
        values.nextShotTint = c.text;
        std::vector<std::string> refusals;
        EXPECT_EQ(GuideSettingsFromValues(values, &refusals).nextShotTint, c.on) << c.text;
        ASSERT_EQ(refusals.size(), c.refused ? 1u : 0u) << c.text;
        if (c.refused) {
            EXPECT_EQ(refusals[0], Refusal("nextmap", c.text, "off"));
        }
    }
}

TEST(GuideSettings, TheFullStrokeFromTheFile)
{
    ASSERT_EQ(GuideSettings().fullStrokeTenths, 60);
    const struct {
        const char* text;
        int tenths;  // 0: refused, the default kept
    } cases[] = {{"6.0", 60}, {"6", 60}, {"7.5", 75}, {"1.0", 10}, {"20", 200}, {"12.3", 123}, {"0.9", 0},
                 {"20.1", 0}, {"6.", 0},   {".5", 0},   {"6.05", 0}, {"-6", 0},  {"6,5", 0},   {"0006.5", 0},
                 {" 6", 0},   {"6 ", 0},   {"六", 0},   {"1e1", 0}};
    for (const auto& c : cases) {
        GuideIniValues values;
        values.fullStroke = c.text;
        std::vector<std::string> refusals;
        const GuideSettings read = GuideSettingsFromValues(values, &refusals);
        EXPECT_EQ(read.fullStrokeTenths, c.tenths != 0 ? c.tenths : 60) << c.text;
        EXPECT_EQ(refusals.size(), c.tenths != 0 ? 0u : 1u) << c.text;
        if (c.tenths == 0 && !refusals.empty()) {
            EXPECT_EQ(refusals[0], Refusal("fullstroke", c.text, "6.0")) << c.text;
        }
        if (c.tenths != 0) {
            int back = 0;
            EXPECT_TRUE(ParseFullStrokeValue(FullStrokeIniValue(c.tenths).c_str(), &back));
            EXPECT_EQ(back, c.tenths) << "written and read back";
        }
    }
}

TEST(GuideSettings, ARefusedValueIsShownCutAndOnOneLine)
{
    const std::string longValue(300, 'x');
    std::vector<std::string> refusals;
    GuideSettingsFromValues({longValue.c_str(), "2\r\n3", "", "off\n"}, &refusals);
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_EQ(refusals[0], Refusal("scheme", std::string(32, 'x').c_str(), "standard"));
    EXPECT_EQ(refusals[1], Refusal("width", "2??3", "1"));
    EXPECT_EQ(refusals[2], Refusal("shapelock", "off?", "on"));
    // A two-byte character is never cut in half: 31 letters, then one that does not fit.
    const std::string gbk = std::string(31, 'a') + "\xB8\xDF";  // GBK 高
    refusals.clear();
    GuideSettingsFromValues({gbk.c_str()}, &refusals);
    EXPECT_EQ(refusals.at(0), Refusal("scheme", std::string(31, 'a').c_str(), "standard"));
}

TEST(GuideSettings, ReadFromSectionGuideOfQvIni)
{
    FakePlatform platform;
    platform.iniExists = true;
    platform.ini = {{"flog", "off"}, {"scheme", "contrast"}};  // "config" holds no guide keys
    platform.sections["guide"] = {{"scheme", "colourblind"}, {"width", "2"}, {"clickthrough", "on"}, {"shapelock", "off"}};
    CSoftProfile profile(platform);
    std::vector<std::string> refusals;
    const GuideSettings read = profile.ReadGuideSettings(&refusals);
    EXPECT_EQ(read, (GuideSettings{GuideScheme::kColourBlind, 2, true, false}));
    EXPECT_EQ(profile.m_guide, read);
    EXPECT_TRUE(refusals.empty());

    // The switch missing from the section (a file of an earlier version): on. A bad value: on,
    // and its line.
    platform.sections["guide"].erase("shapelock");
    EXPECT_EQ(profile.ReadGuideSettings(&refusals), (GuideSettings{GuideScheme::kColourBlind, 2, true, true}));
    EXPECT_TRUE(refusals.empty());
    platform.sections["guide"]["shapelock"] = "disabled";
    EXPECT_EQ(profile.ReadGuideSettings(&refusals), (GuideSettings{GuideScheme::kColourBlind, 2, true, true}));
    EXPECT_EQ(refusals, (std::vector<std::string>{Refusal("shapelock", "disabled", "on")}));
    refusals.clear();

    // No file: the defaults, and nothing to tell.
    FakePlatform none;
    none.sections["guide"] = {{"scheme", "bogus"}};  // not read: there is no file
    CSoftProfile fresh(none);
    EXPECT_EQ(fresh.ReadGuideSettings(&refusals), GuideSettings());
    EXPECT_TRUE(refusals.empty());
}

TEST(GuideSettings, SavedBesideTheOtherKeysAndReadBackAtTheNextStart)
{
    FakePlatform platform;
    platform.iniExists = true;
    platform.ini = {{"flog", "on"}, {"plan", "on"}, {"title", "星尘"}};
    platform.sections["other"] = {{"kept", "yes"}};
    const auto configBefore = platform.ini;
    CSoftProfile profile(platform);
    const GuideSettings chosen{GuideScheme::kHighContrast, kLineWidthFollowsScale, true, false};
    EXPECT_TRUE(profile.SaveGuideSettings(chosen));
    EXPECT_EQ(profile.m_guide, chosen);
    EXPECT_EQ(platform.sections["guide"], (std::map<std::string, std::string>{{"scheme", "contrast"},
                                                                             {"width", "scale"},
                                                                             {"clickthrough", "on"},
                                                                             {"shapelock", "off"},
                                                                             {"level", "skilled"},
                                                                             {"balls", "all"},
                                                                             {"fullstroke", "6.0"},
                                                                             {"nextmap", "off"}}));
    EXPECT_EQ(platform.ini, configBefore);
    EXPECT_EQ(platform.sections["other"].at("kept"), "yes");
    std::vector<std::string> refusals;
    EXPECT_EQ(CSoftProfile(platform).ReadGuideSettings(&refusals), chosen);
    EXPECT_TRUE(refusals.empty());

    // Turned on again: written "on", read back on.
    const GuideSettings again{GuideScheme::kHighContrast, kLineWidthFollowsScale, true, true, PlayerLevel::kExpert,
                              BallsToPlay::kNineBall, 85, true};
    EXPECT_TRUE(profile.SaveGuideSettings(again));
    EXPECT_EQ(platform.sections["guide"].at("shapelock"), "on");
    EXPECT_EQ(platform.sections["guide"].at("level"), "expert");
    EXPECT_EQ(platform.sections["guide"].at("balls"), "nineball");
    EXPECT_EQ(platform.sections["guide"].at("fullstroke"), "8.5");
    EXPECT_EQ(platform.sections["guide"].at("nextmap"), "on");
    EXPECT_EQ(CSoftProfile(platform).ReadGuideSettings(&refusals), again);
    EXPECT_TRUE(refusals.empty());
}

TEST(GuideSettings, AFailedSaveIsLoggedAndTheChoiceHoldsForThisRun)
{
    FakePlatform platform;
    platform.iniWriteFails = true;
    CSoftProfile profile(platform);
    profile.m_logEnabled = 1;
    const GuideSettings chosen{GuideScheme::kColourBlind, 3, false, false};
    EXPECT_FALSE(profile.SaveGuideSettings(chosen));
    EXPECT_EQ(profile.m_guide, chosen);
    ASSERT_EQ(platform.Texts().size(), 8u);
    EXPECT_EQ(platform.Texts()[0], "cannot write [guide] scheme=colourblind to C:\\Games\\Stardust\\qv.ini\r\n");
    EXPECT_EQ(platform.Texts()[3], "cannot write [guide] shapelock=off to C:\\Games\\Stardust\\qv.ini\r\n");
}

}  // namespace

// The colour schemes, measured: the contrast ratio of every colour of the guide against both
// layouts' cloth and the rail (relative luminance as the accessibility guidelines define it),
// and how far apart the colours stay for a viewer without red or without green cones (the
// colours simulated for protanopia and deuteranopia, compared in CIELAB). The figures are
// computed here from the colours; the table in the user guide was printed by this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "overlay/guide_renderer.h"
#include "tools/painter/table_painter.h"

namespace {

using Linear = std::array<double, 3>;  // linear-light red, green, blue, 0 to 1

double ToLinear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Linear LinearOf(std::uint32_t colour)
{
    return {ToLinear(colour & 0xFF), ToLinear((colour >> 8) & 0xFF), ToLinear((colour >> 16) & 0xFF)};
}

double Luminance(const Linear& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

double ContrastRatio(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(LinearOf(a)), lb = Luminance(LinearOf(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Simulations of dichromatic vision on linear sRGB: Machado, Oliveira and Fernandes (2009),
// severity 1.
using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};

Linear Seen(const Matrix& m, std::uint32_t colour)
{
    const Linear c = LinearOf(colour);
    Linear out{};
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
    return out;
}

// CIELAB (D65) of linear sRGB, and the CIE 1976 colour difference.
std::array<double, 3> Lab(const Linear& c)
{
    const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Difference(const Matrix& vision, std::uint32_t a, std::uint32_t b)
{
    const auto p = Lab(Seen(vision, a)), q = Lab(Seen(vision, b));
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Thin lines on a table read apart only when their colours differ plainly: well above the
// difference of about 2 that can just be seen between two large patches.
constexpr double kClearlyApart = 20.0;
constexpr double kMinimumContrast = 3.0;  // for graphics a person must see

struct Role {
    const char* name;
    std::uint32_t PlannerColours::*colour;
};
const Role kRoles[] = {
    {"frame", &PlannerColours::frame},     {"pocket", &PlannerColours::pocket},
    {"aimRing", &PlannerColours::aimRing}, {"aimLine", &PlannerColours::aimLine},
    {"onAim", &PlannerColours::onAim},     {"blocked", &PlannerColours::blocked},
    {"cueLine", &PlannerColours::cueLine}, {"bank", &PlannerColours::bank},
    {"cuePath", &PlannerColours::cuePath}, {"scratch", &PlannerColours::scratch},
    {"stunPath", &PlannerColours::stunPath}, {"drawPath", &PlannerColours::drawPath},
    {"bestShot", &PlannerColours::bestShot},
};

struct Surface {
    const char* name;
    std::uint32_t colour;
};
const Surface kSurfaces[] = {{"cloth 1", kClothLayout1}, {"cloth 2", kClothLayout2}, {"rail", kFrameColour}};

struct Vision {
    const char* name;
    const Matrix* matrix;
};
const Vision kVisions[] = {{"normal", &kNormal}, {"protanopia", &kProtanopia}, {"deuteranopia", &kDeuteranopia}};

std::string Rgb(std::uint32_t c)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u, %u, %u", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

double LowestContrast(const PlannerColours& colours)
{
    double lowest = 1e9;
    for (const Role& role : kRoles)
        for (const Surface& s : kSurfaces) lowest = std::min(lowest, ContrastRatio(colours.*role.colour, s.colour));
    return lowest;
}

// The smallest difference, seen in `vision`, between two roles of different meaning (roles the
// standard scheme tells apart) or between a role and a surface under it.
struct Closest {
    double difference = 1e9;
    std::string between;
};
Closest ClosestPair(const PlannerColours& colours, const Vision& vision)
{
    const PlannerColours standard;
    Closest closest;
    const auto consider = [&](double d, const std::string& what) {
        if (d < closest.difference) closest = {d, what};
    };
    for (const Role& a : kRoles) {
        for (const Role& b : kRoles) {
            if (&a < &b && standard.*a.colour != standard.*b.colour)
                consider(Difference(*vision.matrix, colours.*a.colour, colours.*b.colour),
                         std::string(a.name) + " / " + b.name);
        }
        for (const Surface& s : kSurfaces)
            consider(Difference(*vision.matrix, colours.*a.colour, s.colour), std::string(a.name) + " / " + s.name);
    }
    return closest;
}

TEST(GuideScheme, TheMeasuresThemselves)
{
    EXPECT_NEAR(ContrastRatio(MakeColour(255, 255, 255), MakeColour(0, 0, 0)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(MakeColour(119, 119, 119), MakeColour(255, 255, 255)), 4.48, 0.005);
    // The designed blue on layout 1's cloth: about 1.7 : 1.
    EXPECT_NEAR(ContrastRatio(kGuideBlue, kClothLayout1), 1.68, 0.01);
    // Greys look the same to everyone; red and green, far apart to most, come close without
    // red cones.
    for (const Matrix* m : {&kProtanopia, &kDeuteranopia}) {
        for (int level : {0, 64, 128, 200, 255}) {
            const Linear grey = LinearOf(MakeColour(level, level, level)), seen = Seen(*m, MakeColour(level, level, level));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(seen[i], grey[i], 1e-5) << level;
        }
    }
    EXPECT_GT(Difference(kNormal, MakeColour(255, 0, 0), kClothLayout1), 100.0);
    EXPECT_LT(Difference(kProtanopia, MakeColour(255, 0, 0), kClothLayout1), kClearlyApart);
    EXPECT_NEAR(Lab(LinearOf(MakeColour(255, 255, 255)))[0], 100.0, 0.01);
}

TEST(GuideScheme, StandardIsTheDesignedColours)
{
    const PlannerColours standard = PlannerColours::Of(GuideScheme::kStandard);
    for (const Role& role : kRoles) EXPECT_EQ(standard.*role.colour, PlannerColours().*role.colour) << role.name;
    EXPECT_EQ(standard.frame, kGuideBlue);
    EXPECT_EQ(standard.onAim, kGuideOnAim);
    EXPECT_EQ(standard.scratch, kPlanScratch);
}

TEST(GuideScheme, HighContrastIsThreeToOneOnClothAndRail)
{
    const PlannerColours colours = PlannerColours::Of(GuideScheme::kHighContrast);
    std::printf("| role | RGB | cloth 1 | cloth 2 | rail |\n|---|---|---|---|---|\n");
    for (const Role& role : kRoles) {
        std::printf("| %s | %s |", role.name, Rgb(colours.*role.colour).c_str());
        for (const Surface& s : kSurfaces) {
            const double ratio = ContrastRatio(colours.*role.colour, s.colour);
            std::printf(" %.2f |", ratio);
            EXPECT_GE(ratio, kMinimumContrast) << role.name << " on " << s.name;
        }
        std::printf("\n");
    }
    // The pointer on the aim point still shows: its colour is plainly not the line's.
    EXPECT_GE(Difference(kNormal, colours.onAim, colours.aimLine), kClearlyApart);
    // Nothing that meant two things now means one.
    const Closest closest = ClosestPair(colours, kVisions[0]);
    EXPECT_GE(closest.difference, kClearlyApart) << closest.between;
    // The designed colours do not pass: the measure has teeth.
    EXPECT_LT(LowestContrast(PlannerColours()), kMinimumContrast);
}

TEST(GuideScheme, ColourBlindFriendlyKeepsEveryMeaningApartWithoutRedOrGreen)
{
    const PlannerColours colours = PlannerColours::Of(GuideScheme::kColourBlind);
    std::printf("| role | RGB | cloth 1 | cloth 2 | rail |\n|---|---|---|---|---|\n");
    for (const Role& role : kRoles) {
        std::printf("| %s | %s |", role.name, Rgb(colours.*role.colour).c_str());
        for (const Surface& s : kSurfaces) std::printf(" %.2f |", ContrastRatio(colours.*role.colour, s.colour));
        std::printf("\n");
    }
    for (const Vision& vision : kVisions) {
        const Closest closest = ClosestPair(colours, vision);
        std::printf("closest in %s vision: %s, %.1f apart\n", vision.name, closest.between.c_str(), closest.difference);
        EXPECT_GE(closest.difference, kClearlyApart) << vision.name << ": " << closest.between;
    }
    // The guide and the pointer on its aim point are seen at 3 : 1 or more as well.
    for (const Surface& s : kSurfaces) {
        EXPECT_GE(ContrastRatio(colours.aimLine, s.colour), kMinimumContrast) << s.name;
        EXPECT_GE(ContrastRatio(colours.onAim, s.colour), kMinimumContrast) << s.name;
    }
    // The designed colours fail the rule (the red pocket circle on green cloth, for one).
    double designedWorst = 1e9;
    for (const Vision& vision : kVisions) designedWorst = std::min(designedWorst, ClosestPair(PlannerColours(), vision).difference);
    EXPECT_LT(designedWorst, kClearlyApart);
}

TEST(GuideScheme, NoSchemeColourIsAUsualColourKey)
{
    for (GuideScheme scheme : {GuideScheme::kStandard, GuideScheme::kHighContrast, GuideScheme::kColourBlind}) {
        const PlannerColours colours = PlannerColours::Of(scheme);
        for (const Role& role : kRoles) {
            EXPECT_NE(colours.*role.colour, MakeColour(240, 240, 240)) << role.name;
            EXPECT_NE(colours.*role.colour, MakeColour(212, 208, 200)) << role.name;
        }
        // A key equal to one of them moves that one (and every role sharing it) one step of blue.
        const std::uint32_t key = colours.aimLine;
        const PlannerColours aside = colours.SteppedAsideFrom(key | 0xFF000000u);
        for (const Role& role : kRoles) {
            if (colours.*role.colour == key) {
                EXPECT_NE(aside.*role.colour, key) << role.name;
                EXPECT_EQ(aside.*role.colour & 0xFFFF, key & 0xFFFF) << role.name;
            } else {
                EXPECT_EQ(aside.*role.colour, colours.*role.colour) << role.name;
            }
        }
    }
}

}  // namespace

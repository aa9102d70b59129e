#include "tools/analyser/scaled.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vision/resample.h"
#include "vision/table_layout.h"

namespace {

constexpr int kPercentUnits = kScaleOne / 100;

std::string Printed(const char* format, double a, double b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Percent(std::int32_t scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale * 100.0 / kScaleOne);
    return text;
}

}  // namespace

bool ParseScale(const std::string& text, std::int32_t* scale)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double factor = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(factor >= 1.0 && factor <= kMaxScalePercent / 100.0)) return false;
    *scale = static_cast<std::int32_t>(std::lround(factor * kScaleOne));
    return true;
}

std::int32_t CaptureScaleOfSize(int width, int height)
{
    if (FitsScaledSize(width, height, kCaptureWidth, kCaptureHeight, kScaleOne)) return kScaleOne;
    for (int percent = 101; percent <= kMaxScalePercent; ++percent) {
        if (FitsScaledSize(width, height, kCaptureWidth, kCaptureHeight, percent * kPercentUnits))
            return percent * kPercentUnits;
    }
    return 0;
}

CaptureShape ShapeOfCapture(int imageWidth, int imageHeight, std::int32_t givenScale)
{
    CaptureShape shape;
    shape.scale = givenScale != 0 ? givenScale : CaptureScaleOfSize(imageWidth, imageHeight);
    shape.wholeImage = shape.scale != 0 && (givenScale == 0 || FitsScaledSize(imageWidth, imageHeight, kCaptureWidth,
                                                                              kCaptureHeight, givenScale));
    if (shape.scale == 0) shape.scale = kScaleOne;  // a screenshot of an unscaled display
    shape.width = shape.wholeImage ? imageWidth : ScreenSpan(kCaptureWidth, shape.scale);
    shape.height = shape.wholeImage ? imageHeight : ScreenSpan(kCaptureHeight, shape.scale);
    return shape;
}

bool AveragedBackToGamePixels(std::int32_t scale, CaptureImage* capture, PixelImage* pixels)
{
    if (scale == kScaleOne) return true;
    if (!ResampleAreaAverage(*capture, kCaptureWidth, kCaptureHeight, pixels)) return false;
    *capture = pixels->View();
    return true;
}

void FillScreenFrame(const GuideFrame& guide, int nearest, FrameVerdict* verdict)
{
    FrameVerdict& v = *verdict;
    if (v.scale == kScaleOne) return;
    const int frame[4] = {guide.tableLeft, guide.tableTop, guide.tableRight, guide.tableBottom};
    for (int i = 0; i < 4; ++i) v.screenFrame[i] = frame[i];
    for (int k = 0; k < kPocketCount; ++k) {
        v.screenPocketX[k] = guide.pocketX[k];
        v.screenPocketY[k] = guide.pocketY[k];
        v.screenAim[k] = guide.aimPoints[k];
    }
    v.screenCentreX = guide.targetX;
    v.screenCentreY = guide.targetY;
    if (nearest > 0) {
        v.screenNearestX = RoundCoord(guide.aimPoints[nearest - 1].x);
        v.screenNearestY = RoundCoord(guide.aimPoints[nearest - 1].y);
    }
}

std::string ScreenFrameText(const FrameVerdict& v)
{
    if (v.scale == kScaleOne) return "";
    std::string out = "display scale " + Percent(v.scale) + " %: below in the game's frame; on the screen:";
    if (!v.pass.tableFound) return out + " no table\n";
    out += " frame " + std::to_string(v.screenFrame[0]) + "," + std::to_string(v.screenFrame[1]) + "," +
           std::to_string(v.screenFrame[2]) + "," + std::to_string(v.screenFrame[3]) + "; pockets";
    for (int k = 0; k < kPocketCount; ++k)
        out += " " + std::to_string(k + 1) + ":" + std::to_string(v.screenPocketX[k]) + "," +
               std::to_string(v.screenPocketY[k]);
    if (v.pass.locked) {
        out += Printed("; centre %.9g,%.9g; aim points", v.screenCentreX, v.screenCentreY);
        for (int k = 0; k < kPocketCount; ++k)
            out += " " + std::to_string(k + 1) + ":" + Printed("%.3f,%.3f", v.screenAim[k].x, v.screenAim[k].y);
        if (v.nearest > 0)
            out += "; nearest aim point at " + std::to_string(v.screenNearestX) + "," + std::to_string(v.screenNearestY);
    }
    return out + "\n";
}

std::string ScreenFrameJson(const FrameVerdict& v)
{
    if (v.scale == kScaleOne) return "";
    std::string out = ",\"scale\":" + Printed("%.9g", v.scale / static_cast<double>(kScaleOne), 0) + ",\"screen\":{";
    if (v.pass.tableFound) {
        out += "\"frame\":[" + std::to_string(v.screenFrame[0]) + "," + std::to_string(v.screenFrame[1]) + "," +
               std::to_string(v.screenFrame[2]) + "," + std::to_string(v.screenFrame[3]) + "],\"pockets\":[";
        for (int k = 0; k < kPocketCount; ++k)
            out += std::string(k ? "," : "") + "[" + std::to_string(v.screenPocketX[k]) + "," +
                   std::to_string(v.screenPocketY[k]) + "]";
        out += "]";
    }
    if (v.pass.locked) {
        out += Printed(",\"centre\":[%.9g,%.9g],\"aimPoints\":[", v.screenCentreX, v.screenCentreY);
        for (int k = 0; k < kPocketCount; ++k)
            out += std::string(k ? "," : "") + Printed("[%.9g,%.9g]", v.screenAim[k].x, v.screenAim[k].y);
        out += "]";
        if (v.nearest > 0)
            out += ",\"nearest\":[" + std::to_string(v.screenNearestX) + "," + std::to_string(v.screenNearestY) + "]";
    }
    return out + "}";
}

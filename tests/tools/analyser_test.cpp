// The analyser's image reading, placement checks, verdict and output formats.
#include "tools/analyser/analyse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "overlay/guide_renderer.h"
#include "overlay/raster_canvas.h"
#include "vision/table_layout.h"
#include "tools/analyser/image_file.h"
#include "tools/analyser/scaled.h"
#include "tools/painter/table_painter.h"

namespace {

PixelImage Painted(const TableScene& scene)
{
    const PixelImage painted = PaintTable(scene);
    PixelImage image;
    image.width = painted.width;
    image.height = painted.height;
    image.bits = painted.bits;
    return image;
}

TableScene OneBall()
{
    TableScene scene;
    scene.layout = 1;
    PaintedBall ball;
    ball.centreX = 300;
    ball.centreY = 200;
    ball.radius = 13.5;
    scene.balls.push_back(ball);
    return scene;
}

AnalyserOptions Options(int originX, int originY, int pointerX, int pointerY)
{
    AnalyserOptions options;
    options.input = "frame.png";
    options.originGiven = true;
    options.originX = originX;
    options.originY = originY;
    options.pointerGiven = true;
    options.pointerX = pointerX;
    options.pointerY = pointerY;
    return options;
}

TEST(ImageFile, BmpOf24And32BitsDecodesToTheSamePixels)
{
    const PixelImage image = Painted(OneBall());
    for (const int bits : {24, 32}) {
        const std::vector<std::uint8_t> file = EncodeBmp(image, bits);
        PixelImage decoded;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &decoded, &error)) << bits << ": " << error;
        EXPECT_EQ(decoded.width, 1024);
        EXPECT_EQ(decoded.height, 580);
        EXPECT_TRUE(decoded.bits == image.bits) << bits << " bits";
    }
}

TEST(ImageFile, OddWidthRowsArePaddedAndReadBack)
{
    PixelImage image;
    image.width = 3;
    image.height = 2;
    image.bits = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    const std::vector<std::uint8_t> file = EncodeBmp(image, 24);
    EXPECT_EQ(file.size(), 54u + 2 * 12);  // 9 bytes of pixels padded to 12 per row
    PixelImage decoded;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &decoded, &error)) << error;
    EXPECT_EQ(decoded.bits, image.bits);
}

TEST(ImageFile, EveryTruncationOfABmpIsRefused)
{
    PixelImage image;
    image.width = 5;
    image.height = 4;
    image.bits.assign(5 * 4 * 4, 200);
    const std::vector<std::uint8_t> file = EncodeBmp(image, 24);
    for (std::size_t size = 0; size < file.size(); ++size) {
        PixelImage decoded;
        std::string error;
        EXPECT_FALSE(DecodeImage(file.data(), size, &decoded, &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

// Damaged headers and pixel data are refused or decoded, never read out of bounds (the
// sanitisers of the native build watch every case).
TEST(ImageFile, DamagedFilesNeverReadOutside)
{
    PixelImage image;
    image.width = 6;
    image.height = 5;
    for (int i = 0; i < 6 * 5 * 4; ++i) image.bits.push_back(static_cast<std::uint8_t>(i * 7));
    const std::vector<std::uint8_t> bmp = EncodeBmp(image, 32);
    for (std::size_t at = 0; at < 54; ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<std::uint8_t> damaged = bmp;
            damaged[at] = value;
            PixelImage decoded;
            std::string error;
            if (DecodeImage(damaged.data(), damaged.size(), &decoded, &error)) {
                EXPECT_EQ(decoded.bits.size(), static_cast<std::size_t>(decoded.width) * decoded.height * 4);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

// A PNG of one chunk list: signature, IHDR (8-bit RGB), one IDAT, IEND. The decoder does not
// check the chunks' CRCs, so they stay zero.
std::vector<std::uint8_t> Png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& idat,
                              std::uint32_t idatLength, bool withEnd = true)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [&out](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& payload, std::uint32_t length) {
        be32(length);
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), payload.begin(), payload.end());
        be32(0);
    };
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header, 13);
    chunk("IDAT", idat, idatLength);
    if (withEnd) chunk("IEND", {}, 0);
    return out;
}

TEST(ImageFile, PngChunksAndImageSizeAreCheckedBeforeDecoding)
{
    // zlib stream of one stored block: filter byte 0 and one pixel (10, 20, 30).
    const std::vector<std::uint8_t> pixel = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 10, 20, 30, 0x00, 0x68, 0x00, 0x3D};
    const std::uint32_t length = static_cast<std::uint32_t>(pixel.size());
    PixelImage decoded;
    std::string error;
    const std::vector<std::uint8_t> good = Png(1, 1, pixel, length);
    ASSERT_TRUE(DecodeImage(good.data(), good.size(), &decoded, &error)) << error;
    EXPECT_EQ(decoded.bits, (std::vector<std::uint8_t>{30, 20, 10, 0}));

    struct Case {
        std::vector<std::uint8_t> file;
        const char* reason;
    };
    const Case cases[] = {
        {Png(1, 1, pixel, 0x10000000), "truncated PNG: a chunk runs past the end of the file"},
        {Png(1, 1, pixel, 0x80000000), "truncated PNG: a chunk runs past the end of the file"},
        {Png(1, 1, pixel, length, false), "truncated PNG: no end chunk"},
        {std::vector<std::uint8_t>(good.begin(), good.end() - 3), "truncated PNG: the file ends inside a chunk"},
        // Sixteen thousand pixels square from fifteen bytes of image data: the decoder would first
        // reserve 768 MB for it.
        {Png(16000, 16000, pixel, length), "truncated PNG: too little image data for its size"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), &decoded, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

struct ParseCase {
    std::vector<std::string> args;
    ParseOutcome outcome;
    const char* error;  // for kError
};

TEST(AnalyserArguments, Table)
{
    const ParseCase cases[] = {
        {{"a.png"}, ParseOutcome::kRun, ""},
        {{"--json", "--origin", "-3,40", "--pointer", "7,8", "--out", "o.png", "a.png"}, ParseOutcome::kRun, ""},
        {{"--help"}, ParseOutcome::kHelp, ""},
        {{}, ParseOutcome::kError, "no image given"},
        {{"a.png", "b.png"}, ParseOutcome::kError, "more than one image given"},
        {{"--pointer", "1;2", "a.png"}, ParseOutcome::kError, "--pointer needs X,Y (two integers)"},
        {{"--pointer", ",2", "a.png"}, ParseOutcome::kError, "--pointer needs X,Y (two integers)"},
        {{"--pointer", "1,", "a.png"}, ParseOutcome::kError, "--pointer needs X,Y (two integers)"},
        {{"--origin", "1,2x", "a.png"}, ParseOutcome::kError, "--origin needs X,Y (two integers)"},
        {{"--origin", "1234567,2", "a.png"}, ParseOutcome::kError, "--origin needs X,Y (two integers)"},
        {{"a.png", "--origin"}, ParseOutcome::kError, "--origin needs X,Y (two integers)"},
        {{"a.png", "--out", ""}, ParseOutcome::kError, "--out needs a file name"},
        {{"-x", "a.png"}, ParseOutcome::kError, "unknown option -x"},
        {{"--scale", "1.5", "a.png"}, ParseOutcome::kRun, ""},
        {{"--scale", "0.99", "a.png"}, ParseOutcome::kError, "--scale needs a factor from 1 to 5"},
        {{"--scale", "5.5", "a.png"}, ParseOutcome::kError, "--scale needs a factor from 1 to 5"},
        {{"--scale", "150%", "a.png"}, ParseOutcome::kError, "--scale needs a factor from 1 to 5"},
        {{"--scale", "nan", "a.png"}, ParseOutcome::kError, "--scale needs a factor from 1 to 5"},
        {{"a.png", "--scale"}, ParseOutcome::kError, "--scale needs a factor from 1 to 5"},
    };
    for (const ParseCase& c : cases) {
        AnalyserOptions options;
        std::string error;
        EXPECT_EQ(ParseArguments(c.args, &options, &error), c.outcome) << (c.args.empty() ? "" : c.args[0]);
        if (c.outcome == ParseOutcome::kError) {
            EXPECT_EQ(error, c.error);
        }
    }
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--json", "--origin", "-3,40", "--pointer", "7,8", "--out", "o.png", "a.png"},
                             &options, &error),
              ParseOutcome::kRun);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.input, "a.png");
    EXPECT_EQ(options.outPng, "o.png");
    EXPECT_EQ(options.originX * 1000 + options.originY, -3 * 1000 + 40);
    EXPECT_EQ(options.pointerX * 1000 + options.pointerY, 7008);
}

TEST(AnalyserArguments, SchemeAndWidthAsTheSettingsWindowNamesThem)
{
    const ParseCase cases[] = {
        {{"--scheme", "standard", "a.png"}, ParseOutcome::kRun, ""},
        {{"--scheme", "colourblind", "--width", "scale", "a.png"}, ParseOutcome::kRun, ""},
        {{"--scheme", "Contrast", "a.png"}, ParseOutcome::kError, "--scheme needs standard, contrast or colourblind"},
        {{"a.png", "--scheme"}, ParseOutcome::kError, "--scheme needs standard, contrast or colourblind"},
        {{"--width", "4", "a.png"}, ParseOutcome::kError, "--width needs 1, 2, 3 or scale"},
        {{"--width", "", "a.png"}, ParseOutcome::kError, "--width needs 1, 2, 3 or scale"},
    };
    for (const ParseCase& c : cases) {
        AnalyserOptions options;
        std::string error;
        EXPECT_EQ(ParseArguments(c.args, &options, &error), c.outcome) << c.args[0] << " " << c.args[1];
        if (c.outcome == ParseOutcome::kError) {
            EXPECT_EQ(error, c.error);
        }
    }
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--width", "3", "--scheme", "contrast", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scheme, GuideScheme::kHighContrast);
    EXPECT_EQ(options.lineWidth, 3);
    ASSERT_EQ(ParseArguments({"a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scheme, GuideScheme::kStandard);
    EXPECT_EQ(options.lineWidth, 1);
}

// The annotated image in a scheme and a width is the guide the overlay paints in them, over the
// capture, with the aim pixel the pointer goes to left as the game shows it.
TEST(AnalyseImage, DrawsInTheChosenSchemeAndWidth)
{
    const PixelImage capture = Painted(OneBall());
    for (const GuideScheme scheme : {GuideScheme::kHighContrast, GuideScheme::kColourBlind}) {
        for (const int width : {2, 3}) {
            AnalyserOptions options = Options(0, 0, 280, 200);
            options.scheme = scheme;
            options.lineWidth = width;
            PixelImage annotated;
            FrameVerdict verdict;
            std::string error;
            ASSERT_TRUE(AnalyseImage(capture, options, &verdict, &annotated, &error)) << error;
            ASSERT_TRUE(verdict.pass.locked);
            TableSnapshot table;
            table.gameWindow = 1;
            RecognizeCapture(table, capture.View(), 280, 200);
            ComputeAimPoints(table);
            PixelImage want = capture;
            RasterCanvas canvas(want);
            const GuideStyle style{PlannerColours::Of(scheme), width};
            EXPECT_EQ(PaintGuide(canvas, GuideFrame::Read(table), 280, 200, nullptr, style), verdict.label);
            int differ = 0;
            for (int y = 0; y < want.height; ++y)
                for (int x = 0; x < want.width; ++x)
                    if (annotated.Pixel(x, y) != want.Pixel(x, y) && annotated.Pixel(x, y) != 0x0000FFFFu) ++differ;
            EXPECT_EQ(differ, 0) << "pixels other than the pointer's cross";
            EXPECT_EQ(annotated.Pixel(verdict.nearestX, verdict.nearestY), capture.Pixel(verdict.nearestX, verdict.nearestY));
            EXPECT_EQ(annotated.Pixel(20, 300), style.colours.frame);  // the frame's left edge
            EXPECT_EQ(annotated.Pixel(20 + width / 2, 300), style.colours.frame);
            EXPECT_NE(annotated.Pixel(20 + width / 2 + 1, 300), style.colours.frame);
        }
    }
}

TEST(AnalyseImage, ScreenshotGivesTheCaptureVerdictShiftedByTheOrigin)
{
    const PixelImage capture = Painted(OneBall());
    FrameVerdict fromCapture;
    std::string error;
    ASSERT_TRUE(AnalyseImage(capture, Options(0, 0, 280, 200), &fromCapture, nullptr, &error)) << error;

    PixelImage screen;
    screen.width = 1300;
    screen.height = 700;
    screen.bits.assign(1300u * 700u * 4u, 90);
    for (int y = 0; y < 580; ++y) {
        std::copy(capture.bits.begin() + y * 4096, capture.bits.begin() + (y + 1) * 4096,
                  screen.bits.begin() + ((y + 60) * 1300 + 50) * 4);
    }
    FrameVerdict fromScreen;
    ASSERT_TRUE(AnalyseImage(screen, Options(50, 60, 330, 260), &fromScreen, nullptr, &error)) << error;
    EXPECT_TRUE(fromScreen.screenshot);
    EXPECT_FALSE(fromCapture.screenshot);
    ASSERT_TRUE(fromCapture.pass.locked);
    ASSERT_TRUE(fromScreen.pass.locked);
    // The seed is in capture pixels, the rest in screen pixels.
    EXPECT_EQ(fromScreen.pass.lock.seedX, fromCapture.pass.lock.seedX);
    EXPECT_EQ(fromScreen.pass.lock.seedY, fromCapture.pass.lock.seedY);
    EXPECT_EQ(fromScreen.centreX, fromCapture.centreX + 50);
    EXPECT_EQ(fromScreen.centreY, fromCapture.centreY + 60);
    EXPECT_EQ(fromScreen.frame[0], fromCapture.frame[0] + 50);
    EXPECT_EQ(fromScreen.pocketY[5], fromCapture.pocketY[5] + 60);
    EXPECT_EQ(fromScreen.nearest, fromCapture.nearest);
    EXPECT_EQ(fromScreen.nearestX, fromCapture.nearestX + 50);
    EXPECT_EQ(fromScreen.nearestY, fromCapture.nearestY + 60);
}

struct PlacementCase {
    const char* why;
    int width, height;
    int originX, originY, pointerX, pointerY;
    bool accepted;
};

TEST(AnalyseImage, PlacementChecks)
{
    const PlacementCase cases[] = {
        {"capture, pointer at its last pixel", 1024, 580, 0, 0, 1023, 579, true},
        {"capture, pointer one past the right", 1024, 580, 0, 0, 1024, 579, false},
        {"capture, pointer one past the bottom", 1024, 580, 0, 0, 1023, 580, false},
        {"capture at 100,50, pointer at its origin", 1024, 580, 100, 50, 100, 50, true},
        {"capture at 100,50, pointer left of it", 1024, 580, 100, 50, 99, 50, false},
        {"capture left of the primary monitor", 1024, 580, -1920, 0, -1500, 200, true},
        {"capture above the primary monitor", 1024, 580, 30, -700, 100, -200, true},
        {"capture left of the primary, pointer right of it", 1024, 580, -1920, 0, -896, 0, false},
        {"capture at the last origin", 1024, 580, 15360, 15804, 15360, 15804, true},
        {"capture at the first origin", 1024, 580, -15360, -15804, -15360, -15804, true},
        {"capture beyond the largest screen", 1024, 580, 15361, 0, 15361, 0, false},
        {"capture beyond the largest screen, leftward", 1024, 580, -15361, 0, -15361, 0, false},
        {"screenshot, capture at its right edge", 1100, 600, 76, 20, 1099, 599, true},
        {"screenshot, capture one past its right edge", 1100, 600, 77, 20, 100, 100, false},
        {"screenshot, capture one past its bottom", 1100, 600, 0, 21, 100, 100, false},
        {"screenshot, pointer outside the capture but on the screen", 1100, 600, 0, 0, 1099, 599, true},
        {"narrower than a capture", 1023, 580, 0, 0, 5, 5, false},
        {"lower than a capture", 1024, 579, 0, 0, 5, 5, false},
    };
    for (const PlacementCase& c : cases) {
        PixelImage image;
        image.width = c.width;
        image.height = c.height;
        image.bits.assign(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        FrameVerdict verdict;
        std::string error;
        EXPECT_EQ(AnalyseImage(image, Options(c.originX, c.originY, c.pointerX, c.pointerY), &verdict, nullptr, &error),
                  c.accepted)
            << c.why << ": " << error;
        EXPECT_EQ(error.empty(), c.accepted) << c.why;
    }
}

// A screenshot of a desktop whose second monitor lies left of the primary one: the image's
// top-left pixel is at (-1920, 0), the game window on that monitor at a negative corner.
TEST(AnalyseImage, AScreenshotThatStartsLeftOfThePrimaryMonitor)
{
    const struct {
        const char* why;
        int originX, originY, pointerX, pointerY;
        bool accepted;
    } cases[] = {
        {"game on the left monitor", -1500, 100, -1100, 400, true},
        {"game at the screenshot's corner", -1920, 0, -1920, 0, true},
        {"game left of the screenshot", -1921, 0, -1500, 100, false},
        {"game across the monitors' border", -600, 0, 0, 200, true},
        {"game at the screenshot's right edge", 1920 - 1024, 500, 1900, 1079, true},
        {"game one past its right edge", 1920 - 1023, 500, 1900, 1000, false},
        {"pointer left of the screenshot", -1500, 100, -1921, 100, false},
    };
    for (const auto& c : cases) {
        PixelImage image(3840, 1080);
        AnalyserOptions options = Options(c.originX, c.originY, c.pointerX, c.pointerY);
        options.screenOriginGiven = true;
        options.screenOriginX = -1920;
        FrameVerdict verdict;
        std::string error;
        EXPECT_EQ(AnalyseImage(image, options, &verdict, nullptr, &error), c.accepted) << c.why << ": " << error;
    }
    // A capture-sized image has no screen origin of its own: it lies at --origin.
    PixelImage capture(1024, 580);
    AnalyserOptions options = Options(-1500, 100, -1100, 400);
    options.screenOriginGiven = true;
    options.screenOriginX = -1920;
    FrameVerdict verdict;
    std::string error;
    EXPECT_FALSE(AnalyseImage(capture, options, &verdict, nullptr, &error));
    EXPECT_EQ(error, "--screen-origin is for a screenshot; a capture lies at --origin");
}

// The same table left of the primary monitor, in a screenshot starting at -1920 and as a
// capture at the negative corner, gives the verdict and drawing of the table on the primary
// monitor, shifted.
TEST(AnalyseImage, ATableLeftOfThePrimaryMonitorGetsTheVerdictAndDrawingShifted)
{
    const PixelImage table = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    PixelImage desktop(3840, 1080, 0x00404040);
    const int gameX = 420, gameY = 100;  // in the screenshot; on the screen -1500, 100
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) desktop.SetPixel(gameX + x, gameY + y, table.Pixel(x, y));

    FrameVerdict home, fromShot, fromCapture;
    PixelImage homeDrawn, shotDrawn, captureDrawn;
    std::string error;
    ASSERT_TRUE(AnalyseImage(table, Options(0, 0, 380, 300), &home, &homeDrawn, &error)) << error;
    AnalyserOptions shot = Options(gameX - 1920, gameY, gameX - 1920 + 380, gameY + 300);
    shot.screenOriginGiven = true;
    shot.screenOriginX = -1920;
    ASSERT_TRUE(AnalyseImage(desktop, shot, &fromShot, &shotDrawn, &error)) << error;
    ASSERT_TRUE(AnalyseImage(table, Options(gameX - 1920, gameY, gameX - 1920 + 380, gameY + 300), &fromCapture,
                             &captureDrawn, &error))
        << error;
    ASSERT_TRUE(home.pass.locked);
    for (const FrameVerdict* v : {&fromShot, &fromCapture}) {
        ASSERT_TRUE(v->pass.locked);
        EXPECT_EQ(v->pass.lock.seedX, home.pass.lock.seedX);  // the lock line is in capture pixels
        EXPECT_EQ(v->nearest, home.nearest);
        EXPECT_EQ(v->nearestX, home.nearestX + gameX - 1920);
        EXPECT_EQ(v->nearestY, home.nearestY + gameY);
        EXPECT_EQ(v->pocketX[4], home.pocketX[4] + gameX - 1920);
    }
    int differences = 0;
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) {
            differences += shotDrawn.Pixel(gameX + x, gameY + y) != homeDrawn.Pixel(x, y);
            differences += captureDrawn.Pixel(x, y) != homeDrawn.Pixel(x, y);
        }
    EXPECT_EQ(differences, 0);
}

TEST(AnalyseImage, DefaultPointerIsTheCaptureCentre)
{
    AnalyserOptions options;
    options.input = "x.png";
    options.originX = 10;
    options.originY = 20;
    FrameVerdict verdict;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(OneBall()), options, &verdict, nullptr, &error)) << error;
    EXPECT_EQ(verdict.pointerX, 10 + 512);
    EXPECT_EQ(verdict.pointerY, 20 + 290);
}

TEST(AnalyseImage, AnnotatedCopyCarriesTheGuideAndThePointerMark)
{
    const PixelImage capture = Painted(OneBall());
    PixelImage annotated;
    FrameVerdict verdict;
    std::string error;
    // Window at (100, 50); pointer 20 left of the ball centre (400, 250) on the screen.
    ASSERT_TRUE(AnalyseImage(capture, Options(100, 50, 380, 250), &verdict, &annotated, &error)) << error;
    ASSERT_TRUE(verdict.pass.locked);
    ASSERT_EQ(annotated.bits.size(), capture.bits.size());
    const auto pixel = [&](const PixelImage& image, int screenX, int screenY) {
        const std::uint8_t* p = &image.bits[((screenY - 50) * 1024 + (screenX - 100)) * 4];
        return MakeColour(p[2], p[1], p[0]);
    };
    // Frame corner (120, 94) and the end of the line at the top right pocket (1083, 114).
    EXPECT_EQ(pixel(annotated, 120, 94), kGuideBlue);
    EXPECT_EQ(verdict.nearest, 2);
    EXPECT_EQ(pixel(annotated, 1083, 114), kGuideBlue);
    EXPECT_EQ(pixel(annotated, 384, 250), 0x0000FFFFu);  // pointer mark, 4 right of the pointer
    EXPECT_NE(pixel(capture, 120, 94), kGuideBlue);       // the input is left as it was
    EXPECT_EQ(verdict.label.substr(verdict.label.size() - 9), "X374 Y255");
}

TEST(AnalyseImage, TheLockByShapeOnlyWhenAskedFor)
{
    // A red ball frozen to the cue ball, the pointer left of it: the designed lock measures no
    // ball; with --shape-lock the red one is locked with its centre, and the aim points follow.
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{400.3, 300.6, 13.5, MakeColour(230, 40, 40)}, PaintedBall{427.3, 300.6, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    std::string error;
    AnalyserOptions options;
    ASSERT_EQ(ParseArguments({"--pointer", "380,300", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_FALSE(options.shapeLock);
    FrameVerdict designed;
    PixelImage image;
    ASSERT_TRUE(AnalyseImage(capture, options, &designed, &image, &error)) << error;
    EXPECT_FALSE(designed.pass.locked);
    ASSERT_EQ(ParseArguments({"--shape-lock", "--pointer", "380,300", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_TRUE(options.shapeLock);
    FrameVerdict shaped;
    ASSERT_TRUE(AnalyseImage(capture, options, &shaped, &image, &error)) << error;
    ASSERT_TRUE(shaped.pass.locked);
    EXPECT_EQ(shaped.pass.lock.width, 27);
    EXPECT_NE(FormatVerdictText(shaped), FormatVerdictText(designed));
}

TEST(AnalyseImage, TheBestShotsPotOnlyTheBallsChosen)
{
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{700, 200, 13.5, MakeColour(240, 200, 0)},
                   PaintedBall{600, 420, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    std::string error;
    AnalyserOptions options;
    ASSERT_EQ(ParseArguments({"--plan", "--legal", "nineball", "--pointer", "505,305", "a.png"}, &options, &error),
              ParseOutcome::kRun);
    EXPECT_EQ(options.legal, BallsToPlay::kNineBall);
    FrameVerdict v;
    PixelImage image;
    ASSERT_TRUE(AnalyseImage(capture, options, &v, &image, &error)) << error;
    ASSERT_GT(v.plan.tableShotCount, 0);
    for (int i = 0; i < v.plan.tableShotCount; ++i)
        EXPECT_EQ(v.plan.areas[v.plan.tableShots[i].ball].poolClass.poolNumber, 1) << "only the yellow 1";
    // The image draws them as the overlay does: the best shot's cue line from the white ball
    // to its aim pixel, which stays clear.
    const TableShot& best = v.plan.tableShots[0];
    const int aimX = RoundCoord(best.aim.x), aimY = RoundCoord(best.aim.y);
    int drawn = 0;
    for (int step = 1; step < 8; ++step) {
        const float t = step / 8.0f;
        const int x = static_cast<int>(std::floor(v.plan.rankedFrom.x + t * (best.aim.x - v.plan.rankedFrom.x)));
        const int y = static_cast<int>(std::floor(v.plan.rankedFrom.y + t * (best.aim.y - v.plan.rankedFrom.y)));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.Pixel(x + dx, y + dy) == kPlanBestShot) {
                    ++drawn;
                    dx = dy = 2;
                }
    }
    EXPECT_GE(drawn, 6) << "the best shot's line in the image";
    EXPECT_NE(image.Pixel(aimX, aimY), kPlanBestShot);
    for (const char* bad : {"nine", "", "ALL"})
        EXPECT_EQ(ParseArguments({"--legal", bad, "a.png"}, &options, &error), ParseOutcome::kError) << bad;
    EXPECT_EQ(ParseArguments({"a.png", "--legal"}, &options, &error), ParseOutcome::kError);

    // The level: the same best shot, its chance by the aiming spread.
    float chances[3] = {};
    const char* levels[] = {"beginner", "skilled", "expert"};
    for (int i = 0; i < 3; ++i) {
        AnalyserOptions leveled;
        ASSERT_EQ(ParseArguments({"--plan", "--level", levels[i], "--pointer", "505,305", "a.png"}, &leveled, &error),
                  ParseOutcome::kRun);
        FrameVerdict lv;
        PixelImage drawn;
        ASSERT_TRUE(AnalyseImage(capture, leveled, &lv, &drawn, &error)) << error;
        ASSERT_GT(lv.plan.tableShotCount, 0) << levels[i];
        EXPECT_FLOAT_EQ(lv.plan.sigmaDegrees, i == 0 ? 1.0f : i == 1 ? 0.5f : 0.25f);
        chances[i] = lv.plan.tableShots[0].chance;
    }
    EXPECT_LT(chances[0], chances[1]);
    EXPECT_LT(chances[1], chances[2]);
    for (const char* bad : {"pro", "", "Expert"})
        EXPECT_EQ(ParseArguments({"--level", bad, "a.png"}, &options, &error), ParseOutcome::kError) << bad;
}

TEST(AnalyseImage, PlanReportsBlockedPocketsTheCueBallAndBanksAndDrawsThem)
{
    // Target (500, 300), a black ball on its way to pocket 1, the white cue ball; window at (0, 0).
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{380, 238, 13.5, MakeColour(10, 10, 10)},
                   PaintedBall{600, 420, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    AnalyserOptions options = Options(0, 0, 505, 305);
    FrameVerdict plain, planned;
    PixelImage plainImage, plannedImage;
    std::string error;
    ASSERT_TRUE(AnalyseImage(capture, options, &plain, &plainImage, &error)) << error;
    EXPECT_FALSE(plain.planned);
    EXPECT_EQ(FormatVerdictText(plain).find("plan:"), std::string::npos) << "without --plan, no plan";
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(capture, options, &planned, &plannedImage, &error)) << error;
    ASSERT_TRUE(planned.planned);
    ASSERT_EQ(planned.plan.status, PlanStatus::Planned);
    EXPECT_TRUE(planned.plan.pockets[0].blocked);
    EXPECT_EQ(planned.plan.cue, CueBallState::Found);

    const std::string text = FormatVerdictText(planned);
    EXPECT_NE(text.find("plan: planned; 3 ball(s) and obstacle(s) mapped\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  ball 3: centre 600.0,420.0, white; pool: cue; snooker: white\n"), std::string::npos) << text;
    char line[96];
    std::snprintf(line, sizeof line, "best shots of the table: %d of %d candidate(s)\n", planned.plan.tableShotCount,
                  planned.plan.tableShotCandidates);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    ASSERT_GT(planned.plan.tableShotCount, 0);
    EXPECT_NE(text.find("  shot 1: ball "), std::string::npos) << text;
    std::snprintf(line, sizeof line, ", chance %.0f%%\n", 100.0 * planned.plan.tableShots[0].chance);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find(", target; pool: solid 3 red; snooker: red\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; pool: black 8; snooker: black\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cue ball: found at 600.0,420.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pocket 1: aim "), std::string::npos) << text;
    EXPECT_NE(text.find(", blocked, cut "), std::string::npos) << text;
    const std::size_t pocket2 = text.find("pocket 2: aim ");
    ASSERT_NE(pocket2, std::string::npos) << text;
    const std::string line2 = text.substr(pocket2, text.find('\n', pocket2) - pocket2);
    EXPECT_NE(line2.find(", clear, cut "), std::string::npos) << line2;
    const std::string json = FormatVerdictJson(planned);
    EXPECT_NE(json.find(",\"plan\":{\"status\":\"planned\",\"cueBall\":\"found\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"number\":1,\"aim\":["), std::string::npos) << json;
    EXPECT_NE(json.find("\"white\":true,\"target\":false,\"pool\":{\"kind\":\"cue\",\"number\":0,\"colour\":\"white\"},"
                        "\"snooker\":\"white\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"blocked\":true"), std::string::npos) << json;
    EXPECT_NE(json.find(",\"bestShots\":[{\"ball\":"), std::string::npos) << json;
    EXPECT_EQ(json.back(), '\n');
    EXPECT_EQ(json[json.size() - 2], '}');

    // The annotated image holds the plan's drawing: grey ring of pocket 1, the yellow cue line
    // (besides the yellow pointer mark) and the label's cut angle.
    int grey = 0, yellowPlain = 0, yellowPlanned = 0;
    for (int y = 0; y < kCaptureHeight; ++y) {
        for (int x = 0; x < kCaptureWidth; ++x) {
            grey += plannedImage.Pixel(x, y) == kPlanBlocked ? 1 : 0;
            yellowPlain += plainImage.Pixel(x, y) == kPlanCueLine ? 1 : 0;
            yellowPlanned += plannedImage.Pixel(x, y) == kPlanCueLine ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 20);
    EXPECT_GT(yellowPlanned, yellowPlain + 50);
    // The same coordinates after the label's (shorter) start, then the planner's word.
    const std::string colon = "\xA3\xBA";  // "：" in GBK
    const std::size_t plainStart = plain.label.find(colon), plannedStart = planned.label.find(colon);
    ASSERT_NE(plainStart, std::string::npos);
    ASSERT_NE(plannedStart, std::string::npos);
    const std::string coordinates = plain.label.substr(plainStart + colon.size());
    EXPECT_EQ(planned.label.compare(plannedStart + colon.size(), coordinates.size() + 1, coordinates + " "), 0)
        << planned.label;
    EXPECT_GT(planned.label.size(), plannedStart + colon.size() + coordinates.size() + 1);
}

// A block of the text verdict: from the line starting with `head` to the next line that does
// not start with two blanks.
std::string TextBlock(const std::string& text, const std::string& head)
{
    const std::size_t start = text.find("\n" + head);
    if (start == std::string::npos) return "";
    std::size_t end = start + 1;
    do {
        end = text.find('\n', end);
        if (end == std::string::npos) return text.substr(start + 1);
        ++end;
    } while (text.compare(end, 2, "  ") == 0);
    return text.substr(start + 1, end - start - 1);
}

// The JSON object of pocket `number` in the plan.
std::string PocketJson(const std::string& json, int number)
{
    const std::string head = "{\"number\":" + std::to_string(number) + ",";
    const std::size_t start = json.find(head);
    if (start == std::string::npos) return "";
    const std::size_t end = json.find("{\"number\":" + std::to_string(number + 1) + ",", start);
    return json.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(AnalyseImage, PlanReportsTheCueBallAfterContactScratchesAndKicks)
{
    const double pi = 3.14159265358979323846;
    // The scratch shot: target into pocket 2, the cue ball on into pocket 1 (the aim point on
    // the circle over both pockets), the pointer on that aim point.
    const double gx = 512 + 471 * std::cos(pi / 6), gy = 64 + 471 * std::sin(pi / 6);
    const double nl = std::hypot(983 - gx, 64 - gy), nx = (983 - gx) / nl, ny = (64 - gy) / nl;
    const double dx = nx * std::cos(-pi / 4) - ny * std::sin(-pi / 4), dy = nx * std::sin(-pi / 4) + ny * std::cos(-pi / 4);
    TableScene scratch;
    scratch.layout = 1;
    scratch.balls = {PaintedBall{gx + 27 * nx, gy + 27 * ny, 13.5, MakeColour(230, 40, 40)},
                     PaintedBall{gx - 60 * dx, gy - 60 * dy, 13.5, kWhiteBall}};
    AnalyserOptions options = Options(0, 0, static_cast<int>(gx), static_cast<int>(gy));
    options.plan = true;
    FrameVerdict verdict;
    PixelImage annotated;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(scratch), options, &verdict, &annotated, &error)) << error;
    ASSERT_EQ(verdict.nearest, 2);
    const CuePath& path = verdict.plan.pockets[1].after[static_cast<int>(CueStroke::Stun)];
    ASSERT_EQ(path.scratch, 1) << "the stun shot runs on into pocket 1";
    const CuePath& roll = verdict.plan.pockets[1].after[static_cast<int>(CueStroke::Roll)];
    ASSERT_GE(roll.legs, 1);

    const std::string text = FormatVerdictText(verdict);
    const std::string pocket2 = TextBlock(text, "pocket 2: aim ");
    char after[200];
    std::snprintf(after, sizeof after,
                  "\n  cue ball after contact, stun: %.1f deg off its line, %.1f,%.1f -> %.1f,%.1f, ends: pocket, "
                  "scratch pocket 1\n",
                  static_cast<double>(path.degrees), static_cast<double>(path.points[0].x),
                  static_cast<double>(path.points[0].y), static_cast<double>(path.points[1].x),
                  static_cast<double>(path.points[1].y));
    EXPECT_NE(pocket2.find(after), std::string::npos) << pocket2;
    EXPECT_NEAR(path.degrees, 45.0, 0.5) << "a stun shot leaves along the tangent: 90 - 45 degrees";
    std::snprintf(after, sizeof after, "\n  cue ball after contact, natural roll: %.1f deg off its line, %.1f,%.1f -> %.1f,%.1f",
                  static_cast<double>(roll.degrees), static_cast<double>(roll.points[0].x),
                  static_cast<double>(roll.points[0].y), static_cast<double>(roll.points[1].x),
                  static_cast<double>(roll.points[1].y));
    EXPECT_NE(pocket2.find(after), std::string::npos) << pocket2;
    EXPECT_NE(pocket2.find("\n  cue ball after contact, draw: "), std::string::npos) << pocket2;
    // Pocket 3 lies behind the cue ball's way in: no cut, no path.
    EXPECT_NE(TextBlock(text, "pocket 3: aim ").find("(cannot be made)\n  cue ball after contact: no path\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("pocketable: yes\n"), std::string::npos) << text;
    // Natural roll runs on into pocket 5 too; the label ends in the short cut angle, the
    // warning and both strokes (GBK "切44° 洗跟定").
    EXPECT_EQ(roll.scratch, 5);
    char cut[kCutLabelSize];
    FormatShortCutLabel(verdict.plan.pockets[1].cue.cutDegrees, cut, sizeof cut);
    const std::string warning = std::string(cut) + " \xCF\xB4\xB8\xFA\xB6\xA8";
    ASSERT_GE(verdict.label.size(), warning.size());
    EXPECT_EQ(verdict.label.substr(verdict.label.size() - warning.size()), warning);
    EXPECT_NE(text.find(ForTerminal(verdict.label)), std::string::npos);

    const std::string json = FormatVerdictJson(verdict);
    const std::string json2 = PocketJson(json, 2);
    EXPECT_NE(json2.find("\"after\":{\"roll\":{\"end\":\""), std::string::npos) << json2;
    EXPECT_NE(json2.find(",\"stun\":{\"end\":\"pocket\",\"degrees\":"), std::string::npos) << json2;
    EXPECT_NE(json2.find("\"scratch\":1}"), std::string::npos) << json2;
    EXPECT_NE(json2.find(",\"draw\":{\"end\":\""), std::string::npos) << json2;
    EXPECT_NE(json2.find("\"kick\":null"), std::string::npos) << json2;
    EXPECT_NE(json.find("\"pocketable\":true,\"safetyKick\":null"), std::string::npos) << json;

    // The image: pocket 1's circle red, the dotted paths in their colours.
    int red = 0, white = 0, cyan = 0;
    for (int y = 0; y < kCaptureHeight; ++y) {
        for (int x = 0; x < kCaptureWidth; ++x) {
            red += annotated.Pixel(x, y) == kPlanScratch ? 1 : 0;
            white += annotated.Pixel(x, y) == kPlanCuePath ? 1 : 0;
            cyan += annotated.Pixel(x, y) == kPlanStunPath ? 1 : 0;
        }
    }
    EXPECT_GT(red, 40);
    EXPECT_GT(white, 100);
    EXPECT_GT(cyan, 200);

    // The kick: pocket 1's straight cue line blocked by a black ball, off cushion 4.
    TableScene kick;
    kick.layout = 1;
    kick.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{612, 356, 13.5, MakeColour(10, 10, 10)},
                  PaintedBall{700, 400, 13.5, kWhiteBall}};
    options = Options(0, 0, 524, 312);
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(Painted(kick), options, &verdict, nullptr, &error)) << error;
    const KickShot& k = verdict.plan.pockets[0].kick;
    ASSERT_TRUE(k.found);
    ASSERT_EQ(k.cushion, 4);
    const std::string kickText = FormatVerdictText(verdict);
    char line[160];
    std::snprintf(line, sizeof line, "\n  kick cushion 4, contact %.1f,544.5, angle at the cushion %.1f deg, path %.1f, cut %.1f deg\n",
                  static_cast<double>(k.contact.x), static_cast<double>(k.cushionDegrees),
                  static_cast<double>(k.pathLength), static_cast<double>(k.cutDegrees));
    EXPECT_NE(TextBlock(kickText, "pocket 1: aim ").find(line), std::string::npos) << kickText;
    EXPECT_NE(TextBlock(kickText, "pocket 1: aim ").find(", cue path blocked"), std::string::npos);
    const std::string kickJson = PocketJson(FormatVerdictJson(verdict), 1);
    char object[96];
    std::snprintf(object, sizeof object, "\"kick\":{\"cushion\":4,\"contact\":[%.9g,544.5]",
                  static_cast<double>(k.contact.x));
    EXPECT_NE(kickJson.find(object), std::string::npos) << kickJson;

    // Nothing to make and the target behind a wall: the safety kick.
    TableScene wall;
    wall.layout = 1;
    wall.balls = {PaintedBall{150, 400, 13.5, MakeColour(230, 40, 40)}, PaintedBall{650, 300, 13.5, kWhiteBall},
                  PaintedBall{78.4, 465.7, 13.5, MakeColour(10, 10, 10)}};
    PixelImage walled = Painted(wall);
    walled.FillRect(400, 160, 420, 557, MakeColour(10, 10, 10));
    options = Options(0, 0, 155, 405);
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(walled, options, &verdict, nullptr, &error)) << error;
    ASSERT_TRUE(verdict.plan.safetyKick.found);
    const std::string wallText = FormatVerdictText(verdict);
    EXPECT_NE(wallText.find("pocketable: no\nsafety kick cushion 1, contact "), std::string::npos) << wallText;
    EXPECT_NE(wallText.find(", to the target\n"), std::string::npos) << wallText;
    EXPECT_NE(FormatVerdictJson(verdict).find("\"pocketable\":false,\"safetyKick\":{\"cushion\":1,\"contact\":["),
              std::string::npos);
}

TEST(AnalyseImage, PlanReportsTwoCushionBanksAndKicks)
{
    // A black ball 45 % of the way to every pocket, the cue ball at (700, 300): the second bank
    // shown goes off two cushions.
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{300, 400, 13.5, MakeColour(230, 40, 40)}, PaintedBall{700, 300, 13.5, kWhiteBall}};
    const double pockets[6][2] = {{41, 64}, {983, 64}, {41, 546}, {983, 546}, {513, 56}, {513, 555}};
    for (const auto& p : pockets)
        scene.balls.push_back(PaintedBall{300 + (p[0] - 300) * 0.45, 400 + (p[1] - 400) * 0.45, 13.5, MakeColour(10, 10, 10)});
    AnalyserOptions options = Options(0, 0, 305, 405);
    options.plan = true;
    FrameVerdict verdict;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(scene), options, &verdict, nullptr, &error)) << error;
    const ShotPlan& plan = verdict.plan;
    ASSERT_EQ(plan.bankCount, 2);
    const BankShot& two = plan.banks[1];
    ASSERT_EQ(two.cushionCount, 2);
    const std::string text = FormatVerdictText(verdict);
    char line[256];
    std::snprintf(line, sizeof line, "banks: %d valid off one cushion, %d off two, best 2\n", plan.validBanks,
                  plan.validTwoCushionBanks);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_GT(plan.validTwoCushionBanks, 0);
    std::snprintf(line, sizeof line, "  bank 2: cushions %d then %d to pocket %d, contacts %.1f,%.1f and %.1f,%.1f, aim ",
                  two.cushion, two.secondCushion, two.pocket, static_cast<double>(two.contact.x),
                  static_cast<double>(two.contact.y), static_cast<double>(two.secondContact.x),
                  static_cast<double>(two.secondContact.y));
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("  bank 1: cushion "), std::string::npos) << text;
    const std::string json = FormatVerdictJson(verdict);
    std::snprintf(line, sizeof line, "\"validTwoCushionBanks\":%d,\"banks\":[{", plan.validTwoCushionBanks);
    EXPECT_NE(json.find(line), std::string::npos) << json;
    EXPECT_NE(json.find("\"secondCushion\":null,\"secondContact\":null,\"pocket\":"), std::string::npos) << json;
    std::snprintf(line, sizeof line, "\"secondCushion\":%d,\"secondContact\":[", two.secondCushion);
    EXPECT_NE(json.find(line), std::string::npos) << json;

    // A kick off two cushions in the report (the plan's first pocket given one).
    KickShot& kick = verdict.plan.pockets[0].kick;
    kick = KickShot{};
    kick.found = true;
    kick.cushionCount = 2;
    kick.cushion = 6;
    kick.secondCushion = 4;
    kick.contact = {983.5f, 430.375f};
    kick.secondContact = {850.625f, 544.5f};
    kick.cushionDegrees = 61.5f;
    kick.secondCushionDegrees = 72.375f;
    kick.pathLength = 812.5f;
    kick.cutDegrees = 12.5f;
    verdict.plan.pockets[0].cue.blocked = true;
    EXPECT_NE(TextBlock(FormatVerdictText(verdict), "pocket 1: aim ")
                  .find("\n  kick cushions 6 then 4, contacts 983.5,430.4 and 850.6,544.5, angles at the cushions "
                        "61.5 and 72.4 deg, path 812.5, cut 12.5 deg\n"),
              std::string::npos)
        << FormatVerdictText(verdict);
    EXPECT_NE(PocketJson(FormatVerdictJson(verdict), 1)
                  .find("\"kick\":{\"cushion\":6,\"contact\":[983.5,430.375],\"secondCushion\":4,"
                        "\"secondContact\":[850.625,544.5],"),
              std::string::npos)
        << FormatVerdictJson(verdict);
}

TEST(VerdictFormats, JsonOfAFrameWithoutTable)
{
    FrameVerdict verdict;
    verdict.file = "dir\\a \"b\"\n.png";
    verdict.imageWidth = 1024;
    verdict.imageHeight = 580;
    verdict.pointerX = 512;
    verdict.pointerY = 290;
    EXPECT_EQ(FormatVerdictJson(verdict),
              "{\"file\":\"dir\\\\a \\\"b\\\"\\u000a.png\",\"width\":1024,\"height\":580,\"kind\":\"capture\","
              "\"origin\":[0,0],\"pointer\":[512,290],\"tableFound\":false,\"visible\":false,\"locked\":false,"
              "\"layout\":null,\"nearest\":null}\n");
}

TEST(VerdictFormats, JsonOfALockedFrame)
{
    FrameVerdict verdict;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(OneBall()), Options(0, 0, 280, 200), &verdict, nullptr, &error)) << error;
    const std::string json = FormatVerdictJson(verdict);
    for (const char* part : {"\"tableFound\":true,\"visible\":true,\"locked\":true,\"layout\":1,\"ballRadius\":13.5,"
                             "\"ballDiameter\":27,\"frame\":[20,44,1006,567],\"playArea\":[28,52,997,558],"
                             "\"pockets\":[[41,64],[983,64],[41,546],[983,546],[513,56],[513,555]]",
                             "\"seed\":[290,200],\"size\":[27,27],\"bounds\":[287,187,313,213],\"centre\":[300,200]",
                             "\"nearest\":{\"number\":2,\"pixel\":[274,205],\"pocket\":[983,64]}}\n"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin " << json;
    }
}

TEST(VerdictFormats, TextCarriesTheStatusLinesInTheTerminalEncoding)
{
    FrameVerdict verdict;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(OneBall()), Options(0, 0, 280, 200), &verdict, nullptr, &error)) << error;
    const std::string text = FormatVerdictText(verdict);
    // "-:锁定290,200,27,27目标球" in the program's GBK, as the terminal gets it.
    const std::string lock = ForTerminal("-:\xCB\xF8\xB6\xA8" "290,200,27,27\xC4\xBF\xB1\xEA\xC7\xF2");
    EXPECT_NE(text.find(lock + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
#if !defined(_WIN32)
    EXPECT_EQ(lock, "-:\xE9\x94\x81\xE5\xAE\x9A" "290,200,27,27\xE7\x9B\xAE\xE6\xA0\x87\xE7\x90\x83");  // UTF-8
#endif
}

// ---- scaled displays ----------------------------------------------------------------

TEST(AnalyserScale, OptionAndCaptureSizes)
{
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--scale", "1.25", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scale, 3000);
    ASSERT_EQ(ParseArguments({"a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scale, 0);  // from the image

    const struct {
        int width, height;
        std::int32_t scale;
    } sizes[] = {
        {1024, 580, kScaleOne}, {1280, 725, 3000}, {1281, 726, 3000}, {1536, 870, 3600}, {2048, 1160, 4800},
        {1126, 638, 2640},      {1025, 580, 0},    {1100, 600, 0},    {1280, 1024, 0},   {1920, 1080, 0},
    };
    for (const auto& c : sizes) EXPECT_EQ(CaptureScaleOfSize(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

// OneBall as a display at 150 % shows it: 1536 x 870.
PixelImage StretchedOneBall() { return StretchBilinear(Painted(OneBall()), 1536, 870); }

TEST(AnalyserScale, StretchedCaptureIsReportedInTheGamesFrameAndOnTheScreen)
{
    FrameVerdict unscaled, scaled;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(OneBall()), Options(0, 0, 280, 200), &unscaled, nullptr, &error)) << error;
    // The pointer on the screen pixel over game pixel (280, 200); the scale from the size.
    PixelImage annotated;
    ASSERT_TRUE(AnalyseImage(StretchedOneBall(), Options(0, 0, 420, 300), &scaled, &annotated, &error)) << error;
    EXPECT_EQ(scaled.scale, 3600);
    EXPECT_FALSE(scaled.screenshot);
    ASSERT_TRUE(scaled.pass.locked);
    // The game's frame: as at 100 %.
    EXPECT_EQ(scaled.layout, 1);
    EXPECT_EQ(std::vector<int>(scaled.frame, scaled.frame + 4), (std::vector<int>{20, 44, 1006, 567}));
    EXPECT_EQ(scaled.pocketX[1], 983);
    EXPECT_NEAR(scaled.centreX, 300.0f, 0.5f);
    EXPECT_NEAR(scaled.centreY, 200.0f, 0.5f);
    EXPECT_EQ(scaled.nearest, unscaled.nearest);
    EXPECT_NEAR(scaled.nearestX, unscaled.nearestX, 1);
    EXPECT_NEAR(scaled.nearestY, unscaled.nearestY, 1);
    // On the screen: 1.5 times as far from the corner.
    EXPECT_EQ(std::vector<int>(scaled.screenFrame, scaled.screenFrame + 4), (std::vector<int>{30, 66, 1509, 850}));
    EXPECT_EQ(scaled.screenPocketX[1], 1474);
    EXPECT_EQ(scaled.screenPocketY[1], 96);
    EXPECT_FLOAT_EQ(scaled.screenCentreX, 1.5f * scaled.centreX);
    EXPECT_NEAR(scaled.screenNearestX, 1.5 * unscaled.aim[unscaled.nearest - 1].x, 1.0);
    EXPECT_NEAR(scaled.screenNearestY, 1.5 * unscaled.aim[unscaled.nearest - 1].y, 1.0);
    char label[16];
    std::snprintf(label, sizeof label, "X%d Y%d", scaled.screenNearestX, scaled.screenNearestY);
    EXPECT_EQ(scaled.label.substr(scaled.label.size() - std::string(label).size()), label);
    // The annotated copy is the screen's: the frame's corner where the stretched game shows it.
    ASSERT_EQ(annotated.width, 1536);
    EXPECT_EQ(annotated.Pixel(30, 66), kGuideBlue);
    EXPECT_EQ(annotated.Pixel(1508, 300), kGuideBlue);

    const std::string json = FormatVerdictJson(scaled);
    EXPECT_NE(json.find(",\"scale\":1.5,\"screen\":{\"frame\":[30,66,1509,850],\"pockets\":[[61,96],[1474,96],"),
              std::string::npos)
        << json;
    const std::string text = FormatVerdictText(scaled);
    EXPECT_NE(text.find("display scale 150 %: below in the game's frame; on the screen: frame 30,66,1509,850;"),
              std::string::npos)
        << text;
    // Unscaled, neither format says anything of it.
    EXPECT_EQ(FormatVerdictJson(unscaled).find("scale"), std::string::npos);
    EXPECT_EQ(FormatVerdictText(unscaled).find("scale"), std::string::npos);
}

TEST(AnalyserScale, ScreenshotOfAScaledDisplayNeedsTheOptionAndGivesTheSameVerdictMoved)
{
    const PixelImage capture = StretchedOneBall();
    PixelImage screen(1800, 1000, MakeColour(58, 110, 165));
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x) screen.SetPixel(x + 50, y + 60, capture.Pixel(x, y));
    FrameVerdict fromCapture, fromScreen;
    std::string error;
    ASSERT_TRUE(AnalyseImage(capture, Options(0, 0, 420, 300), &fromCapture, nullptr, &error)) << error;
    AnalyserOptions options = Options(50, 60, 470, 360);
    options.scale = 3600;
    ASSERT_TRUE(AnalyseImage(screen, options, &fromScreen, nullptr, &error)) << error;
    EXPECT_TRUE(fromScreen.screenshot);
    ASSERT_TRUE(fromScreen.pass.locked);
    EXPECT_EQ(fromScreen.pass.lock.seedX, fromCapture.pass.lock.seedX);
    EXPECT_EQ(fromScreen.centreX, fromCapture.centreX + 50);
    EXPECT_EQ(fromScreen.frame[1], fromCapture.frame[1] + 60);
    EXPECT_EQ(fromScreen.screenFrame[0], fromCapture.screenFrame[0] + 50);
    EXPECT_EQ(fromScreen.screenNearestY, fromCapture.screenNearestY + 60);

    // Without the option the screenshot is taken as one of an unscaled display: no table there.
    options.scale = 0;
    ASSERT_TRUE(AnalyseImage(screen, options, &fromScreen, nullptr, &error)) << error;
    EXPECT_EQ(fromScreen.scale, kScaleOne);
    EXPECT_FALSE(fromScreen.pass.locked);
    // A stretched capture that does not fit the screenshot is refused.
    options = Options(300, 200, 400, 300);
    options.scale = 3600;
    EXPECT_FALSE(AnalyseImage(screen, options, &fromScreen, nullptr, &error));
    EXPECT_EQ(error, "window origin 300,200 puts the 1536 x 870 capture outside the 1800 x 1000 screenshot");
}

}  // namespace

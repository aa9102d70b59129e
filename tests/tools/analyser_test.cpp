// The analyser's image reading, placement checks, verdict and output formats.
#include "tools/analyser/analyse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "overlay/guide_renderer.h"
#include "overlay/raster_canvas.h"
#include "planner/next_shot_map.h"
#include "planner/shot_strokes.h"
#include "vision/table_layout.h"
#include "tools/analyser/ball_labels.h"
#include "tools/analyser/image_file.h"
#include "tools/analyser/scaled.h"
#include "tools/painter/sphere_painter.h"
#include "tools/painter/table_painter.h"
#include "vision/ball_finder.h"

namespace {

// Copies only the width, the height and the pixel bytes out of the painter's image into a fresh
// PixelImage, so each analysed image carries no other state than those three. The tests below take
// the result as a full capture: the BMP test checks that a painted scene comes back 1024 x 580.
PixelImage Painted(const TableScene& scene)
{
    const PixelImage painted = PaintTable(scene);
    PixelImage image;
    image.width = painted.width;
    image.height = painted.height;
    image.bits = painted.bits;
    return image;
}

// One ball at (300, 200) with radius 13.5 on layout 1, every other PaintedBall field left at its
// default. The locked-frame JSON test checks that the analyser reads it back with size 27 (twice
// 13.5), centre [300,200] and bounds 300 ± 13, giving [287,187,313,213].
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

// Sets both originGiven and pointerGiven, so AnalyseImage takes these coordinates rather than its
// defaults; scale, scheme, width, plan and game stay at their defaults. The pointer is in screen
// pixels: Options(100, 50, 380, 250) puts it at capture pixel (280, 200), 100 and 50 less.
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

// Encodes the same painted image as a 24-bit and as a 32-bit BMP and requires the decoded bytes to
// equal the input byte for byte. A 24-bit file stores no fourth byte, so the decoder has to supply
// that byte as the painter wrote it for the equality to hold.
TEST(ImageFile, BmpOf24And32BitsDecodesToTheSamePixels)
{
    const PixelImage image = Painted(OneBall());
    for (const int bits : {24, 32}) {
        const std::vector<std::uint8_t> file = EncodeBmp(image, bits);
        PixelImage decoded;
        std::string error;
        // The ASSERT stops this test at the first failing depth and streams the depth and the
        // decoder's own error text, so a failure names which of the two formats broke.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &decoded, &error)) << bits << ": " << error;
        EXPECT_EQ(decoded.width, 1024);
        EXPECT_EQ(decoded.height, 580);
        EXPECT_TRUE(decoded.bits == image.bits) << bits << " bits";
    }
}

// Three pixels of three bytes make a 9-byte row, and the BMP rows are padded to a multiple of
// four, which is 12. The expected size adds the 54 bytes of the file header and the info header in
// front of the rows.
TEST(ImageFile, OddWidthRowsArePaddedAndReadBack)
{
    PixelImage image;
    image.width = 3;
    image.height = 2;
    // Six pixels of four bytes, each with a zero fourth byte. After the 24-bit round trip the
    // decoder must give back exactly these 24 values, including the zeros it has no bytes for.
    image.bits = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    const std::vector<std::uint8_t> file = EncodeBmp(image, 24);
    // The exact size also shows that the encoder writes no colour table or other gap between the
    // header and the pixel rows.
    EXPECT_EQ(file.size(), 54u + 2 * 12);  // 9 bytes of pixels padded to 12 per row
    PixelImage decoded;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &decoded, &error)) << error;
    EXPECT_EQ(decoded.bits, image.bits);
}

// Cuts a valid file at every length shorter than itself. Rows of 5 × 3 = 15 bytes pad to 16, so
// the file is 54 + 4 × 16 = 118 bytes and 118 prefixes (lengths 0 to 117) are tried. Each must be
// refused with a non-empty message.
TEST(ImageFile, EveryTruncationOfABmpIsRefused)
{
    PixelImage image;
    image.width = 5;
    image.height = 4;
    // Every byte is 200: the contents do not matter here, only the lengths.
    image.bits.assign(5 * 4 * 4, 200);
    const std::vector<std::uint8_t> file = EncodeBmp(image, 24);
    for (std::size_t size = 0; size < file.size(); ++size) {
        PixelImage decoded;
        std::string error;
        // The size is streamed so that a failure names the first prefix the decoder wrongly
        // accepted.
        EXPECT_FALSE(DecodeImage(file.data(), size, &decoded, &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

// Damaged headers and pixel data are refused or decoded, never read out of bounds (the
// sanitisers of the native build watch every case).
TEST(ImageFile, DamagedFilesNeverReadOutside)
{
    // A 6 x 5 image whose bytes run i × 7 modulo 256, so no two neighbouring bytes are alike and
    // any misplaced read changes the decoded result.
    PixelImage image;
    image.width = 6;
    image.height = 5;
    for (int i = 0; i < 6 * 5 * 4; ++i) image.bits.push_back(static_cast<std::uint8_t>(i * 7));
    // The 32-bit form carries the fourth byte, so damage to the header cannot be hidden by a
    // filled-in channel.
    const std::vector<std::uint8_t> bmp = EncodeBmp(image, 32);
    // Each of the 54 header bytes is replaced by each of five values in turn, 270 damaged files.
    // Zero, one, the largest positive signed byte, the smallest negative signed byte and all ones
    // cover empty, minimal, sign-flipping and maximal fields.
    for (std::size_t at = 0; at < 54; ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<std::uint8_t> damaged = bmp;
            damaged[at] = value;
            PixelImage decoded;
            std::string error;
            if (DecodeImage(damaged.data(), damaged.size(), &decoded, &error)) {
                // When the damaged file is still accepted, the decoded buffer must hold exactly
                // four bytes per pixel of the size the decoder reported. Pixel reads in the rest
                // of the analyser rely on that relation.
                EXPECT_EQ(decoded.bits.size(), static_cast<std::size_t>(decoded.width) * decoded.height * 4);
            } else {
                // A refusal must always explain itself; an empty error would reach the command
                // line as a silent failure.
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
    // The eight-byte PNG signature the decoder checks before reading any chunk.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends a 32-bit value most significant byte first, the byte order PNG uses for chunk
    // lengths and IHDR's width and height.
    auto be32 = [&out](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // The length is passed apart from the payload so that a case can declare more bytes than it
    // supplies. The trailing zero stands in for the CRC, which the decoder does not check.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& payload, std::uint32_t length) {
        be32(length);
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), payload.begin(), payload.end());
        be32(0);
    };
    // IHDR's payload: width and height big-endian, then bit depth 8, colour type 2, and zero
    // compression, filter and interlace methods.
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    header.insert(header.end(), {8, 2, 0, 0, 0});
    // 13 is the real IHDR payload size, 4 + 4 + 5 bytes.
    chunk("IHDR", header, 13);
    // Only IDAT's declared length varies between the cases; the bytes written are always the whole
    // `idat` vector.
    chunk("IDAT", idat, idatLength);
    // Leaving out IEND gives a file that ends cleanly after a chunk but has no end chunk.
    if (withEnd) chunk("IEND", {}, 0);
    return out;
}

TEST(ImageFile, PngChunksAndImageSizeAreCheckedBeforeDecoding)
{
    // zlib stream of one stored block: filter byte 0 and one pixel (10, 20, 30).
    const std::vector<std::uint8_t> pixel = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 10, 20, 30, 0x00, 0x68, 0x00, 0x3D};
    // The honest length, so `good` is a well-formed file against which each broken case differs in
    // one respect.
    const std::uint32_t length = static_cast<std::uint32_t>(pixel.size());
    PixelImage decoded;
    std::string error;
    // A 1 x 1 image whose single filtered row is the three stored bytes.
    const std::vector<std::uint8_t> good = Png(1, 1, pixel, length);
    ASSERT_TRUE(DecodeImage(good.data(), good.size(), &decoded, &error)) << error;
    // The stored red, green and blue (10, 20, 30) come back in the reverse order with a zero
    // fourth byte: the decoder writes the same four-byte pixel layout as the BMP path.
    EXPECT_EQ(decoded.bits, (std::vector<std::uint8_t>{30, 20, 10, 0}));

    struct Case {
        std::vector<std::uint8_t> file;
        const char* reason;
    };
    // 0x10000000 declares a chunk far longer than the file. 0x80000000 also has the top bit set,
    // so a reader that took the length as a signed 32-bit value would see it negative; both must
    // end in the same "runs past the end" refusal. Cutting three bytes stops the file inside
    // IEND's four CRC bytes. The last case declares 16000 × 16000 × 3 = 768,000,000 bytes of image
    // for fifteen bytes of data and must be refused before any of that is reserved.
    const Case cases[] = {
        {Png(1, 1, pixel, 0x10000000), "truncated PNG: a chunk runs past the end of the file"},
        {Png(1, 1, pixel, 0x80000000), "truncated PNG: a chunk runs past the end of the file"},
        {Png(1, 1, pixel, length, false), "truncated PNG: no end chunk"},
        {std::vector<std::uint8_t>(good.begin(), good.end() - 3), "truncated PNG: the file ends inside a chunk"},
        // Sixteen thousand pixels square from fifteen bytes of image data: the decoder would first
        // reserve 768 MB for it.
        {Png(16000, 16000, pixel, length), "truncated PNG: too little image data for its size"},
    };
    // `decoded` and `error` are reused across the cases, and the exact match below requires each
    // refusal to replace the message rather than append to it.
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), &decoded, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

// One row of an argument table: the arguments, the expected outcome and the exact error text,
// which is compared only when the outcome is kError.
struct ParseCase {
    std::vector<std::string> args;
    ParseOutcome outcome;
    const char* error;  // for kError
};

// The outcome of each argument list, and for refusals the exact message. Negative origins such as
// -3,40 are accepted. Missing, malformed or oversized X,Y pairs all share one message per option,
// and so does an option given as the last argument with no value after it. --scale takes only a
// plain number from 1 to 5, so "150%" and "nan" are refused.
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
        // Streams the first argument, or nothing for the empty list, so the message never indexes
        // past an empty vector.
        EXPECT_EQ(ParseArguments(c.args, &options, &error), c.outcome) << (c.args.empty() ? "" : c.args[0]);
        if (c.outcome == ParseOutcome::kError) {
            EXPECT_EQ(error, c.error);
        }
    }
    // Parses the full list once more, into a fresh AnalyserOptions, to check that every value
    // lands in its field, not just that the parse succeeds.
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--json", "--origin", "-3,40", "--pointer", "7,8", "--out", "o.png", "a.png"},
                             &options, &error),
              ParseOutcome::kRun);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.input, "a.png");
    EXPECT_EQ(options.outPng, "o.png");
    // Each pair is folded into one integer so that one comparison checks both numbers. For the
    // origin that is -3 × 1000 + 40 = -2960, and for the pointer 7 × 1000 + 8 = 7008; the folding
    // keeps X and Y apart only while Y lies between 0 and 999.
    EXPECT_EQ(options.originX * 1000 + options.originY, -3 * 1000 + 40);
    EXPECT_EQ(options.pointerX * 1000 + options.pointerY, 7008);
}

// The names are matched exactly: "Contrast" and "Pool" are refused although their lower-case forms
// are accepted.
TEST(AnalyserArguments, SchemeAndWidthAsTheSettingsWindowNamesThem)
{
    const ParseCase cases[] = {
        {{"--scheme", "standard", "a.png"}, ParseOutcome::kRun, ""},
        {{"--scheme", "colourblind", "--width", "scale", "a.png"}, ParseOutcome::kRun, ""},
        {{"--scheme", "Contrast", "a.png"}, ParseOutcome::kError, "--scheme needs standard, contrast or colourblind"},
        {{"a.png", "--scheme"}, ParseOutcome::kError, "--scheme needs standard, contrast or colourblind"},
        {{"--width", "4", "a.png"}, ParseOutcome::kError, "--width needs 1, 2, 3 or scale"},
        {{"--width", "", "a.png"}, ParseOutcome::kError, "--width needs 1, 2, 3 or scale"},
        {{"--game", "snooker", "a.png"}, ParseOutcome::kRun, ""},
        {{"--game", "Pool", "a.png"}, ParseOutcome::kError, "--game needs pool or snooker"},
        {{"a.png", "--game"}, ParseOutcome::kError, "--game needs pool or snooker"},
    };
    for (const ParseCase& c : cases) {
        AnalyserOptions options;
        std::string error;
        // Streams the first two arguments; every case in this table has at least two.
        EXPECT_EQ(ParseArguments(c.args, &options, &error), c.outcome) << c.args[0] << " " << c.args[1];
        if (c.outcome == ParseOutcome::kError) {
            EXPECT_EQ(error, c.error);
        }
    }
    // The same options object is then parsed three times in a row, so each parse must reset fields
    // the previous one set.
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--width", "3", "--scheme", "contrast", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scheme, GuideScheme::kHighContrast);
    EXPECT_EQ(options.lineWidth, 3);
    // After the contrast scheme and width 3 above, a bare file name must bring back kStandard,
    // width 1 and gameGiven false; a parser that only wrote the options it saw would leave the old
    // values.
    ASSERT_EQ(ParseArguments({"a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_EQ(options.scheme, GuideScheme::kStandard);
    EXPECT_EQ(options.lineWidth, 1);
    EXPECT_FALSE(options.gameGiven);
    // --game sets both the game and gameGiven. The flag lets later code tell a chosen pool game
    // from the default, which the label test relies on when --legal picks snooker's names.
    ASSERT_EQ(ParseArguments({"--game", "snooker", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_TRUE(options.gameGiven);
    EXPECT_EQ(options.game, LabelGame::Snooker);
}

// The annotated image in a scheme and a width is the guide the overlay paints in them, over the
// capture, with the aim pixel the pointer goes to left as the game shows it.
TEST(AnalyseImage, DrawsInTheChosenSchemeAndWidth)
{
    const PixelImage capture = Painted(OneBall());
    for (const GuideScheme scheme : {GuideScheme::kHighContrast, GuideScheme::kColourBlind}) {
        for (const int width : {2, 3}) {
            // The pointer at (280, 200) lies 20 pixels left of the ball's centre at (300, 200).
            AnalyserOptions options = Options(0, 0, 280, 200);
            options.scheme = scheme;
            options.lineWidth = width;
            PixelImage annotated;
            FrameVerdict verdict;
            std::string error;
            ASSERT_TRUE(AnalyseImage(capture, options, &verdict, &annotated, &error)) << error;
            // The comparison below means something only if the analyser locked the ball; without a
            // lock both drawings would simply be the bare frame.
            ASSERT_TRUE(verdict.pass.locked);
            // Builds the expected picture without the analyser: the same recognition run on the
            // capture with the same pointer, the aim points computed, and the guide painted in the
            // same scheme and width on a copy of the capture.
            TableSnapshot table;
            table.gameWindow = 1;
            RecognizeCapture(table, capture.View(), 280, 200);
            ComputeAimPoints(table);
            PixelImage want = capture;
            RasterCanvas canvas(want);
            const GuideStyle style{PlannerColours::Of(scheme), width};
            // PaintGuide returns the label text it draws, and the analyser's verdict must carry
            // exactly that text.
            EXPECT_EQ(PaintGuide(canvas, GuideFrame::Read(table), 280, 200, nullptr, style), verdict.label);
            // Counts pixels where the analyser's picture differs from the reference. Differences
            // in the pointer-cross colour are skipped, because the reference never draws the
            // cross.
            int differ = 0;
            for (int y = 0; y < want.height; ++y)
                for (int x = 0; x < want.width; ++x)
                    if (annotated.Pixel(x, y) != want.Pixel(x, y) && annotated.Pixel(x, y) != 0x0000FFFFu) ++differ;
            EXPECT_EQ(differ, 0) << "pixels other than the pointer's cross";
            // The aim pixel the pointer moves to must keep the capture's own colour in the
            // annotated picture.
            EXPECT_EQ(annotated.Pixel(verdict.nearestX, verdict.nearestY), capture.Pixel(verdict.nearestX, verdict.nearestY));
            // The frame's left edge is at x = 20 (frame [20,44,...]). For widths 2 and 3 alike,
            // width / 2 is 1, so x = 20 and 21 must hold the frame colour and x = 22 must not.
            EXPECT_EQ(annotated.Pixel(20, 300), style.colours.frame);  // the frame's left edge
            EXPECT_EQ(annotated.Pixel(20 + width / 2, 300), style.colours.frame);
            EXPECT_NE(annotated.Pixel(20 + width / 2 + 1, 300), style.colours.frame);
        }
    }
}

// Places the painted capture inside a larger screenshot and expects the same verdict, moved by the
// window origin.
TEST(AnalyseImage, ScreenshotGivesTheCaptureVerdictShiftedByTheOrigin)
{
    const PixelImage capture = Painted(OneBall());
    FrameVerdict fromCapture;
    std::string error;
    // The annotated image is not wanted here, so nullptr is passed and AnalyseImage only fills the
    // verdict.
    ASSERT_TRUE(AnalyseImage(capture, Options(0, 0, 280, 200), &fromCapture, nullptr, &error)) << error;

    // 1300 x 700 is larger than a capture, so the image is taken as a screenshot. Every byte is
    // 90, giving a plain background with no table of its own.
    PixelImage screen;
    screen.width = 1300;
    screen.height = 700;
    screen.bits.assign(1300u * 700u * 4u, 90);
    // Each capture row is 1024 × 4 = 4096 bytes. It goes to screenshot row y + 60 starting at
    // column 50, which is byte offset ((y + 60) × 1300 + 50) × 4.
    for (int y = 0; y < 580; ++y) {
        std::copy(capture.bits.begin() + y * 4096, capture.bits.begin() + (y + 1) * 4096,
                  screen.bits.begin() + ((y + 60) * 1300 + 50) * 4);
    }
    FrameVerdict fromScreen;
    // The pointer (330, 260) is the capture's (280, 200) moved by the origin (50, 60), so both
    // runs point at the same game pixel.
    ASSERT_TRUE(AnalyseImage(screen, Options(50, 60, 330, 260), &fromScreen, nullptr, &error)) << error;
    EXPECT_TRUE(fromScreen.screenshot);
    EXPECT_FALSE(fromCapture.screenshot);
    ASSERT_TRUE(fromCapture.pass.locked);
    ASSERT_TRUE(fromScreen.pass.locked);
    // The seed is in capture pixels, the rest in screen pixels.
    EXPECT_EQ(fromScreen.pass.lock.seedX, fromCapture.pass.lock.seedX);
    EXPECT_EQ(fromScreen.pass.lock.seedY, fromCapture.pass.lock.seedY);
    // Everything reported in screen pixels is the capture's value plus 50 in x and 60 in y.
    EXPECT_EQ(fromScreen.centreX, fromCapture.centreX + 50);
    EXPECT_EQ(fromScreen.centreY, fromCapture.centreY + 60);
    EXPECT_EQ(fromScreen.frame[0], fromCapture.frame[0] + 50);
    EXPECT_EQ(fromScreen.pocketY[5], fromCapture.pocketY[5] + 60);
    // The nearest pocket is a number, not a position, so it must match unshifted.
    EXPECT_EQ(fromScreen.nearest, fromCapture.nearest);
    EXPECT_EQ(fromScreen.nearestX, fromCapture.nearestX + 50);
    EXPECT_EQ(fromScreen.nearestY, fromCapture.nearestY + 60);
}

// One placement case: the image's size, the window origin and the pointer, and whether
// AnalyseImage accepts them.
struct PlacementCase {
    const char* why;
    int width, height;
    int originX, originY, pointerX, pointerY;
    bool accepted;
};

// Only the sizes and positions are checked here: each image is all zero bytes with no table, so
// acceptance depends on the placement alone. A capture at (0, 0) takes pointers from 0 to 1023 and
// 0 to 579. In a 1100 x 600 screenshot, a capture at x = 76 ends on column 76 + 1023 = 1099, the
// last one, while 77 would end on 1100. Origins exactly at ±15360 and ±15804 are accepted and one
// further out is refused. A pointer outside the capture is accepted in a screenshot as long as it
// stays on the screen.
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
        // The buffer must hold four bytes per pixel, the size the decoder test requires of any
        // image.
        image.bits.assign(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        FrameVerdict verdict;
        std::string error;
        EXPECT_EQ(AnalyseImage(image, Options(c.originX, c.originY, c.pointerX, c.pointerY), &verdict, nullptr, &error),
                  c.accepted)
            << c.why << ": " << error;
        // An accepted image leaves the error empty, and every refusal fills it.
        EXPECT_EQ(error.empty(), c.accepted) << c.why;
    }
}

// A screenshot of a desktop whose second monitor lies left of the primary one: the image's
// top-left pixel is at (-1920, 0), the game window on that monitor at a negative corner.
TEST(AnalyseImage, AScreenshotThatStartsLeftOfThePrimaryMonitor)
{
    // The screenshot spans x from -1920 to 1919. A 1024-wide game at 1920 - 1024 = 896 ends on
    // 1919, the last column; at 897 it ends on 1920, one past. A game at -600 covers -600 to 423,
    // across x = 0, and is accepted.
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
        // A 3840 x 1080 image of the default pixels: again only the placement is under test.
        PixelImage image(3840, 1080);
        AnalyserOptions options = Options(c.originX, c.originY, c.pointerX, c.pointerY);
        // --screen-origin moves the screenshot's top-left pixel to x = -1920, so the game origins
        // and pointers below are screen coordinates on a desktop with a monitor left of the
        // primary one.
        options.screenOriginGiven = true;
        options.screenOriginX = -1920;
        FrameVerdict verdict;
        std::string error;
        EXPECT_EQ(AnalyseImage(image, options, &verdict, nullptr, &error), c.accepted) << c.why << ": " << error;
    }
    // A capture-sized image has no screen origin of its own: it lies at --origin.
    PixelImage capture(1024, 580);
    // The same game placement as the first accepted case, but on an image of exactly a capture's
    // size.
    AnalyserOptions options = Options(-1500, 100, -1100, 400);
    options.screenOriginGiven = true;
    options.screenOriginX = -1920;
    FrameVerdict verdict;
    std::string error;
    // A capture-sized image is always the game window itself, so giving it a screen origin is
    // refused with the exact message below.
    EXPECT_FALSE(AnalyseImage(capture, options, &verdict, nullptr, &error));
    EXPECT_EQ(error, "--screen-origin is for a screenshot; a capture lies at --origin");
}

// The same table left of the primary monitor, in a screenshot starting at -1920 and as a
// capture at the negative corner, gives the verdict and drawing of the table on the primary
// monitor, shifted.
TEST(AnalyseImage, ATableLeftOfThePrimaryMonitorGetsTheVerdictAndDrawingShifted)
{
    // A single white ball at (400, 300) painted on layout 1.
    const PixelImage table = PaintTable(TableScene{1, 0, {PaintedBall{400, 300, 13.5, kWhiteBall}}});
    // A dark desktop large enough for two 1920-wide monitors.
    PixelImage desktop(3840, 1080, 0x00404040);
    const int gameX = 420, gameY = 100;  // in the screenshot; on the screen -1500, 100
    // Copies the table into the desktop at (420, 100) in image pixels, which is screen (-1500,
    // 100) once the screenshot starts at -1920.
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) desktop.SetPixel(gameX + x, gameY + y, table.Pixel(x, y));

    FrameVerdict home, fromShot, fromCapture;
    PixelImage homeDrawn, shotDrawn, captureDrawn;
    std::string error;
    // The reference run: the table on the primary monitor at (0, 0), the pointer 20 pixels left of
    // the ball.
    ASSERT_TRUE(AnalyseImage(table, Options(0, 0, 380, 300), &home, &homeDrawn, &error)) << error;
    // The same game pixel as the reference, on the screen: origin (420 - 1920, 100) = (-1500, 100)
    // and pointer (-1500 + 380, 100 + 300) = (-1120, 400).
    AnalyserOptions shot = Options(gameX - 1920, gameY, gameX - 1920 + 380, gameY + 300);
    shot.screenOriginGiven = true;
    shot.screenOriginX = -1920;
    ASSERT_TRUE(AnalyseImage(desktop, shot, &fromShot, &shotDrawn, &error)) << error;
    // The bare table image again, now as a capture whose origin is the negative corner (-1500,
    // 100).
    ASSERT_TRUE(AnalyseImage(table, Options(gameX - 1920, gameY, gameX - 1920 + 380, gameY + 300), &fromCapture,
                             &captureDrawn, &error))
        << error;
    ASSERT_TRUE(home.pass.locked);
    // Both runs must lock the same ball and pick the same pocket; only the screen positions move,
    // by -1500 in x and 100 in y.
    for (const FrameVerdict* v : {&fromShot, &fromCapture}) {
        ASSERT_TRUE(v->pass.locked);
        EXPECT_EQ(v->pass.lock.seedX, home.pass.lock.seedX);  // the lock line is in capture pixels
        EXPECT_EQ(v->nearest, home.nearest);
        EXPECT_EQ(v->nearestX, home.nearestX + gameX - 1920);
        EXPECT_EQ(v->nearestY, home.nearestY + gameY);
        EXPECT_EQ(v->pocketX[4], home.pocketX[4] + gameX - 1920);
    }
    // The screenshot's drawing is read at the table's place inside the desktop and the capture's
    // drawing at the table's own coordinates; both must match the reference's drawing pixel for
    // pixel.
    int differences = 0;
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) {
            differences += shotDrawn.Pixel(gameX + x, gameY + y) != homeDrawn.Pixel(x, y);
            differences += captureDrawn.Pixel(x, y) != homeDrawn.Pixel(x, y);
        }
    EXPECT_EQ(differences, 0);
}

// With no pointer given, the pointer defaults to the capture's middle, 1024 / 2 = 512 and 580 / 2
// = 290, plus the origin. originGiven is left false, yet the origin fields still shift the default
// pointer.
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
    // Converts a screen position to the image's bytes by subtracting the origin (100, 50). The
    // four bytes of a pixel are read in reverse to build the colour, so MakeColour receives p[2],
    // p[1] and p[0].
    const auto pixel = [&](const PixelImage& image, int screenX, int screenY) {
        const std::uint8_t* p = &image.bits[((screenY - 50) * 1024 + (screenX - 100)) * 4];
        return MakeColour(p[2], p[1], p[0]);
    };
    // Frame corner (120, 94) and the end of the line at the top right pocket (1083, 114).
    EXPECT_EQ(pixel(annotated, 120, 94), kGuideBlue);
    EXPECT_EQ(verdict.nearest, 2);
    EXPECT_EQ(pixel(annotated, 1083, 114), kGuideBlue);
    // The pointer's cross is drawn 2 to 4 pixels from the pointer in each direction and leaves the
    // pointer pixel itself untouched; 384 is the cross's outermost pixel on the right.
    EXPECT_EQ(pixel(annotated, 384, 250), 0x0000FFFFu);  // pointer mark, 4 right of the pointer
    // The analyser draws on a copy, so the capture passed in keeps its original pixels.
    EXPECT_NE(pixel(capture, 120, 94), kGuideBlue);       // the input is left as it was
    // The label ends with the nearest aim pixel on the screen. The locked-frame JSON gives that
    // pixel as (274, 205) in the capture, and adding the origin (100, 50) gives X374 Y255.
    EXPECT_EQ(verdict.label.substr(verdict.label.size() - 9), "X374 Y255");
}

TEST(AnalyseImage, TheLockByShapeOnlyWhenAskedFor)
{
    // A red ball frozen to the cue ball, the pointer left of it: the designed lock measures no
    // ball; with --shape-lock the red one is locked with its centre, and the aim points follow.
    TableScene scene;
    scene.layout = 1;
    // The two balls are exactly 27 pixels apart, one diameter, so they touch, the red on the left.
    // The fractional centres keep the balls off whole pixels.
    scene.balls = {PaintedBall{400.3, 300.6, 13.5, MakeColour(230, 40, 40)}, PaintedBall{427.3, 300.6, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    std::string error;
    AnalyserOptions options;
    // Only the pointer is given: the origin stays at its default, and --shape-lock is not set,
    // which the next line confirms.
    ASSERT_EQ(ParseArguments({"--pointer", "380,300", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_FALSE(options.shapeLock);
    FrameVerdict designed;
    PixelImage image;
    ASSERT_TRUE(AnalyseImage(capture, options, &designed, &image, &error)) << error;
    // Without the shape lock the designed lock takes no ball from this pair.
    EXPECT_FALSE(designed.pass.locked);
    // The same options object is parsed again; this time the shape lock must turn on.
    ASSERT_EQ(ParseArguments({"--shape-lock", "--pointer", "380,300", "a.png"}, &options, &error), ParseOutcome::kRun);
    EXPECT_TRUE(options.shapeLock);
    FrameVerdict shaped;
    ASSERT_TRUE(AnalyseImage(capture, options, &shaped, &image, &error)) << error;
    ASSERT_TRUE(shaped.pass.locked);
    // A width of 27 pixels is one ball diameter, 2 × 13.5.
    EXPECT_EQ(shaped.pass.lock.width, 27);
    // The two verdicts must also read differently in the text format, not just in their fields.
    EXPECT_NE(FormatVerdictText(shaped), FormatVerdictText(designed));
}

TEST(AnalyseImage, TheBestShotsPotOnlyTheBallsChosen)
{
    TableScene scene;
    scene.layout = 1;
    // A red ball, a yellow ball and the white cue ball. Under --legal nineball only the yellow,
    // pool number 1, may be potted.
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{700, 200, 13.5, MakeColour(240, 200, 0)},
                   PaintedBall{600, 420, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    std::string error;
    AnalyserOptions options;
    ASSERT_EQ(ParseArguments({"--plan", "--legal", "nineball", "--pointer", "505,305", "a.png"}, &options, &error),
              ParseOutcome::kRun);
    // "nineball" selects kNineBall.
    EXPECT_EQ(options.legal, BallsToPlay::kNineBall);
    FrameVerdict v;
    PixelImage image;
    ASSERT_TRUE(AnalyseImage(capture, options, &v, &image, &error)) << error;
    ASSERT_GT(v.plan.tableShotCount, 0);
    // Every ranked shot's ball must have pool number 1, whatever the pocket or shot kind.
    for (int i = 0; i < v.plan.tableShotCount; ++i)
        EXPECT_EQ(v.plan.areas[v.plan.tableShots[i].ball].poolClass.poolNumber, 1) << "only the yellow 1";
    // The image draws them as the overlay does: the best shot's cue line from the white ball
    // to its aim pixel, which stays clear.
    const TableShot& best = v.plan.tableShots[0];
    // The aim pixel, rounded the same way the analyser rounds its coordinates.
    const int aimX = RoundCoord(best.aim.x), aimY = RoundCoord(best.aim.y);
    int drawn = 0;
    // Samples seven points at eighths of the way from the ranked shot's start to its aim point,
    // skipping both ends, and looks in the 3 x 3 pixels around each point for the best-shot
    // colour. Setting dx and dy to 2 fails both loop conditions and ends the search of that point
    // at its first hit.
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
    // At least six of the seven samples must find the line, which allows one sample to fall on a
    // gap where other drawing covers the line.
    EXPECT_GE(drawn, 6) << "the best shot's line in the image";
    // The line stops short of the aim pixel, which keeps its own colour.
    EXPECT_NE(image.Pixel(aimX, aimY), kPlanBestShot);
    // Bad values are refused, and "ALL" shows that case matters.
    for (const char* bad : {"nine", "", "ALL"})
        EXPECT_EQ(ParseArguments({"--legal", bad, "a.png"}, &options, &error), ParseOutcome::kError) << bad;
    EXPECT_EQ(ParseArguments({"a.png", "--legal"}, &options, &error), ParseOutcome::kError);

    // The level: the same shot (the expert's best; the levels may rank the shots otherwise),
    // its chance by the aiming spread.
    float chances[3] = {};
    const char* levels[] = {"expert", "skilled", "beginner"};
    TableShot same;
    for (int i = 0; i < 3; ++i) {
        AnalyserOptions leveled;
        ASSERT_EQ(ParseArguments({"--plan", "--level", levels[i], "--pointer", "505,305", "a.png"}, &leveled, &error),
                  ParseOutcome::kRun);
        FrameVerdict lv;
        PixelImage drawn;
        ASSERT_TRUE(AnalyseImage(capture, leveled, &lv, &drawn, &error)) << error;
        ASSERT_GT(lv.plan.tableShotCount, 0) << levels[i];
        // The aiming spread for each level: 0.25 degrees for the expert, 0.5 for the skilled
        // player, 1.0 for the beginner.
        EXPECT_FLOAT_EQ(lv.plan.sigmaDegrees, i == 0 ? 0.25f : i == 1 ? 0.5f : 1.0f);
        // The expert's run comes first, so `same` is set before any search uses it.
        if (i == 0) same = lv.plan.tableShots[0];
        int found = -1;
        for (int k = 0; k < lv.plan.tableShotCount; ++k) {
            const TableShot& s = lv.plan.tableShots[k];
            if (s.ball == same.ball && s.pocket == same.pocket && s.kind == same.kind && s.cushion == same.cushion &&
                s.firstBall == same.firstBall)
                found = k;
        }
        ASSERT_GE(found, 0) << levels[i];
        // The index is reversed, so chances[0] holds the beginner's chance and chances[2] the
        // expert's, which lets the two comparisons below read from the widest spread to the
        // narrowest.
        chances[2 - i] = lv.plan.tableShots[found].chance;
    }
    // A wider spread must give the same shot a strictly lower chance.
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
    // The black ball at (380, 238) lies on the red ball's way to pocket 1, and the white ball at
    // (600, 420) is the cue ball.
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{380, 238, 13.5, MakeColour(10, 10, 10)},
                   PaintedBall{600, 420, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    AnalyserOptions options = Options(0, 0, 505, 305);
    FrameVerdict plain, planned;
    PixelImage plainImage, plannedImage;
    std::string error;
    ASSERT_TRUE(AnalyseImage(capture, options, &plain, &plainImage, &error)) << error;
    // Without the plan option the verdict is not planned and no "plan:" line is printed.
    EXPECT_FALSE(plain.planned);
    EXPECT_EQ(FormatVerdictText(plain).find("plan:"), std::string::npos) << "without --plan, no plan";
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(capture, options, &planned, &plannedImage, &error)) << error;
    ASSERT_TRUE(planned.planned);
    // Planned is the status where three balls were mapped; the blocked pocket and the found cue
    // ball come from that map.
    ASSERT_EQ(planned.plan.status, PlanStatus::Planned);
    EXPECT_TRUE(planned.plan.pockets[0].blocked);
    EXPECT_EQ(planned.plan.cue, CueBallState::Found);

    const std::string text = FormatVerdictText(planned);
    EXPECT_NE(text.find("plan: planned; 3 ball(s) and obstacle(s) mapped\n"), std::string::npos) << text;
    // Each ball's line with the shares its class came from: the flat paints are all white, all
    // dark (black 10, 10, 10 is too dim to be white) or all colour, the red (230, 40, 40) of hue 0
    // and saturation 190 / 230.
    EXPECT_NE(text.find("  ball 3: centre 600.0,420.0, white, cue ball; pool: cue; snooker: white; read "),
              std::string::npos)
        << text;
    // The cue ball's share line: all white pixels and no colour, hue 0, saturation 0 and paint 0.
    EXPECT_NE(text.find(" pixels: white 100%, dark 0%, colour 0%, rim colour 0%; hue 0, saturation 0.00, paint 0\n"),
              std::string::npos)
        << text;
    // The red ball's line: saturation (230 - 40) / 230 = 0.826, printed as 0.83.
    EXPECT_NE(text.find(" pixels: white 0%, dark 0%, colour 100%, rim colour 100%; hue 0, saturation 0.83, paint "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" pixels: white 0%, dark 100%, colour 0%, rim colour 0%; hue 0, saturation 0.00, paint 0\n"),
              std::string::npos)
        << text;
    // find and rfind give the same position only when the phrase occurs at most once; the ball 3
    // check above already proved it occurs, so together they prove exactly one cue ball.
    EXPECT_EQ(text.find(", cue ball;"), text.rfind(", cue ball;")) << "one cue ball";
    char line[96];
    std::snprintf(line, sizeof line, "best shots of the table: %d of %d candidate(s)\n", planned.plan.tableShotCount,
                  planned.plan.tableShotCandidates);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    ASSERT_GT(planned.plan.tableShotCount, 0);
    EXPECT_NE(text.find("  shot 1: ball "), std::string::npos) << text;
    // The chance appears as a whole percent, so the expected line is built with the same rounding.
    std::snprintf(line, sizeof line, ", chance %.0f%%\n", 100.0 * planned.plan.tableShots[0].chance);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // Pool number 3 is named "red", the third of the pool colours, as in TruthOf below.
    EXPECT_NE(text.find(", target; pool: solid 3 red; snooker: red; read "), std::string::npos) << text;
    EXPECT_NE(text.find("; pool: black 8; snooker: black; read "), std::string::npos) << text;
    EXPECT_NE(text.find("cue ball: found at 600.0,420.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pocket 1: aim "), std::string::npos) << text;
    EXPECT_NE(text.find(", blocked, cut "), std::string::npos) << text;
    // Pocket 2's line is cut out on its own, so ", clear, cut " is known to belong to pocket 2 and
    // not to some other pocket.
    const std::size_t pocket2 = text.find("pocket 2: aim ");
    ASSERT_NE(pocket2, std::string::npos) << text;
    const std::string line2 = text.substr(pocket2, text.find('\n', pocket2) - pocket2);
    EXPECT_NE(line2.find(", clear, cut "), std::string::npos) << line2;
    const std::string json = FormatVerdictJson(planned);
    // The JSON carries the same facts: status, cue ball, pocket objects, the white ball's class
    // and the blocked pocket.
    EXPECT_NE(json.find(",\"plan\":{\"status\":\"planned\",\"cueBall\":\"found\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"number\":1,\"aim\":["), std::string::npos) << json;
    EXPECT_NE(json.find("\"white\":true,\"target\":false,\"pool\":{\"kind\":\"cue\",\"number\":0,\"colour\":\"white\"},"
                        "\"snooker\":\"white\",\"kind\":\"cue\",\"number\":0,\"colour\":\"white\",\"cue\":true,"
                        "\"label\":\"C\",\"read\":"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"blocked\":true"), std::string::npos) << json;
    EXPECT_NE(json.find(",\"bestShots\":[{\"ball\":"), std::string::npos) << json;
    // The JSON ends with the closing brace and a newline.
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
    // The label's start up to the colon differs between plain and planned; the coordinates after
    // the colon are shared.
    const std::size_t plainStart = plain.label.find(colon), plannedStart = planned.label.find(colon);
    ASSERT_NE(plainStart, std::string::npos);
    ASSERT_NE(plannedStart, std::string::npos);
    const std::string coordinates = plain.label.substr(plainStart + colon.size());
    // After the colon the planned label repeats the plain label's coordinates followed by a space.
    // The next check requires more text after that space: the planner's word.
    EXPECT_EQ(planned.label.compare(plannedStart + colon.size(), coordinates.size() + 1, coordinates + " "), 0)
        << planned.label;
    EXPECT_GT(planned.label.size(), plannedStart + colon.size() + coordinates.size() + 1);
}

// A block of the text verdict: from the line starting with `head` to the next line that does
// not start with two blanks.
std::string TextBlock(const std::string& text, const std::string& head)
{
    // Searching for the head after a newline means a block is found only where the head starts a
    // line, never inside one.
    const std::size_t start = text.find("\n" + head);
    if (start == std::string::npos) return "";
    // Steps from newline to newline while the next line starts with two blanks. The block ends at
    // the first line that does not, and includes the newline before it. For "\npocket 2: aim ...\n
    // cue ...\npocket 3" it returns "pocket 2: aim ...\n  cue ...\n".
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
    // The head includes the comma after the number, so pocket 1 does not match "number":12. The
    // object runs to the next pocket's head, or to the end of the JSON for the last pocket.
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
    // The unit vector from the aim point towards pocket 2.
    const double nl = std::hypot(983 - gx, 64 - gy), nx = (983 - gx) / nl, ny = (64 - gy) / nl;
    // The same vector turned by -45 degrees with the usual rotation: the direction the cue ball
    // travels towards the contact.
    const double dx = nx * std::cos(-pi / 4) - ny * std::sin(-pi / 4), dy = nx * std::sin(-pi / 4) + ny * std::cos(-pi / 4);
    TableScene scratch;
    scratch.layout = 1;
    // The red ball sits one diameter, 27 pixels, beyond the aim point towards pocket 2, so a cue
    // ball centred at the aim point touches it. The cue ball starts 60 pixels back along the
    // turned direction, 45 degrees off the line of centres. A stun shot then leaves at right
    // angles to that line, and by the circle that direction points at pocket 1.
    scratch.balls = {PaintedBall{gx + 27 * nx, gy + 27 * ny, 13.5, MakeColour(230, 40, 40)},
                     PaintedBall{gx - 60 * dx, gy - 60 * dy, 13.5, kWhiteBall}};
    // The pointer is truncated onto the aim point's pixel.
    AnalyserOptions options = Options(0, 0, static_cast<int>(gx), static_cast<int>(gy));
    options.plan = true;
    FrameVerdict verdict;
    PixelImage annotated;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(scratch), options, &verdict, &annotated, &error)) << error;
    ASSERT_EQ(verdict.nearest, 2);
    // pockets[1] is pocket 2; the `after` paths are indexed by stroke.
    const CuePath& path = verdict.plan.pockets[1].after[static_cast<int>(CueStroke::Stun)];
    ASSERT_EQ(path.scratch, 1) << "the stun shot runs on into pocket 1";
    const CuePath& roll = verdict.plan.pockets[1].after[static_cast<int>(CueStroke::Roll)];
    // The natural roll must give a path of at least one leg for its line to be printed below.
    ASSERT_GE(roll.legs, 1);

    const std::string text = FormatVerdictText(verdict);
    const std::string pocket2 = TextBlock(text, "pocket 2: aim ");
    // Builds the exact stun line from the path's own numbers with the text format's one decimal,
    // including its ending in pocket 1.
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
    // Natural roll runs on into pocket 5 too, as traced. The model (the analyser plans with
    // strokes) sends the stun shot's cue ball into pocket 1 as well; its roll at the route stroke
    // bends off pocket 5's line. The label ends in the short cut angle, the warning and the
    // model's strokes that drop (GBK "切44° 洗定").
    EXPECT_EQ(roll.scratch, 5);
    const PocketShot& shot2 = verdict.plan.pockets[1];
    // The modelled stun stroke must have at least two points and end in pocket 1; the modelled
    // roll must end in no pocket.
    ASSERT_GE(shot2.modelled[static_cast<int>(CueStroke::Stun)].count, 2);
    EXPECT_EQ(shot2.modelled[static_cast<int>(CueStroke::Stun)].scratch, 1);
    EXPECT_EQ(shot2.modelled[static_cast<int>(CueStroke::Roll)].scratch, 0);
    // The label must end with the short cut angle of pocket 2, a space and the warning's bytes.
    char cut[kCutLabelSize];
    FormatShortCutLabel(verdict.plan.pockets[1].cue.cutDegrees, cut, sizeof cut);
    const std::string warning = std::string(cut) + " \xCF\xB4\xB6\xA8";
    ASSERT_GE(verdict.label.size(), warning.size());
    EXPECT_EQ(verdict.label.substr(verdict.label.size() - warning.size()), warning);
    // The text output carries the label after the same conversion for the terminal.
    EXPECT_NE(text.find(ForTerminal(verdict.label)), std::string::npos);

    const std::string json = FormatVerdictJson(verdict);
    // Only pocket 2's object is searched, so these members cannot match another pocket's.
    const std::string json2 = PocketJson(json, 2);
    EXPECT_NE(json2.find("\"after\":{\"roll\":{\"end\":\""), std::string::npos) << json2;
    EXPECT_NE(json2.find(",\"stun\":{\"end\":\"pocket\",\"degrees\":"), std::string::npos) << json2;
    EXPECT_NE(json2.find("\"scratch\":1}"), std::string::npos) << json2;
    EXPECT_NE(json2.find(",\"draw\":{\"end\":\""), std::string::npos) << json2;
    EXPECT_NE(json2.find("\"kick\":null"), std::string::npos) << json2;
    EXPECT_NE(json2.find("\"modelled\":{\"roll\":{\"points\":[["), std::string::npos) << json2;
    EXPECT_NE(json2.find("],\"scratch\":1},\"draw\":"), std::string::npos) << json2;
    EXPECT_NE(pocket2.find("\n  by the model, stun (tip 0): "), std::string::npos) << pocket2;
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
    // The black ball at (612, 356) lies 44 % of the way from the white ball (700, 400) to the red
    // ball (500, 300), on the straight line between them.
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
    ASSERT_TRUE(k.aimedByModel);
    // The expected line fixes the contact's y at 544.5, so the kick off cushion 4 must touch that
    // line; x and the angles are taken from the kick itself.
    std::snprintf(line, sizeof line,
                  "\n  kick cushion 4, contact %.1f,544.5, angle at the cushion %.1f deg, path %.1f, aimed by the model, "
                  "cut %.1f deg\n",
                  static_cast<double>(k.contact.x), static_cast<double>(k.cushionDegrees),
                  static_cast<double>(k.pathLength), static_cast<double>(k.cutDegrees));
    EXPECT_NE(TextBlock(kickText, "pocket 1: aim ").find(line), std::string::npos) << kickText;
    EXPECT_NE(TextBlock(kickText, "pocket 1: aim ").find(", cue path blocked"), std::string::npos);
    const std::string kickJson = PocketJson(FormatVerdictJson(verdict), 1);
    char object[96];
    // The JSON prints the contact's x with %.9g where the text uses one decimal.
    std::snprintf(object, sizeof object, "\"kick\":{\"cushion\":4,\"contact\":[%.9g,544.5]",
                  static_cast<double>(k.contact.x));
    EXPECT_NE(kickJson.find(object), std::string::npos) << kickJson;
    EXPECT_NE(kickJson.find(",\"aimedByModel\":true}"), std::string::npos) << kickJson;

    // Nothing to make and the target behind a wall: the safety kick.
    TableScene wall;
    wall.layout = 1;
    wall.balls = {PaintedBall{150, 400, 13.5, MakeColour(230, 40, 40)}, PaintedBall{650, 300, 13.5, kWhiteBall},
                  PaintedBall{78.4, 465.7, 13.5, MakeColour(10, 10, 10)}};
    PixelImage walled = Painted(wall);
    // A dark bar 20 pixels wide from y = 160 to 557 between the red ball (x = 150) and the cue
    // ball (x = 650) cuts off every straight line between them.
    walled.FillRect(400, 160, 420, 557, MakeColour(10, 10, 10));
    // The pointer 5 pixels right of and below the red ball's centre.
    options = Options(0, 0, 155, 405);
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(walled, options, &verdict, nullptr, &error)) << error;
    ASSERT_TRUE(verdict.plan.safetyKick.found);
    const std::string wallText = FormatVerdictText(verdict);
    // The text says the shot is not pocketable, then describes the safety kick off cushion 1.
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
    // The six pocket positions of layout 1, the same ones the locked-frame JSON reports.
    const double pockets[6][2] = {{41, 64}, {983, 64}, {41, 546}, {983, 546}, {513, 56}, {513, 555}};
    // Puts a black ball 45 % of the way from the target at (300, 400) to each pocket, so every
    // straight pot is blocked and only banks remain.
    for (const auto& p : pockets)
        scene.balls.push_back(PaintedBall{300 + (p[0] - 300) * 0.45, 400 + (p[1] - 400) * 0.45, 13.5, MakeColour(10, 10, 10)});
    AnalyserOptions options = Options(0, 0, 305, 405);
    options.plan = true;
    FrameVerdict verdict;
    std::string error;
    ASSERT_TRUE(AnalyseImage(Painted(scene), options, &verdict, nullptr, &error)) << error;
    const ShotPlan& plan = verdict.plan;
    // Two banks are shown, and the second goes off two cushions.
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
    // A one-cushion bank prints null for its second cushion and contact; the two-cushion bank
    // prints both.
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
    // Marks pocket 1's straight cue line blocked, as in the kick scene above, where the kick was
    // reported with a blocked cue path.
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
    // Parts of the JSON for the single-ball capture with the pointer at (280, 200): the frame, the
    // play area, the six pockets, the lock's seed, size, bounds and centre, and the nearest pocket
    // 2 with its aim pixel (274, 205). The last part also shows that the JSON ends with a newline.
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
    // The text output uses bare newlines only.
    EXPECT_EQ(text.find('\r'), std::string::npos);
#if !defined(_WIN32)
    // Outside Windows the conversion gives UTF-8.
    EXPECT_EQ(lock, "-:\xE9\x94\x81\xE5\xAE\x9A" "290,200,27,27\xE7\x9B\xAE\xE6\xA0\x87\xE7\x90\x83");  // UTF-8
#endif
}

// ---- every ball's class, the shares it came from, and its label ---------------------

// What the painter's truth says the report carries for a ball.
struct TruthReport {
    std::string pool;     // the text's pool class: "solid 3 red", "black 8", "cue"
    std::string kind;     // the JSON's pool kind, number and colour
    // Stays -1 for snooker balls, which TruthOf returns before the pool fields are set.
    int number = -1;
    std::string colour;
    std::string snooker;  // snooker's name of the ball ("white" the cue ball)
    std::string label;    // what the picture writes beside it
    std::uint32_t paint = 0;  // the painter's colour of the ball (a striped ball's band)
};

// Works out what the report should say for a ball from the painter's identity. Snooker balls
// return early with only their name and label. Pool ball 0 is the cue ball, 8 is the black, below
// 8 is solid and above 8 striped, and the colour is (number - 1) % 8 into the seven names: 3 gives
// index 2, red; 11 gives 10 % 8 = 2, red; 15 gives 6, maroon. Index 7 is never reached because 8
// is handled first.
TruthReport TruthOf(const BallIdentity& id)
{
    TruthReport t;
    t.paint = id.Colour();
    if (id.set == BallSet::Snooker) {
        // In SnookerBall's order: Cue, Red, Yellow, Green, Brown, Blue, Pink, Black.
        const char* const names[][2] = {{"white", "C"}, {"red", "R"},  {"yellow", "Y"}, {"green", "G"},
                                        {"brown", "BR"}, {"blue", "BL"}, {"pink", "P"},   {"black", "BK"}};
        // The cast follows the enum's order, as the comment above lists it, so each row lines up
        // with one value.
        t.snooker = names[static_cast<int>(id.snooker)][0];
        t.label = names[static_cast<int>(id.snooker)][1];
        return t;
    }
    const char* const colours[] = {"yellow", "blue", "red", "purple", "orange", "green", "maroon"};
    t.number = id.number;
    if (id.number == 0) {
        t.pool = t.kind = "cue";
        t.colour = "white";
        t.label = "C";
    } else if (id.number == 8) {
        t.pool = "black 8";
        t.kind = t.colour = "black";
        t.label = "8";
    } else {
        t.kind = id.number < 8 ? "solid" : "striped";
        t.colour = colours[(id.number - 1) % 8];
        t.pool = t.kind + " " + std::to_string(id.number) + " " + t.colour;
        t.label = std::to_string(id.number);
    }
    return t;
}

// Hue (degrees) and saturation (chroma over the largest channel) of a painted colour.
void HueOf(std::uint32_t colour, double* hue, double* saturation)
{
    // The colour's low byte is red, the next green, the third blue.
    const double r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    const double high = std::max({r, g, b}), chroma = high - std::min({r, g, b});
    *saturation = high > 0 ? chroma / high : 0.0;
    double h = 0.0;
    if (chroma > 0) {
        // The six-sector hue formula; fmod with +6 keeps a red-dominant hue in [0, 6). For (230,
        // 40, 40): chroma 190, (40 - 40) / 190 = 0, hue 0 and saturation 190 / 230 = 0.83. For
        // (240, 200, 0): 200 / 240 = 0.83, hue 50.
        if (high == r) h = std::fmod((g - b) / chroma + 6.0, 6.0);
        else if (high == g) h = (b - r) / chroma + 2.0;
        else h = (r - g) / chroma + 4.0;
    }
    *hue = 60.0 * h;
}

// The number after `key` in `text` (NaN when the key is not there).
double NumberAfter(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    // strtod reads from just after the key. A missing key gives NaN, and every EXPECT comparison
    // with NaN fails, so a missing field fails the test that asked for it.
    return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + key.size(), nullptr);
}

// The JSON objects of the plan's balls, in the order of the map's balls.
std::vector<std::string> BallObjects(const std::string& json)
{
    std::vector<std::string> out;
    // Slices the JSON between the start of the ball list and the start of the obstacles. If either
    // marker is missing, the result is empty and the count check in the caller fails.
    const std::size_t begin = json.find("\"balls\":["), end = json.find("],\"obstacles\":");
    if (begin == std::string::npos || end == std::string::npos) return out;
    const std::string head = "{\"centre\":";
    // Each ball object runs from one {"centre": to the next or to the end of the list, which works
    // because "centre" is the first member of each ball object.
    for (std::size_t at = json.find(head, begin); at != std::string::npos && at < end;) {
        const std::size_t next = json.find(head, at + 1);
        out.push_back(json.substr(at, std::min(next, end) - at));
        at = next;
    }
    return out;
}

struct SphereCase {
    SphereTableKind kind;
    int layout, variant;
    const char* game;
};

// The sample pictures (stardust-make-samples paints them so), and two tables in play.
const SphereCase kSphereCases[] = {
    {SphereTableKind::Rack15, 1, 1, "pool"},
    {SphereTableKind::SnookerOpening, 2, 0, "snooker"},
    {SphereTableKind::Pool, 1, 5, "pool"},
    {SphereTableKind::Snooker, 2, 3, "snooker"},
};

// A table analysed with --plan, the ball at `locked` of the truth under the pointer, the lock by
// shape on (a rack's balls all touch); each ball of the truth matched to the map's ball within a
// pixel of it (-1 none).
struct SphereRun {
    // Owns everything the tests read after the run: the painted table with its truth, the parsed
    // options, the verdict and the annotated picture.
    SphereTable table;
    AnalyserOptions options;
    FrameVerdict verdict;
    PixelImage annotated;
    std::vector<int> area;
};

// Runs the analyser with the plan, the shape lock and the case's game, with the pointer on the
// truncated centre of one truth ball. ASSERTs here only return from this function, so callers wrap
// it in ASSERT_NO_FATAL_FAILURE to stop there as well.
void RunSphereCase(const SphereCase& c, std::size_t locked, SphereRun* run)
{
    run->table = MakeSphereTable(c.kind, c.layout, c.variant);
    // The index is taken modulo the ball count, so any `locked` value picks a real ball.
    const SphereBall& target = run->table.balls.at(locked % run->table.balls.size());
    const std::string pointer = std::to_string(static_cast<int>(target.centreX)) + "," +
                                std::to_string(static_cast<int>(target.centreY));
    std::string error;
    ASSERT_EQ(ParseArguments({"--plan", "--shape-lock", "--game", c.game, "--pointer", pointer, "t.png"}, &run->options,
                             &error),
              ParseOutcome::kRun)
        << error;
    ASSERT_TRUE(AnalyseImage(run->table.image, run->options, &run->verdict, &run->annotated, &error)) << error;
    ASSERT_TRUE(run->verdict.planned) << run->table.name;
    // Cleared so that area[i] lines up with table.balls[i] even if the run is reused.
    run->area.clear();
    for (const SphereBall& ball : run->table.balls) {
        int found = -1;
        for (int k = 0; k < run->verdict.plan.areaCount; ++k) {
            const MapArea& a = run->verdict.plan.areas[k];
            // A map ball within one pixel of a truth ball counts as its match; if several match,
            // the last one wins.
            if (a.kind == MapAreaKind::Ball && std::hypot(a.centreX - ball.centreX, a.centreY - ball.centreY) <= 1.0) found = k;
        }
        run->area.push_back(found);
    }
}

TEST(BallReport, EveryBallsClassAndSharesAgreeWithThePaintersTruth)
{
    for (const SphereCase& c : kSphereCases) {
        SphereRun run;
        ASSERT_NO_FATAL_FAILURE(RunSphereCase(c, 3, &run));
        const FrameVerdict& v = run.verdict;
        // The game decides whether the report's snooker name or its pool class is checked.
        const bool snooker = std::string(c.game) == "snooker";
        const std::string text = FormatVerdictText(v), json = FormatVerdictJson(v);
        const std::vector<std::string> objects = BallObjects(json);
        // Maps each map area to its position among the JSON ball objects, which skip obstacles, so
        // area k's object is objects[objectOf[k]].
        std::vector<int> objectOf(static_cast<std::size_t>(v.plan.areaCount), -1);
        int balls = 0;
        for (int k = 0; k < v.plan.areaCount; ++k)
            if (v.plan.areas[k].kind == MapAreaKind::Ball) objectOf[static_cast<std::size_t>(k)] = balls++;
        // One JSON object per map ball, and as many map balls as the painter painted.
        ASSERT_EQ(static_cast<int>(objects.size()), balls) << json;
        ASSERT_EQ(balls, static_cast<int>(run.table.balls.size())) << run.table.name;
        for (std::size_t i = 0; i < run.table.balls.size(); ++i) {
            const TruthReport truth = TruthOf(run.table.balls[i].identity);
            const int area = run.area[i];
            const std::string where = run.table.name + " ball " + BallIdentityName(run.table.balls[i].identity);
            ASSERT_GE(area, 0) << where << " not in the map";
            const std::string& object = objects[static_cast<std::size_t>(objectOf[static_cast<std::size_t>(area)])];
            // The text numbers the map's areas from 1, and the ball's line is cut out up to its
            // newline.
            const std::size_t lineAt = text.find("\n  ball " + std::to_string(area + 1) + ": centre ");
            ASSERT_NE(lineAt, std::string::npos) << where;
            const std::string line = text.substr(lineAt + 1, text.find('\n', lineAt + 1) - lineAt - 1);
            const bool cue = truth.label == "C";

            // The class: pool's kind, number and colour, or snooker's colour; the cue ball marked.
            if (snooker) {
                EXPECT_NE(object.find("\"snooker\":\"" + truth.snooker + "\""), std::string::npos) << where << ": " << object;
                EXPECT_NE(line.find("; snooker: " + truth.snooker + "; read "), std::string::npos) << where << ": " << line;
            } else {
                const std::string fields = "\"kind\":\"" + truth.kind + "\",\"number\":" + std::to_string(truth.number) +
                                           ",\"colour\":\"" + truth.colour + "\"";
                EXPECT_NE(object.find(fields), std::string::npos) << where << ": " << object;
                EXPECT_NE(line.find("; pool: " + truth.pool + "; snooker: "), std::string::npos) << where << ": " << line;
            }
            EXPECT_NE(object.find(std::string(",\"cue\":") + (cue ? "true" : "false") + ",\"label\":\"" + truth.label + "\""),
                      std::string::npos)
                << where << ": " << object;
            EXPECT_EQ(line.find(", cue ball;") != std::string::npos, cue) << where << ": " << line;

            // The shares: every pixel read is white, dark or colour; the text's percentages are
            // the JSON's shares rounded.
            const std::string shares = object.substr(std::min(object.find("\"shares\":{"), object.size()));
            const double white = NumberAfter(shares, "{\"white\":"), dark = NumberAfter(shares, ",\"dark\":");
            const double colour = NumberAfter(shares, ",\"colour\":"), rim = NumberAfter(shares, ",\"rimColour\":");
            const double hue = NumberAfter(object, ",\"hue\":"), saturation = NumberAfter(object, ",\"saturation\":");
            const double paint = NumberAfter(object, ",\"paint\":");
            EXPECT_GT(NumberAfter(object, ",\"read\":"), 100) << where;
            // Every pixel read is white, dark or colour, so those three shares add up to 1. The
            // rim share is a separate measure between 0 and 1.
            EXPECT_NEAR(white + dark + colour, 1.0, 1e-5) << where << ": " << object;
            EXPECT_GE(rim, 0.0) << where;
            EXPECT_LE(rim, 1.0) << where;
            // The text prints the shares as whole percents, hue and paint as whole numbers and
            // saturation to two decimals, so each must lie within half a unit of the JSON's value.
            const std::string read = line.substr(std::min(line.find(" pixels: "), line.size()));
            const struct {
                const char* word;
                double share;
            } percents[] = {{": white ", white}, {", dark ", dark}, {", colour ", colour}, {", rim colour ", rim}};
            for (const auto& p : percents)
                EXPECT_NEAR(NumberAfter(read, p.word), 100.0 * p.share, 0.5 + 1e-6) << where << p.word << ": " << line;
            EXPECT_NEAR(NumberAfter(read, "; hue "), hue, 0.5 + 1e-6) << where;
            EXPECT_NEAR(NumberAfter(read, ", saturation "), saturation, 0.005 + 1e-6) << where;
            EXPECT_NEAR(NumberAfter(read, ", paint "), paint, 0.5 + 1e-6) << where;

            // ... and they say what the painter painted: the cue ball white, the black dark, a
            // colour of the painter's hue, saturation and brightness.
            // Also in a strong light, whose lit side clips: the shading is read off every paint.
            if (cue) {
                // The cue ball reads over 90 % white with under 8 % colour.
                EXPECT_GT(white, 0.9) << where;
                EXPECT_LT(colour, 0.08) << where;
            } else if (truth.label == "8" || truth.label == "BK") {
                // The black ball, pool's or snooker's, reads mostly dark.
                EXPECT_GT(dark, white) << where;
                EXPECT_GT(dark, colour) << where;
            } else {
                double wantHue = 0.0, wantSaturation = 0.0;
                HueOf(truth.paint, &wantHue, &wantSaturation);
                // remainder wraps the difference into [-180, 180], so hues either side of 0, such
                // as 355 and 5, are 10 degrees apart, not 350.
                const double off = std::fabs(std::remainder(hue - wantHue, 360.0));
                EXPECT_LT(off, 12.0) << where << ": hue " << hue << ", painted " << wantHue;
                EXPECT_NEAR(saturation, wantSaturation, 0.15) << where;
                const std::uint32_t p = truth.paint;
                // The expected paint is the largest channel of the painter's colour scaled by
                // kGameWhite / 240, and the analyser's paint must be within 15 % of it.
                const double bright = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}) * kGameWhite / 240.0;
                EXPECT_NEAR(paint, bright, 0.15 * bright) << where;
                EXPECT_GT(colour, 0.15) << where;
            }
        }
    }
}

// The picture without the labels, drawn as the analyser draws it: the guide with the plan, then
// the pointer's cross.
PixelImage WithoutLabels(const PixelImage& capture, const SphereRun& run)
{
    TableSnapshot table;
    table.gameWindow = 1;
    BallFinder finder;
    const FrameVerdict& v = run.verdict;
    RecognizeCapture(table, capture.View(), v.pointerX, v.pointerY, run.options.shapeLock ? &finder : nullptr);
    if (table.targetLocked.Get() == 1) ComputeAimPoints(table);
    PixelImage out = capture;
    RasterCanvas canvas(out);
    const GuideStyle style{PlannerColours::Of(run.options.scheme), run.options.lineWidth};
    PaintGuide(canvas, GuideFrame::Read(table), v.pointerX, v.pointerY, &v.plan, style);
    for (int d = 2; d <= 4; ++d)
        for (const auto& [dx, dy] : {std::pair{-d, 0}, {d, 0}, {0, -d}, {0, d}})
            out.SetPixel(v.pointerX + dx, v.pointerY + dy, 0x0000FFFFu);
    return out;
}

TEST(BallLabels, BesideEveryBallNamingItsTruthAndOverNoBallsMiddle)
{
    for (const SphereCase& c : kSphereCases) {
        SphereRun run;
        // Ball index 5 is locked, a different ball from the class test's index 3.
        ASSERT_NO_FATAL_FAILURE(RunSphereCase(c, 5, &run));
        const FrameVerdict& v = run.verdict;
        ASSERT_TRUE(v.pass.locked) << run.table.name;
        const PixelImage plain = WithoutLabels(run.table.image, run);
        const double r = v.ballRadius;

        // Every pixel the labels changed is a label's, in a box the verdict names.
        int changed = 0, overGuide = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x) {
                const std::uint32_t got = run.annotated.Pixel(x, y);
                if (got == plain.Pixel(x, y)) continue;
                ++changed;
                // A label pixel counts as over the guide where the redrawn picture already differs
                // from the bare table there.
                overGuide += plain.Pixel(x, y) != run.table.image.Pixel(x, y) ? 1 : 0;
                // A changed pixel must be label ink or outline, and must lie inside one of the
                // placed labels' boxes.
                EXPECT_TRUE(got == kLabelInk || got == kLabelOutline) << run.table.name << " at " << x << "," << y;
                bool inBox = false;
                for (const PlacedLabel& label : v.labels)
                    inBox = inBox || (label.placed && x >= label.box.left && x <= label.box.right && y >= label.box.top &&
                                      y <= label.box.bottom);
                EXPECT_TRUE(inBox) << run.table.name << " at " << x << "," << y;
                // Over no ball's middle.
                for (const SphereBall& ball : run.table.balls)
                    EXPECT_GT(std::hypot(x - ball.centreX, y - ball.centreY), 0.5 * r)
                        << run.table.name << ": label pixel " << x << "," << y << " over the middle of ball "
                        << BallIdentityName(ball.identity);
            }
        // At least 20 changed pixels per ball, so the labels were really drawn.
        EXPECT_GT(changed, 20 * static_cast<int>(run.table.balls.size())) << run.table.name;
        // The guide's drawing stays in view: a label lies over it only where every place near
        // its ball does (the aim rings round the locked ball).
        std::printf("%s: %d label pixels, %d of them over the guide's drawing\n", run.table.name.c_str(), changed, overGuide);
        // Label pixels over the guide must be under 2 % of all label pixels.
        EXPECT_LT(50 * overGuide, changed) << run.table.name;

        // Each ball's label beside it, reading its truth in the font's dots.
        for (std::size_t i = 0; i < run.table.balls.size(); ++i) {
            const SphereBall& ball = run.table.balls[i];
            const std::string want = TruthOf(ball.identity).label;
            const PlacedLabel* label = nullptr;
            // Finds the label placed for the map area matched to this truth ball.
            for (const PlacedLabel& l : v.labels)
                if (l.area == run.area[i]) label = &l;
            ASSERT_NE(label, nullptr) << run.table.name << " " << want;
            ASSERT_TRUE(label->placed) << run.table.name << " " << want;
            EXPECT_EQ(std::string(label->text), want) << run.table.name;
            // The point of the label's box nearest the ball's centre; its distance must be within
            // a radius plus 13 pixels.
            const double nearX = std::clamp(ball.centreX, double(label->box.left), double(label->box.right));
            const double nearY = std::clamp(ball.centreY, double(label->box.top), double(label->box.bottom));
            EXPECT_LE(std::hypot(nearX - ball.centreX, nearY - ball.centreY), r + 13.0) << run.table.name << " " << want;
            // A box for n characters at one pixel a dot is 4n + 1 wide and 7 high; "12" gives 9 x
            // 7.
            EXPECT_EQ(label->box.right - label->box.left + 1, static_cast<int>(want.size()) * 4 + 1);
            EXPECT_EQ(label->box.bottom - label->box.top + 1, 7);
            for (std::size_t g = 0; g < want.size(); ++g) {
                const char* const* rows = LabelGlyph(want[g]);
                ASSERT_NE(rows, nullptr) << want;
                for (int row = 0; row < kLabelGlyphHeight; ++row)
                    for (int col = 0; col < kLabelGlyphWidth; ++col) {
                        // Glyph g starts 4g + 1 pixels from the box's left, past the outline, and
                        // row 0 is one below its top. Each dot must be ink exactly where the glyph
                        // row has '#'.
                        const int x = label->box.left + 1 + static_cast<int>(g) * 4 + col, y = label->box.top + 1 + row;
                        EXPECT_EQ(run.annotated.Pixel(x, y) == kLabelInk, rows[row][col] == '#')
                            << run.table.name << " label " << want << " dot " << col << "," << row;
                    }
            }
        }
    }
}

TEST(BallLabels, TextsAndFont)
{
    const struct {
        BallKind kind;
        BallColour colour;
        int number;
        bool cue;
        const char* pool;
        const char* snooker;
    } cases[] = {
        {BallKind::Cue, BallColour::White, 0, true, "C", "C"},
        {BallKind::Cue, BallColour::White, 0, false, "0", "W"},  // two white balls alike: neither is the cue ball
        {BallKind::Solid, BallColour::Red, 3, false, "3", "R"},
        {BallKind::Striped, BallColour::Maroon, 15, false, "15", "?"},
        {BallKind::Black, BallColour::Black, 8, false, "8", "BK"},
        {BallKind::Solid, BallColour::Brown, -1, false, "?", "BR"},
        {BallKind::Solid, BallColour::Blue, 2, false, "2", "BL"},
        {BallKind::Solid, BallColour::Pink, -1, false, "?", "P"},
        {BallKind::Solid, BallColour::Green, 6, false, "6", "G"},
        {BallKind::Solid, BallColour::Yellow, 1, false, "1", "Y"},
        {BallKind::Unknown, BallColour::None, -1, false, "?", "?"},
        {BallKind::Solid, BallColour::Red, 16, false, "?", "R"},  // no pool number beyond 15
    };
    // Each class is labelled for pool and for snooker. The same white class is the cue ball's "C"
    // only when flagged as cue; otherwise pool shows 0 and snooker W. Numbers beyond 15 and
    // unknown classes show "?".
    for (const auto& c : cases) {
        BallClass cls;
        cls.kind = c.kind;
        cls.colour = c.colour;
        cls.poolNumber = c.number;
        char text[kLabelTextSize];
        BallLabelText(cls, cls, c.cue, LabelGame::Pool, text);
        EXPECT_STREQ(text, c.pool) << c.number;
        BallLabelText(cls, cls, c.cue, LabelGame::Snooker, text);
        EXPECT_STREQ(text, c.snooker) << ColourName(c.colour);
    }
    // Every character a label may hold has a glyph of 3 x 5 dots, and no two look alike.
    const std::string characters = "0123456789?BCGKLPRWY";
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char* const* a = LabelGlyph(characters[i]);
        ASSERT_NE(a, nullptr) << characters[i];
        for (int row = 0; row < kLabelGlyphHeight; ++row) EXPECT_EQ(std::string(a[row]).size(), 3u) << characters[i];
        for (std::size_t j = 0; j < i; ++j) {
            const char* const* b = LabelGlyph(characters[j]);
            bool same = true;
            for (int row = 0; row < kLabelGlyphHeight; ++row) same = same && std::string(a[row]) == b[row];
            EXPECT_FALSE(same) << characters[i] << " and " << characters[j];
        }
    }
    // A character outside the set has no glyph.
    EXPECT_EQ(LabelGlyph('A'), nullptr);

    // Drawn: the ink ringed by the outline on every side, nothing else touched; two pixels a dot
    // on a display at twice the size.
    for (const int dot : {1, 2}) {
        PixelImage image(40, 20, MakeColour(20, 128, 0));
        // The canvas maps screen (100, 50) to the image's corner, so drawing at (103, 52) writes
        // at image (3, 2).
        RasterCanvas canvas(image, 100, 50);  // the image's corner at (100, 50) on the screen
        DrawLabel(canvas, 103, 52, "15", dot);
        const int width = LabelWidth("15", dot), height = LabelHeight(dot);
        // At one pixel a dot "15" is 9 x 7 and at two it is 16 x 12. The numbers fit one outline
        // pixel on each side, three dots a glyph and one dot between glyphs (2 + 6 + 1 and 2 + 12
        // + 2), and five dots high (2 + 5 and 2 + 10).
        EXPECT_EQ(width, dot == 1 ? 9 : 16);
        EXPECT_EQ(height, dot == 1 ? 7 : 12);
        int ink = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t p = image.Pixel(x, y);
                // Outside the label's rectangle the background must be untouched.
                const bool inside = x >= 3 && x < 3 + width && y >= 2 && y < 2 + height;
                if (!inside) {
                    EXPECT_EQ(p, MakeColour(20, 128, 0)) << x << "," << y;
                    continue;
                }
                if (p != kLabelInk) continue;
                ++ink;
                // Every neighbour of an ink pixel is ink or outline, so the ink is ringed on all
                // sides.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::uint32_t n = image.Pixel(x + dx, y + dy);
                        EXPECT_TRUE(n == kLabelInk || n == kLabelOutline) << dot << ": " << x + dx << "," << y + dy;
                    }
            }
        // "1" has 8 dots of ink and "5" 11.
        EXPECT_EQ(ink, 19 * dot * dot);
        // The pixel right of the 1's top dot, past the glyph's inner dot, is outline.
        EXPECT_EQ(image.Pixel(3 + 1 + 2 * dot, 2 + 1), kLabelOutline) << "the dot right of the 1's top";
    }
}

// The placement on plain geometry: a lone ball, a guide line where the label would go, the
// capture's edge, a rack with no room inside, and no room at all.
TEST(BallLabels, PlacementKeepsClearOfBallsTheGuideAndEachOther)
{
    const float r = 13.5f;
    // A predicate for pixels the guide drew; this one reports none.
    const auto nothing = [](int, int) { return false; };
    // The capture's rectangle with inclusive corners.
    const LabelRect capture{0, 0, 1023, 579};
    LabelBall lone;
    lone.area = 0;
    lone.x = 500.0f;
    lone.y = 300.0f;
    std::snprintf(lone.text, sizeof lone.text, "12");
    // Alone: right of the ball, a pixel off its rim, on its middle row.
    std::vector<PlacedLabel> placed = PlaceBallLabels({lone}, {}, r, 1, capture, nothing);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_TRUE(placed[0].placed);
    EXPECT_STREQ(placed[0].text, "12");
    // The left edge is rounded up to 515 from 500 + 13.5 + 1 = 514.5.
    EXPECT_EQ(placed[0].box.left, 515);  // 500 + 13.5 + 1, rounded up
    // right - left = 8 is 9 pixels, the "12" box.
    EXPECT_EQ(placed[0].box.right - placed[0].box.left, 8);
    // 297 to 303 is seven rows centred on the ball's middle row, y = 300.
    EXPECT_EQ(placed[0].box.top, 297);
    EXPECT_EQ(placed[0].box.bottom, 303);

    // A guide line down the right of the ball, and one along the top: the label goes where
    // neither is.
    const auto lines = [](int x, int y) { return (x >= 512 && x <= 540) || y == 285; };
    placed = PlaceBallLabels({lone}, {}, r, 1, capture, lines);
    ASSERT_TRUE(placed[0].placed);
    for (int y = placed[0].box.top; y <= placed[0].box.bottom; ++y)
        for (int x = placed[0].box.left; x <= placed[0].box.right; ++x) EXPECT_FALSE(lines(x, y)) << x << "," << y;
    EXPECT_LT(placed[0].box.right, 500) << "left of the ball: above it the line along the top";

    // At the capture's right edge: inside it, and still off the ball.
    LabelBall edge = lone;
    // At x = 1010 the right-hand place would run from 1025 past the last column, 1023, so the
    // label must go elsewhere and still stay off the ball.
    edge.x = 1010.0f;
    placed = PlaceBallLabels({edge}, {}, r, 1, capture, nothing);
    ASSERT_TRUE(placed[0].placed);
    EXPECT_LE(placed[0].box.right, 1023);
    for (int y = placed[0].box.top; y <= placed[0].box.bottom; ++y)
        for (int x = placed[0].box.left; x <= placed[0].box.right; ++x)
            EXPECT_GT(std::hypot(x - 1010.0, y - 300.0), r + 0.5) << x << "," << y;

    // The fifteen-ball rack, every ball touching its neighbours: all labelled, no two labels
    // touching, none over a ball's middle, none over its own ball's disc more than the inside of
    // the rack leaves no choice for.
    std::vector<LabelBall> rack;
    // Five rows of a triangle: rows are 2r × √3 / 2 ≈ 23.4 apart and balls within a row 2r = 27
    // apart, so every ball touches its neighbours. The labels are "1" to "15".
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k <= row; ++k) {
            LabelBall b;
            b.area = static_cast<int>(rack.size());
            b.x = 700.0f + row * 2.0f * r * 0.8660254f;
            b.y = 300.0f + (2 * k - row) * r;
            std::snprintf(b.text, sizeof b.text, "%d", b.area + 1);
            rack.push_back(b);
        }
    placed = PlaceBallLabels(rack, {}, r, 1, capture, nothing);
    ASSERT_EQ(placed.size(), rack.size());
    int overOwn = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ASSERT_TRUE(placed[i].placed) << i;
        EXPECT_EQ(placed[i].area, rack[i].area);
        for (std::size_t j = 0; j < i; ++j) {
            const LabelRect& a = placed[i].box;
            const LabelRect& b = placed[j].box;
            // Boxes must be separated by at least one pixel of gap in x or in y.
            EXPECT_TRUE(a.right + 1 < b.left || b.right + 1 < a.left || a.bottom + 1 < b.top || b.bottom + 1 < a.top)
                << i << " and " << j;
        }
        for (int y = placed[i].box.top; y <= placed[i].box.bottom; ++y)
            for (int x = placed[i].box.left; x <= placed[i].box.right; ++x)
                for (std::size_t j = 0; j < rack.size(); ++j) {
                    const double d = std::hypot(x - rack[j].x, y - rack[j].y);
                    // No label pixel may come closer to any ball's centre than kLabelCentreShare
                    // of a radius.
                    EXPECT_GE(d, kLabelCentreShare * r) << i << " over the middle of " << j;
                    // overOwn counts label pixels over the label's own ball, only for the failure
                    // message below.
                    overOwn += j == i && d <= r ? 1 : 0;
                }
    }
    // Only the three balls with six neighbours (and the next row's that share their holes) may
    // lay their labels over their own rim.
    int outside = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        bool clear = true;
        for (int y = placed[i].box.top; y <= placed[i].box.bottom; ++y)
            for (int x = placed[i].box.left; x <= placed[i].box.right; ++x)
                clear = clear && std::hypot(x - rack[i].x, y - rack[i].y) > r + 0.5;
        outside += clear ? 1 : 0;
    }
    // At least 10 of the 15 labels must lie clear of their own ball.
    EXPECT_GE(outside, 10) << overOwn << " pixels over the balls' own discs";

    // An obstacle's box beside the ball counts like what the guide drew.
    const LabelRect stick{514, 280, 560, 320};
    placed = PlaceBallLabels({lone}, {stick}, r, 1, capture, nothing);
    ASSERT_TRUE(placed[0].placed);
    // The label must lie left of the box, above it or below it.
    EXPECT_TRUE(placed[0].box.right < stick.left || placed[0].box.bottom < stick.top || placed[0].box.top > stick.bottom);

    // Where the guide drew everything but another ball, the label covers the drawing rather than
    // that ball's middle.
    LabelBall other = lone;
    other.area = 1;
    // The other ball's centre is 31 pixels to the right, leaving a 4-pixel gap between the two
    // rims.
    other.x = 531.0f;
    // Everything outside the other ball counts as drawn, so no place is free: the labels must
    // still keep off both balls' middles.
    const auto allButTheOther = [&](int x, int y) { return std::hypot(x - 531.0, y - 300.0) > r; };
    placed = PlaceBallLabels({lone, other}, {}, r, 1, capture, allButTheOther);
    for (const PlacedLabel& label : placed) {
        ASSERT_TRUE(label.placed) << label.area;
        for (int y = label.box.top; y <= label.box.bottom; ++y)
            for (int x = label.box.left; x <= label.box.right; ++x)
                for (const LabelBall& ball : {lone, other})
                    EXPECT_GE(std::hypot(x - ball.x, y - ball.y), kLabelCentreShare * r) << label.area << ": " << x << "," << y;
    }

    // Less and less room round the ball: a label is laid over its rim rather than left out, but
    // never over its middle; with room beside the ball, it lies off the ball.
    for (int half = 8; half <= 40; ++half) {
        placed = PlaceBallLabels({lone}, {}, r, 1, LabelRect{500 - half, 300 - half, 500 + half, 300 + half}, nothing);
        if (half >= 28) {
            EXPECT_TRUE(placed[0].placed) << half;
        }
        if (!placed[0].placed) continue;
        double nearest = 1e9;
        for (int y = placed[0].box.top; y <= placed[0].box.bottom; ++y)
            for (int x = placed[0].box.left; x <= placed[0].box.right; ++x)
                nearest = std::min(nearest, std::hypot(x - 500.0, y - 300.0));
        EXPECT_GE(nearest, kLabelCentreShare * r) << half;
        if (half >= 28) {
            EXPECT_GT(nearest, r + 0.5) << half;
        }
    }

    // No room: the capture no larger than the ball's middle and a few pixels round it.
    placed = PlaceBallLabels({lone}, {}, r, 1, LabelRect{490, 290, 510, 310}, nothing);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FALSE(placed[0].placed);
    EXPECT_STREQ(placed[0].text, "12");
    // No ball size to place by: none placed, each still named.
    for (const float bad : {0.0f, -3.0f, std::nanf("")}) {
        placed = PlaceBallLabels({lone, other}, {}, bad, 1, capture, nothing);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_FALSE(placed[0].placed || placed[1].placed) << bad;
        EXPECT_EQ(placed[1].area, 1);
        EXPECT_STREQ(placed[1].text, "12");
    }
}

// Without --plan no label is drawn (the picture is the designed one: see DrawsInTheChosenSchemeAndWidth),
// and with it, on a display at twice the size, the labels are drawn two pixels a dot beside
// the balls where the screen shows them.
TEST(BallLabels, OnlyWithThePlanAndOnAScaledDisplayWhereTheScreenShowsTheBalls)
{
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{700, 200, 13.5, kWhiteBall}};
    const PixelImage capture = Painted(scene);
    FrameVerdict v;
    PixelImage image;
    std::string error;
    // Without the plan option no label is listed and no pixel has the label ink.
    ASSERT_TRUE(AnalyseImage(capture, Options(0, 0, 505, 305), &v, &image, &error)) << error;
    EXPECT_TRUE(v.labels.empty());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) ASSERT_NE(image.Pixel(x, y), kLabelInk) << x << "," << y;

    // Snooker's names where the balls to play are snooker's and no --game says otherwise.
    for (const char* legal : {"reds", "colours", "all"}) {
        for (const char* game : {"", "pool", "snooker"}) {
            std::vector<std::string> args = {"--plan", "--legal", legal, "--pointer", "505,305", "a.png"};
            // --game is put in front of the other arguments.
            if (*game != '\0') args.insert(args.begin(), {"--game", game});
            AnalyserOptions chosen;
            ASSERT_EQ(ParseArguments(args, &chosen, &error), ParseOutcome::kRun);
            ASSERT_TRUE(AnalyseImage(capture, chosen, &v, &image, &error)) << error;
            const bool snooker = std::string(game) == "snooker" || (*game == '\0' && std::string(legal) != "all");
            ASSERT_EQ(v.labels.size(), 2u);
            EXPECT_STREQ(v.labels[0].text, "C") << legal << " " << game;
            EXPECT_STREQ(v.labels[1].text, snooker ? "R" : "3") << legal << " " << game;
            EXPECT_NE(FormatVerdictJson(v).find(snooker ? "\"label\":\"R\"" : "\"label\":\"3\""), std::string::npos);
        }
    }

    // A 2x display: 2048 x 1160, 2 × 1024 by 2 × 580.
    const PixelImage stretched = StretchBilinear(capture, 2048, 1160);
    // (1010, 610) is (505, 305) doubled.
    AnalyserOptions options = Options(0, 0, 1010, 610);
    options.plan = true;
    ASSERT_TRUE(AnalyseImage(stretched, options, &v, &image, &error)) << error;
    ASSERT_EQ(v.scale, 2 * kScaleOne);
    ASSERT_EQ(v.labels.size(), 2u);
    const char* const want[] = {"C", "3"};  // the white ball first: its first pixel is higher
    // The ball centres doubled: (700, 200) becomes (1400, 400) and (500, 300) becomes (1000, 600).
    const double centres[][2] = {{1400, 400}, {1000, 600}};
    for (int i = 0; i < 2; ++i) {
        const PlacedLabel& label = v.labels[static_cast<std::size_t>(i)];
        ASSERT_TRUE(label.placed);
        EXPECT_STREQ(label.text, want[i]);
        EXPECT_EQ(label.box.bottom - label.box.top + 1, 12) << "five dots of two pixels and the outline";
        const double nearX = std::clamp(centres[i][0], double(label.box.left), double(label.box.right));
        const double nearY = std::clamp(centres[i][1], double(label.box.top), double(label.box.bottom));
        const double distance = std::hypot(nearX - centres[i][0], nearY - centres[i][1]);
        // The label's nearest pixel must lie beyond the screen radius of 27 (2 × 13.5) and within
        // 14 more.
        EXPECT_GT(distance, 27.0) << "clear of the ball of radius 27 on the screen";
        EXPECT_LT(distance, 27.0 + 14.0) << "beside it";
        // Left + 3 skips the outline and the first 2-pixel dot, landing on the middle dot of the
        // glyph's top row.
        EXPECT_EQ(image.Pixel(label.box.left + 3, label.box.top + 1), kLabelInk) << want[i] << ": its top row's middle dot";
    }
}

// ---- strokes of the best shots and the terrain ----------------------------------------

// Four object balls and the cue ball (the demo's table): the best shots have next shots.
TableScene FiveBalls()
{
    // A blue, a red, the white cue ball, a yellow and a black.
    TableScene scene;
    scene.layout = 1;
    scene.balls = {PaintedBall{820, 150, 13.5, MakeColour(30, 60, 220)}, PaintedBall{520, 210, 13.5, MakeColour(230, 40, 40)},
                   PaintedBall{260, 330, 13.5, kWhiteBall}, PaintedBall{700, 400, 13.5, MakeColour(240, 200, 0)},
                   PaintedBall{400, 470, 13.5, MakeColour(10, 10, 10)}};
    return scene;
}

// One object ball and the cue ball: after the pot no ball is left, so no next shot.
TableScene LastBall()
{
    TableScene scene;
    scene.layout = 1;
    // A red and the cue ball; potting the red leaves no object ball.
    scene.balls = {PaintedBall{500, 300, 13.5, MakeColour(230, 40, 40)}, PaintedBall{600, 420, 13.5, kWhiteBall}};
    return scene;
}

// The plan the program makes of the capture with strokes, straight from the planner.
ShotPlan PlanWithStrokes(const PixelImage& capture, int pointerX, int pointerY)
{
    // The planner's path outside the analyser: recognise, compute the aim points after a lock,
    // build the ball map from the capture, then plan every legal ball with the skilled spread and
    // strokes. The analyser's plan must match this one exactly.
    TableSnapshot table;
    table.gameWindow = 1;
    RecognizeCapture(table, capture.View(), pointerX, pointerY);
    if (table.targetLocked.Get() == 1) ComputeAimPoints(table);
    BallMap map;
    map.Build(table, capture.View());
    ShotStrokes strokes;
    ShotPlan plan;
    PlanShots(table, map, &plan, LegalChoice::All, kSkilledSigmaDegrees, &strokes);
    return plan;
}

// The stroke label as the text output shows it (UTF-8) and as JSON escapes it, worked out from
// the stroke's speed and tip: the power in whole percent of the full stroke (at least 1), the tip
// in tenths of a radius.
// The stroke's words as the analyser prints them: UTF-8 for a terminal here, the program's own
// code page (GBK, as its literals are compiled) under Windows.
#if defined(_WIN32)
const char* const kPrintedPower = "力度 ";
const char* const kPrintedHigh = "高杆";
const char* const kPrintedLow = "低杆";
const char* const kPrintedCentre = "中杆";
#else
const char* const kPrintedPower = u8"力度 ";
const char* const kPrintedHigh = u8"高杆";
const char* const kPrintedLow = u8"低杆";
const char* const kPrintedCentre = u8"中杆";
#endif

std::pair<std::string, std::string> LabelTexts(const PlannedStroke& stroke, double fullStroke)
{
    // The speed as a share of the full stroke, capped at 1, rounded to a whole percent with at
    // least 1. For example, 3.2 m/s of 4.5 is 0.711, which gives 71 %; anything at or above the
    // full stroke gives 100 %.
    const int percent = std::max(1, static_cast<int>(std::lround(std::min(1.0, stroke.speed / fullStroke) * 100.0)));
    // The tip in tenths of a radius: 0.34 gives 3 and is printed " 0.3" with the high word; -0.42
    // gives -4 and " 0.4" with the low word; under half a tenth either way gives the centre word.
    const int tenths = static_cast<int>(std::lround(stroke.tip * 10.0f));
    const std::string power = kPrintedPower, high = kPrintedHigh, low = kPrintedLow, centre = kPrintedCentre;
    std::string text = power + std::to_string(percent) + "% ";
    std::string json = "\\u529b\\u5ea6 " + std::to_string(percent) + "% ";
    const std::string amount = " " + std::to_string(std::abs(tenths) / 10) + "." + std::to_string(std::abs(tenths) % 10);
    if (tenths > 0) {
        text += high + amount;
        json += "\\u9ad8\\u6746" + amount;
    } else if (tenths < 0) {
        text += low + amount;
        json += "\\u4f4e\\u6746" + amount;
    } else {
        text += centre;
        json += "\\u4e2d\\u6746";
    }
    return {text, json};
}

// Always passes three doubles. printf uses only the ones the format names and ignores the rest, so
// one- and two-number formats work; the result is cut at 127 characters.
std::string Printed(const char* format, double a, double b = 0.0, double c = 0.0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

TEST(AnalyserArguments, FullStrokeAndTerrain)
{
    // Speeds from 1 to 20 inclusive, written as plain decimals, are accepted. Exponent notation
    // ("1e1", although it equals 10), units, a second point, a bare point, an empty string, nan,
    // inf and the long zero-padded form are all refused. --terrain needs both --plan and --out.
    const ParseCase cases[] = {
        {{"--fullstroke", "10", "a.png"}, ParseOutcome::kRun, ""},
        {{"--fullstroke", "1", "a.png"}, ParseOutcome::kRun, ""},
        {{"--fullstroke", "20.0", "a.png"}, ParseOutcome::kRun, ""},
        {{"--fullstroke", "0.99", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "20.01", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "-5", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "nan", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "inf", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "1e1", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "6m/s", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "1.2.3", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", ".", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--fullstroke", "0000000000010", "a.png"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"a.png", "--fullstroke"}, ParseOutcome::kError, "--fullstroke needs a speed from 1 to 20 (m/s)"},
        {{"--terrain", "--plan", "--out", "o.png", "a.png"}, ParseOutcome::kRun, ""},
        {{"--terrain", "a.png"}, ParseOutcome::kError, "--terrain needs --plan and --out"},
        {{"--terrain", "--plan", "a.png"}, ParseOutcome::kError, "--terrain needs --plan and --out"},
        {{"--terrain", "--out", "o.png", "a.png"}, ParseOutcome::kError, "--terrain needs --plan and --out"},
    };
    for (const ParseCase& c : cases) {
        AnalyserOptions options;
        std::string error;
        EXPECT_EQ(ParseArguments(c.args, &options, &error), c.outcome) << c.args[0] << " " << c.args[1];
        if (c.outcome == ParseOutcome::kError) {
            EXPECT_EQ(error, c.error) << c.args[0] << " " << c.args[1];
        }
    }
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"a.png"}, &options, &error), ParseOutcome::kRun);
    // Without --fullstroke the default speed is used, and the terrain stays off.
    EXPECT_EQ(options.fullStroke, kDefaultFullStroke);
    EXPECT_FALSE(options.terrain);
    ASSERT_EQ(ParseArguments({"--fullstroke", "12.5", "--terrain", "--plan", "--out", "o.png", "a.png"}, &options, &error),
              ParseOutcome::kRun);
    // 12.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(options.fullStroke, 12.5);
    EXPECT_TRUE(options.terrain);
    // The whole command refuses it as bad usage, in one line.
    std::string out, err;
    // Bad usage exits with 2, prints nothing to standard output and writes one line to standard
    // error with the program's name and a pointer to --help.
    EXPECT_EQ(RunAnalyser({"--plan", "--fullstroke", "25", "a.png"}, &out, &err), 2);
    EXPECT_EQ(err, "stardust-analyse: --fullstroke needs a speed from 1 to 20 (m/s) (--help for usage)\n");
    EXPECT_TRUE(out.empty());
    // --help exits with 0 and its usage text names both new options.
    ASSERT_EQ(RunAnalyser({"--help"}, &out, &err), 0);
    EXPECT_NE(out.find("--fullstroke M"), std::string::npos);
    EXPECT_NE(out.find("--terrain"), std::string::npos);
}

// --plan ranks the best shots with their strokes, as the program does, and reports each one's
// stroke, stop, next shot and label in both formats: a table with next shots and one whose last
// ball leaves none.
TEST(AnalyseImage, BestShotsCarryTheStrokesOfTheProgramsPlan)
{
    const struct {
        const char* name;
        TableScene scene;
        int pointerX, pointerY;
        bool nextShots;  // the best shot leaves a next shot
    } cases[] = {{"five balls", FiveBalls(), 525, 215, true}, {"last ball", LastBall(), 505, 305, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage capture = Painted(c.scene);
        const ShotPlan direct = PlanWithStrokes(capture, c.pointerX, c.pointerY);
        FrameVerdict v;
        std::string error;
        AnalyserOptions options = Options(0, 0, c.pointerX, c.pointerY);
        options.plan = true;
        ASSERT_TRUE(AnalyseImage(capture, options, &v, nullptr, &error)) << error;
        ASSERT_EQ(v.plan.status, PlanStatus::Planned);
        ASSERT_GT(direct.strokeCount, 0);
        // The analyser's plan must match the planner's direct plan in counts, in shots and order,
        // and in each stroke's speed, tip, stop and next shot, compared exactly.
        ASSERT_EQ(v.plan.strokeCount, direct.strokeCount);
        ASSERT_EQ(v.plan.tableShotCount, direct.tableShotCount);
        EXPECT_EQ(direct.strokes[0].nextPocket != 0, c.nextShots);

        const std::string text = FormatVerdictText(v), json = FormatVerdictJson(v);
        for (int i = 0; i < direct.tableShotCount; ++i) {
            SCOPED_TRACE("shot " + std::to_string(i + 1));
            const TableShot& shot = direct.tableShots[i];
            const PlannedStroke& s = direct.strokes[i];
            // The same shots in the same order, with the same strokes.
            EXPECT_EQ(v.plan.tableShots[i].ball, shot.ball);
            EXPECT_EQ(v.plan.tableShots[i].pocket, shot.pocket);
            EXPECT_EQ(v.plan.tableShots[i].kind, shot.kind);
            EXPECT_EQ(v.plan.strokes[i].speed, s.speed);
            EXPECT_EQ(v.plan.strokes[i].tip, s.tip);
            EXPECT_EQ(v.plan.strokes[i].stop.x, s.stop.x);
            EXPECT_EQ(v.plan.strokes[i].stop.y, s.stop.y);
            EXPECT_EQ(v.plan.strokes[i].nextBall, s.nextBall);
            EXPECT_EQ(v.plan.strokes[i].nextPocket, s.nextPocket);
            EXPECT_EQ(v.plan.strokes[i].nextChance, s.nextChance);
            ASSERT_TRUE(s.valid);
            const bool next = s.nextPocket != 0;
            if (next) {
                // The next ball must be a ball area, not an obstacle.
                ASSERT_EQ(v.plan.areas[s.nextBall].kind, MapAreaKind::Ball);
            }
            const auto [label, jsonLabel] = LabelTexts(s, kDefaultFullStroke);

            // Text: the shot's line as before, then its stroke's.
            std::string line = "  shot " + std::to_string(i + 1) + ": ball " + std::to_string(shot.ball + 1) + " (";
            const std::size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos) << text;
            // The stroke line is the line right after the shot's line.
            const std::size_t strokeAt = text.find('\n', at) + 1;
            // The expected stroke line: speed and tip to two decimals, "aimed by the model" when
            // set, the label, the rounded stop, then the next ball or "none".
            std::string want = Printed("    stroke: speed %.2f m/s, tip %.2f, ", s.speed, s.tip) +
                               (s.aimed ? "aimed by the model, " : "") + label +
                               Printed("; stop %.0f,%.0f; next: ", RoundCoord(s.stop.x), RoundCoord(s.stop.y));
            if (next) {
                want += "ball " + std::to_string(s.nextBall + 1) + " (";
                // The rest of the next-shot line, from the pocket onwards, is searched after the
                // stroke line's start.
                EXPECT_NE(text.find(Printed(") into pocket %.0f, chance %.0f%%\n", s.nextPocket, 100.0 * s.nextChance),
                                    strokeAt),
                          std::string::npos)
                    << text;
            } else {
                want += "none\n";
            }
            EXPECT_EQ(text.compare(strokeAt, want.size(), want), 0) << text.substr(strokeAt, want.size() + 40);

            // JSON: the shot's members as before, then its stroke's.
            std::string members = Printed("\"stroke\":{\"speed\":%.9g,\"tip\":%.9g,", s.speed, s.tip) +
                                  (s.aimed ? "\"aimedByModel\":true" : "\"aimedByModel\":false") + "},\"strokeLabel\":\"" +
                                  jsonLabel + Printed("\",\"stop\":[%.0f,%.0f],\"next\":", RoundCoord(s.stop.x), RoundCoord(s.stop.y));
            if (next)
                members += "{\"ball\":" + std::to_string(s.nextBall + 1) + ",\"class\":\"";
            else
                members += "null}";
            const std::size_t jsonAt = json.find(members);
            ASSERT_NE(jsonAt, std::string::npos) << members << "\n" << json;
            // The shot's own chance appears before its stroke members.
            EXPECT_NE(json.rfind(Printed(",\"chance\":%.9g,", shot.chance), jsonAt), std::string::npos);
            if (next) {
                // With a next shot, its pocket and chance close both the next object and the
                // shot's object.
                const std::string tail = Printed("\",\"pocket\":%.0f,\"chance\":%.9g}}", s.nextPocket, s.nextChance);
                EXPECT_EQ(json.compare(json.find("\",\"pocket\":", jsonAt), tail.size(), tail), 0)
                    << json.substr(jsonAt, 200);
            }
        }
    }
}

// The full stroke sets the labels' power and nothing else of the plan.
TEST(AnalyseImage, FullStrokeSetsTheLabelsPower)
{
    const PixelImage capture = Painted(FiveBalls());
    std::vector<ShotPlan> plans;
    // The same plan at three full strokes: 1, 4.5 and 20 m/s.
    for (const double full : {1.0, 4.5, 20.0}) {
        SCOPED_TRACE(full);
        AnalyserOptions options = Options(0, 0, 525, 215);
        options.plan = true;
        options.fullStroke = full;
        FrameVerdict v;
        std::string error;
        ASSERT_TRUE(AnalyseImage(capture, options, &v, nullptr, &error)) << error;
        ASSERT_GT(v.plan.strokeCount, 0);
        const std::string text = FormatVerdictText(v), json = FormatVerdictJson(v);
        for (int i = 0; i < v.plan.strokeCount; ++i) {
            // Each stroke's label in both formats matches LabelTexts at that full stroke.
            const auto [label, jsonLabel] = LabelTexts(v.plan.strokes[i], full);
            EXPECT_NE(text.find(", " + label + "; stop "), std::string::npos) << label << "\n" << text;
            EXPECT_NE(json.find("\"strokeLabel\":\"" + jsonLabel + "\""), std::string::npos) << jsonLabel;
        }
        // At 1 m/s any stroke at 1 m/s or faster is capped at 100 %.
        if (full == 1.0) {
            EXPECT_NE(text.find(std::string(kPrintedPower) + "100% "), std::string::npos) << "a stroke of 1 m/s or more";
        }
        plans.push_back(v.plan);
    }
    float fastest = 0.0f;
    for (int i = 0; i < plans[0].strokeCount; ++i) fastest = std::max(fastest, plans[0].strokes[i].speed);
    // At least one stroke is faster than 1 m/s, so the cap was actually exercised.
    EXPECT_GT(fastest, 1.0f) << "a stroke above the full stroke of 1 m/s, told as 100 %";
    // Speeds and tips are identical across all three runs: the full stroke changes only the label.
    for (const ShotPlan& plan : plans)
        for (int i = 0; i < plan.strokeCount; ++i) {
            EXPECT_EQ(plan.strokes[i].speed, plans[0].strokes[i].speed);
            EXPECT_EQ(plan.strokes[i].tip, plans[0].strokes[i].tip);
        }
}

// The overlay's drawing of `plan` over `base` as the analyser composes it: the guide, the
// pointer's cross, then the labels where the verdict placed them.
PixelImage DrawnOver(const PixelImage& base, const PixelImage& capture, const FrameVerdict& v)
{
    // Repeats the analyser's drawing order over any base image: recognition on the capture
    // (without the ball finder), the guide with the verdict's plan in the default style, the
    // cross, then the placed labels at one pixel a dot. Passing the tinted base checks that the
    // tint goes under everything else.
    TableSnapshot table;
    table.gameWindow = 1;
    RecognizeCapture(table, capture.View(), v.pointerX, v.pointerY);
    if (table.targetLocked.Get() == 1) ComputeAimPoints(table);
    PixelImage out = base;
    RasterCanvas canvas(out);
    PaintGuide(canvas, GuideFrame::Read(table), v.pointerX, v.pointerY, &v.plan, GuideStyle{});
    for (int d = 2; d <= 4; ++d)
        for (const auto& [dx, dy] : {std::pair{-d, 0}, {d, 0}, {0, -d}, {0, d}})
            out.SetPixel(v.pointerX + dx, v.pointerY + dy, 0x0000FFFFu);
    for (const PlacedLabel& label : v.labels)
        if (label.placed) DrawLabel(canvas, label.box.left, label.box.top, label.text, 1);
    return out;
}

// --terrain tints the cloth under the drawing by where the cue ball is worth leaving after the
// best shot: the planner's own map without the potted ball (or the whole table's without a
// best shot), nothing outside the play area, on no ball and where the cue ball cannot stand,
// more where the chance is higher; the picture without it is the drawing of the same plan.
TEST(AnalyseImage, TerrainTintsWhereTheCueBallIsWorthLeaving)
{
    // Removing index 2 takes out the white ball, so no shot can be ranked.
    TableScene noCueBall = FiveBalls();
    noCueBall.balls.erase(noCueBall.balls.begin() + 2);
    const struct {
        const char* name;
        TableScene scene;
        bool bestShot;
    } cases[] = {{"best shot", FiveBalls(), true}, {"no cue ball", noCueBall, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage capture = Painted(c.scene);
        AnalyserOptions options = Options(0, 0, 525, 215);
        options.plan = true;
        options.outPng = "o.png";
        FrameVerdict plain, tinted;
        PixelImage plainImage, tintedImage;
        std::string error;
        ASSERT_TRUE(AnalyseImage(capture, options, &plain, &plainImage, &error)) << error;
        options.terrain = true;
        ASSERT_TRUE(AnalyseImage(capture, options, &tinted, &tintedImage, &error)) << error;
        // With --terrain the verdict is marked tinted and the leave map is built; the plain run is
        // not tinted.
        ASSERT_TRUE(tinted.terrain && tinted.leave.built);
        EXPECT_FALSE(plain.terrain);
        const ShotPlan& plan = tinted.plan;
        ASSERT_EQ(plan.tableShotCount > 0, c.bestShot);
        ASSERT_EQ(plain.plan.tableShotCount, plan.tableShotCount);
        // Both runs rank the same balls, so the tint changes no plan.
        for (int i = 0; i < plan.tableShotCount; ++i) EXPECT_EQ(plain.plan.tableShots[i].ball, plan.tableShots[i].ball);

        // Without the tint the picture is the overlay's drawing of the plan over the capture;
        // with it, the same drawing over the tinted capture, the labels in the same places.
        EXPECT_TRUE(plainImage.bits == DrawnOver(capture, capture, plain).bits);
        ASSERT_EQ(tinted.labels.size(), plain.labels.size());
        for (std::size_t i = 0; i < plain.labels.size(); ++i) {
            EXPECT_EQ(tinted.labels[i].box.left, plain.labels[i].box.left);
            EXPECT_EQ(tinted.labels[i].box.top, plain.labels[i].box.top);
        }
        // Paints only the tint onto a copy of the capture. It must return the same pixel count the
        // verdict reports, and exactly that many pixels must change.
        PixelImage base = capture;
        RasterCanvas baseCanvas(base);
        EXPECT_EQ(PaintLeaveTerrain(tinted.leave, ScreenMapping{}, tinted.play, baseCanvas), tinted.terrainPixels);
        int tintedPixels = 0;
        for (std::size_t i = 0; i < base.bits.size(); i += 4) tintedPixels += base.bits[i] != capture.bits[i] ? 1 : 0;
        EXPECT_EQ(tintedPixels, tinted.terrainPixels) << "the red channel rises wherever the tint is";
        EXPECT_TRUE(tintedImage.bits == DrawnOver(base, capture, tinted).bits);

        // The map is the one the stroke search valued the stops with: from the best shot's stop
        // it gives the stroke's own next shot.
        const int potted = c.bestShot ? plan.tableShots[0].ball : BallMap::kNoArea;
        EXPECT_EQ(tinted.leave.withoutArea, potted);
        if (c.bestShot) {
            const PlannedStroke& s = plan.strokes[0];
            ASSERT_TRUE(s.valid);
            // The stroke's stop, in metres, must give the stroke's own next pocket, ball and
            // chance in the map.
            const PlanPoint stop = tinted.leave.Metres(s.stop.x, s.stop.y);
            const NextShot next = tinted.leave.map.From(stop);
            ASSERT_NE(s.nextPocket, 0);
            EXPECT_EQ(next.pocket, s.nextPocket);
            ASSERT_GE(next.ball, 0);
            EXPECT_EQ(tinted.leave.areaOf[next.ball], s.nextBall);
            EXPECT_NEAR(next.chance, s.nextChance, 1e-4);
        }

        // Pixel by pixel: changed inside the play area's cushion lines alone, never on a ball
        // nor within a diameter of one that stays, and on the cloth more with more chance.
        const float r = plan.ballRadius;
        std::vector<std::pair<double, int>> tintByChance;  // chance, red's rise over the cloth
        int changed = 0, inPottedRing = 0;
        std::vector<std::string> wrong;  // the first few pixels changed where they must not be
        const auto fault = [&wrong](int x, int y, const std::string& why) {
            if (wrong.size() < 5) wrong.push_back(std::to_string(x) + "," + std::to_string(y) + " " + why);
        };
        for (int y = 0; y < kCaptureHeight; ++y)
            for (int x = 0; x < kCaptureWidth; ++x) {
                const bool differs = tintedImage.Pixel(x, y) != plainImage.Pixel(x, y);
                changed += differs ? 1 : 0;
                // The cue ball's centre keeps a radius inside the cushion lines, so the tint is
                // allowed only up to r - 1 pixels inside them; any change beyond that is a fault.
                if (x < tinted.play[0] + r - 1 || x > tinted.play[2] - r + 1 || y < tinted.play[1] + r - 1 ||
                    y > tinted.play[3] - r + 1) {
                    if (differs) fault(x, y, "outside the cushion lines");
                    continue;
                }
                bool nearBall = false;  // on a ball's picture or its edge
                for (int a = 0; a < plan.areaCount; ++a) {
                    const MapArea& ball = plan.areas[a];
                    const double d = std::hypot(x - ball.centreX, y - ball.centreY);
                    // A ball that stays keeps the cue ball's centre a diameter away. The potted
                    // ball and the cue ball itself keep clear only their own disc.
                    const bool stays = a != potted && a != plain.cueBall;
                    if (differs && d < (stays ? 2.0 * r : r)) fault(x, y, "by ball " + std::to_string(a + 1));
                    // Counts tinted pixels in the ring between the potted ball's rim and one
                    // diameter from it, where the cue ball may stop once that ball is gone.
                    if (differs && a == potted && d > r + 1.0 && d < 2.0 * r) ++inPottedRing;
                    nearBall = nearBall || d <= r + 1.0;
                }
                const double chance = tinted.leave.ChanceAt(x, y);
                if (chance <= 0.0 && differs) fault(x, y, "where the chance is 0");
                // Only plain cloth pixels off every ball's edge go into the tint record.
                if (chance > 0.0 && !nearBall && plainImage.Pixel(x, y) == kClothLayout1) {
                    // The constant subtracted is the same for every pixel, so neither the ordering
                    // check nor the spread check below depends on it.
                    const int rise = static_cast<int>(tintedImage.Pixel(x, y) & 0xFF) - 20;
                    tintByChance.emplace_back(chance, rise);
                }
            }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixel(s), the first: " << (wrong.empty() ? "" : wrong[0]);
        EXPECT_LE(changed, tinted.terrainPixels) << "the drawing covers some of the tint";
        EXPECT_GT(changed, 100000);
        if (c.bestShot) {
            EXPECT_GT(inPottedRing, 50) << "where the potted ball stood the cue ball may stop";
        }
        // Pairs sort by chance, then by rise, so equal chances sit in ascending rise and cannot
        // fail the check. Any drop in rise as the chance grows fails, and the first drop is
        // reported.
        std::sort(tintByChance.begin(), tintByChance.end());
        ASSERT_GT(tintByChance.size(), 1000u);
        for (std::size_t i = 1; i < tintByChance.size(); ++i)
            if (tintByChance[i].second < tintByChance[i - 1].second) {
                ADD_FAILURE() << "chance " << tintByChance[i].first << " tinted less than " << tintByChance[i - 1].first;
                break;
            }
        // The highest chance must be over 0.5, and its tint at least 60 above the lowest.
        EXPECT_GT(tintByChance.back().first, 0.5);
        EXPECT_GT(tintByChance.back().second - tintByChance.front().second, 60);
    }
}

// On a display at 150 % the tint covers the stretched play area, about 2.25 times the pixels,
// and nothing outside it.
TEST(AnalyserScale, TerrainCoversTheStretchedPlayArea)
{
    const PixelImage capture = Painted(FiveBalls());
    // 1536 x 870 is 1.5 times the capture in each direction.
    const PixelImage stretched = StretchBilinear(capture, 1536, 870);
    FrameVerdict unscaled, scaled;
    PixelImage unscaledImage, scaledImage, scaledPlain;
    std::string error;
    AnalyserOptions options = Options(0, 0, 525, 215);
    options.plan = options.terrain = true;
    options.outPng = "o.png";
    ASSERT_TRUE(AnalyseImage(capture, options, &unscaled, &unscaledImage, &error)) << error;
    // The pointer is (525, 215) × 1.5 = (787.5, 322.5), taken as (788, 323).
    options.pointerX = 788;
    options.pointerY = 323;
    ASSERT_TRUE(AnalyseImage(stretched, options, &scaled, &scaledImage, &error)) << error;
    options.terrain = false;
    FrameVerdict plain;
    ASSERT_TRUE(AnalyseImage(stretched, options, &plain, &scaledPlain, &error)) << error;
    // 3600 is 1.5 times kScaleOne, which is 2400 (2 × kScaleOne is 4800 in the size table).
    ASSERT_EQ(scaled.scale, 3600);
    ASSERT_TRUE(scaled.leave.built);
    EXPECT_EQ(scaled.leave.withoutArea >= 0, unscaled.leave.withoutArea >= 0);
    const double ratio = static_cast<double>(scaled.terrainPixels) / unscaled.terrainPixels;
    // The area grows as 1.5² = 2.25.
    EXPECT_NEAR(ratio, 2.25, 0.15);
    int changed = 0, outside = 0;
    for (int y = 0; y < scaledImage.height; ++y)
        for (int x = 0; x < scaledImage.width; ++x) {
            if (scaledImage.Pixel(x, y) == scaledPlain.Pixel(x, y)) continue;
            ++changed;
            // play is in the game's pixels, so it is scaled by 1.5 to bound the screen pixels.
            if (x < 1.5 * scaled.play[0] || x > 1.5 * scaled.play[2] || y < 1.5 * scaled.play[1] ||
                y > 1.5 * scaled.play[3])
                ++outside;
        }
    EXPECT_EQ(outside, 0) << "pixels changed outside the stretched play area";
    EXPECT_LE(changed, scaled.terrainPixels);
    EXPECT_GT(changed, 2 * unscaled.terrainPixels);
}

// ---- scaled displays ----------------------------------------------------------------

TEST(AnalyserScale, OptionAndCaptureSizes)
{
    AnalyserOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments({"--scale", "1.25", "a.png"}, &options, &error), ParseOutcome::kRun);
    // --scale 1.25 becomes 3000, 1.25 × 2400.
    EXPECT_EQ(options.scale, 3000);
    ASSERT_EQ(ParseArguments({"a.png"}, &options, &error), ParseOutcome::kRun);
    // Without --scale the factor is 0, meaning it is taken from the image.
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
    // (420, 300) is screen pixel (280, 200) × 1.5.
    ASSERT_TRUE(AnalyseImage(StretchedOneBall(), Options(0, 0, 420, 300), &scaled, &annotated, &error)) << error;
    EXPECT_EQ(scaled.scale, 3600);
    EXPECT_FALSE(scaled.screenshot);
    ASSERT_TRUE(scaled.pass.locked);
    // The game's frame: as at 100 %.
    EXPECT_EQ(scaled.layout, 1);
    // In the game's frame the verdict matches 100 %: frame, pockets and centre.
    EXPECT_EQ(std::vector<int>(scaled.frame, scaled.frame + 4), (std::vector<int>{20, 44, 1006, 567}));
    EXPECT_EQ(scaled.pocketX[1], 983);
    EXPECT_NEAR(scaled.centreX, 300.0f, 0.5f);
    EXPECT_NEAR(scaled.centreY, 200.0f, 0.5f);
    EXPECT_EQ(scaled.nearest, unscaled.nearest);
    EXPECT_NEAR(scaled.nearestX, unscaled.nearestX, 1);
    EXPECT_NEAR(scaled.nearestY, unscaled.nearestY, 1);
    // On the screen: 1.5 times as far from the corner.
    EXPECT_EQ(std::vector<int>(scaled.screenFrame, scaled.screenFrame + 4), (std::vector<int>{30, 66, 1509, 850}));
    // 983 × 1.5 = 1474.5, printed as 1474; 64 × 1.5 = 96.
    EXPECT_EQ(scaled.screenPocketX[1], 1474);
    EXPECT_EQ(scaled.screenPocketY[1], 96);
    EXPECT_FLOAT_EQ(scaled.screenCentreX, 1.5f * scaled.centreX);
    // The screen aim pixel is within one pixel of 1.5 times the unscaled aim point.
    EXPECT_NEAR(scaled.screenNearestX, 1.5 * unscaled.aim[unscaled.nearest - 1].x, 1.0);
    EXPECT_NEAR(scaled.screenNearestY, 1.5 * unscaled.aim[unscaled.nearest - 1].y, 1.0);
    char label[16];
    std::snprintf(label, sizeof label, "X%d Y%d", scaled.screenNearestX, scaled.screenNearestY);
    // The label ends with the screen coordinates, not the game's.
    EXPECT_EQ(scaled.label.substr(scaled.label.size() - std::string(label).size()), label);
    // The annotated copy is the screen's: the frame's corner where the stretched game shows it.
    ASSERT_EQ(annotated.width, 1536);
    // The annotated picture is screen-sized: the frame's corner is at (30, 66).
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
    // A plain 1800 x 1000 screen with the 1536 x 870 stretched capture copied in at (50, 60).
    PixelImage screen(1800, 1000, MakeColour(58, 110, 165));
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x) screen.SetPixel(x + 50, y + 60, capture.Pixel(x, y));
    FrameVerdict fromCapture, fromScreen;
    std::string error;
    ASSERT_TRUE(AnalyseImage(capture, Options(0, 0, 420, 300), &fromCapture, nullptr, &error)) << error;
    // (470, 360) is the capture's (420, 300) moved by (50, 60). The scale must be given, since the
    // screenshot's size names none.
    AnalyserOptions options = Options(50, 60, 470, 360);
    options.scale = 3600;
    ASSERT_TRUE(AnalyseImage(screen, options, &fromScreen, nullptr, &error)) << error;
    EXPECT_TRUE(fromScreen.screenshot);
    ASSERT_TRUE(fromScreen.pass.locked);
    // The lock seed is in capture pixels; the frame, centre and screen values move by the origin.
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

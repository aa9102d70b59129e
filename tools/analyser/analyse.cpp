/*
 * Runs the game's table recognition, and if asked the shot planner, over one saved capture or
 * screenshot, then reports the verdict as text or JSON and can write the picture with the guide
 * drawn on it. RunAnalyser drives each run in a fixed order: ParseArguments fills AnalyserOptions,
 * LoadImageFile reads the picture, AnalyseImage fills a FrameVerdict and draws onto a copy of the
 * image, and FormatVerdictText or FormatVerdictJson turns that verdict into output. AnalyseImage
 * works in two frames: the game's own pixels, where recognition and planning run, and screen
 * coordinates, where the window origin, the pointer and the drawing lie; one ScreenMapping
 * converts between them. The program's own texts are GBK bytes, which ForTerminal recodes for a
 * terminal and JsonGbkString escapes for JSON.
 */
#include "tools/analyser/analyse.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "overlay/guide_on_screen.h"
#include "overlay/guide_renderer.h"
#include "overlay/plan_choices.h"
#include "overlay/raster_canvas.h"
#include "tools/analyser/scaled.h"
#include "vision/ball_finder.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

// RunAnalyser passes this text through ForTerminal before printing it, so its non-ASCII bytes are
// read as GBK on every platform but Windows, where they are printed unchanged.
const char kAnalyserUsage[] =
    "星尘助手 stardust-analyse: recognition and aim geometry on a saved capture\n"
    "usage: stardust-analyse [--origin X,Y] [--screen-origin X,Y] [--pointer X,Y] [--scale S] [--plan]\n"
    "                        [--shape-lock] [--legal NAME] [--level NAME] [--game NAME] [--scheme NAME]\n"
    "                        [--width W] [--fullstroke M] [--terrain] [--json] [--out FILE.png] IMAGE\n"
    "  IMAGE          BMP (24 or 32 bits) or PNG: a 1024 x 580 capture of the game window,\n"
    "                 or a larger full screenshot holding the window at the origin\n"
    "  --origin X,Y   the game window's top-left corner on the screen (default 0,0); negative\n"
    "                 on a monitor left of or above the primary one\n"
    "  --screen-origin X,Y  where a screenshot's top-left pixel lies on the screen (default 0,0;\n"
    "                 -1920,0 for a desktop whose second 1920-pixel monitor is left of the primary)\n"
    "  --pointer X,Y  the mouse pointer on the screen (default: the capture's centre)\n"
    "  --scale S      the display's scale (1 to 5, 1.5 for 150 %): the game shown stretched,\n"
    "                 its capture round(1024 S) x round(580 S); an image of that size is taken\n"
    "                 as such a capture without the option. Reports in both frames\n"
    "  --plan         also run the shot planner: the balls on the table (each with its class as\n"
    "                 a pool ball and as a snooker ball and the shares of white, dark and colour\n"
    "                 of its pixels, its rim's colour, hue, saturation and paint brightness\n"
    "                 the classes were read from; in the --out image a label beside each ball:\n"
    "                 its number, C the cue ball, or its snooker name), the cue ball, for each\n"
    "                 pocket its aim point, whether the path is blocked and the cut angle, the\n"
    "                 cue ball's kick off one or two cushions when its line is blocked, its\n"
    "                 paths after contact with natural roll, stun and draw (angle, end, the\n"
    "                 pocket of a scratch), the best banks off one or two cushions and, when\n"
    "                 nothing can be made, the safety kick, and the best shots of the whole\n"
    "                 table with their chance to pot (drawn in the --out image as the overlay\n"
    "                 does), ranked as the program ranks them: by the worth of their stroke,\n"
    "                 each with that stroke (speed in m/s, tip in radii above the centre and\n"
    "                 as the game sets it, e.g. 力度 35% 高杆 0.3), where the cue ball stops\n"
    "                 and the next shot from there (ball, pocket, chance) or none\n"
    "  --shape-lock   where the designed lock finds no ball, lock the ball found by its shape,\n"
    "                 as the program does with 形状锁定 on (its default); without the option\n"
    "                 the designed lock alone, as the reference frames record it\n"
    "  --legal NAME   the balls the best shots may pot: all (the default), solids (1 to 7),\n"
    "                 stripes (9 to 15), nineball (the lowest number), reds or colours (snooker)\n"
    "  --level NAME   the player's aiming spread the chances are reckoned with: beginner (1°),\n"
    "                 skilled (0.5°, the default) or expert (0.25°)\n"
    "  --game NAME    what the labels beside the balls name: pool (numbers 0 to 15, the\n"
    "                 default) or snooker (R Y G BR BL P BK; the default with --legal reds or\n"
    "                 colours)\n"
    "  --scheme NAME  draw in the colours of a scheme of the settings window: standard (the\n"
    "                 default), contrast or colourblind\n"
    "  --width W      draw the lines W pixels wide as the settings window sets them: 1 (the\n"
    "                 default), 2, 3 or scale (the display's scale rounded up)\n"
    "  --fullstroke M the speed of the game's full stroke in m/s (1 to 20, default 6), of\n"
    "                 which the strokes' labels give their power in percent\n"
    "  --terrain      with --plan and --out: tint the play area under the drawing by where\n"
    "                 the cue ball is worth leaving after the best shot (the best next chance\n"
    "                 there; the whole table's without a best shot): the higher the chance,\n"
    "                 the stronger the magenta; no tint where the cue ball cannot stand\n"
    "  --json         print the verdict as JSON instead of text\n"
    "  --out FILE     write the image with the guide drawing (and a yellow cross at the\n"
    "                 pointer) as PNG\n"
    "exit status: 0 verdict printed, 1 bad input, 2 bad usage\n";

// The usage text above spells out the full stroke's default and range as literals; this assertion
// stops the build if those constants change without the text.
static_assert(kDefaultFullStroke == 6.0 && kMinFullStroke == 1.0 && kMaxFullStroke == 20.0,
              "the usage names the full stroke's default and range");

namespace {

// MarkPointer paints this value into the annotated image, so it must be in the same pixel layout
// as the 32-bit image bits.
constexpr std::uint32_t kPointerMark = 0x0000FFFF;  // RGB 255, 255, 0

// Always returns false, so a caller can store the reason and leave in one statement with return
// Fail(error, ...).
bool Fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting into a std::string; the attribute on the declaration above lets the
// compiler check each call's arguments against its format.
std::string Format(const char* format, ...)
{
    // vsnprintf writes at most 1023 characters and the terminator, so any longer result is cut off
    // at that length instead of overrunning the buffer.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// "X,Y" with two decimal integers of at most 6 digits (an optional minus sign each).
bool ParsePoint(const std::string& text, int* x, int* y)
{
    // Only the first comma splits the text, so "1,2,3" leaves "2,3" as the second part, which the
    // digit check then rejects.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    const auto number = [](const std::string& part, int* value) {
        // i skips one leading minus sign, so "-1920" checks the digits "1920"; a lone "-" or an
        // empty part leaves no digits and fails the next test.
        std::size_t i = part.size() > 0 && part[0] == '-' ? 1 : 0;
        // At most six digits keep atoi below 1,000,000 in size, so it can never overflow an int.
        if (part.size() == i || part.size() - i > 6) {
            return false;
        }
        for (std::size_t k = i; k < part.size(); ++k) {
            if (part[k] < '0' || part[k] > '9') {
                return false;
            }
        }
        *value = std::atoi(part.c_str());
        return true;
    };
    return number(text.substr(0, comma), x) && number(text.substr(comma + 1), y);
}

#if !defined(_WIN32)
// GBK bytes in the encoding `to` (iconv's name); each byte that is no GBK (a file name in another
// encoding) comes out as `bad`, already in `to`. False when iconv cannot convert to `to`.
bool RecodeGbk(const std::string& gbk, const char* to, const std::string& bad, std::string* out)
{
    // iconv_open returns (iconv_t)-1 when it has no converter from GBK to `to`; the caller then
    // falls back to its own result.
    iconv_t cd = iconv_open(to, "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes a non-const char** for its input, so the bytes are copied into a vector it may
    // advance through.
    std::vector<char> input(gbk.begin(), gbk.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // Each call converts as much as fits into the 4096-byte buffer and advances in, inLeft,
        // outPtr and outLeft; what it produced is appended before errors are looked at, so nothing
        // converted is lost.
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the buffer filled up, and the loop goes round again with an empty one;
        // any other error stops at a byte iconv cannot take, which is replaced by `bad` and
        // skipped, so a stray byte never stalls the loop.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            *out += bad;
            ++in;
            --inLeft;
        }
    }
    // The converter is closed only on this path; the early return above happens before one was
    // opened.
    iconv_close(cd);
    return true;
}
#endif

// GBK text as UTF-16 code units; a byte that is no GBK comes out as '?'.
std::u16string Utf16OfGbk(const std::string& gbk)
{
    std::u16string out;
    if (gbk.empty()) return out;
#if defined(_WIN32)
    // The input is capped at 1 << 20 bytes, which also keeps the length within the int that
    // MultiByteToWideChar takes.
    const int size = static_cast<int>(std::min<std::size_t>(gbk.size(), 1 << 20));
    // The first call with no buffer only asks how many UTF-16 units the text needs; the second
    // call below fills a buffer of that size.
    const int count = MultiByteToWideChar(936, 0, gbk.data(), size, nullptr, 0);
    // A failed size query yields the single character "?" instead of an empty string.
    if (count <= 0) return u"?";
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), size, wide.data(), count);
    out.assign(wide.begin(), wide.end());
#else
    std::string bytes;
    // The replacement is given as the two bytes of '?' in UTF-16LE, since RecodeGbk inserts it
    // into output already in the target encoding.
    if (!RecodeGbk(gbk, "UTF-16LE", std::string("?\0", 2), &bytes)) return u"?";
    // Each pair of bytes is joined little-endian into one code unit: low byte first, high byte
    // shifted by 8; a trailing odd byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
#endif
    return out;
}

// --fullstroke: a plain decimal number of m/s (digits with at most one point, nothing else)
// within the settings' range.
bool ParseFullStroke(const std::string& text, double* speed)
{
    // Twelve characters are more than any value within the range needs, and the cap keeps the
    // check short.
    if (text.empty() || text.size() > 12) return false;
    int points = 0, digits = 0;
    for (const char c : text) {
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    // A second point or a text of points alone is refused, so "6.." and "." fail while "6." and
    // "6" both give 6.
    if (points > 1 || digits == 0) return false;
    // The characters were all checked, so strtod reads the whole text; a minus sign never gets
    // this far.
    const double value = std::strtod(text.c_str(), nullptr);
    // Written as a negated range test so that a value strtod could not compare (NaN) is refused
    // too; e.g. ".5" parses to 0.5 and is rejected as below the minimum.
    if (!(value >= kMinFullStroke && value <= kMaxFullStroke)) return false;
    *speed = value;
    return true;
}

// A status line of the vision loop without its "\r\n".
std::string StatusLine(const std::string& line)
{
    std::string out = line;
    // Strips every trailing '\r' and '\n' in any order, so "text\r\n" and "text\n" both give
    // "text".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Quote and backslash are the only printable characters JSON needs escaped.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += Format("\\u%04x", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonFloat(float value)
{
    // Nine significant digits are enough to carry a float's value back exactly when the JSON is
    // read.
    return Format("%.9g", static_cast<double>(value));
}

void MarkPointer(RasterCanvas& canvas, int x, int y)
{
    // Arms run from 2 to 4 pixels out in each of four directions, twelve pixels in all, leaving
    // the pointer's own pixel and its nearest neighbours uncovered so the spot under it stays
    // visible.
    for (int d = 2; d <= 4; ++d) {
        canvas.SetPixel(x - d, y, kPointerMark);
        canvas.SetPixel(x + d, y, kPointerMark);
        canvas.SetPixel(x, y - d, kPointerMark);
        canvas.SetPixel(x, y + d, kPointerMark);
    }
}

// Labels every ball of the plan beside it in the picture, after the guide and the pointer's
// cross are drawn, keeping clear of what they drew (`before` is the picture without them, its
// top-left pixel at (originX, originY) on the screen) and inside the capture `bounds`.
std::vector<PlacedLabel> LabelBalls(const ShotPlan& plan, int cueBall, LabelGame game, const ScreenMapping& screen,
                                    const PixelImage& before, int originX, int originY, RasterCanvas& canvas,
                                    const LabelRect& bounds)
{
    std::vector<LabelBall> balls;
    std::vector<LabelRect> obstacles;
    // Areas that are not balls are gathered as rectangles to keep labels off; balls become the
    // candidates to label, each keeping its area index.
    for (int i = 0; i < plan.areaCount; ++i) {
        const MapArea& a = plan.areas[i];
        if (a.kind != MapAreaKind::Ball) {
            // Obstacle corners are converted from game pixels to screen pixels; the right and
            // bottom edges are taken one pixel before where the next game pixel maps, so the
            // rectangle is inclusive at both ends on a stretched display too.
            obstacles.push_back(LabelRect{screen.ScreenPixelX(a.left), screen.ScreenPixelY(a.top),
                                          screen.ScreenPixelX(a.right + 1) - 1, screen.ScreenPixelY(a.bottom + 1) - 1});
            continue;
        }
        LabelBall ball;
        ball.area = i;
        ball.x = static_cast<float>(screen.ScreenX(a.centreX));
        ball.y = static_cast<float>(screen.ScreenY(a.centreY));
        // The text follows the chosen game: pool numbers or snooker names, with the cue ball
        // marked by its own index.
        BallLabelText(a.poolClass, a.snookerClass, i == cueBall, game, ball.text);
        balls.push_back(ball);
    }
    // Example: a display factor of 1.5 truncates to 1 and one of 2.5 to 2, so a label's dots stay
    // whole screen pixels.
    const int dot = std::max(1, static_cast<int>(screen.Factor()));  // whole pixels a dot, 1 up to 199 %
    // The canvas is in screen coordinates while `before` starts at 0,0, so the origin is
    // subtracted; with a screenshot whose top-left lies at -1920,0, screen x -1900 reads before's
    // x 20. Any pixel that differs counts as drawn by the guide or the pointer's cross.
    const auto drawn = [&](int x, int y) { return canvas.Pixel(x, y) != before.Pixel(x - originX, y - originY); };
    // Placement sizes labels by the ball radius in screen pixels and keeps them inside `bounds`
    // and off obstacles and drawn pixels.
    std::vector<PlacedLabel> labels =
        PlaceBallLabels(balls, obstacles, screen.ScreenLength(plan.ballRadius), dot, bounds, drawn);
    // Only labels that found a place are painted; the rest are still returned, so the verdict
    // records which balls went without one.
    for (const PlacedLabel& label : labels)
        if (label.placed) DrawLabel(canvas, label.box.left, label.box.top, label.text, dot);
    return labels;
}

}  // namespace

ParseOutcome ParseArguments(const std::vector<std::string>& args, AnalyserOptions* options,
                            std::string* error)
{
    *options = AnalyserOptions{};
    // Options are read left to right; a repeated option simply overwrites the earlier value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every option that takes a value reads the next argument as it is, even when that
        // argument starts with "-", and then steps i past it.
        const bool hasValue = i + 1 < args.size();
        // Help wins at once over everything after it, but an error in an earlier argument has
        // already returned kError.
        if (arg == "--help" || arg == "-h") {
            return ParseOutcome::kHelp;
        } else if (arg == "--json") {
            options->json = true;
        } else if (arg == "--plan") {
            options->plan = true;
        } else if (arg == "--shape-lock") {
            options->shapeLock = true;
        } else if (arg == "--origin" || arg == "--pointer" || arg == "--screen-origin") {
            int x = 0, y = 0;
            // One message covers both a missing value and a malformed one.
            if (!hasValue || !ParsePoint(args[i + 1], &x, &y)) {
                *error = arg + " needs X,Y (two integers)";
                return ParseOutcome::kError;
            }
            // The value has been consumed; the shared parse above serves all three point options,
            // which are then told apart by name.
            ++i;
            if (arg == "--origin") {
                options->originGiven = true;
                options->originX = x;
                options->originY = y;
            } else if (arg == "--screen-origin") {
                options->screenOriginGiven = true;
                options->screenOriginX = x;
                options->screenOriginY = y;
            } else {
                options->pointerGiven = true;
                options->pointerX = x;
                options->pointerY = y;
            }
        } else if (arg == "--scale") {
            if (!hasValue || !ParseScale(args[i + 1], &options->scale)) {
                *error = "--scale needs a factor from 1 to 5";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--legal") {
            if (!hasValue || !ParseBallsValue(args[i + 1].c_str(), &options->legal)) {
                *error = "--legal needs all, solids, stripes, nineball, reds or colours";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--level") {
            if (!hasValue || !ParseLevelValue(args[i + 1].c_str(), &options->level)) {
                *error = "--level needs beginner, skilled or expert";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--game") {
            // Only the exact words pool and snooker are accepted; gameGiven then stops
            // AnalyseImage from choosing the game by --legal.
            if (!hasValue || (args[i + 1] != "pool" && args[i + 1] != "snooker")) {
                *error = "--game needs pool or snooker";
                return ParseOutcome::kError;
            }
            options->gameGiven = true;
            options->game = args[++i] == "pool" ? LabelGame::Pool : LabelGame::Snooker;
        } else if (arg == "--scheme") {
            if (!hasValue || !ParseSchemeValue(args[i + 1].c_str(), &options->scheme)) {
                *error = "--scheme needs standard, contrast or colourblind";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--width") {
            if (!hasValue || !ParseLineWidthValue(args[i + 1].c_str(), &options->lineWidth)) {
                *error = "--width needs 1, 2, 3 or scale";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--fullstroke") {
            if (!hasValue || !ParseFullStroke(args[i + 1], &options->fullStroke)) {
                *error = "--fullstroke needs a speed from 1 to 20 (m/s)";
                return ParseOutcome::kError;
            }
            ++i;
        } else if (arg == "--terrain") {
            options->terrain = true;
        } else if (arg == "--out") {
            // An empty file name is refused here so that RunAnalyser can take an empty outPng to
            // mean no image is wanted.
            if (!hasValue || args[i + 1].empty()) {
                *error = "--out needs a file name";
                return ParseOutcome::kError;
            }
            options->outPng = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg;
            // Anything longer than one character that starts with '-' and matched no option is an
            // error; a lone "-" falls through and is taken as the image name.
            return ParseOutcome::kError;
        } else if (!options->input.empty()) {
            *error = "more than one image given";
            // Exactly one positional argument is allowed; a second one is an error whatever
            // follows it.
            return ParseOutcome::kError;
        } else {
            // The input is stored as given; whether it can be read is checked only when
            // RunAnalyser loads it.
            options->input = arg;
        }
    }
    // Checked after the loop, so the image may come before or after the options.
    if (options->input.empty()) {
        *error = "no image given";
        return ParseOutcome::kError;
    }
    // The terrain is tinted only into the annotated image and only from a plan, so it depends on
    // both options.
    if (options->terrain && (!options->plan || options->outPng.empty())) {
        *error = "--terrain needs --plan and --out";
        return ParseOutcome::kError;
    }
    return ParseOutcome::kRun;
}

bool AnalyseImage(const PixelImage& image, const AnalyserOptions& options, FrameVerdict* verdict,
                  PixelImage* annotated, std::string* error)
{
    *verdict = FrameVerdict{};
    FrameVerdict& v = *verdict;
    v.file = options.input;
    v.imageWidth = image.width;
    v.imageHeight = image.height;
    // The capture on the screen: 1024 x 580, or the stretched table of a scaled display.
    const CaptureShape shape = ShapeOfCapture(image.width, image.height, options.scale);
    // The verdict reports the scale the capture shape settled on, which can come from the image's
    // size when --scale was not given.
    v.scale = shape.scale;
    const int captureWidth = shape.width, captureHeight = shape.height;
    // Besides fitting the capture, the pixel buffer must hold four bytes for every pixel of the
    // image, since the capture below is read as 32-bit rows of WidthBytes.
    if (image.width < captureWidth || image.height < captureHeight ||
        image.bits.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return Fail(error, Format("image %d x %d is smaller than the %d x %d capture", image.width,
                                  image.height, captureWidth, captureHeight));
    }
    // An image larger than the capture is a screenshot holding the game window somewhere inside
    // it.
    v.screenshot = !shape.wholeImage;
    v.originX = options.originX;
    v.originY = options.originY;
    v.screenOriginGiven = options.screenOriginGiven;
    v.screenOriginX = options.screenOriginX;
    v.screenOriginY = options.screenOriginY;
    // Screen rectangle that the image covers.
    int screenLeft = v.screenOriginX, screenTop = v.screenOriginY;
    // For a screenshot the image covers the screen from --screen-origin onward; right and bottom
    // are exclusive.
    int screenRight = screenLeft + image.width, screenBottom = screenTop + image.height;
    // The window's capture must lie wholly inside the screenshot. Example: a 3840 x 1080
    // screenshot at -1920,0 and a window at -1800,100 give offsets 120 and 100, within 3840 - 1024
    // and 1080 - 580.
    if (v.screenshot) {
        if (v.originX < screenLeft || v.originY < screenTop || v.originX - screenLeft > image.width - captureWidth ||
            v.originY - screenTop > image.height - captureHeight) {
            return Fail(error, Format("window origin %d,%d puts the %d x %d capture outside the %d x %d screenshot",
                                      v.originX, v.originY, captureWidth, captureHeight, image.width,
                                      image.height));
        }
    } else {
        // A capture is the window itself, so a separate screen origin for it is refused rather
        // than ignored.
        if (v.screenOriginGiven) {
            return Fail(error, "--screen-origin is for a screenshot; a capture lies at --origin");
        }
        // Monitors reach left of and above the primary one: negative corners are screen places too.
        if (v.originX < captureWidth - kMaxImageSide || v.originY < captureHeight - kMaxImageSide ||
            v.originX > kMaxImageSide - captureWidth || v.originY > kMaxImageSide - captureHeight) {
            return Fail(error, Format("window origin %d,%d lies outside the screen", v.originX, v.originY));
        }
        // For a capture the image covers exactly the window's rectangle on the screen.
        screenLeft = v.originX;
        screenTop = v.originY;
        screenRight = v.originX + captureWidth;
        screenBottom = v.originY + captureHeight;
    }
    // The default pointer is the capture's centre: at scale 1 that is origin + 512, 290.
    v.pointerX = options.pointerGiven ? options.pointerX : v.originX + captureWidth / 2;
    v.pointerY = options.pointerGiven ? options.pointerY : v.originY + captureHeight / 2;
    // The pointer must fall on a pixel of the image, right and bottom edges excluded, since it is
    // marked and labelled there.
    if (v.pointerX < screenLeft || v.pointerX >= screenRight || v.pointerY < screenTop ||
        v.pointerY >= screenBottom) {
        return Fail(error, Format("pointer %d,%d lies outside the image (screen %d,%d to %d,%d)", v.pointerX,
                                  v.pointerY, screenLeft, screenTop, screenRight - 1, screenBottom - 1));
    }

    // The capture: the 1024 x 580 pixels at the window origin of a screenshot, or the whole image
    // (on a scaled display the stretched table's pixels, then averaged back to the game's).
    CaptureImage capture;
    // The capture is a view into the image's own bits with the image's row stride, so no pixels
    // are copied.
    capture.width = captureWidth;
    capture.height = captureHeight;
    // For a screenshot the stride stays the full screenshot row, which is what lets the view skip
    // the columns left and right of the window.
    capture.widthBytes = image.WidthBytes();
    capture.bitsPixel = 32;
    // A capture starts at the image's first pixel; a screenshot's view moves to the window's
    // corner below.
    capture.bits = image.bits.data();
    // The offset is whole rows of WidthBytes plus four bytes per column; with offsets 120,100 that
    // is 100 rows and 480 bytes.
    if (v.screenshot) {
        capture.bits += static_cast<std::size_t>(v.originY - screenTop) * image.WidthBytes() +
                        static_cast<std::size_t>(v.originX - screenLeft) * 4;
    }

    // The snapshot carries the window's place on the screen and the display scale; recognition
    // fills in the rest.
    TableSnapshot table;
    table.windowLeft = v.originX;
    table.windowTop = v.originY;
    table.windowRight = v.originX + captureWidth;
    table.windowBottom = v.originY + ScreenSpan(kGameWindowHeight, v.scale);  // the window's outer height
    table.displayScale = v.scale;
    // Declared here so the averaged pixels outlive every later use of the capture in this
    // function.
    PixelImage gamePixels;
    // Runs before the screen mapping and recognition, and its failure ends the analysis with no
    // verdict.
    if (!AveragedBackToGamePixels(v.scale, &capture, &gamePixels)) {
        return Fail(error, "the capture cannot be averaged back to the game's pixels");
    }
    // The mapping is taken from the snapshot, which at this point holds the window's corners and
    // scale.
    const ScreenMapping screen = ScreenMapping::Of(table);
    BallFinder finder;
    // The pointer is converted to game pixels for recognition; the shape finder is passed only
    // with --shape-lock, and null leaves the designed lock alone.
    v.pass = RecognizeCapture(table, capture, screen.GamePixelX(v.pointerX), screen.GamePixelY(v.pointerY),
                              options.shapeLock ? &finder : nullptr);
    // Table geometry is copied only when a table was found; otherwise these fields keep their
    // reset values.
    if (v.pass.tableFound) {
        v.layout = table.layout;
        v.ballRadius = table.ballRadius;
        v.ballDiameter = table.ballDiameter;
        const int frame[4] = {table.tableLeft, table.tableTop, table.tableRight, table.tableBottom};
        const int play[4] = {table.playLeft, table.playTop, table.playRight, table.playBottom};
        for (int i = 0; i < 4; ++i) {
            v.frame[i] = frame[i];
            v.play[i] = play[i];
        }
    }
    // Aim points are computed only once a target is locked, and fill the target bounds, centre and
    // one aim point per pocket.
    if (v.pass.locked) {
        ComputeAimPoints(table);
        const int bounds[4] = {table.targetLeft, table.targetTop, table.targetRight, table.targetBottom};
        for (int i = 0; i < 4; ++i) {
            v.bounds[i] = bounds[i];
        }
        v.centreX = table.targetX;
        v.centreY = table.targetY;
        for (int k = 0; k < kPocketCount; ++k) {
            v.aim[k] = table.aimPoints[k].Load();
        }
    }
    const GuideFrame guide = GuideFrame::Read(table);  // on the screen
    // Both conditions are needed for the nearest aim point; the returned number is used as a
    // 1-based pocket number, aim point k + 1 lying at v.aim[k].
    if (v.pass.locked && v.pass.tableFound) {
        v.nearest = NearestAimPoint(guide.aimPoints, v.pointerX, v.pointerY, guide.scale);
        // The nearest aim point is reported as a whole pixel, rounded by RoundCoord as the other
        // points are.
        v.nearestX = RoundCoord(v.aim[v.nearest - 1].x);
        v.nearestY = RoundCoord(v.aim[v.nearest - 1].y);
    }
    // Pocket points are read whether or not a table was found, so they appear in the verdict
    // either way.
    const PocketPoints pockets = ReadPocketPoints(table);
    for (int k = 0; k < kPocketCount; ++k) {
        v.pocketX[k] = pockets.x[k];
        v.pocketY[k] = pockets.y[k];
    }
    // The screen-frame figures are taken from the guide and the nearest aim point; without a lock
    // the nearest number keeps its reset value.
    FillScreenFrame(guide, v.nearest, &v);

    // Without an annotated image the drawing still runs to produce the verdict's label, so a local
    // image stands in as the target.
    PixelImage scratch;
    PixelImage& target = annotated != nullptr ? *annotated : scratch;
    if (annotated != nullptr) {
        // The annotated image starts as a full copy of the input, so the drawing goes over the
        // original pixels.
        target = image;
    }
    // With no image wanted the canvas gets null bits; the last two arguments place the image's
    // top-left pixel on the screen, so the canvas takes screen coordinates.
    RasterCanvas canvas(annotated != nullptr ? target.bits.data() : nullptr, target.width, target.height,
                        target.WidthBytes(), v.screenshot ? screenLeft : v.originX, v.screenshot ? screenTop : v.originY);
    // An explicit --game wins; otherwise snooker follows from --legal reds or colours and pool
    // from every other choice.
    v.game = options.gameGiven ? options.game
             : options.legal == BallsToPlay::kSnookerReds || options.legal == BallsToPlay::kSnookerColours
                 ? LabelGame::Snooker
                 : LabelGame::Pool;
    v.fullStroke = options.fullStroke;
    // Planning needs a found table but not a locked target.
    if (options.plan && v.pass.tableFound) {
        BallMap map;
        // The ball map is built from the capture in game pixels together with the table's
        // geometry.
        map.Build(table, capture);
        // With strokes, so that the best shots come ranked by their value as the program ranks them.
        const auto strokes = std::make_unique<ShotStrokes>();
        // The legal balls and the aiming spread from the options shape both which shots are listed
        // and their chances.
        PlanShots(table, map, &v.plan, LegalChoiceOf(options.legal), SigmaDegreesOf(options.level), strokes.get());
        v.planned = true;
        // A cue-ball index outside the plan's areas becomes -1, so later code can index plan.areas
        // with it after a single >= 0 check.
        v.cueBall = map.CueBall() >= 0 && map.CueBall() < v.plan.areaCount ? map.CueBall() : -1;
    }
    // The terrain goes into the image first, so that the plan's drawing lies over it as over
    // the cloth; the labels then keep clear of what the guide drew over the tinted picture.
    PixelImage tinted;
    // The terrain needs a plan and a real image to tint; with no output file it is skipped
    // silently.
    if (options.terrain && v.planned && annotated != nullptr) {
        v.terrain = true;
        // The play area's top-left corner, in game pixels, anchors the terrain's grid.
        const PlanPoint corner{static_cast<float>(v.play[0]), static_cast<float>(v.play[1])};
        if (BuildLeaveTerrain(v.plan, v.cueBall, v.layout, corner, LegalChoiceOf(options.legal),
                              SigmaDegreesOf(options.level), &v.leave)) {
            // Painting happens only when a map was built; v.terrain stays true either way, so the
            // report can say none was built.
            v.terrainPixels = PaintLeaveTerrain(v.leave, screen, v.play, canvas);
        }
        // The tinted copy is taken before the guide is drawn, so the label placement counts the
        // tint as background and not as drawing.
        tinted = target;
    }
    // The plan is kept in game pixels in the verdict; this copy in screen coordinates is only for
    // the guide's drawing.
    const ShotPlan onScreen = v.planned ? MapPlanToScreen(v.plan, screen) : ShotPlan();
    const GuideStyle style{PlannerColours::Of(options.scheme), options.lineWidth};
    // The guide is drawn at the pointer in screen coordinates and returns the status text stored
    // as v.label.
    v.label = PaintGuide(canvas, guide, v.pointerX, v.pointerY, v.planned ? &onScreen : nullptr, style);
    // The cross goes on after the guide so it lies on top, and before the labels so they keep
    // clear of it.
    MarkPointer(canvas, v.pointerX, v.pointerY);
    // Labels are placed only when there is a plan and a real image to check drawn pixels against.
    if (v.planned && annotated != nullptr) {
        // This is the same screen position of the image's top-left pixel that the canvas was
        // given.
        const int originX = v.screenshot ? screenLeft : v.originX, originY = v.screenshot ? screenTop : v.originY;
        // Labels are held inside the capture's rectangle on the screen, inclusive at both ends,
        // even in a larger screenshot.
        const LabelRect bounds{v.originX, v.originY, v.originX + captureWidth - 1, v.originY + captureHeight - 1};
        // The picture compared against is the tinted one when a terrain was drawn and the input
        // image otherwise, so the tint never counts as drawing.
        v.labels =
            LabelBalls(v.plan, v.cueBall, v.game, screen, v.terrain ? tinted : image, originX, originY, canvas, bounds);
    }
    return true;
}

namespace {

// The switch covers each enumerator; "?" is returned only for a value outside them.
const char* PlanStatusName(PlanStatus status)
{
    switch (status) {
    case PlanStatus::Planned: return "planned";
    case PlanStatus::NoTable: return "no table";
    case PlanStatus::NoTarget: return "no target";
    case PlanStatus::TargetNotInMap: return "target touches another ball";
    }
    return "?";
}

// The names are the words printed after "cue ball:" in text and stored under "cueBall" in JSON.
const char* CueStateName(CueBallState state)
{
    switch (state) {
    case CueBallState::Found: return "found";
    case CueBallState::NoWhiteBall: return "none";
    case CueBallState::SeveralWhiteBalls: return "several white balls";
    case CueBallState::TargetIsCueBall: return "the target is the white ball";
    }
    return "?";
}

// The same names serve text and JSON, so a JSON "end" value reads like the text report.
const char* CuePathEndName(CuePathEnd end)
{
    switch (end) {
    case CuePathEnd::None: return "none";
    case CuePathEnd::StopsAtContact: return "stops at contact";
    case CuePathEnd::Ball: return "ball";
    case CuePathEnd::Cushion: return "cushion";
    case CuePathEnd::Length: return "table length";
    case CuePathEnd::Pocket: return "pocket";
    }
    return "?";
}

// All three tables are indexed by the same stroke number: 0 natural roll, 1 stun, 2 draw.
const char* const kStrokeNames[kCueStrokes] = {"natural roll", "stun", "draw"};
const char* const kStrokeKeys[kCueStrokes] = {"roll", "stun", "draw"};
const char* const kFanTipNames[kCueStrokes] = {"tip 0.4", "tip 0", "tip -0.4"};

// byModel is appended last on both forms, so the text ends in ", aimed by the model" when the kick
// was aimed by the model.
std::string KickText(const KickShot& kick)
{
    const char* const byModel = kick.aimedByModel ? ", aimed by the model" : "";
    // A kick off two cushions lists both cushions, both contacts and both angles on one line.
    if (kick.cushionCount == 2) {
        return Format("kick cushions %d then %d, contacts %.1f,%.1f and %.1f,%.1f, angles at the cushions %.1f and "
                      "%.1f deg, path %.1f%s",
                      kick.cushion, kick.secondCushion, static_cast<double>(kick.contact.x),
                      static_cast<double>(kick.contact.y), static_cast<double>(kick.secondContact.x),
                      static_cast<double>(kick.secondContact.y), static_cast<double>(kick.cushionDegrees),
                      static_cast<double>(kick.secondCushionDegrees), static_cast<double>(kick.pathLength), byModel);
    }
    // Off one cushion there is only the first cushion, its contact and its angle.
    std::string out = Format("kick cushion %d, contact %.1f,%.1f", kick.cushion, static_cast<double>(kick.contact.x),
                             static_cast<double>(kick.contact.y));
    out += Format(", angle at the cushion %.1f deg, path %.1f", static_cast<double>(kick.cushionDegrees),
                  static_cast<double>(kick.pathLength));
    return out + byModel;
}

// The pocket's three paths after contact, a line each; one line when there is no path at all.
std::string CuePathsText(const CuePath (&after)[kCueStrokes])
{
    // The first stroke having no path is taken to mean none has one, so a single line stands for
    // all three.
    if (after[0].end == CuePathEnd::None) return "  cue ball after contact: no path\n";
    std::string out;
    // One line per stroke in the order of kStrokeNames.
    for (int s = 0; s < kCueStrokes; ++s) {
        const CuePath& path = after[s];
        out += Format("  cue ball after contact, %s: ", kStrokeNames[s]);
        // A path that does not move has no angle or points to report.
        if (path.end == CuePathEnd::None || path.end == CuePathEnd::StopsAtContact) {
            out += path.end == CuePathEnd::None ? "no path\n" : "stops at contact\n";
            continue;
        }
        // points[0] is where the path starts; each further point is the end of a leg.
        out += Format("%.1f deg off its line, %.1f,%.1f", static_cast<double>(path.degrees),
                      static_cast<double>(path.points[0].x), static_cast<double>(path.points[0].y));
        // Points are capped at kCueReflections + 1 whatever legs says. Example: legs 2 prints
        // points 1 and 2, with the cushion of the turn after point 1 only, since the last leg ends
        // the path rather than turning.
        for (int i = 1; i <= path.legs && i <= kCueReflections + 1; ++i) {
            out += Format(" -> %.1f,%.1f", static_cast<double>(path.points[i].x), static_cast<double>(path.points[i].y));
            if (i < path.legs) out += Format(" (cushion %d)", path.cushions[i - 1]);  // where it turns
        }
        out += Format(", ends: %s", CuePathEndName(path.end));
        // Areas are printed from 1, as in the list of balls and obstacles; an end area below 0 is
        // left without a number.
        if (path.end == CuePathEnd::Ball && path.endArea >= 0) out += Format(" %d", path.endArea + 1);
        // A scratch of 0 means none; any other value is printed as the pocket's number.
        if (path.scratch != 0) out += Format(", scratch pocket %d", path.scratch);
        out += "\n";
    }
    return out;
}

// The pocket's ways after contact by the model (with strokes), a line each that has one.
std::string ModelledPathsText(const PlannedCuePath (&modelled)[kCueStrokes])
{
    // Strokes whose modelled path has fewer than two points add no line at all.
    std::string out;
    for (int s = 0; s < kCueStrokes; ++s) {
        const PlannedCuePath& path = modelled[s];
        if (path.count < 2) continue;
        out += Format("  by the model, %s (%s): %.1f,%.1f", kStrokeNames[s], kFanTipNames[s],
                      static_cast<double>(path.points[0].x), static_cast<double>(path.points[0].y));
        // The last point is taken from the stored points, clamped to kFanPathPoints, while the
        // printed count is the path's own count.
        const PlanPoint end = path.points[std::min(path.count, kFanPathPoints) - 1];
        out += Format(" -> %.1f,%.1f (%d points)", static_cast<double>(end.x), static_cast<double>(end.y), path.count);
        if (path.scratch != 0) out += Format(", scratch pocket %d", path.scratch);
        out += "\n";
    }
    return out;
}

// A ball's class as a pool ball ("solid 3 red", "cue", "black 8") and as a snooker ball.
std::string PoolClassText(const BallClass& c)
{
    // Solids and stripes name their kind, number and colour, e.g. "solid 3 red"; the black names
    // its number; every other kind gives its kind name alone.
    if (c.kind == BallKind::Solid || c.kind == BallKind::Striped)
        return Format("%s %d %s", BallKindName(c.kind), c.poolNumber, ColourName(c.colour));
    if (c.kind == BallKind::Black) return Format("black %d", c.poolNumber);
    return BallKindName(c.kind);
}
// A colour with no snooker name reads "unknown" rather than an empty field.
const char* SnookerClassText(const BallClass& c)
{
    const char* name = SnookerName(c.colour);
    return name != nullptr ? name : "unknown";
}

const char* ShotKindName(ShotKind kind)
{
    switch (kind) {
    case ShotKind::Straight: return "straight";
    case ShotKind::Bank: return "bank";
    case ShotKind::Combination: return "combination";
    }
    return "?";
}

// The pool class of a map area of the plan ("solid 3 red"), or "?" for no ball.
std::string BallClassOf(const ShotPlan& plan, int area)
{
    // Guards both the index and the kind, so a stale or out-of-range area, or one that is an
    // obstacle, reads "?".
    if (area < 0 || area >= plan.areaCount || plan.areas[area].kind != MapAreaKind::Ball) return "?";
    return PoolClassText(plan.areas[area].poolClass);
}

// What a ball's class was decided from: the shares of its pixels and of its rim, and its colour.
std::string ReadingText(const BallReading& r)
{
    // The shares are fractions of the pixels read and are printed as whole percentages; hue and
    // paint with no decimals, saturation with two.
    return Format("read %d pixels: white %.0f%%, dark %.0f%%, colour %.0f%%, rim colour %.0f%%; hue %.0f, "
                  "saturation %.2f, paint %.0f",
                  r.read, 100.0 * static_cast<double>(r.WhiteShare()), 100.0 * static_cast<double>(r.DarkShare()),
                  100.0 * static_cast<double>(r.ColourShare()), 100.0 * static_cast<double>(r.RimColourShare()),
                  static_cast<double>(r.hue), static_cast<double>(r.saturation), static_cast<double>(r.paintBright));
}

// The stroke label of a planned stroke, as the program shows it (GBK).
std::string StrokeLabelOf(const PlannedStroke& stroke, double fullStroke)
{
    // The label is written into a buffer of kStrokeLabelSize bytes with the speed of the game's
    // full stroke, from which its percentage follows.
    char label[kStrokeLabelSize];
    FormatStrokeLabel(stroke, fullStroke, label, sizeof label);
    return label;
}

// Whether a planned stroke names a next shot: a ball of the plan and a pocket.
bool HasNextShot(const ShotPlan& plan, const PlannedStroke& stroke)
{
    // Pocket numbers run from 1 to kPockets and balls are area indices from 0; both must be in
    // range for a next shot to be told.
    return stroke.nextPocket >= 1 && stroke.nextPocket <= kPockets && stroke.nextBall >= 0 &&
           stroke.nextBall < plan.areaCount;
}

// The line under a best shot with its stroke, where the cue ball stops and the next shot.
std::string StrokeText(const ShotPlan& plan, int shot, double fullStroke)
{
    // Strokes are indexed like the best shots; a shot past the strokes reckoned, or an invalid
    // stroke, prints none.
    if (shot >= plan.strokeCount || !plan.strokes[shot].valid) return "    stroke: none\n";
    const PlannedStroke& stroke = plan.strokes[shot];
    std::string out = Format("    stroke: speed %.2f m/s, tip %.2f, %s", static_cast<double>(stroke.speed),
                             static_cast<double>(stroke.tip), stroke.aimed ? "aimed by the model, " : "");
    // The label is GBK, as the program shows it, so it is recoded for the terminal.
    out += ForTerminal(StrokeLabelOf(stroke, fullStroke));
    // The stop as the aim points are told: the pixel its centre lies in, rounded as RoundCoord does.
    out += Format("; stop %d,%d; next: ", RoundCoord(stroke.stop.x), RoundCoord(stroke.stop.y));
    // Without a valid next ball and pocket the line ends in "none".
    if (!HasNextShot(plan, stroke)) return out + "none\n";
    return out + Format("ball %d (%s) into pocket %d, chance %.0f%%\n", stroke.nextBall + 1,
                        BallClassOf(plan, stroke.nextBall).c_str(), stroke.nextPocket,
                        100.0 * static_cast<double>(stroke.nextChance));
}

// Lists the mapped areas, then the cue ball, and for a planned table the pockets, banks and best
// shots; area numbers are printed from 1 throughout.
std::string FormatPlanText(const ShotPlan& plan, int cueBall, double fullStroke)
{
    // The count includes obstacles as well as balls; areas beyond what the plan holds appear only
    // as the "+N more" below.
    std::string out = Format("plan: %s; %d ball(s) and obstacle(s) mapped", PlanStatusName(plan.status), plan.areaCount);
    if (plan.uncountedAreas > 0) out += Format(" (+%d more)", plan.uncountedAreas);
    out += "\n";
    for (int i = 0; i < plan.areaCount; ++i) {
        const MapArea& a = plan.areas[i];
        if (a.kind == MapAreaKind::Ball) {
            out += Format("  ball %d: centre %.1f,%.1f%s%s%s; pool: %s; snooker: %s; %s\n", i + 1,
                          static_cast<double>(a.centreX), static_cast<double>(a.centreY), a.white ? ", white" : "",
                          i == cueBall ? ", cue ball" : "", i == plan.targetArea ? ", target" : "",
                          PoolClassText(a.poolClass).c_str(), SnookerClassText(a.snookerClass),
                          ReadingText(a.reading).c_str());
        } else {
            out += Format("  obstacle %d: %d,%d to %d,%d (thick, not a ball)\n", i + 1, a.left, a.top, a.right, a.bottom);
        }
    }
    out += Format("cue ball: %s", CueStateName(plan.cue));
    if (plan.cue == CueBallState::Found && plan.status == PlanStatus::Planned) {  // placed only then
        out += Format(" at %.1f,%.1f", static_cast<double>(plan.cueBall.x), static_cast<double>(plan.cueBall.y));
    }
    out += "\n";
    // Without a completed plan the report stops after the areas and the cue line.
    if (plan.status != PlanStatus::Planned) return out;
    // A pocket's aim and whether its path is blocked are printed even without a cue ball; cut,
    // kick and after-contact paths need one.
    for (int k = 0; k < kPockets; ++k) {
        const PocketShot& shot = plan.pockets[k];
        out += Format("pocket %d: aim %.3f,%.3f, %s", k + 1, static_cast<double>(shot.aim.x),
                      static_cast<double>(shot.aim.y), shot.blocked ? "blocked" : "clear");
        // Every pocket line ends in a newline, either here or in the else branch, before the next
        // pocket starts.
        if (plan.cue == CueBallState::Found) {
            out += Format(", cut %.1f deg%s%s", static_cast<double>(shot.cue.cutDegrees),
                          shot.cue.makeable ? "" : " (cannot be made)", shot.cue.blocked ? ", cue path blocked" : "");
            // The kick line is printed only when a kick was found, indented under the pocket.
            if (shot.kick.found)
                out += Format("\n  %s, cut %.1f deg", KickText(shot.kick).c_str(),
                              static_cast<double>(shot.kick.cutDegrees));
            out += "\n" + CuePathsText(shot.after) + ModelledPathsText(shot.modelled);
        } else {
            out += "\n";
        }
    }
    // The first two counts are the valid banks found; only the best ones, bankCount of them, are
    // listed below.
    out += Format("banks: %d valid off one cushion, %d off two, best %d\n", plan.validBanks, plan.validTwoCushionBanks,
                  plan.bankCount);
    // Banks are numbered from 1 in their listed order.
    for (int b = 0; b < plan.bankCount; ++b) {
        const BankShot& bank = plan.banks[b];
        // A two-cushion bank names both cushions and both contacts; a one-cushion bank only the
        // first.
        if (bank.cushionCount == 2) {
            out += Format("  bank %d: cushions %d then %d to pocket %d, contacts %.1f,%.1f and %.1f,%.1f", b + 1,
                          bank.cushion, bank.secondCushion, bank.pocket, static_cast<double>(bank.contact.x),
                          static_cast<double>(bank.contact.y), static_cast<double>(bank.secondContact.x),
                          static_cast<double>(bank.secondContact.y));
        } else {
            out += Format("  bank %d: cushion %d to pocket %d, contact %.1f,%.1f", b + 1, bank.cushion, bank.pocket,
                          static_cast<double>(bank.contact.x), static_cast<double>(bank.contact.y));
        }
        out += Format(", aim %.3f,%.3f, path %.1f%s", static_cast<double>(bank.aim.x), static_cast<double>(bank.aim.y),
                      static_cast<double>(bank.pathLength), bank.aimedByModel ? ", aimed by the model" : "");
        // The cut and the blocked cue path need a known cue ball position.
        if (plan.cue == CueBallState::Found) {
            out += Format(", cut %.1f deg%s", static_cast<double>(bank.cue.cutDegrees),
                          bank.cue.blocked ? ", cue path blocked" : "");
        }
        out += "\n";
    }
    // Pocketability, the safety kick and the best shots are all reckoned from the cue ball, so
    // they are reported only when one was found.
    if (plan.cue == CueBallState::Found) {
        out += Format("pocketable: %s\n", plan.pocketable ? "yes" : "no");
        // The safety kick is printed only when one was found.
        if (plan.safetyKick.found) out += "safety " + KickText(plan.safetyKick) + ", to the target\n";
        // The number listed and the number of candidates they were ranked from.
        out += Format("best shots of the table: %d of %d candidate(s)\n", plan.tableShotCount, plan.tableShotCandidates);
        for (int i = 0; i < plan.tableShotCount; ++i) {
            const TableShot& shot = plan.tableShots[i];
            // Shot numbers are the ranking order from 1; the ball is an area number counted from
            // 1.
            out += Format("  shot %d: ball %d (%s) into pocket %d, %s", i + 1, shot.ball + 1,
                          BallClassOf(plan, shot.ball).c_str(), shot.pocket, ShotKindName(shot.kind));
            if (shot.kind == ShotKind::Combination) out += Format(" off ball %d", shot.firstBall + 1);
            if (shot.kind == ShotKind::Bank) out += Format(" off cushion %d", shot.cushion);
            out += Format(", aim %.1f,%.1f, cut %.1f, chance %.0f%%\n", static_cast<double>(shot.aim.x),
                          static_cast<double>(shot.aim.y), static_cast<double>(shot.cutDegrees),
                          100.0 * static_cast<double>(shot.chance));
            out += StrokeText(plan, i, fullStroke);
        }
    }
    return out;
}

// A point as a two-element JSON array of its coordinates.
std::string JsonPoint(PlanPoint p) { return "[" + JsonFloat(p.x) + "," + JsonFloat(p.y) + "]"; }

// The second cushion of a route and its contact: numbers, or null off one cushion.
std::string SecondCushionJson(std::int32_t cushionCount, std::int32_t cushion, PlanPoint contact)
{
    // Both members are always present, so a reader finds the same keys on one- and two-cushion
    // routes.
    if (cushionCount != 2) return ",\"secondCushion\":null,\"secondContact\":null";
    return Format(",\"secondCushion\":%d,\"secondContact\":%s", cushion, JsonPoint(contact).c_str());
}

// A kick comes out as null when none was found and as an object otherwise.
std::string KickJson(const KickShot& kick)
{
    // null here keeps the "kick" and "safetyKick" members present with a value even when no kick
    // exists.
    if (!kick.found) return "null";
    return Format("{\"cushion\":%d,\"contact\":%s%s,\"goal\":%s,\"cushionAngle\":%s,\"secondCushionAngle\":%s,"
                  "\"path\":%s,\"cut\":%s,\"aimedByModel\":%s}",
                  kick.cushion, JsonPoint(kick.contact).c_str(),
                  SecondCushionJson(kick.cushionCount, kick.secondCushion, kick.secondContact).c_str(),
                  JsonPoint(kick.goal).c_str(), JsonFloat(kick.cushionDegrees).c_str(),
                  kick.cushionCount == 2 ? JsonFloat(kick.secondCushionDegrees).c_str() : "null",
                  JsonFloat(kick.pathLength).c_str(), JsonFloat(kick.cutDegrees).c_str(),
                  kick.aimedByModel ? "true" : "false");
}

// A way after contact by the model: its points and the pocket it drops into (null for none);
// null without a way.
std::string ModelledPathJson(const PlannedCuePath& path)
{
    // A path of fewer than two points has no way to show and comes out as null, matching
    // ModelledPathsText, which skips it.
    if (path.count < 2) return "null";
    std::string out = "{\"points\":[";
    // Points are capped at kFanPathPoints, even if the path's count is larger.
    for (int i = 0; i < path.count && i < kFanPathPoints; ++i) out += (i ? "," : "") + JsonPoint(path.points[i]);
    // A scratch of 0 becomes null; any other value is the pocket number.
    return out + "],\"scratch\":" + (path.scratch != 0 ? std::to_string(path.scratch) : std::string("null")) + "}";
}

// The "end" name, the angle, the points and the cushions always appear; "area" only for a path
// that ends at a ball.
std::string CuePathJson(const CuePath& path)
{
    // Paths that do not move get a null angle.
    const bool moves = path.end != CuePathEnd::None && path.end != CuePathEnd::StopsAtContact;
    std::string out = Format("{\"end\":\"%s\",\"degrees\":%s,\"path\":[", CuePathEndName(path.end),
                             moves ? JsonFloat(path.degrees).c_str() : "null");
    // With no legs the point list stays empty.
    if (path.legs > 0) {
        // Points 0 to legs, capped at kCueReflections + 1, as in the text form.
        for (int i = 0; i <= path.legs && i <= kCueReflections + 1; ++i) out += (i ? "," : "") + JsonPoint(path.points[i]);
    }
    out += "],\"cushions\":[";
    // Cushions are the turns between legs, legs - 1 of them, capped at kCueReflections; e.g. legs
    // 3 lists two cushions.
    for (int i = 0; i + 1 < path.legs && i < kCueReflections; ++i) out += Format("%s%d", i ? "," : "", path.cushions[i]);
    out += "]";
    // Areas are numbered from 1 as in the lists of balls and obstacles; null for one beyond them.
    if (path.end == CuePathEnd::Ball)
        out += path.endArea >= 0 ? Format(",\"area\":%d", path.endArea + 1) : std::string(",\"area\":null");
    // scratch is always present: a pocket number or null.
    out += path.scratch != 0 ? Format(",\"scratch\":%d", path.scratch) : std::string(",\"scratch\":null");
    return out + "}";
}

// GBK text as a JSON string of ASCII alone: every other character as \\uXXXX.
std::string JsonGbkString(const std::string& gbk)
{
    const std::u16string units = Utf16OfGbk(gbk);
    std::string out = "\"";
    for (const char16_t unit : units) {
        // Quote and backslash keep their one-character escapes.
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || unit > 0x7E) {
            // Control characters and everything above '~' are escaped, which keeps the whole
            // string plain ASCII.
            out += Format("\\u%04x", static_cast<unsigned>(unit));
        } else {
            out += static_cast<char>(unit);
        }
    }
    return out + "\"";
}

// A best shot's stroke, stop and next shot as JSON members; null where no stroke was reckoned.
std::string StrokeJson(const ShotPlan& plan, int shot, double fullStroke)
{
    // Members come out as null when there is no stroke, so each best shot carries the same keys.
    if (shot >= plan.strokeCount || !plan.strokes[shot].valid)
        return ",\"stroke\":null,\"strokeLabel\":null,\"stop\":null,\"next\":null";
    const PlannedStroke& stroke = plan.strokes[shot];
    // The stop is rounded to a whole pixel by RoundCoord, as in the text report.
    std::string out = Format(",\"stroke\":{\"speed\":%s,\"tip\":%s,\"aimedByModel\":%s},\"strokeLabel\":%s,"
                             "\"stop\":[%d,%d],\"next\":",
                             JsonFloat(stroke.speed).c_str(), JsonFloat(stroke.tip).c_str(), stroke.aimed ? "true" : "false",
                             JsonGbkString(StrokeLabelOf(stroke, fullStroke)).c_str(), RoundCoord(stroke.stop.x),
                             RoundCoord(stroke.stop.y));
    // "next" is the last member; it is null without a valid next ball and pocket.
    if (!HasNextShot(plan, stroke)) return out + "null";
    return out + Format("{\"ball\":%d,\"class\":\"%s\",\"pocket\":%d,\"chance\":%s}", stroke.nextBall + 1,
                        BallClassOf(plan, stroke.nextBall).c_str(), stroke.nextPocket,
                        JsonFloat(stroke.nextChance).c_str());
}

// Balls and obstacles go into separate arrays, while each "ball", "area" and "firstBall" number
// elsewhere is an area number from 1 counting obstacles too, not a position in the balls array.
std::string FormatPlanJson(const ShotPlan& plan, int cueBall, LabelGame game, double fullStroke)
{
    std::string out = Format("{\"status\":\"%s\",\"cueBall\":\"%s\"", PlanStatusName(plan.status),
                             CueStateName(plan.cue));
    // `first` tracks the comma, since skipped obstacles leave gaps in the area indices.
    out += ",\"balls\":[";
    bool first = true;
    for (int i = 0; i < plan.areaCount; ++i) {
        const MapArea& a = plan.areas[i];
        // Obstacles are left for the second array below.
        if (a.kind != MapAreaKind::Ball) continue;
        out += Format("%s{\"centre\":%s,\"white\":%s,\"target\":%s,\"pool\":{\"kind\":\"%s\",\"number\":%d,"
                      "\"colour\":\"%s\"},\"snooker\":\"%s\"",
                      first ? "" : ",", JsonPoint(PlanPoint{a.centreX, a.centreY}).c_str(), a.white ? "true" : "false",
                      i == plan.targetArea ? "true" : "false", BallKindName(a.poolClass.kind), a.poolClass.poolNumber,
                      ColourName(a.poolClass.colour), SnookerClassText(a.snookerClass));
        // The class again at the ball's own level, with what it was read from.
        char label[kLabelTextSize];
        // The label is the one the picture would show beside the ball, so the JSON matches the
        // --out image.
        BallLabelText(a.poolClass, a.snookerClass, i == cueBall, game, label);
        const BallReading& r = a.reading;
        out += Format(",\"kind\":\"%s\",\"number\":%d,\"colour\":\"%s\",\"cue\":%s,\"label\":%s,\"read\":%d,"
                      "\"shares\":{\"white\":%s,\"dark\":%s,\"colour\":%s,\"rimColour\":%s},\"hue\":%s,"
                      "\"saturation\":%s,\"paint\":%s}",
                      BallKindName(a.poolClass.kind), a.poolClass.poolNumber, ColourName(a.poolClass.colour),
                      i == cueBall ? "true" : "false", JsonString(label).c_str(), r.read,
                      JsonFloat(r.WhiteShare()).c_str(), JsonFloat(r.DarkShare()).c_str(),
                      JsonFloat(r.ColourShare()).c_str(), JsonFloat(r.RimColourShare()).c_str(),
                      JsonFloat(r.hue).c_str(), JsonFloat(r.saturation).c_str(), JsonFloat(r.paintBright).c_str());
        first = false;
    }
    // Obstacles are their inclusive corners in game pixels: left, top, right, bottom.
    out += "],\"obstacles\":[";
    first = true;
    for (int i = 0; i < plan.areaCount; ++i) {
        const MapArea& a = plan.areas[i];
        // Balls were written in the array above.
        if (a.kind == MapAreaKind::Ball) continue;
        out += Format("%s[%d,%d,%d,%d]", first ? "" : ",", a.left, a.top, a.right, a.bottom);
        first = false;
    }
    out += "]";
    // The cue member appears only when the cue ball was found.
    if (plan.cue == CueBallState::Found) out += ",\"cue\":" + JsonPoint(plan.cueBall);
    // Pockets, banks and best shots come only with a finished plan, as in the text report.
    if (plan.status == PlanStatus::Planned) {
        const bool cue = plan.cue == CueBallState::Found;
        out += ",\"pockets\":[";
        for (int k = 0; k < kPockets; ++k) {
            const PocketShot& shot = plan.pockets[k];
            out += Format("%s{\"number\":%d,\"aim\":%s,\"blocked\":%s", k ? "," : "", k + 1, JsonPoint(shot.aim).c_str(),
                          shot.blocked ? "true" : "false");
            if (cue) {
                out += Format(",\"cut\":%s,\"makeable\":%s,\"cueBlocked\":%s", JsonFloat(shot.cue.cutDegrees).c_str(),
                              shot.cue.makeable ? "true" : "false", shot.cue.blocked ? "true" : "false");
                // "after" and "modelled" are keyed by roll, stun and draw in the order of
                // kStrokeKeys.
                out += ",\"kick\":" + KickJson(shot.kick) + ",\"after\":{";
                for (int s = 0; s < kCueStrokes; ++s)
                    out += Format("%s\"%s\":", s ? "," : "", kStrokeKeys[s]) + CuePathJson(shot.after[s]);
                out += "},\"modelled\":{";
                for (int s = 0; s < kCueStrokes; ++s)
                    out += Format("%s\"%s\":", s ? "," : "", kStrokeKeys[s]) + ModelledPathJson(shot.modelled[s]);
                out += "}";
            }
            out += "}";
        }
        // The valid-bank counts are printed even when the banks array is empty.
        out += Format("],\"validBanks\":%d,\"validTwoCushionBanks\":%d,\"banks\":[", plan.validBanks,
                      plan.validTwoCushionBanks);
        for (int b = 0; b < plan.bankCount; ++b) {
            const BankShot& bank = plan.banks[b];
            out += Format("%s{\"cushion\":%d,\"contact\":%s%s,\"pocket\":%d,\"aim\":%s,\"path\":%s", b ? "," : "",
                          bank.cushion, JsonPoint(bank.contact).c_str(),
                          SecondCushionJson(bank.cushionCount, bank.secondCushion, bank.secondContact).c_str(),
                          bank.pocket, JsonPoint(bank.aim).c_str(), JsonFloat(bank.pathLength).c_str());
            out += Format(",\"aimedByModel\":%s", bank.aimedByModel ? "true" : "false");
            // The cut needs a cue ball, so it is left out of the bank without one.
            if (cue) out += ",\"cut\":" + JsonFloat(bank.cue.cutDegrees);
            out += "}";
        }
        out += "]";
        if (cue) {
            // These members, like the best shots, depend on a found cue ball.
            out += Format(",\"pocketable\":%s,\"safetyKick\":", plan.pocketable ? "true" : "false");
            out += KickJson(plan.safetyKick);
            // tableShotCandidates is the pool the best shots were ranked from; only tableShotCount
            // entries follow.
            out += Format(",\"tableShotCandidates\":%d,\"bestShots\":[", plan.tableShotCandidates);
            for (int i = 0; i < plan.tableShotCount; ++i) {
                const TableShot& shot = plan.tableShots[i];
                // firstBall is 0 for a shot that is not a combination, since real area numbers
                // start at 1.
                out += Format("%s{\"ball\":%d,\"class\":\"%s\",\"pocket\":%d,\"kind\":\"%s\",\"firstBall\":%d,"
                              "\"cushion\":%d,\"aim\":%s,\"cut\":%s,\"chance\":%s",
                              i == 0 ? "" : ",", shot.ball + 1, BallClassOf(plan, shot.ball).c_str(), shot.pocket,
                              ShotKindName(shot.kind), shot.kind == ShotKind::Combination ? shot.firstBall + 1 : 0,
                              shot.cushion, JsonPoint(shot.aim).c_str(), JsonFloat(shot.cutDegrees).c_str(),
                              JsonFloat(shot.chance).c_str());
                // The stroke's members, or nulls, close each best shot's object.
                out += StrokeJson(plan, i, fullStroke) + "}";
            }
            out += "]";
        }
    }
    return out + "}";
}

// The terrain's line (--terrain only): which map the image shows and how much of it.
std::string TerrainText(const FrameVerdict& v)
{
    // Without --terrain nothing is added, not even an empty line.
    if (!v.terrain) return "";
    // The option was on but no map was built, which is reported rather than dropped.
    if (!v.leave.built) return "terrain: no next-shot map for this table\n";
    std::string out = "terrain: where the cue ball is worth leaving, ";
    // A map built without a ball means it was reckoned after the best shot with that ball gone;
    // below 0 it covers the whole table.
    if (v.leave.withoutArea >= 0)
        out += Format("after shot 1 (without ball %d, %s)", v.leave.withoutArea + 1,
                      BallClassOf(v.plan, v.leave.withoutArea).c_str());
    else
        out += "the whole table (no best shot)";
    return out + Format(", %d pixel(s) tinted\n", v.terrainPixels);
}

// Absent without --terrain, null with it but no map, otherwise the ball left out and the tinted
// pixel count.
std::string TerrainJson(const FrameVerdict& v)
{
    if (!v.terrain) return "";
    // A built map with no ball left out gives "without": null.
    if (!v.leave.built) return ",\"terrain\":null";
    return Format(",\"terrain\":{\"without\":%s,\"pixels\":%d}",
                  v.leave.withoutArea >= 0 ? std::to_string(v.leave.withoutArea + 1).c_str() : "null",
                  v.terrainPixels);
}

}  // namespace

// The report narrows as recognition goes: no table stops after the status lines, no lock after the
// table and any plan, and only a lock adds the target, aim points and nearest aim point.
std::string FormatVerdictText(const FrameVerdict& v)
{
    // The program's own texts are GBK; the file name is printed as given.
    std::string out = ForTerminal("星尘助手") + " stardust-analyse: " + v.file + "\n";
    // All these positions are screen coordinates.
    out += Format("image %d x %d (%s), window origin %d,%d, pointer %d,%d\n", v.imageWidth, v.imageHeight,
                  v.screenshot ? "screenshot" : "capture", v.originX, v.originY, v.pointerX, v.pointerY);
    if (v.screenOriginGiven) out += Format("screenshot's top-left pixel on the screen: %d,%d\n", v.screenOriginX, v.screenOriginY);
    out += ScreenFrameText(v);
    // Without a table the text ends with the program's green-background message and the guide's
    // label.
    if (!v.pass.tableFound) {
        // The vision loop's messages end in "\r\n", which StatusLine strips before the newline is
        // added here.
        out += ForTerminal(StatusLine(kMsgGreenBackground)) + "\n";
        out += "table: not found\n";
        return out + ForTerminal(v.label) + "\n";
    }
    // The status line tells whether the table was seen as visible or hidden.
    out += ForTerminal(StatusLine(v.pass.visible ? kMsgGameNormal : kMsgTableHidden)) + "\n";
    // The lock message is filled with the seed and size of the locked target, as the program
    // formats it.
    if (v.pass.locked) {
        out += ForTerminal(StatusLine(Format(kFmtTargetLocked, v.pass.lock.seedX, v.pass.lock.seedY,
                                             v.pass.lock.width, v.pass.lock.height))) + "\n";
    }
    // %g drops trailing zeros, so a radius of 10.0 prints as 10.
    out += Format("table: layout %d, ball radius %g, diameter %g\n", v.layout, static_cast<double>(v.ballRadius),
                  static_cast<double>(v.ballDiameter));
    out += Format("frame %d,%d,%d,%d; play area %d,%d,%d,%d\n", v.frame[0], v.frame[1], v.frame[2], v.frame[3],
                  v.play[0], v.play[1], v.play[2], v.play[3]);
    out += "pockets";
    for (int k = 0; k < kPocketCount; ++k) {
        out += Format(" %d:%d,%d", k + 1, v.pocketX[k], v.pocketY[k]);
    }
    out += Format("\nvisible: %s\n", v.pass.visible ? "yes" : "no");
    // Without a lock the plan can still be reported, since planning needs only a table.
    if (!v.pass.locked) {
        out += "target: none near the pointer\n";
        if (v.planned) out += FormatPlanText(v.plan, v.cueBall, v.fullStroke) + TerrainText(v);
        return out + ForTerminal(v.label) + "\n";
    }
    // The seed is in capture pixels; the bounds and centre follow after it.
    out += Format("target: seed %d,%d (capture), size %d x %d, bounds %d,%d,%d,%d, centre %.9g,%.9g\n",
                  v.pass.lock.seedX, v.pass.lock.seedY, v.pass.lock.width, v.pass.lock.height, v.bounds[0],
                  v.bounds[1], v.bounds[2], v.bounds[3], static_cast<double>(v.centreX),
                  static_cast<double>(v.centreY));
    out += "aim points";
    for (int k = 0; k < kPocketCount; ++k) {
        out += Format(" %d:%.3f,%.3f", k + 1, static_cast<double>(v.aim[k].x), static_cast<double>(v.aim[k].y));
    }
    // v.nearest is set whenever a lock and a table were found, both true on this path, so the
    // index nearest - 1 is a valid pocket.
    out += Format("\nnearest aim point: %d at %d,%d, line to pocket %d,%d\n", v.nearest, v.nearestX, v.nearestY,
                  v.pocketX[v.nearest - 1], v.pocketY[v.nearest - 1]);
    if (v.planned) out += FormatPlanText(v.plan, v.cueBall, v.fullStroke) + TerrainText(v);
    return out + ForTerminal(v.label) + "\n";
}

// The keys follow the text report's order; groups that did not happen are left out, except layout
// and nearest, which come out as null.
std::string FormatVerdictJson(const FrameVerdict& v)
{
    std::string out = "{";
    // The file name is escaped but not recoded, so its bytes are kept as given.
    out += "\"file\":" + JsonString(v.file);
    out += Format(",\"width\":%d,\"height\":%d,\"kind\":\"%s\"", v.imageWidth, v.imageHeight,
                  v.screenshot ? "screenshot" : "capture");
    out += Format(",\"origin\":[%d,%d],\"pointer\":[%d,%d]", v.originX, v.originY, v.pointerX, v.pointerY);
    if (v.screenOriginGiven) out += Format(",\"screen_origin\":[%d,%d]", v.screenOriginX, v.screenOriginY);
    out += Format(",\"tableFound\":%s,\"visible\":%s,\"locked\":%s", v.pass.tableFound ? "true" : "false",
                  v.pass.visible ? "true" : "false", v.pass.locked ? "true" : "false");
    // The table's geometry appears only when a table was found; its absence shows as "layout":
    // null.
    if (v.pass.tableFound) {
        out += Format(",\"layout\":%d,\"ballRadius\":%s,\"ballDiameter\":%s", v.layout, JsonFloat(v.ballRadius).c_str(),
                      JsonFloat(v.ballDiameter).c_str());
        out += Format(",\"frame\":[%d,%d,%d,%d],\"playArea\":[%d,%d,%d,%d]", v.frame[0], v.frame[1], v.frame[2],
                      v.frame[3], v.play[0], v.play[1], v.play[2], v.play[3]);
        out += ",\"pockets\":[";
        for (int k = 0; k < kPocketCount; ++k) {
            out += Format("%s[%d,%d]", k ? "," : "", v.pocketX[k], v.pocketY[k]);
        }
        out += "]";
    } else {
        // A null layout is how a reader tells that no table was found.
        out += ",\"layout\":null";
    }
    if (v.pass.locked) {
        out += Format(",\"seed\":[%d,%d],\"size\":[%d,%d]", v.pass.lock.seedX, v.pass.lock.seedY, v.pass.lock.width,
                      v.pass.lock.height);
        out += Format(",\"bounds\":[%d,%d,%d,%d],\"centre\":[%s,%s]", v.bounds[0], v.bounds[1], v.bounds[2],
                      v.bounds[3], JsonFloat(v.centreX).c_str(), JsonFloat(v.centreY).c_str());
        out += ",\"aimPoints\":[";
        for (int k = 0; k < kPocketCount; ++k) {
            out += Format("%s[%s,%s]", k ? "," : "", JsonFloat(v.aim[k].x).c_str(), JsonFloat(v.aim[k].y).c_str());
        }
        out += "]";
    }
    // nearest is greater than 0 only when it was set from a lock and a table; any other value
    // writes null.
    if (v.nearest > 0) {
        out += Format(",\"nearest\":{\"number\":%d,\"pixel\":[%d,%d],\"pocket\":[%d,%d]}", v.nearest, v.nearestX,
                      v.nearestY, v.pocketX[v.nearest - 1], v.pocketY[v.nearest - 1]);
    } else {
        out += ",\"nearest\":null";
    }
    // The plan's JSON and the terrain member are added only when planning ran.
    if (v.planned) out += ",\"plan\":" + FormatPlanJson(v.plan, v.cueBall, v.game, v.fullStroke) + TerrainJson(v);
    // The screen-frame members close the object, and a newline ends the output.
    return out + ScreenFrameJson(v) + "}\n";
}

// On Windows the bytes are returned as they are; elsewhere they are recoded to UTF-8 for the
// terminal.
std::string ForTerminal(const std::string& gbk)
{
#if defined(_WIN32)
    // Windows takes the GBK bytes unchanged.
    return gbk;
#else
    std::string out;
    // Bytes that are no GBK become "?"; if the system has no GBK converter, the original bytes are
    // returned untouched.
    return RecodeGbk(gbk, "UTF-8", "?", &out) ? out : gbk;
#endif
}

// Returns the exit status the usage names and writes to exactly one of out and err, never both.
int RunAnalyser(const std::vector<std::string>& args, std::string* out, std::string* err)
{
    AnalyserOptions options;
    std::string error;
    // Help goes to out with status 0; a usage error goes to err with status 2; only kRun goes on
    // to the image.
    switch (ParseArguments(args, &options, &error)) {
    case ParseOutcome::kHelp:
        *out = ForTerminal(kAnalyserUsage);
        return 0;
    case ParseOutcome::kError:
        *err = "stardust-analyse: " + error + " (--help for usage)\n";
        // Status 2 marks bad usage, kept apart from bad input, which is status 1.
        return 2;
    case ParseOutcome::kRun:
        break;
    }
    PixelImage image;
    FrameVerdict verdict;
    PixelImage annotated;
    // An empty outPng means no output image, which ParseArguments allows only when --out was
    // absent, since it refuses an empty name.
    const bool wantImage = !options.outPng.empty();
    // The steps short-circuit in order: load, analyse, then write the PNG; the first failure's
    // message is reported with the input's name, and nothing is printed to out.
    if (!LoadImageFile(options.input, &image, &error) ||
        !AnalyseImage(image, options, &verdict, wantImage ? &annotated : nullptr, &error) ||
        (wantImage && !WritePngFile(options.outPng, annotated, &error))) {
        *err = "stardust-analyse: " + options.input + ": " + error + "\n";
        return 1;
    }
    *out = options.json ? FormatVerdictJson(verdict) : FormatVerdictText(verdict);
    // The verdict is printed only after every step, the PNG included, has succeeded.
    return 0;
}

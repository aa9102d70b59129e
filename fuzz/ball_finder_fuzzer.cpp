// The ball finder, the ball map and the lock by shape on pictures made from the input: discs
// and bars of any colour and size over a cloth of either layout, on captures of any small size,
// with play areas and searched rectangles that may reach past the capture. Nothing may crash or
// read outside the capture (the sanitizers watch), and what is found must lie in the capture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vision/ball_finder.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "ball_finder_fuzzer: %s\n", what);
    std::abort();
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int Byte() { return at < size ? data[at++] : 0; }
    int Signed() { return static_cast<int>(static_cast<std::int8_t>(Byte())); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    const int layout = 1 + (in.Byte() & 1);
    const int width = 8 + in.Byte() % 200, height = 8 + in.Byte() % 160;
    const std::uint32_t cloth = layout == 1 ? MakeColour(20, 128, 0) : MakeColour(70, 128, 0);
    PixelImage image(width, height, cloth);
    TableSnapshot table;
    table.layout = layout;
    table.tableFound = 1;
    table.windowLeft = in.Signed() * 8;
    table.windowTop = in.Signed() * 8;
    table.playLeft = table.windowLeft + in.Signed();
    table.playTop = table.windowTop + in.Signed();
    table.playRight = table.windowLeft + width + in.Signed();
    table.playBottom = table.windowTop + height + in.Signed();
    table.ballRadius = layout == 1 ? 13.5f : 16.0f;
    table.ballDiameter = 2 * table.ballRadius;
    table.captureWidth = width;
    table.captureHeight = height;
    const PixelSpan area{in.Signed(), in.Signed(), width + in.Signed(), height + in.Signed()};
    const int pointerX = table.windowLeft + in.Byte() % width, pointerY = table.windowTop + in.Byte() % height;
    // Shapes: a disc or a bar, its place, size and colour, seven bytes each.
    while (in.at + 7 <= in.size) {
        const int kind = in.Byte(), x = in.Byte() % width, y = in.Byte() % height, s = 1 + in.Byte() % 40;
        const std::uint32_t colour = MakeColour(in.Byte(), in.Byte(), in.Byte());
        if (kind & 1) {
            for (int py = y - s; py <= y + s; ++py)
                for (int px = x - s; px <= x + s; ++px)
                    if ((px - x) * (px - x) + (py - y) * (py - y) <= s * s / 4) image.SetPixel(px, py, colour);
        } else {
            const int thick = 1 + kind / 16;
            image.FillRect(x, y, x + ((kind & 2) ? s * 3 : thick), y + ((kind & 2) ? thick : s * 3), colour);
        }
    }

    const CaptureImage capture = image.View();
    BallFinder finder;
    if (!finder.Find(PixelTests::From(table, capture), area)) Fail("refused a readable capture");
    for (const FoundBall& ball : finder.Balls()) {
        if (!(ball.x >= 0 && ball.y >= 0 && ball.x < width && ball.y < height)) Fail("a ball outside the capture");
        if (!FitsBallSize(table.ballDiameter, static_cast<int>(std::lround(2 * ball.radius)))) Fail("a ball of the wrong size");
    }
    for (int y = -2; y < height + 2; y += 3)
        for (int x = -2; x < width + 2; x += 3) {
            const int b = finder.BallAt(x, y), o = finder.ObstacleAt(x, y);
            if (b != BallFinder::kNone && (b < 0 || b >= static_cast<int>(finder.Balls().size()))) Fail("a bad ball label");
            if (o != BallFinder::kNone && (o < 0 || o >= static_cast<int>(finder.Obstacles().size()))) Fail("a bad obstacle label");
        }

    BallMap map;
    map.Build(table, capture);
    for (int i = 0; i < map.AreaCount(); ++i)
        if (map.Area(i).left > map.Area(i).right || map.Area(i).top > map.Area(i).bottom) Fail("an empty area box");

    LockResult lock;
    if (LockFoundBall(table, capture, pointerX, pointerY, finder, &lock) && table.targetLocked.Get() != 1)
        Fail("a lock not written");
    return 0;
}

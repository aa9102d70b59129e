#pragma once
// The guide drawing of the overlay as plain logic: table frame, pocket circles, aim rings
// and the aim line, drawn onto a canvas. The overlay window draws through it onto its
// device context; the offline analyser draws into an image.
#include <cstdint>
#include <string>

#include "vision/table_snapshot.h"

inline constexpr std::uint32_t kGuideBlue = 0x00FF0000;    // RGB 0, 0, 255
inline constexpr std::uint32_t kGuideOnAim = 0x00FA00FA;   // RGB 250, 0, 250

inline constexpr char kFmtAimLabel[] = "瞄准点的屏幕坐标：X%d Y%d";
inline constexpr char kAimLabelNone[] = "瞄准点的屏幕坐标：无";

// What the drawing needs, as GDI offers it: single pixels, and rectangles and ellipses
// outlined with a one-pixel solid pen and a hollow brush (right and bottom exclusive).
class GuideCanvas {
public:
    virtual ~GuideCanvas() = default;
    virtual void SetPixel(int x, int y, std::uint32_t colour) = 0;
    virtual void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) = 0;
    virtual void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) = 0;
};

// The snapshot fields one paint uses, read once at the start of the paint, in screen pixels
// (mapped from the game frame on a scaled display, overlay/guide_on_screen.h).
struct GuideFrame {
    bool tableFound = false;
    bool targetLocked = false;
    int tableLeft = 0, tableTop = 0, tableRight = 0, tableBottom = 0;
    int pocketX[6] = {};  // pockets in aim-point order 1..6
    int pocketY[6] = {};
    float ballRadius = 0.0f;
    float targetX = 0.0f, targetY = 0.0f;
    AimPoint aimPoints[6];
    double scale = 1.0;  // screen pixels per game pixel: how far the aim points reach

    static GuideFrame Read(const TableSnapshot& table);
};

// Integer Bresenham line; both end points drawn.
void DrawLinePixels(GuideCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t colour);

// One-pixel ring of radius ballRadius in the box, leaving out pixels inside any aim disc.
void DrawAimRing(GuideCanvas& canvas, const GuideFrame& frame, int left, int top, int right,
                 int bottom);

// Paint steps after the hide test: frame and pockets, rings, aim line. Returns the text of
// the aim-point label ("瞄准点的屏幕坐标：X%d Y%d" or "瞄准点的屏幕坐标：无").
std::string PaintGuide(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY);

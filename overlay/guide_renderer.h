#pragma once
// The guide drawing of the overlay as plain logic: table frame, pocket circles, aim rings
// and the aim line, drawn onto a canvas. The overlay window draws through it onto its
// device context; the offline analyser draws into an image.
#include <cstdint>
#include <string>

#include "planner/shot_planner.h"
#include "profile/guide_settings.h"
#include "vision/table_snapshot.h"

inline constexpr std::uint32_t kGuideBlue = 0x00FF0000;    // RGB 0, 0, 255
inline constexpr std::uint32_t kGuideOnAim = 0x00FA00FA;   // RGB 250, 0, 250

// The shot planner's colours. Each differs from the guide's blue and magenta and from the usual
// button-face colours that serve as the overlay's colour key (RGB 240, 240, 240 and 212, 208,
// 200); a system whose button face happens to be one of them gets it nudged (SteppedAsideFrom).
inline constexpr std::uint32_t kPlanBlocked = 0x00808080;  // RGB 128, 128, 128: a blocked path
inline constexpr std::uint32_t kPlanCueLine = 0x0000FFFF;  // RGB 255, 255, 0: the cue ball's line
inline constexpr std::uint32_t kPlanBank = 0x000080FF;     // RGB 255, 128, 0: a bank off one or two cushions
inline constexpr std::uint32_t kPlanCuePath = 0x00FFFFFF;  // RGB 255, 255, 255: the cue ball after contact (natural roll)
inline constexpr std::uint32_t kPlanScratch = 0x000000FF;  // RGB 255, 0, 0: the pocket it drops into
inline constexpr std::uint32_t kPlanStunPath = 0x00FFFF00; // RGB 0, 255, 255: the cue ball after a stun shot
inline constexpr std::uint32_t kPlanDrawPath = 0x00FFA0FF; // RGB 255, 160, 255: the cue ball after a draw shot
inline constexpr std::uint32_t kPlanBestShot = 0x0000FF00; // RGB 0, 255, 0: the table's best shots
// Every colour the overlay draws, by role: the planner's and, after them, the guide's own. The
// defaults are the standard scheme (the guide in blue); a new role gets its colour in each
// scheme in Of.
struct PlannerColours {
    std::uint32_t blocked = kPlanBlocked;
    std::uint32_t cueLine = kPlanCueLine;
    std::uint32_t bank = kPlanBank;
    std::uint32_t cuePath = kPlanCuePath;
    std::uint32_t scratch = kPlanScratch;
    std::uint32_t stunPath = kPlanStunPath;
    std::uint32_t drawPath = kPlanDrawPath;
    std::uint32_t bestShot = kPlanBestShot;
    std::uint32_t frame = kGuideBlue;    // the table frame
    std::uint32_t pocket = kGuideBlue;   // the pocket circles
    std::uint32_t aimRing = kGuideBlue;  // the six aim rings
    std::uint32_t aimLine = kGuideBlue;  // the aim line to the guide's pocket
    std::uint32_t onAim = kGuideOnAim;   // that line while the pointer stands on its aim point

    // The colours of a scheme (tests/overlay/guide_scheme_test.cpp measures them against the cloths
    // and the rail).
    static PlannerColours Of(GuideScheme scheme);
    // These colours with any that equals `colourKey` moved by one step of blue, so that no
    // pixel of the drawing is keyed out.
    PlannerColours SteppedAsideFrom(std::uint32_t colourKey) const;
};

// How the overlay draws: the colours and the line width as set (1, 2, 3 or
// kLineWidthFollowsScale).
struct GuideStyle {
    PlannerColours colours;
    int lineWidth = 1;
};

// The width in pixels of a line-width setting on a display whose scale (screen pixels per game
// pixel) is `scale`: the setting itself, or the scale rounded up (1 at 100 %, 2 from 101 % to
// 200 %, ...) when it follows the scale; 1 to kMaxLinePixels.
inline constexpr int kMaxLinePixels = 5;
int LinePixels(int lineWidth, double scale);

// Label pieces of the planner, after the aim-point text and a blank.
inline constexpr char kPlanNoCueBall[] = "无母球";
inline constexpr char kPlanSeveralCueBalls[] = "母球不唯一";
inline constexpr char kPlanTargetIsCueBall[] = "目标为母球";
// After the cut angle when a path of the cue ball after contact ends in a pocket: the first
// character of the players' word for the cue ball pocketed (洗袋) and the strokes whose paths
// drop, in the order of CueStroke: "洗跟", "洗定缩", "洗跟定缩". The cut angle before it is
// then written short ("切84°"), so that the whole label shows in the docked main window:
// measured in the panel's font, "瞄准点：X1023 Y579 切84° 洗跟定缩" takes 179 of the 186
// pixels shown, where "… 切角 84° 洗袋(跟定缩)" would take 210 and even "… 切角 84° 洗袋(跟)" 188.
inline constexpr char kPlanScratchWarning[] = "洗";
inline constexpr char kPlanStrokeWords[kCueStrokes][4] = {"跟", "定", "缩"};
// After the cut angle of the cue ball's own line (not with a scratch warning or a kick's cut):
// the chance to pot the guide's shot in whole percent, the cut then written short as well
// ("切30° 进球63%"). Measured in the panel's font, "瞄准点：X1023 Y579 切84° 进球100%" takes 184
// of the 186 pixels shown, where "… 切角 84° 进球率 99%" would take 206 and "… 切84° 进球率99%" 189.
inline constexpr char kFmtPlanChance[] = " 进球%d%%";
// The table's best shots drawn: the best and the two after it, fainter.
inline constexpr int kDrawnBestShots = 3;

inline constexpr char kFmtAimLabel[] = "瞄准点的屏幕坐标：X%d Y%d";
// With the planner's word after it the label says the same in fewer characters, so that the
// whole text stays inside the docked main window.
inline constexpr char kFmtPlanAimLabel[] = "瞄准点：X%d Y%d";
inline constexpr char kAimLabelNone[] = "瞄准点的屏幕坐标：无";

// What the drawing needs, as GDI offers it: single pixels, and rectangles and ellipses
// outlined with a one-pixel solid pen and a hollow brush (right and bottom exclusive).
class GuideCanvas {
public:
    virtual ~GuideCanvas() = default;
    virtual void SetPixel(int x, int y, std::uint32_t colour) = 0;
    virtual void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) = 0;
    virtual void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) = 0;
    // How wide each pixel is drawn (overlay/thick_canvas.h): patterns space themselves by it.
    virtual int LineWidth() const { return 1; }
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
    // Not drawn: where the pointer stood when the ball was looked for, and the hotkeys' last
    // request that this lock answers.
    int lockPointerX = 0, lockPointerY = 0;
    std::int32_t lockAnswered = 0;

    // Read as one vision pass wrote them (TableSnapshot::updates), mapped onto the screen.
    static GuideFrame Read(const TableSnapshot& table);

private:
    static GuideFrame ReadFields(const TableSnapshot& table);  // in the game frame
};

// Integer Bresenham line; both end points drawn.
void DrawLinePixels(GuideCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t colour);

// The same line's pixels, one in `every` (at least 2): those every - 1, 2 every - 1, ... steps
// from (x0, y0), so the first end point (where the line starts from something drawn) is left as
// it is. Half the ink of a line or less, so it reads as a thinner one; no two of its pixels
// share an edge. On a canvas that draws w pixels wide (w > 1) the dots are dashes of w pixels,
// spaced so that, widened by the canvas, the gaps keep their share of the line.
void DrawDottedLinePixels(GuideCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t colour, int every = 2);

// One-pixel ring of radius ballRadius in the box, leaving out pixels inside any aim disc.
void DrawAimRing(GuideCanvas& canvas, const GuideFrame& frame, int left, int top, int right,
                 int bottom, std::uint32_t colour = kGuideBlue);

// Paint steps after the hide test: frame and pockets, rings, aim line. Returns the text of
// the aim-point label ("瞄准点的屏幕坐标：X%d Y%d" or "瞄准点的屏幕坐标：无").
// With a plan of the locked ball (the shot planner switched on), also: blocked pockets' rings
// in the blocked colour instead of blue; the cue ball's line to the aim point of the guide's
// pocket (in the blocked colour when its path is blocked); the label as "瞄准点：X%d Y%d" and
// the planner's word (cut angle, or why there is none); the best banks' rings and legs. For the
// guide's pocket, when the cue ball has one: its kick (both legs, in the cue line's colour, the
// last to the aim pixel; the label then gives the kick's cut) and its paths after contact from
// the aim pixel: stun and draw thin (one pixel in three) in their colours, natural roll over
// them dotted; every pocket one of them drops into gets its circle in the scratch colour, and
// the label the short cut angle and "洗" with the strokes that drop ("切44° 洗跟定"). Banks and
// kicks off two cushions draw all three legs. A safety kick in the cue line's colour, to the target's
// centre. Nothing of the planner's is drawn on the guide's aim pixel: the pointer stands there
// after ALT+D, and the shot's click must reach the game. The table's best shots (whenever the
// plan has them, a ball locked or not), under all of that: the best in the best shot's colour
// (a second circle round its pocket's, its aim ring two pixels wide, the cue ball's line to its
// aim pixel), the next two the same dotted; their aim pixels are left clear too (ALT+S puts the
// pointer there). The label ends with the chance of the guide's shot where the cue line's cut
// is shown, the cut then short ("切30° 进球63%"). Without a plan the drawing is exactly the guide's.
std::string PaintGuide(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                       const ShotPlan* plan = nullptr, const PlannerColours& colours = PlannerColours());

// The same paint in a style: its colours and, wider than one pixel, every element drawn with
// the line width (overlay/thick_canvas.h) and the six aim pixels of a locked ball left clear.
std::string PaintGuide(GuideCanvas& canvas, const GuideFrame& frame, int pointerX, int pointerY,
                       const ShotPlan* plan, const GuideStyle& style);

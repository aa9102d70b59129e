#pragma once
// Map of every ball on the play area of one capture, for the optional shot planner.
//
// Frame: every coordinate this map hands out is in SCREEN pixels, the frame of the table
// snapshot's geometry (capture pixel + windowLeft / windowTop), like the lock's centre.
//
// Rules:
// - A ball pixel is exactly the lock's: PixelTests::IsBallPixel (hue outside the cloth band,
//   strictly inside the play area).
// - Balls and obstacles are the ball finder's (vision/ball_finder.h): balls by their shape, so
//   that balls touching each other, a cushion, the cue stick or a line the game draws are each
//   a ball with its own pixels; thin things (sticks, lines, outlines, markings, specks) belong
//   to no area and block nothing; a thick thing that is not a ball is an obstacle, with its
//   pixels and bounding box but no centre.
// - A ball's centre is the lock's centre rule, (left + right) * 0.5 and (top + bottom) * 0.5 of
//   the bounds the lock's four run scans measure from the ball's middle pixel, when those fit
//   the lock's size tolerance and agree with the finder's centre within
//   kLockCentreAgreement: where the lock measures a ball, the map and the lock agree to the
//   bit. Elsewhere (a ball that touches something) it is the finder's fitted centre.
// - Areas are numbered in the order of their first pixel, row by row.
// - The white test looks at a ball's core: the pixels within (radius - kWhiteCoreInset) of
//   its centre, which leaves out the rim, where games shade the ball darkest and blend it
//   with the cloth. A pixel's brightness is its largest channel, its colour spread the
//   largest minus the smallest channel. The ball's own brightness is the level that the
//   brightest tenth of its core reaches. The ball is white when that level is at least
//   kWhiteBrightMin and at least kWhiteSharePercent of the core are pixels of the ball whose
//   spread is at most kWhiteSpreadPercent of their brightness and whose brightness is at least
//   kWhiteRelativePercent of the ball's. So shading (a white whose brightness falls from the
//   centre to 70 % at the rim) and a highlight keep the cue ball white, while a yellow or any
//   coloured ball (large spread), its white highlight (a small part of the ball), a striped
//   ball (white caps, a coloured band across the middle), a black ball with a highlight (dark
//   against its own brightest pixels) and a flat black one (not bright) are never white.
//   The cue ball is the one white ball; none or several give no cue ball.
//
// Bounds: at most kMaxMapAreas areas are recorded; pixels of further areas still block
// (AreaAt reports kUncountedArea). The finder's work is linear in the play area, and the
// working store is a few bytes per pixel of at most kMaxMapPixels, allocated once and reused
// from pass to pass.
#include <cstdint>
#include <vector>

#include "vision/ball_class.h"
#include "vision/ball_finder.h"
#include "vision/capture_image.h"
#include "vision/table_snapshot.h"

inline constexpr int kMaxMapAreas = 48;               // a snooker table has 22 balls
inline constexpr std::int64_t kMaxMapPixels = 2048 * 1024;  // a play area is about 970 x 506
inline constexpr float kLockCentreAgreement = 0.75f;  // pixels, per axis
inline constexpr int kWhiteCoreInset = 2;          // pixels inside the rim
inline constexpr int kWhiteBrightMin = 150;        // the ball's own brightness, 0..255
inline constexpr int kWhiteSpreadPercent = 20;     // of a pixel's brightness
inline constexpr int kWhiteRelativePercent = 55;   // of the ball's brightness
inline constexpr int kWhiteSharePercent = 90;      // of the core's pixels

enum class MapAreaKind : std::int32_t {
    Ball = 1,      // has a centre
    Obstacle = 2,  // pixels and bounding box only
};

struct MapArea {
    MapAreaKind kind = MapAreaKind::Obstacle;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // bounding box, inclusive, screen
    std::int32_t pixelCount = 0;
    std::int32_t corePixelCount = 0;   // balls only: pixels of the white test's core
    std::int32_t whitePixelCount = 0;  // balls only: of them, those that pass as white
    bool white = false;     // balls only: the white-ball test above
    float centreX = 0.0f;   // balls only: the lock's measured centre, screen pixels
    float centreY = 0.0f;
    // Balls only: the ball's class from its own pixels (vision/ball_class.h), read as a pool
    // ball and as a snooker ball; which one applies is the player's game.
    BallClass poolClass;
    BallClass snookerClass;
};

// Why there is, or is not, a cue ball. The map sets the first three; the shot planner
// adds TargetIsCueBall when the locked ball is the white one.
enum class CueBallState : std::int32_t {
    Found = 0,
    NoWhiteBall = 1,
    SeveralWhiteBalls = 2,
    TargetIsCueBall = 3,
};

enum class MapStatus : std::int32_t {
    Built = 0,          // possibly with no area at all
    NoTable = 1,        // tableFound is 0, or the layout is unknown
    BadImage = 2,       // no pixels, or not 32 bits per pixel
    RegionTooLarge = 3, // the play area inside the capture exceeds kMaxMapPixels
};

class BallMap {
public:
    static constexpr int kNoArea = -1;          // cloth, outside the play area, or a thin thing
    static constexpr int kUncountedArea = -2;   // an area beyond kMaxMapAreas: blocks all the same

    // Rebuilds the map from one capture with the snapshot's layout and geometry. Returns
    // true when the status is Built; otherwise the map is empty.
    bool Build(const TableSnapshot& table, const CaptureImage& image);

    MapStatus Status() const { return m_status; }
    float BallRadius() const { return m_ballRadius; }
    int AreaCount() const { return m_areaCount; }
    const MapArea& Area(int index) const { return m_areas[index]; }  // 0 <= index < AreaCount()
    int UncountedAreas() const { return m_uncountedAreas; }
    int BallCount() const;

    // The cue ball: its area index, or kNoArea with the reason in CueState().
    int CueBall() const { return m_cueBall; }
    CueBallState CueState() const { return m_cueState; }

    // Area index (0 .. AreaCount() - 1) of the area a screen pixel belongs to, kUncountedArea,
    // or kNoArea. Any position may be asked; 64-bit so that no window offset overflows.
    int AreaAt(std::int64_t screenX, std::int64_t screenY) const
    {
        const std::int64_t x = screenX - m_regionLeft, y = screenY - m_regionTop;
        if (x < 0 || y < 0 || x >= m_regionWidth || y >= m_regionHeight) return kNoArea;
        const std::uint16_t label = m_labels[static_cast<std::size_t>(y * m_regionWidth + x)];
        if (label == kUncountedLabel) return kUncountedArea;
        if (label == kNoBallLabel || label > kMaxMapAreas) return kNoArea;
        return label - 1;
    }

    // The labelled rectangle in screen pixels, inclusive (empty when Width or Height is 0).
    std::int64_t RegionLeft() const { return m_regionLeft; }
    std::int64_t RegionTop() const { return m_regionTop; }
    std::int64_t RegionWidth() const { return m_regionWidth; }
    std::int64_t RegionHeight() const { return m_regionHeight; }

private:
    static constexpr std::uint16_t kNoBallLabel = 0;
    static constexpr std::uint16_t kUncountedLabel = 0xFFFE;
    static constexpr std::uint16_t kUnvisitedLabel = 0xFFFF;

    void Clear(MapStatus status);
    void TestWhite(const CaptureImage& image, int regionX, int regionY, float centreX, float centreY,
                   std::uint16_t label, MapArea* area) const;

    MapStatus m_status = MapStatus::NoTable;
    float m_ballRadius = 0.0f;
    MapArea m_areas[kMaxMapAreas];
    int m_areaCount = 0;
    int m_uncountedAreas = 0;
    int m_cueBall = kNoArea;
    CueBallState m_cueState = CueBallState::NoWhiteBall;
    std::int64_t m_regionLeft = 0, m_regionTop = 0;  // screen pixel of label 0
    std::int64_t m_regionWidth = 0, m_regionHeight = 0;
    std::vector<std::uint16_t> m_labels;  // one per region pixel, row by row
    BallFinder m_finder;
    std::vector<std::uint16_t> m_areaOfLabel;  // the finder's labels to area labels
};

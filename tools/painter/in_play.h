#pragma once
// Frames of a table in play with their known truth, for the tests of a ball finder that works
// by shape: balls that touch each other or a cushion, and the things a game draws over its
// table that the hue test takes for ball pixels (the cue stick, the aiming line, the ghost-ball
// outline, snooker's markings). Each frame comes with the exact centres of its balls and a
// clean twin: the same balls on bare cloth.
//
// Every frame holds a shot: the cue ball, an object ball, the ghost ball (where the cue ball
// meets the object ball, so its outline touches the object ball), the aiming line from the cue
// ball's rim to the ghost's rim, and the stick behind the cue ball on the far side from the
// aim. The kind decides which of these are drawn; no other ball comes near any of them, drawn
// or not, so a ball's pixels are never covered except at a rim that something touches.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/painter/table_painter.h"

enum class ClutterKind {
    Clean,           // balls apart, nothing drawn over the table
    FrozenPair,      // two balls touching
    ClusterOfThree,  // three balls touching: a triangle, or a chain of two contacts
    Rack,            // the fifteen balls racked in a triangle, every neighbour touching
    Cushion,         // one to three balls frozen against the cushions
    StickTouching,   // the stick's tip on the cue ball's rim
    StickOff,        // the stick's tip 1.5 to 6 pixels off the rim
    AimLineSolid,    // the aiming line, solid
    AimLineDotted,   // the aiming line, dotted
    GhostOutline,    // the ghost ball's outline, touching the object ball
    Markings,        // snooker's baulk line, D and spots, some balls on spots
    Everything,      // a pair, three, a cushion ball, stick, line, outline and markings at once
};
inline constexpr ClutterKind kClutterKinds[] = {
    ClutterKind::Clean,         ClutterKind::FrozenPair,   ClutterKind::ClusterOfThree, ClutterKind::Rack,
    ClutterKind::Cushion,       ClutterKind::StickTouching, ClutterKind::StickOff,      ClutterKind::AimLineSolid,
    ClutterKind::AimLineDotted, ClutterKind::GhostOutline, ClutterKind::Markings,       ClutterKind::Everything,
};
const char* ClutterKindName(ClutterKind kind);

// Flat: every ball a plain disc (PaintBall) of its colour, and plain-edged clutter. Lit: shaded
// anti-aliased balls (PaintLitBall), striped where the pool number says so, and anti-aliased
// stick and outline. The aiming line and the markings are plain one-pixel lines in both.
enum class BallStyle { Flat, Lit };

struct TruthBall {
    double x = 0.0, y = 0.0, radius = 0.0;  // capture pixels, the exact centre painted
    std::uint32_t colour = 0;               // the ball's colour; a striped ball's band colour
    bool striped = false;                   // white caps around a band of `colour` (Lit only)
    int number = 0;                         // pool number 1..15, 0 cue
};

struct InPlayFrame {
    std::string name;  // e.g. "FrozenPair-L1-Lit-v0"
    ClutterKind kind = ClutterKind::Clean;
    int layout = 1;
    BallStyle style = BallStyle::Flat;
    int variant = 0;
    PixelImage image;  // the frame as the game would show it
    PixelImage clean;  // same balls, no stick/lines/outline/markings
    std::vector<TruthBall> balls;  // in the order they were painted
    int cueIndex = -1;             // -1 none
    int objectIndex = -1;          // the ball the ghost touches; -1 none
    TableScene scene;              // what painted `image`: the clutter's exact geometry
};

// The distance between the centres of balls that touch: exactly a diameter on even variants,
// half a pixel more on odd ones.
double ContactDistance(double radius, int variant);

// One frame: layout 1 or 2 (any other number gives an empty frame: no image, no balls), its
// positions drawn from a small fixed generator seeded by the kind, layout and variant, so the
// same arguments give the same frame, and the flat and lit frames of the same kind, layout and
// variant hold the same table (the same centres, numbers and clutter geometry). Centres fall at sub-pixel positions, except that a cushion
// ball's centre lies exactly a radius inside the play area's edge (playLeft, playTop,
// playRight, playBottom). Every ball lies wholly inside the play area's bounds, and no two are
// closer than a diameter.
InPlayFrame MakeInPlayFrame(ClutterKind kind, int layout, BallStyle style, int variant);

// Every kind on both layouts in both styles, variants 0 .. variantsPerKind - 1 (48 frames per
// variant; each frame holds two 1024 x 580 pictures, about 4.8 MB).
std::vector<InPlayFrame> MakeInPlayCorpus(int variantsPerKind);

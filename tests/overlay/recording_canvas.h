/*
 * Appends each SetPixel, FrameRectangle and FrameEllipse call to calls as a CanvasCall, in the
 * order made, and draws nothing. Tests compare whole call lists, print a differing call with
 * operator<<, filter by kind with Of, or ask HasPixel. The class never clears calls; a test clears
 * them itself.
 */
#pragma once
// A guide canvas that records every drawing call, for pixel-exact tests of the renderer.
#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

#include "overlay/guide_renderer.h"

struct CanvasCall {
    enum Kind { kPixel, kRectangle, kEllipse };
    Kind kind = kPixel;
    int a = 0, b = 0, c = 0, d = 0;  // pixel: x, y; shapes: left, top, right, bottom
    std::uint32_t colour = 0;

    bool operator==(const CanvasCall& o) const
    {
        return std::tie(kind, a, b, c, d, colour) == std::tie(o.kind, o.a, o.b, o.c, o.d, o.colour);
    }
    // Orders by kind first, then coordinates, then colour, so calls can be sorted or kept in a
    // std::set.
    bool operator<(const CanvasCall& o) const
    {
        return std::tie(kind, a, b, c, d, colour) < std::tie(o.kind, o.a, o.b, o.c, o.d, o.colour);
    }
};

inline std::ostream& operator<<(std::ostream& out, const CanvasCall& call)
{
    // Indexed by Kind, so the names must stay in the enum's order: pixel 0, rectangle 1, ellipse
    // 2.
    static const char* const kNames[] = {"pixel", "rectangle", "ellipse"};
    out << kNames[call.kind] << "(" << call.a << "," << call.b;
    if (call.kind != CanvasCall::kPixel) {
        out << "," << call.c << "," << call.d;
    }
    // std::dec puts the stream back to decimal, so later output is not hex; colour 255 prints as
    // "colour 0xff".
    return out << " colour 0x" << std::hex << call.colour << std::dec << ")";
}

class RecordingCanvas : public GuideCanvas {
public:
    std::vector<CanvasCall> calls;

    void SetPixel(int x, int y, std::uint32_t colour) override
    {
        // A pixel call stores zero in c and d, so two pixel calls are equal exactly when x, y and
        // colour match.
        calls.push_back({CanvasCall::kPixel, x, y, 0, 0, colour});
    }
    void FrameRectangle(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        calls.push_back({CanvasCall::kRectangle, left, top, right, bottom, colour});
    }
    void FrameEllipse(int left, int top, int right, int bottom, std::uint32_t colour) override
    {
        calls.push_back({CanvasCall::kEllipse, left, top, right, bottom, colour});
    }

    std::vector<CanvasCall> Of(CanvasCall::Kind kind) const
    {
        std::vector<CanvasCall> out;
        for (const CanvasCall& call : calls) {
            if (call.kind == kind) {
                out.push_back(call);
            }
        }
        return out;
    }
    // Only pixel calls count: a rectangle or ellipse whose outline covers (x, y) gives false.
    bool HasPixel(int x, int y) const
    {
        for (const CanvasCall& call : calls) {
            if (call.kind == CanvasCall::kPixel && call.a == x && call.b == y) {
                return true;
            }
        }
        return false;
    }
};

#pragma once
// What the end-to-end tests share: the screen where the simulated game sits read back, the
// picture the overlay must show there (the guide drawn with GDI, as the overlay draws it), and
// the running assistant beside the simulated game.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "aim/aim_geometry.h"
#include "overlay/gdi_canvas_win32.h"
#include "overlay/hotkeys.h"
#include "tests/e2e_win32/assistant_process.h"
#include "vision/recognition.h"
#include "vision/screen_capture_win32.h"
#include "vision/status_texts.h"
#include "vision/table_layout.h"

namespace e2e {

// The 1024 x 580 of the screen under the simulated game's table, its window corner at (left, top)
// (the screen's top-left corner unless a test puts the game elsewhere); empty when the copy fails.
inline PixelImage GrabTable(int left = 0, int top = 0) { return GrabScreen(left, top, kCaptureWidth, kCaptureHeight); }

// What the overlay must show for `table` and the pointer over the 1024 x 580 screen pixels at
// (left, top): the guide drawn with GDI over a marker colour; pixels left in the marker colour
// show the game. Without a style, in the standard one (as without settings).
inline constexpr std::uint32_t kUntouched = 0x00030201;
inline PixelImage ExpectedGuide(const TableSnapshot& table, int pointerX, int pointerY, std::string* label,
                                const ShotPlan* plan = nullptr, int left = 0, int top = 0,
                                const GuideStyle* style = nullptr)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kCaptureWidth;
    info.bmiHeader.biHeight = -kCaptureHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto* bytes = static_cast<std::uint8_t*>(bits);
    for (int i = 0; i < kCaptureWidth * kCaptureHeight; ++i) StorePixel(bytes + i * 4, kUntouched);
    GdiFlush();
    SetViewportOrgEx(dc, -left, -top, nullptr);
    GuideStyle styled = style != nullptr ? *style : GuideStyle{};
    styled.colours = styled.colours.SteppedAsideFrom(GetSysColor(COLOR_BTNFACE));
    *label = PaintGuideOnDc(dc, GuideFrame::Read(table), pointerX, pointerY, plan, styled);
    GdiFlush();
    PixelImage out(kCaptureWidth, kCaptureHeight);
    for (int i = 0; i < kCaptureWidth * kCaptureHeight; ++i) StorePixel(&out.bits[i * 4], LoadPixel(bytes + i * 4));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

// Pixels of the screen that differ from the expected picture (the guide over the clean game).
inline int Mismatches(const PixelImage& screen, const PixelImage& clean, const PixelImage& guide)
{
    if (screen.bits.size() != clean.bits.size()) return -1;
    int count = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const std::uint32_t want = guide.Pixel(x, y) == kUntouched ? clean.Pixel(x, y) : guide.Pixel(x, y);
            if (screen.Pixel(x, y) != want) ++count;
        }
    }
    return count;
}


// Under Wine a screen copy also contains the overlay's own drawing, so the lock may change
// from pass to pass; the drawing of a clean lock appears after it at the first paint. Polls
// the screen until it shows exactly the expected picture; the best count seen otherwise.
inline int WaitForExactPicture(const PixelImage& clean, const PixelImage& guide, int tries = 60, int left = 0,
                               int top = 0)
{
    int best = 1 << 30;
    for (int i = 0; i < tries && best != 0; ++i) {
        const int m = Mismatches(GrabTable(left, top), clean, guide);
        if (m >= 0 && m < best) best = m;
        Sleep(50);
    }
    return best;
}

// ALT+D with the pointer at (pointerX, pointerY): the program says so in its log and puts the
// pointer on the rounded aim point of `expected` nearest there; where it stands in *at.
inline void PressAltDOntoAim(const AssistantProcess& app, const TableSnapshot& expected, int pointerX, int pointerY,
                             POINT* at)
{
    const int k = NearestAimPoint(expected, pointerX, pointerY) - 1;
    const AimPoint aim = expected.aimPoints[k].Load();
    const std::size_t before = app.Log().size();
    PressAlt('D');
    ASSERT_NE(app.WaitLog(kMsgPlacePointer, before), std::string::npos);
    POINT p = {};
    WaitUntil([&] { return GetCursorPos(&p) && p.x == RoundCoord(aim.x) && p.y == RoundCoord(aim.y); }, 3000);
    EXPECT_EQ(p.x, RoundCoord(aim.x));
    EXPECT_EQ(p.y, RoundCoord(aim.y));
    *at = p;
}

// Presses ALT+D until the pointer stands where `onAim` wants it, five times at most: on a
// stretched display under Wine a copy of the screen also holds the overlay's own rings, which
// now and then make a pass drop the lock, and ALT+D in such a pass says that no ball is locked.
inline void PressAltDUntil(const AssistantProcess& app, const std::function<bool()>& onAim)
{
    for (int press = 0; press < 5 && !onAim(); ++press) {
        const std::size_t from = app.Log().size();
        PressAlt('D');
        const std::size_t at = app.WaitLog(kMsgPlacePointer, from);
        ASSERT_NE(at, std::string::npos);
        WaitUntil([&] { return onAim() || app.Log().find(kMsgNoTarget, at) != std::string::npos; }, 3000);
    }
}

using AssistantE2E = WithGameAndAssistant<>;

}  // namespace e2e

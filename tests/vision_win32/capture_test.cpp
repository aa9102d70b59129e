// Screen capture and window finding against real windows (run under Wine with an X server).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vision/screen_capture_win32.h"

namespace {

// Known colour of pixel (x, y) of the test pattern, as 0x00BBGGRR; every pixel of a
// 1024 x 580 rectangle differs from its neighbours.
std::uint32_t PatternColour(int x, int y)
{
    const int r = x & 0xFF;
    const int g = y & 0xFF;
    const int b = ((x >> 8) << 4) | (y >> 8);
    return MakeColour(r, g, b);
}

// A popup dialog of class "#32770" that paints the pattern over its whole client area.
class PatternWindow {
public:
    PatternWindow(const char* title, int left, int top, int width, int height)
        : m_width(width), m_height(height), m_pixels(width, height)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) m_pixels.SetPixel(x, y, PatternColour(x, y));
        }
        struct {
            DLGTEMPLATE header;
            WORD menu, windowClass, title;
        } dialog{};
        dialog.header.style = WS_POPUP;
        m_window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &dialog.header, nullptr, Procedure,
                                              reinterpret_cast<LPARAM>(this));
        SetWindowTextA(m_window, title);
        SetWindowPos(m_window, HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW);
        Pump();
    }
    ~PatternWindow() { DestroyWindow(m_window); }

    HWND Handle() const { return m_window; }

    static void Pump()
    {
        for (int round = 0; round < 20; ++round) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
            }
            Sleep(25);
        }
    }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* self = reinterpret_cast<PatternWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_ERASEBKGND) {
            return TRUE;
        }
        if (message == WM_PAINT && self != nullptr) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = self->m_width;
            info.bmiHeader.biHeight = -self->m_height;  // top-down rows
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, self->m_width, self->m_height, 0, 0, 0, self->m_height,
                              self->m_pixels.bits.data(), &info, DIB_RGB_COLORS);
            EndPaint(window, &paint);
            return TRUE;
        }
        return FALSE;
    }

    int m_width, m_height;
    PixelImage m_pixels;
    HWND m_window = nullptr;
};

TEST(ScreenCapture, CopiesTheScreenPixelsExactly)
{
    PatternWindow window("", 37, 51, 1024, 738);
    ScreenCapture capture;
    ASSERT_TRUE(capture.Take(37, 51, 1024, 580));
    const CaptureImage& image = capture.Image();
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 580);
    ASSERT_EQ(image.bitsPixel, 32);
    ASSERT_EQ(image.widthBytes, 4096);
    int wrong = 0;
    for (int y = 0; y < 580; ++y) {
        for (int x = 0; x < 1024; ++x) {
            wrong += GetCapturePixel(image, x, y) != PatternColour(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(GetCapturePixel(image, 1024, 0), 0u);
    EXPECT_EQ(GetCapturePixel(image, 0, 580), 0u);
    EXPECT_EQ(GetCapturePixel(image, -1, 3), 0u);
    capture.Release();
    EXPECT_EQ(capture.Image().bits, nullptr);
}

// Pixels of the pattern window at (37, 51) that differ from the capture at origin (x, y).
int WrongPixels(const CaptureImage& image, int x, int y)
{
    int wrong = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            wrong += GetCapturePixel(image, column, row) != PatternColour(x - 37 + column, y - 51 + row);
        }
    }
    return wrong;
}

TEST(ScreenCapture, EveryPassCopiesTheScreenAfreshAlsoWhenItKeepsItsMemory)
{
    PatternWindow window("", 37, 51, 1024, 738);
    struct Pass {
        int x, y, width, height;
    };
    // The same size again (memory kept), another place, another size, back to the first.
    const Pass passes[] = {{37, 51, 1024, 580}, {37, 151, 1024, 580}, {137, 51, 1024, 580},
                           {40, 60, 800, 600},  {37, 51, 1024, 580}, {37, 51, 1024, 580}};
    ScreenCapture capture;
    for (const Pass& pass : passes) {
        ASSERT_TRUE(capture.Take(pass.x, pass.y, pass.width, pass.height));
        const CaptureImage& image = capture.Image();
        ASSERT_EQ(image.width, pass.width);
        ASSERT_EQ(image.height, pass.height);
        // Right of the window (x + 1024 beyond 37 + 1024) the pattern does not reach: only the
        // part inside the window is compared.
        CaptureImage inside = image;
        inside.width = std::min(pass.width, 37 + 1024 - pass.x);
        EXPECT_EQ(WrongPixels(inside, pass.x, pass.y), 0) << pass.x << "," << pass.y << " " << pass.width;
        capture.Release();
        EXPECT_EQ(capture.Image().bits, nullptr);
    }
}

TEST(ScreenCapture, FailedCaptureReportsFailureAndHoldsNothing)
{
    ScreenCapture capture;
    // Nothing to copy: refused before anything is made, nothing read.
    EXPECT_FALSE(capture.Take(0, 0, 0, 0));
    EXPECT_EQ(capture.Image().bits, nullptr);
    EXPECT_FALSE(capture.Take(0, 0, -5, 580));
    EXPECT_EQ(capture.Image().bits, nullptr);
    // It still works afterwards.
    EXPECT_TRUE(capture.Take(0, 0, 1024, 580));
}

TEST(Win32WindowService, FindsTheGameWindowAmongRealWindows)
{
    PatternWindow titled("桌球", 0, 0, 1024, 738);
    PatternWindow game("", 100, 60, 1024, 738);
    Win32WindowService windows;
    TableSnapshot table;
    ASSERT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::Ok);
    EXPECT_EQ(ToHwnd(table.gameWindow), game.Handle());
    EXPECT_EQ(table.windowLeft.Get(), 100);
    EXPECT_EQ(table.windowTop.Get(), 60);
    EXPECT_EQ(table.windowRight.Get(), 1124);
    EXPECT_EQ(table.windowBottom.Get(), 798);
    EXPECT_EQ(windows.ClassName(table.gameWindow), "#32770");
    EXPECT_EQ(windows.Title(FromHwnd(titled.Handle())), "桌球");

    ShowWindow(game.Handle(), SW_HIDE);
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::Minimised);
    DestroyWindow(game.Handle());
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::Invalid);
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::NotFound);
}

TEST(Win32WindowService, NeverTakesItsOwnWindowAtAStretchedSize)
{
    // The program's own windows are never stretched by the system (the simulated game, in a
    // process of its own, is found at its scale in the simulated game's tests).
    PatternWindow stretched("", 20, 30, 1536, 1107);  // 1024 x 738 at 150 %
    Win32WindowService windows;
    EXPECT_TRUE(windows.IsOwn(FromHwnd(stretched.Handle())));
    EXPECT_FALSE(windows.IsOwn(FromHwnd(GetDesktopWindow())));
    TableSnapshot table;
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::NotFound);
    PatternWindow unscaled("", 40, 50, 1024, 738);  // the game's own size: taken, as always
    EXPECT_EQ(FindAndCheckGameWindow(windows, table), WindowCheck::Ok);
    EXPECT_EQ(ToHwnd(table.gameWindow), unscaled.Handle());
    EXPECT_EQ(table.displayScale.Get(), kScaleOne);
}

TEST(Win32WindowService, UnderWineTheDpiAnswersAreLeftOutAndTheSizeRuleDecides)
{
    // The Windows tests run under Wine, which has the DPI calls but stretches no window.
    ASSERT_TRUE(RunningOnWine());
    PatternWindow window("", 0, 0, 300, 200);
    const WindowDpi raw = ReadWindowDpi(window.Handle());
    ASSERT_TRUE(raw.known);
    EXPECT_GE(raw.monitorDpi, 96);
    EXPECT_EQ(raw.windowDpi, raw.monitorDpi);
    Win32WindowService windows;
    EXPECT_FALSE(windows.Dpi(FromHwnd(window.Handle())).known);
}

}  // namespace

// The simulated game: a window that looks to the assistant like the billiards table window
// (class "#32770", empty title, outer size 1024 x 738) and paints a table with balls, and
// what the game draws over a table in play (stick, aiming line, ghost ball, markings), all
// from SimGameState::Scene() through the painter. Test
// scripts and the demo steer it with text commands (see sim_commands.h), given on the command
// line at start and later sent to the running game with "stardust-simgame --send COMMANDS".
// With "scale S" it shows what a scaled display makes of the game (the system stretches a
// program that declares no DPI awareness; Wine does not, so the game does it itself).
// It records the left clicks that reach it (kSimClicksProperty, kSimLastClickProperty), so a
// test can tell whether a click on the assistant's overlay went through to the game.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/simgame/sim_commands.h"
#include "tools/simgame/sim_window.h"

namespace {

constexpr ULONG_PTR kCommandTag = 0x474D4953;  // "SIMG"
constexpr char kCoverClass[] = "StardustSimCover";

SimGameState g_state;
HWND g_cover = nullptr;

// The game's picture on the screen: the table over the window's lower part, stretched when
// the display is scaled. Made again only after commands have changed the state.
PixelImage g_picture;
bool g_pictureStale = true;

const PixelImage& GamePicture()
{
    if (!g_pictureStale) return g_picture;
    const PixelImage table = PaintTable(g_state.Scene());
    PixelImage game(g_state.width, g_state.height, MakeColour(60, 30, 15));
    for (int y = 0; y < table.height && y < game.height; ++y)
        for (int x = 0; x < table.width && x < game.width; ++x) game.SetPixel(x, y, table.Pixel(x, y));
    g_picture = g_state.scale == 1.0 ? game : StretchBilinear(game, g_state.ScreenWidth(), g_state.ScreenHeight());
    g_pictureStale = false;
    return g_picture;
}

void PaintGame(HDC dc)
{
    const PixelImage& image = GamePicture();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, image.width, image.height, 0, 0, 0, image.height, image.bits.data(), &info,
                      DIB_RGB_COLORS);
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH grey = CreateSolidBrush(RGB(240, 240, 240));
        FillRect(reinterpret_cast<HDC>(wParam), &r, grey);
        DeleteObject(grey);
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Brings the windows in line with the state after commands.
void ApplyState(HWND game)
{
    if (g_state.closed) {
        PostMessageA(game, WM_CLOSE, 0, 0);  // after the sender has had its answer
        return;
    }
    SetWindowPos(game, nullptr, g_state.x, g_state.y, g_state.ScreenWidth(), g_state.ScreenHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!g_state.shown)
        ShowWindow(game, SW_HIDE);
    else
        ShowWindow(game, g_state.minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    InvalidateRect(game, nullptr, TRUE);

    if (g_state.covered) {
        const SimRect& c = g_state.cover;
        if (g_cover == nullptr)
            g_cover = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCoverClass, "", WS_POPUP, c.left, c.top,
                                      c.right - c.left, c.bottom - c.top, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        SetWindowPos(g_cover, HWND_TOPMOST, c.left, c.top, c.right - c.left, c.bottom - c.top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (g_cover != nullptr) {
        DestroyWindow(g_cover);
        g_cover = nullptr;
    }
}

bool RunScript(const std::string& script, std::string* error)
{
    SimGameState next = g_state;
    for (const std::string& line : SplitSimScript(script))
        if (!ApplySimCommand(next, line, error)) return false;
    g_state = next;
    g_pictureStale = true;
    return true;
}

INT_PTR CALLBACK GameProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(window, "");
        SetPropA(window, kSimGameMarker, reinterpret_cast<HANDLE>(1));
        return TRUE;
    case WM_ERASEBKGND:
        return TRUE;  // all painted in WM_PAINT
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintGame(dc);
        EndPaint(window, &ps);
        return TRUE;
    }
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        bool ok = false;
        if (data != nullptr && data->dwData == kCommandTag && data->cbData < 65536) {
            std::string error;
            ok = RunScript(std::string(static_cast<const char*>(data->lpData), data->cbData), &error);
            if (ok) ApplyState(window);
        }
        SetWindowLongPtrA(window, DWLP_MSGRESULT, ok ? 1 : 0);
        return TRUE;
    }
    case WM_LBUTTONUP: {
        // The point first: a reader that sees the new count finds this click's point.
        SetPropA(window, kSimLastClickProperty, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(
                                                    static_cast<std::uint32_t>(lParam))));  // client x, y as 16 bits each
        const std::uintptr_t clicks = reinterpret_cast<std::uintptr_t>(GetPropA(window, kSimClicksProperty)) + 1;
        SetPropA(window, kSimClicksProperty, reinterpret_cast<HANDLE>(clicks));
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        RemovePropA(window, kSimGameMarker);
        RemovePropA(window, kSimClicksProperty);
        RemovePropA(window, kSimLastClickProperty);
        if (g_cover != nullptr) DestroyWindow(g_cover);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

// --send COMMANDS: waits up to 10 s for a running game, then hands it the commands.
int SendCommands(const std::string& script)
{
    HWND game = nullptr;
    for (int i = 0; i < 100 && (game = FindSimGameWindow()) == nullptr; ++i) Sleep(100);
    if (game == nullptr) {
        std::fprintf(stderr, "stardust-simgame: no simulated game is running\n");
        return 2;
    }
    COPYDATASTRUCT data = {kCommandTag, static_cast<DWORD>(script.size()), const_cast<char*>(script.data())};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(game, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                             &result) ||
        result != 1) {
        std::fprintf(stderr, "stardust-simgame: commands refused: %s\n", script.c_str());
        return 1;
    }
    return 0;
}

// An in-memory dialog template: a captionless popup, so that the outer rectangle and the
// painted table share their top-left corner, as the real game's capture expects.
HWND CreateGameWindow(HINSTANCE instance)
{
    struct {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } templ = {};
    templ.dialog.style = WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | DS_SETFOREGROUND;
    return CreateDialogIndirectParamA(instance, &templ.dialog, nullptr, GameProc, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string script = "layout 1";
    if (argc >= 3 && std::string(argv[1]) == "--send") return SendCommands(argv[2]);
    if (argc >= 2) script = argv[1];

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA cover = {};
    cover.lpfnWndProc = CoverProc;
    cover.hInstance = instance;
    cover.lpszClassName = kCoverClass;
    cover.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&cover);

    std::string error;
    if (!RunScript(script, &error)) {
        std::fprintf(stderr, "stardust-simgame: %s\n", error.c_str());
        return 1;
    }
    HWND game = CreateGameWindow(instance);
    if (game == nullptr) {
        std::fprintf(stderr, "stardust-simgame: cannot create the window\n");
        return 1;
    }
    ApplyState(game);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

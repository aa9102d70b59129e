#pragma once
// The three global hotkeys as plain logic: ALT+D and ALT+F put the pointer on the aim point
// the overlay shows, ALT+W hides or shows the main window. The window side (registration,
// WM_HOTKEY, pointer and window calls) is in overlay_dlg_win32.cpp.
#include <cstdint>

#include "vision/table_snapshot.h"

inline constexpr int kHotkeyAltD = 7754;
inline constexpr int kHotkeyAltF = 7764;
inline constexpr int kHotkeyAltW = 7774;

inline constexpr char kMsgRegisterAltDFailed[] = "注册 Alt+D 失败\r\n";
inline constexpr char kMsgRegisterAltFFailed[] = "注册  Alt+F 失败\r\n";
inline constexpr char kMsgRegisterAltWFailed[] = "注册  Alt+W 失败\r\n";
inline constexpr char kMsgPlacePointer[] = "ALT+D/F快捷定位鼠标位置\r\n";
inline constexpr char kMsgNoTable[] = "请打开桌球窗口\r\n";
inline constexpr char kMsgNoTarget[] = "没有锁定目标球，请锁定目标球再瞄准!\r\n";
inline constexpr char kMsgToggleMainWindow[] = "执行Alt+W 显示或隐藏窗口\r\n";

// What the hotkeys need from the platform.
class HotkeyPlatform {
public:
    virtual ~HotkeyPlatform() = default;
    virtual void Log(const char* text) = 0;  // a line of the message log
    virtual void BringMainWindowToFront() = 0;
    virtual void GetPointer(int* x, int* y) = 0;
    virtual void SetPointer(int x, int y) = 0;
    virtual void ShowMainWindow(bool show) = 0;
};

// ALT+D / ALT+F. The flags are read again at each step: the vision thread may change them.
void PlacePointerOnAimPoint(const TableSnapshot& table, HotkeyPlatform& platform);

// ALT+W: toggles mainWindowShown (1 shown, 0 hidden) and the main window with it.
void ToggleMainWindow(std::int32_t& mainWindowShown, HotkeyPlatform& platform);

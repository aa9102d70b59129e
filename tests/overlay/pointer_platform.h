#pragma once
// The hotkeys' platform with only a pointer: where it stands, and where ALT+D puts it.
#include "overlay/hotkeys.h"

class PointerPlatform : public HotkeyPlatform {
public:
    int x = 0, y = 0;
    void Log(const char*) override {}
    void BringMainWindowToFront() override {}
    void GetPointer(int* px, int* py) override
    {
        *px = x;
        *py = y;
    }
    void SetPointer(int px, int py) override
    {
        x = px;
        y = py;
    }
    void ShowMainWindow(bool) override {}
};

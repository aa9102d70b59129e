#pragma once
// A scripted desktop for the window finder and the vision loop.
#include <algorithm>
#include <string>
#include <vector>

#include "vision/window_finder.h"

struct FakeWindow {
    WindowHandle handle;
    std::string className;
    std::string title;
    WindowRect rect;
    bool shown = true;
    WindowDpi dpi;  // unknown unless a case sets it
    bool own = false;  // a window of the program itself
};

// A desktop whose windows are listed in Z order, topmost first.
class FakeDesktop : public WindowService {
public:
    std::vector<FakeWindow> windows;
    int enumerations = 0;
    int dpiQueries = 0;
    int ownQueries = 0;

    void ListTopLevel(const std::function<bool(WindowHandle)>& visit) override
    {
        ++enumerations;
        for (const FakeWindow& w : windows) {
            if (!visit(w.handle)) {
                return;
            }
        }
    }
    bool IsAlive(WindowHandle h) override { return Find(h) != nullptr; }
    bool IsShown(WindowHandle h) override { return Find(h) && Find(h)->shown; }
    std::string ClassName(WindowHandle h) override { return Find(h) ? Find(h)->className : ""; }
    std::string Title(WindowHandle h) override { return Find(h) ? Find(h)->title : ""; }
    WindowRect OuterRect(WindowHandle h) override { return Find(h) ? Find(h)->rect : WindowRect{}; }
    bool IsOwn(WindowHandle h) override
    {
        ++ownQueries;
        return Find(h) && Find(h)->own;
    }
    WindowDpi Dpi(WindowHandle h) override
    {
        ++dpiQueries;
        return Find(h) ? Find(h)->dpi : WindowDpi{};
    }

    FakeWindow* Find(WindowHandle h)
    {
        auto it = std::find_if(windows.begin(), windows.end(),
                               [h](const FakeWindow& w) { return w.handle == h; });
        return it == windows.end() ? nullptr : &*it;
    }
    void Close(WindowHandle h)
    {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [h](const FakeWindow& w) { return w.handle == h; }),
                      windows.end());
    }
};


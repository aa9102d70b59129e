// Test helper for the online configuration: looks at and answers the upgrade notice of the
// running program, and closes its main window as the close box would.
//   online-probe upgrade-dialog         prints the texts of the notice (1171), the address
//                                       (1144) and the link (1170), one per line (GBK)
//   online-probe upgrade-link           clicks the link (1170)
//   online-probe upgrade-answer KEY     KEY: ok (clicks "确认"), esc (Escape), close (close box)
//   online-probe close-main             closes the main window
// Exit code 0 on success, 2 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/driver/assistant_windows_win32.h"

namespace {

constexpr char kUpgradeCaption[] = "升级提示";

// The upgrade notice: a dialog of the program, owned by its main window, with its caption.
HWND FindUpgradeDialog()
{
    HWND main = FindAssistantMainWindow();
    HWND dialog = main != nullptr ? FindOwnedMessageBox(main) : nullptr;
    return dialog != nullptr && ReadWindowText(dialog) == kUpgradeCaption ? dialog : nullptr;
}

int Fail(const char* why)
{
    std::fprintf(stderr, "online-probe: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Fail("usage: online-probe upgrade-dialog | upgrade-link | upgrade-answer ok|esc|close | close-main");
    const std::string command = argv[1];
    if (command == "close-main") {
        HWND main = FindAssistantMainWindow();
        if (main == nullptr) return Fail("the program is not running");
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    HWND dialog = FindUpgradeDialog();
    if (dialog == nullptr) return Fail("no upgrade notice");
    if (command == "upgrade-dialog") {
        for (int id : {1171, 1144, 1170}) {
            std::string text = ReadWindowText(GetDlgItem(dialog, id));
            std::printf("%s\n", text.c_str());
        }
        std::printf("owner=%d\n", GetWindow(dialog, GW_OWNER) == FindAssistantMainWindow() ? 1 : 0);
        return 0;
    }
    if (command == "upgrade-link") {
        HWND link = GetDlgItem(dialog, 1170);
        PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        return 0;
    }
    if (command == "upgrade-answer" && argc >= 3) {
        const std::string key = argv[2];
        if (key == "ok") {
            PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        } else if (key == "esc") {
            // Through the dialog's own message loop, as a key press would come.
            PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (key == "close") {
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            return Fail("unknown key");
        }
        return 0;
    }
    return Fail("unknown command");
}

// CHyperLinkStatic on a plain static control: attach and detach rules, length limits of
// SetLink, and what a click opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/hyperlink_static_win32.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

// The static's own window text is an address. When no link has been set, a click falls back to
// that text as the target.
class HyperlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 100, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        m_static = CreateWindowExA(0, "STATIC", "http://window.example/text", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, m_parent,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_static, nullptr);
    }
    void TearDown() override { DestroyWindow(m_parent); }
    // Down and up are sent directly with lParam 0, so the click happens at the client origin
    // without any real mouse input.
    void Click()
    {
        SendMessageA(m_static, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(m_static, WM_LBUTTONUP, 0, 0);
    }

    HWND m_parent = nullptr;
    HWND m_static = nullptr;
};

TEST_F(HyperlinkTest, AttachAndDetachRules)
{
    CHyperLinkStatic link;
    // Before any attach, Attach(nullptr) fails and Detach returns null rather than a stale handle.
    EXPECT_FALSE(link.Attach(nullptr));
    EXPECT_EQ(link.Detach(), nullptr);
    ASSERT_TRUE(link.Attach(m_static));
    EXPECT_FALSE(link.Attach(m_static)) << "a second attachment is refused";
    // Attaching adds SS_NOTIFY, stores the object pointer in GWLP_USERDATA and gives the link an
    // underlined font. Detach must undo the pointer and the procedure, and empty the text and
    // address.
    EXPECT_NE(GetWindowLongPtrA(m_static, GWL_STYLE) & SS_NOTIFY, 0);
    EXPECT_EQ(GetWindowLongPtrA(m_static, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&link));
    LOGFONTA font{};
    GetObjectA(link.m_hFont, sizeof font, &font);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_TRUE(link.SetLink("text", "http://t.example/", FALSE));
    EXPECT_EQ(link.Detach(), m_static);
    EXPECT_EQ(link.m_hWnd, nullptr);
    EXPECT_STREQ(link.m_szText, "");
    EXPECT_STREQ(link.m_szUrl, "");
    EXPECT_EQ(GetWindowLongPtrA(m_static, GWLP_USERDATA), 0);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(m_static, GWLP_WNDPROC)), link.m_pfnOldWndProc);
}

TEST_F(HyperlinkTest, TooLongLinkLeavesTheWindowTextAsTarget)
{
    ShellRecorder shell;
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Attach(m_static));
    const std::string text320(320, 'x'), url1024(1024, 'u');
    // Both oversize calls return FALSE and leave m_szUrl empty. A click therefore opens the window
    // text: first as a plain call, then as the second, quoted form of the command.
    EXPECT_FALSE(link.SetLink(text320.c_str(), "http://t.example/", TRUE));
    EXPECT_FALSE(link.SetLink("t", url1024.c_str(), TRUE));
    EXPECT_STREQ(link.m_szUrl, "");
    Click();
    const std::vector<std::string> own = {"http://window.example/text", "iexplore.exe | \"http://window.example/text\""};
    EXPECT_EQ(shell.Calls(), own);
}

TEST_F(HyperlinkTest, MailLinkOpensOnceAndDoubleClickIsIgnored)
{
    ShellRecorder shell;
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Attach(m_static));
    ASSERT_TRUE(link.SetLink("me@example.org", "mailto:me@example.org", TRUE));
    // Neither a double-click nor a button-up without a preceding press on the link opens anything.
    SendMessageA(m_static, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    SendMessageA(m_static, WM_LBUTTONUP, 0, 0);  // no press on the link before: nothing
    EXPECT_TRUE(shell.Calls().empty());
    Click();
    const std::vector<std::string> once = {"mailto:me@example.org"};
    // A mail link is opened once only, without the second quoted browser call that web addresses
    // get.
    EXPECT_EQ(shell.Calls(), once);
}

TEST_F(HyperlinkTest, DestroyingTheControlDetaches)
{
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Attach(m_static));
    // Destroying the static detaches the object on its own and releases its font handle, so the
    // same object can attach to a new window.
    DestroyWindow(m_static);
    EXPECT_EQ(link.m_hWnd, nullptr);
    EXPECT_EQ(link.m_hFont, nullptr);
    m_static = CreateWindowExA(0, "STATIC", "again", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, m_parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    EXPECT_TRUE(link.Attach(m_static)) << "the same object attaches again";
}

TEST_F(HyperlinkTest, LosingTheCaptureClearsOnlyTheHover)
{
    CHyperLinkStatic link;
    ASSERT_TRUE(link.Attach(m_static));
    RECT rect;
    GetWindowRect(m_static, &rect);
    // The cursor is placed inside the control before the move message, because hover is decided
    // from where the cursor really is.
    SetCursorPos(rect.left + 5, rect.top + 5);
    SendMessageA(m_static, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(link.m_bHover, 1);
    EXPECT_EQ(GetCapture(), m_static);
    SendMessageA(m_static, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Losing capture clears the hover flag but keeps m_bDown. A later release can still be matched
    // with the earlier press.
    ReleaseCapture();
    EXPECT_EQ(link.m_bHover, 0);
    EXPECT_EQ(link.m_bDown, 1);
}

}  // namespace

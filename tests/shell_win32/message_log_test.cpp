// The message log on a real rich-edit control: appends from any thread, trimming, context
// menu, and the guard for a missing or destroyed control.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "res/resource.h"
#include "shell/robot_list_dlg_win32.h"
#include "tests/shell_win32/ui_helpers.h"

namespace {

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShellControls();
        ASSERT_TRUE(m_dialog.Create(nullptr));
        // m_log is the rich-edit handle of the modeless main window that each test builds fresh.
        m_log = m_dialog.m_log.m_hWnd;
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves, so TearDown only destroys one that is still
        // there.
        if (m_dialog.m_hWnd != nullptr) {
            m_dialog.DestroyWindow();
        }
    }
    std::string LogText() const { return WindowText(m_log); }
    CHARRANGE Selection() const
    {
        CHARRANGE range{};
        SendMessageA(m_log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        return range;
    }

    CRobotListDlg m_dialog;
    HWND m_log = nullptr;
};

TEST_F(MessageLogTest, AppendShowsTheTextWithTheCaretAtTheEndAndLogsIt)
{
    TestLogFile file;
    PutEditStatus("abc\r\n");
    EXPECT_EQ(LogText().substr(0, 3), "abc");
    // The control must hold only the appended text. Line ends may come back in the control's own
    // form, so the test checks characters, not an exact string.
    EXPECT_EQ(LogText().find_first_not_of("abc\r\n"), std::string::npos) << LogText();
    const CHARRANGE caret = Selection();
    // An empty selection at the full text length means the caret was moved to the end after the
    // append.
    EXPECT_EQ(caret.cpMin, caret.cpMax);
    EXPECT_EQ(caret.cpMin, GetWindowTextLengthA(m_log));
    PutEditStatusFmt("%s=%d\r\n", "n", 42);
    EXPECT_NE(LogText().find("n=42"), std::string::npos);
    const std::vector<std::string> expected = {"abc\r\n", "n=42\r\n"};
    // Each append also becomes one record in the log file, with the formatted call writing its
    // expanded text.
    EXPECT_EQ(file.Records(), expected);
}

TEST_F(MessageLogTest, TrimmingRemovesTheOldestThirdPastTheMargin)
{
    struct Case {
        int length;
        int removed;
    };
    for (const Case& c : {Case{31767, 0}, Case{31768, 10589}}) {
        std::string text;
        // The text is built from a repeating alphabet so that a removed prefix shows in the
        // result.
        for (int i = 0; static_cast<int>(text.size()) < c.length; ++i) {
            text += static_cast<char>('a' + i % 26);
        }
        SetWindowTextA(m_log, text.c_str());
        ASSERT_EQ(GetWindowTextLengthA(m_log), c.length);
        PutEditStatus("XYZ");
        // The trim decision uses the length before the append: 31767 keeps everything, while 31768
        // first drops its oldest 10589 characters and then adds "XYZ".
        EXPECT_EQ(LogText(), text.substr(static_cast<std::size_t>(c.removed)) + "XYZ") << c.length;
    }
}

TEST_F(MessageLogTest, WorkerAppendWaitsForTheBusyInterfaceThread)
{
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        PutEditStatus("from worker\r\n");
        returned = true;
    });
    // While this thread sleeps without pumping, the worker's append does not return, so the append
    // has to be done by the thread that owns the control.
    Sleep(400);  // the interface thread is busy and does not pump
    EXPECT_FALSE(returned.load()) << "the append is carried out on the interface thread";
    // Pumping lets the waiting append through, and the worker then finishes within the 5 s limit.
    EXPECT_TRUE(PumpUntil([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_NE(LogText().find("from worker"), std::string::npos);
}

TEST_F(MessageLogTest, AppendsFromSeveralThreadsStayWhole)
{
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([t, &done] {
            for (int i = 0; i < 50; ++i) {
                // 150 pieces of 8 characters each make about 1200 characters, far below the trim
                // threshold, so no piece can be lost to trimming.
                PutEditStatusFmt("<t%d-%03d>", t, i);
            }
            ++done;
        });
    }
    // The main thread must pump while the workers run, because each of their appends waits on this
    // thread.
    EXPECT_TRUE(PumpUntil([&] { return done.load() == 3; }, 20000));
    for (std::thread& worker : workers) {
        worker.join();
    }
    const std::string text = LogText();
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 50; ++i) {
            char piece[16];
            std::snprintf(piece, sizeof piece, "<t%d-%03d>", t, i);
            // Each tagged piece must appear whole, which shows the appends from different threads
            // never interleave inside one piece.
            EXPECT_NE(text.find(piece), std::string::npos) << piece;
        }
    }
}

TEST_F(MessageLogTest, ColouredAppend)
{
    PutEditStatus("plain ");
    PutEditStatusColor("red text\r\n", RGB(255, 0, 0));
    const int start = static_cast<int>(LogText().find("red"));
    // One character inside "red" is selected, so the format read back belongs to the coloured run
    // alone.
    CHARRANGE range{start + 1, start + 2};
    SendMessageA(m_log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    SendMessageA(m_log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(format.dwEffects & (CFE_AUTOCOLOR | CFE_STRIKEOUT), 0u);
}

TEST_F(MessageLogTest, ClearScreenEmptiesTheControlButNotTheLogFile)
{
    TestLogFile file;
    PutEditStatus("first\r\n");
    // Menu commands reach the control as WM_COMMAND with its own item ids.
    SendMessageA(m_log, WM_COMMAND, CMyRichEditCtrl::kClearScreen, 0);
    EXPECT_EQ(GetWindowTextLengthA(m_log), 0);
    PutEditStatus("second");
    EXPECT_EQ(LogText(), "second");
    const std::vector<std::string> expected = {"first\r\n", "second"};
    // Clearing the control leaves the file untouched, so both appends stay recorded.
    EXPECT_EQ(file.Records(), expected);
    SendMessageA(m_log, WM_COMMAND, CMyRichEditCtrl::kSelectAll, 0);
    EXPECT_EQ(Selection().cpMin, 0);
    EXPECT_GE(Selection().cpMax, 6) << "everything selected (the control may count its final mark)";
}

// A menu item counts as greyed when its state has MF_GRAYED.
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

TEST_F(MessageLogTest, ContextMenuGreying)
{
    PutEditStatus("some text\r\n");
    CMyRichEditCtrl& log = m_dialog.m_log;
    struct Case {
        bool selection;
        bool copyGreyed;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        log.SetSel(0, c.selection ? 4 : 0);
        HMENU menu = log.BuildContextMenu();
        // The menu always has 9 items. Copy depends on the selection, and the editing items depend
        // on the read-only state.
        EXPECT_EQ(GetMenuItemCount(menu), 9);
        EXPECT_EQ(Greyed(menu, CMyRichEditCtrl::kCopy), c.copyGreyed);
        for (UINT id : {CMyRichEditCtrl::kUndo, CMyRichEditCtrl::kCut, CMyRichEditCtrl::kPaste,
                        CMyRichEditCtrl::kDelete}) {
            EXPECT_TRUE(Greyed(menu, id)) << id << " on the read-only log";
        }
        EXPECT_FALSE(Greyed(menu, CMyRichEditCtrl::kSelectAll));
        EXPECT_FALSE(Greyed(menu, CMyRichEditCtrl::kClearScreen));
        char text[32] = {};
        GetMenuStringA(menu, CMyRichEditCtrl::kPaste, text, sizeof text, MF_BYCOMMAND);
        // The label is checked exactly as the menu builds it, including the trailing space.
        EXPECT_STREQ(text, "粘帖(&P) ");
        DestroyMenu(menu);
    }
    // A writable log with a selection offers cut, paste and delete.
    log.SetReadOnly(FALSE);
    log.SetSel(0, 4);
    HMENU menu = log.BuildContextMenu();
    EXPECT_FALSE(Greyed(menu, CMyRichEditCtrl::kCut));
    EXPECT_FALSE(Greyed(menu, CMyRichEditCtrl::kPaste));
    EXPECT_FALSE(Greyed(menu, CMyRichEditCtrl::kDelete));
    DestroyMenu(menu);
    log.SetReadOnly(TRUE);
}

TEST_F(MessageLogTest, RightClickShowsTheMenu)
{
    PutEditStatus("some text\r\n");
    m_dialog.m_log.SetSel(0, 4);
    std::atomic<int> copyState{-1};
    std::atomic<int> items{-1};
    // The popup menu runs its own modal loop, so a second thread finds the menu window, reads its
    // menu through MN_GETHMENU and closes it with Esc. It gives up after 200 tries of 25 ms.
    std::thread watcher([&] {
        for (int i = 0; i < 200; ++i) {
            const HWND popup = FindWindowA("#32768", nullptr);
            if (popup != nullptr && IsWindowVisible(popup)) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
                if (menu != nullptr) {
                    items = GetMenuItemCount(menu);
                    copyState = static_cast<int>(GetMenuState(menu, CMyRichEditCtrl::kCopy, MF_BYCOMMAND));
                }
                PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
                return;
            }
            Sleep(25);
        }
    });
    // SendMessageA returns only after the watcher's Esc has closed the menu, so the counts are
    // ready once the thread is joined.
    SendMessageA(m_log, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));  // returns when the menu closes
    watcher.join();
    EXPECT_EQ(items.load(), 9);
    EXPECT_EQ(copyState.load() & MF_GRAYED, 0) << "copy is offered for a selection";
}

TEST(MessageLogGuard, NoControlOnlyReachesTheLogFile)
{
    TestLogFile file;
    // With no control set, each append still reaches the file, followed by the failure record.
    // Plain and coloured appends behave the same way.
    SetMessageLog(nullptr);
    PutEditStatus("early\r\n");
    PutEditStatusColor("early red\r\n", RGB(255, 0, 0));
    const std::vector<std::string> expected = {"early\r\n", "PutEditStatus 异常\r\n", "early red\r\n",
                                               "PutEditStatus 异常\r\n"};
    EXPECT_EQ(file.Records(), expected);
}

TEST(MessageLogGuard, LateAppendFromAnotherThreadAfterTheWindowIsGone)
{
    LoadShellControls();
    TestLogFile file;
    {
        CRobotListDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.DestroyWindow();
    }  // the object is gone too
    // The append comes from another thread after both the window and the dialog object are gone,
    // and it must end in the file only.
    std::thread late([] { PutEditStatusFmt("late %d\r\n", 1); });
    late.join();
    std::vector<std::string> records = file.Records();
    ASSERT_GE(records.size(), 2u);
    // Only the last two records are compared, because the destroyed window's exit record comes
    // before them.
    records.erase(records.begin(), records.end() - 2);  // before them: the exit's page-list record
    const std::vector<std::string> expected = {"late 1\r\n", "PutEditStatus 异常\r\n"};
    EXPECT_EQ(records, expected);
}

TEST(MessageLogGuard, OverlongFormattedTextIsCut)
{
    TestLogFile file;
    SetMessageLog(nullptr);
    const std::string huge(400000, 'z');
    PutEditStatusFmt("%s", huge.c_str());
    const std::vector<std::string> records = file.Records();
    ASSERT_EQ(records.size(), 2u);
    // The 400000-byte text is cut to its first 307199 bytes. The second record is the failure
    // record, because no control is set.
    EXPECT_EQ(records[0], huge.substr(0, 307199));
}

}  // namespace

/*
 * Shows the guide settings in a modal dialog and writes back what the player chose. Each list's
 * names array has a value array of the same length, in the same order. OnInitDialog turns each
 * stored value into a list index with IndexOf and fills the list with FillList. OnOK maps each
 * selection back to its value with Chosen. RunSettingsDialog starts the dialog from the profile's
 * guide settings and saves and applies the result only on OK with a real change.
 */
#include "shell/settings_dlg_win32.h"

#include <iterator>

#include "profile/soft_profile.h"
#include "res/resource.h"
#include "shell/message_log_win32.h"

namespace {

// These keep each names array and its value array the same length, so an index that is valid in
// one list is valid in the other.
static_assert(std::size(kGuideSchemes) == std::size(kSchemeNames));
static_assert(std::size(kGuideLineWidths) == std::size(kLineWidthNames));
static_assert(std::size(kPlayerLevels) == std::size(kLevelNames));
static_assert(std::size(kBallsChoices) == std::size(kBallsNames));

template <typename T, std::size_t N>
int IndexOf(const T (&order)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (order[i] == value) return static_cast<int>(i);
    }
    // A value missing from the table selects the first entry. OK then writes the first value back,
    // even if the player touched nothing in that list.
    return 0;
}

template <std::size_t N>
void FillList(HWND list, const char* const (&names)[N], int selected)
{
    for (const char* name : names) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The list's entry in `order`; the first when nothing is selected.
template <typename T, std::size_t N>
T Chosen(HWND list, const T (&order)[N])
{
    const LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns CB_ERR (-1) when nothing is selected. That index, and any index past N,
    // falls back to order[0].
    return index >= 0 && static_cast<std::size_t>(index) < N ? order[index] : order[0];
}

}  // namespace

CSettingsDlg::CSettingsDlg(const GuideSettings& settings) : CDialog(IDD_SETTINGS), m_settings(settings) {}

BOOL CSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList(GetDlgItem(IDC_SCHEME), kSchemeNames, IndexOf(kGuideSchemes, m_settings.scheme));
    FillList(GetDlgItem(IDC_LINE_WIDTH), kLineWidthNames, IndexOf(kGuideLineWidths, m_settings.lineWidth));
    CheckDlgButton(m_hWnd, IDC_CLICK_THROUGH, m_settings.clickThrough ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_SHAPE_LOCK, m_settings.shapeLock ? BST_CHECKED : BST_UNCHECKED);
    FillList(GetDlgItem(IDC_LEVEL), kLevelNames, IndexOf(kPlayerLevels, m_settings.level));
    FillList(GetDlgItem(IDC_BALLS), kBallsNames, IndexOf(kBallsChoices, m_settings.balls));
    return TRUE;  // the focus on the first control of the tab order, the scheme's list
}

void CSettingsDlg::OnOK()
{
    m_settings.scheme = Chosen(GetDlgItem(IDC_SCHEME), kGuideSchemes);
    m_settings.lineWidth = Chosen(GetDlgItem(IDC_LINE_WIDTH), kGuideLineWidths);
    m_settings.clickThrough = IsDlgButtonChecked(m_hWnd, IDC_CLICK_THROUGH) == BST_CHECKED;
    m_settings.shapeLock = IsDlgButtonChecked(m_hWnd, IDC_SHAPE_LOCK) == BST_CHECKED;
    m_settings.level = Chosen(GetDlgItem(IDC_LEVEL), kPlayerLevels);
    m_settings.balls = Chosen(GetDlgItem(IDC_BALLS), kBallsChoices);
    CDialog::OnOK();
}

bool RunSettingsDialog(HWND owner, void (*apply)())
{
    CSettingsDlg dialog(g_softProfile.m_guide);
    // Cancel, or OK with settings equal to the stored ones, returns false without saving or
    // calling apply.
    if (dialog.DoModal(owner) != IDOK || dialog.m_settings == g_softProfile.m_guide) return false;
    // A failed save only logs a message: apply still runs and the function still returns true.
    if (!g_softProfile.SaveGuideSettings(dialog.m_settings)) PutEditStatus(kMsgGuideSettingsNotSaved);
    if (apply != nullptr) apply();
    return true;
}

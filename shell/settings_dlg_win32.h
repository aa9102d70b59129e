#pragma once
// The settings window (设置…, from the main window's menu): the guide's colour scheme, its line
// width, click-through, 形状锁定 (the lock by shape where the designed lock finds no ball;
// off, the designed lock alone) and, for the best shots of 进阶辅助, the player's level and the
// balls the player may hit, chosen with the mouse or the keyboard (Tab, the arrow keys,
// Space; Enter takes the choice, Esc leaves everything as it was).
#include "profile/guide_settings.h"
#include "shell/dialog_win32.h"

// The entries of the lists, in their order.
inline constexpr const char* kSchemeNames[] = {"标准", "高对比", "色盲友好"};
inline constexpr const char* kLineWidthNames[] = {"1", "2", "3", "随显示缩放"};
inline constexpr const char* kLevelNames[] = {"新手", "熟练", "高手"};
inline constexpr const char* kBallsNames[] = {"全部", "全色", "花色", "九球", "斯诺克·红球", "斯诺克·彩球"};

inline constexpr char kMenuSettings[] = "设置…";
inline constexpr char kMsgGuideSettingsNotSaved[] = "设置无法写入 qv.ini，只在本次运行中有效\r\n";

class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(const GuideSettings& settings);

    // What the window shows at its start; after Enter or 确定, what the player chose.
    GuideSettings m_settings;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;  // Enter as well: unlike the main window, this one ends on Enter and Esc
};

// The settings window over the main window: on 确定 with a changed choice, the choice is
// saved to qv.ini and handed to `apply` (may be null). True when the settings changed.
bool RunSettingsDialog(HWND owner, void (*apply)());

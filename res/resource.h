#pragma once
// Identifiers of the program's resources and of the controls in its dialog templates.
// Shared by the resource script and the code (plain numbers, no Windows headers needed).

#define IDD_ABOUT 100
#define IDD_MAIN 140
#define IDD_PANEL 175
#define IDD_OVERLAY 193
#define IDD_UPGRADE 264
#define IDD_SETTINGS 301
#define IDR_MAIN_MENU 263
#define IDI_APP 133

// The single-instance marker: a window property of this name, value 1, on the main window.
#define STARDUST_INSTANCE_PROPERTY "qvkorv"

// Main window (140)
#define IDC_PANEL_FRAME 1043
#define IDC_ROBOT_STATUS 1047
#define IDC_FOCUS_EDIT 1001
#define IDC_MESSAGE_LOG 1028
#define IDM_ABOUT 32794
// Added to the menu at run time, after the About item.
#define IDM_SETTINGS 32795

// About box (100)
#define IDC_ABOUT_NAME 1104
#define IDC_ABOUT_RIGHTS 1167
#define IDC_ABOUT_EMAIL 1169
#define IDC_ABOUT_HOMEPAGE 1168

// Control panel (175)
#define IDC_SLIDER 1014
#define IDC_SPEED_LABEL 1033
#define IDC_START 1044
#define IDC_STOP 1045
#define IDC_AIM_LABEL 1137
#define IDC_MOUSE_LABEL 1138
#define IDC_TOPMOST 1139
#define IDC_HIDE_LINES 1161
#define IDC_PLANNER 1162

// Upgrade notice (264)
#define IDC_UPGRADE_ADDRESS 1144
#define IDC_UPGRADE_NOTICE 1171
#define IDC_UPGRADE_LINK 1170

// Settings of the guide (301)
#define IDC_SCHEME 1201
#define IDC_LINE_WIDTH 1202
#define IDC_CLICK_THROUGH 1203
#define IDC_SHAPE_LOCK 1204
#define IDC_LEVEL 1205
#define IDC_BALLS 1206

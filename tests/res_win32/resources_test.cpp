// The resources linked into an executable: templates, menu, icon sizes, version and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"

namespace {

HMODULE Self() { return GetModuleHandleA(nullptr); }

std::string ResourceBytes(LPCSTR type, LPCSTR name)
{
    HRSRC found = FindResourceA(Self(), name, type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(Self(), found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(Self(), found));
}

TEST(Resources, TemplatesMenuAndIconArePresent)
{
    for (int id : {IDD_ABOUT, IDD_MAIN, IDD_PANEL, IDD_OVERLAY, IDD_UPGRADE}) {
        EXPECT_NE(FindResourceA(Self(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */), nullptr)
            << "dialog " << id;
    }
    HMENU menu = LoadMenuA(Self(), MAKEINTRESOURCEA(IDR_MAIN_MENU));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(IDM_ABOUT));
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr) << "a command directly on the menu bar";
    char text[32] = {};
    GetMenuStringA(menu, IDM_ABOUT, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "关于");
    DestroyMenu(menu);
}

TEST(Resources, IconHasSeveralSizes)
{
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageA(Self(), MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // Each size is an image of its own in the group, not one image scaled.
    const std::string group = ResourceBytes(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEA(IDI_APP));
    ASSERT_GE(group.size(), 6u);
    EXPECT_GE(static_cast<unsigned char>(group[4]), 5);
}

TEST(Resources, ManifestAsksForCommonControlsOsListAndPerMonitorDpi)
{
    const std::string manifest = ResourceBytes(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, MAKEINTRESOURCEA(1));
    ASSERT_FALSE(manifest.empty());
    for (const char* needle :
         {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "true/pm", "PerMonitorV2"}) {
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    }
}

TEST(Resources, VersionResource)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(52, 3));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(52, 3));
    struct Value {
        const char* key;
        const char* expected;
    };
    for (const Value& value : {Value{"ProductName", "星尘助手"}, Value{"CompanyName", "翠岭软件工作室"},
                               Value{"ProductVersion", "3.52"}}) {
        char* text = nullptr;
        const std::string query = std::string("\\StringFileInfo\\080404b0\\") + value.key;
        ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << value.key;
        EXPECT_STREQ(text, value.expected) << value.key;
    }
}

}  // namespace

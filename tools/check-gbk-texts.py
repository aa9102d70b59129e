#!/usr/bin/env python3
"""Checks that user-visible texts are stored as GBK (code page 936) in the built binaries.

Usage: check-gbk-texts.py BUILD_DIR
Each row names a binary of the build and texts (written here in UTF-8) that must appear in
it as GBK bytes; a text found only as UTF-8 means a source was compiled with the wrong
execution character set.
"""
import pathlib
import sys

# binary (relative to the build directory) -> texts it must contain
EXPECTED = {
    "app/stardust.exe": [
        "星尘助手",                                         # product name
        "翠岭软件工作室",                                   # studio
        "zoviv没有启动",                                    # status label, no robot
        "PutEditStatus 异常\r\n",                          # message log guard
        "版权所有 (C) %d %s",                               # About box rights line
        "清除屏幕(&Q)",                                     # log context menu
        "-:请不要最小化桌球\r\n",                           # vision loop
        "瞄准点的屏幕坐标：X%d Y%d",                        # overlay label
        "注册 Alt+D 失败\r\n",                              # overlay hotkeys
        "没有锁定目标球，请锁定目标球再瞄准!\r\n",          # hotkey placement
        "%2.1f秒识别一次\n",                                # control panel slider
        "启动失败!!\n运行需要系统颜色质量必须为32位!\n请你设置你的系统颜色质量为32位!!",  # start check
        "瞄准点：X%d Y%d",                                  # shot planner, aim label
        "切角 ",                                            # shot planner, cut label
        "无母球",                                           # shot planner, no cue ball
        "跟\0\0定\0\0缩",                                  # shot planner, strokes that scratch (char[3][4])
        "设置…",                                           # main window menu, settings
        "色盲友好",                                         # settings window, colour scheme
        "随显示缩放",                                       # settings window, line width
        "设置无法写入 qv.ini，只在本次运行中有效\r\n",     # settings window, save failed
        "qv.ini 的 [guide] %s=%s 无效，已改用默认值 %s\r\n",  # settings read at start
    ],
    "tools/analyser/stardust-analyse.exe": [
        "星尘助手",                                         # product name
        "-:请打开QQ桌球游戏窗口，并将背景设置成绿色\r\n",   # table vision
        "-:锁定%d,%d,%d,%d目标球\r\n",                      # table vision, lock line
        "瞄准点的屏幕坐标：X%d Y%d",                        # guide drawing
        "瞄准点的屏幕坐标：无",                             # guide drawing
    ],
}


def main() -> int:
    build = pathlib.Path(sys.argv[1])
    failures = 0
    for binary, texts in EXPECTED.items():
        path = build / binary
        if not path.is_file():
            print(f"missing binary: {path}")
            failures += 1
            continue
        data = path.read_bytes()
        for text in texts:
            gbk = text.encode("gbk")
            if gbk in data:
                print(f"ok   {binary}: {text!r}")
            else:
                where = " (found as UTF-8)" if text.encode("utf-8") in data else ""
                print(f"FAIL {binary}: {text!r} not stored as GBK{where}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

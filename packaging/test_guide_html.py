#!/usr/bin/env python3
"""Tests of guide_html.py: the markdown the guide uses becomes the expected HTML, the pictures
become files beside the page, and the real guide makes a whole page."""
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import guide_html  # noqa: E402


def png(width, height):
    """A valid PNG of that size (one grey pixel row repeated), small enough for a test."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


VALUES = '#define STARDUST_VERSION_TEXT "3.52"\n#define STARDUST_VERSION_MAJOR 3\n' \
         '#define STARDUST_CONFIG_URL "http://config.test/kr/qv/CONFIG.xml"\n' \
         '#define STARDUST_MIRROR1_URL "http://m1.test/kr/qv/CONFIG.xml"\n' \
         '#define STARDUST_MIRROR2_URL "http://m2.test/kr/qv/CONFIG.xml"\n' \
         '#define STARDUST_MIRROR3_URL "http://m3.test/kr/qv/CONFIG.xml"\n' \
         '#define STARDUST_CONTACT_EMAIL "someone@mail.test"\n#define STARDUST_HOME_HOST "www.test"\n'


class ConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.base = pathlib.Path(self.dir.name)
        (self.base / "a.png").write_bytes(png(3, 2))
        (self.base / "wide.png").write_bytes(png(600, 4))
        (self.base / "tall.png").write_bytes(png(190, 9))

    def tearDown(self):
        self.dir.cleanup()

    def html(self, markdown, values=None):
        page = guide_html.Page(self.base, values)
        return "\n".join(guide_html.convert(markdown.split("\n"), self.base, page))

    def test_blocks(self):
        cases = [
            ("# 标题", '<h1 id="标题">标题</h1>'),
            ("## 热键 ALT+D", '<h2 id="热键-altd">热键 ALT+D</h2>'),
            ("## 设置文件 `qv.ini`", '<h2 id="设置文件-qvini">设置文件 <code>qv.ini</code></h2>'),
            ("第一行\n第二行", "<p>第一行第二行</p>"),
            ("word one\nword two", "<p>word one word two</p>"),
            ("- 甲\n- 乙", "<ul><li>甲</li><li>乙</li></ul>"),
            ("- 很长的\n  一项", "<ul><li>很长的一项</li></ul>"),
            ("1. 一\n2. 二", "<ol><li>一</li><li>二</li></ol>"),
            ("| 键 | 作用 |\n|---|---|\n| `flog` | on |",
             '<table class="labels"><tr><th>键</th><th>作用</th></tr>'
             "<tr><td><code>flog</code></td><td>on</td></tr></table>"),
            ("| 状态行 | 处理 |\n|---|---|\n| -:请打开桌球游戏,窗口失效 | 重新打开 |",
             "<table><tr><th>状态行</th><th>处理</th></tr>"
             "<tr><td>-:请打开桌球游戏,窗口失效</td><td>重新打开</td></tr></table>"),
            ("**粗** <b>", "<p><b>粗</b> &lt;b&gt;</p>"),
            ("[主页](http://x.y/)", '<p><a href="http://x.y/">主页</a></p>'),
            ("见[网络](#网络与隐私)", '<p>见<a href="#网络与隐私">网络</a></p>'),
        ]
        for markdown, expected in cases:
            with self.subTest(markdown=markdown):
                self.assertEqual(self.html(markdown), expected)

    def test_picture_is_a_file_beside_the_page(self):
        page = guide_html.Page(self.base)
        out = "\n".join(guide_html.convert(["![图](a.png)"], self.base, page))
        self.assertEqual(out, '<p class="pictures"><img alt="图" src="guide-pictures/a.png" width="3" height="2"></p>')
        self.assertEqual(page.pictures, {"a.png": self.base / "a.png"})

    def test_pictures_side_by_side_the_widest_gives_way(self):
        out = self.html("![宽](wide.png) ![窄](tall.png)")
        # 190 px of the other picture and 8 px of room for each of the two.
        self.assertIn('src="guide-pictures/wide.png" width="600" height="4" '
                      'style="max-width:73%;max-width:calc(100% - 206px)"', out)
        self.assertIn('<img alt="窄" src="guide-pictures/tall.png" width="190" height="9">', out)
        self.assertTrue(out.startswith('<p class="pictures">'))

    def test_bad_pictures_are_errors(self):
        (self.base / "图.png").write_bytes(png(1, 1))
        (self.base / "broken.png").write_bytes(b"not a picture")
        for markdown in ("![图](missing.png)", "![图](../a.png)", "![图](图.png)", "![图](sub/a.png)",
                         "![图](broken.png)", "文字 ![图](missing.png)"):
            with self.subTest(markdown=markdown), self.assertRaises(SystemExit):
                self.html(markdown)

    def test_values_replace_placeholders(self):
        values = {"STARDUST_VERSION_TEXT": "3.52", "STARDUST_CONFIG_URL": "http://c.test/kr/qv/CONFIG.xml"}
        self.assertEqual(self.html("版本 `qv/@STARDUST_VERSION_TEXT@`，地址 @STARDUST_CONFIG_URL@", values),
                         "<p>版本 <code>qv/3.52</code>，地址 http://c.test/kr/qv/CONFIG.xml</p>")
        with self.assertRaises(SystemExit):
            self.html("@STARDUST_UNKNOWN@", values)
        # Without values (a look at the markdown alone) the placeholders stay; mail addresses are
        # no placeholders.
        self.assertEqual(self.html("@STARDUST_CONFIG_URL@ a@b.c"), "<p>@STARDUST_CONFIG_URL@ a@b.c</p>")

    def test_read_values_takes_the_texts_of_the_header(self):
        header = self.base / "build_values.h"
        header.write_text(VALUES, encoding="utf-8")
        values = guide_html.read_values(header)
        self.assertEqual(values["STARDUST_VERSION_TEXT"], "3.52")
        self.assertEqual(values["STARDUST_MIRROR3_URL"], "http://m3.test/kr/qv/CONFIG.xml")
        self.assertNotIn("STARDUST_VERSION_MAJOR", values)  # a number, not a text

    def write(self, markdown):
        guide = self.base / "guide.md"
        guide.write_text(markdown, encoding="utf-8")
        out = self.base / "out" / "page.html"
        out.parent.mkdir(exist_ok=True)
        return guide, out

    def test_links_and_ids_are_checked(self):
        for markdown in ("# 甲\n\n[乙](#乙)\n", "## 甲\n\n## 甲\n"):
            with self.subTest(markdown=markdown), self.assertRaises(SystemExit):
                guide_html.write_page(*self.write(markdown))
        guide_html.write_page(*self.write("# 甲\n\n[乙](#乙-丙)\n\n## 乙 丙\n"))

    def test_written_page_holds_exactly_its_pictures(self):
        guide, out = self.write("# 指南\n\n![图](a.png)\n")
        stale = out.parent / "guide-pictures" / "old.png"
        stale.parent.mkdir(parents=True)
        stale.write_bytes(png(1, 1))
        self.assertEqual(guide_html.write_page(guide, out), ["a.png"])
        self.assertEqual(sorted(p.name for p in (out.parent / "guide-pictures").iterdir()), ["a.png"])
        self.assertEqual((out.parent / "guide-pictures" / "a.png").read_bytes(), (self.base / "a.png").read_bytes())

    def test_an_option_is_never_taken_for_a_file_or_folder(self):
        # A run with --help once made a folder named so, and it was committed.
        with tempfile.TemporaryDirectory() as work:
            for script, args in (("guide_html.py", ["--help", "x.html"]), ("guide_html.py", ["g.md", "--help"]),
                                 ("guide_html.py", ["g.md", "x.html", "--values"]),
                                 ("test_guide_browser.py", ["--help"]),
                                 ("test_guide_browser.py", ["out", "--values"])):
                with self.subTest(script=script, args=args):
                    run = subprocess.run([sys.executable, str(HERE / script)] + args, cwd=work,
                                         capture_output=True, text=True)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn("usage:", run.stderr)
                    self.assertEqual(list(pathlib.Path(work).iterdir()), [])

    def test_page_of_the_real_guide(self):
        guide = HERE.parent / "docs" / "用户指南.md"
        with tempfile.TemporaryDirectory() as out:
            folder = pathlib.Path(out)
            (folder / "build_values.h").write_text(VALUES, encoding="utf-8")
            page = folder / "guide.html"
            subprocess.run([sys.executable, str(HERE / "guide_html.py"), str(guide), str(page),
                            "--values", str(folder / "build_values.h")], check=True)
            text = page.read_text(encoding="utf-8")
            sources = re.findall(r'<img [^>]*src="([^"]+)"', text)
            for src in sources:
                self.assertTrue((folder / src).is_file(), src)
            shipped = sorted(p.name for p in (folder / "guide-pictures").iterdir())
        markdown = guide.read_text(encoding="utf-8")
        self.assertEqual(len(sources), markdown.count("!["))
        self.assertEqual(sorted({s.split("/", 1)[1] for s in sources}), shipped)
        self.assertNotIn("](", text)
        self.assertNotIn("data:", text)
        self.assertIsNone(re.search(r"@[A-Z][A-Z0-9_]*@", text), "a placeholder left")
        self.assertIn("http://config.test/kr/qv/CONFIG.xml", text)
        self.assertIn("<title>星尘助手 用户指南</title>", text)
        # The contents list links every section.
        sections = re.findall(r'<h2 id="([^"]+)"', text)
        links = set(re.findall(r'<a href="#([^"]+)"', text))
        self.assertGreater(len(sections), 8)
        self.assertEqual([s for s in sections if s not in links and s != "目录"], [])


if __name__ == "__main__":
    unittest.main()

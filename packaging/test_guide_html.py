#!/usr/bin/env python3
"""Tests of guide_html.py: the markdown the guide uses becomes the expected HTML."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import guide_html  # noqa: E402

PNG = bytes.fromhex("89504e470d0a1a0a")  # enough for an embedded picture


class ConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.base = pathlib.Path(self.dir.name)
        (self.base / "a.png").write_bytes(PNG)

    def tearDown(self):
        self.dir.cleanup()

    def html(self, markdown):
        return "\n".join(guide_html.convert(markdown.split("\n"), self.base))

    def test_blocks(self):
        cases = [
            ("# 标题", "<h1>标题</h1>"),
            ("## 热键 ALT+D", "<h2>热键 ALT+D</h2>"),
            ("第一行\n第二行", "<p>第一行第二行</p>"),
            ("word one\nword two", "<p>word one word two</p>"),
            ("- 甲\n- 乙", "<ul><li>甲</li><li>乙</li></ul>"),
            ("- 很长的\n  一项", "<ul><li>很长的一项</li></ul>"),
            ("1. 一\n2. 二", "<ol><li>一</li><li>二</li></ol>"),
            ("| 键 | 作用 |\n|---|---|\n| `flog` | on |",
             "<table><tr><th>键</th><th>作用</th></tr><tr><td><code>flog</code></td><td>on</td></tr></table>"),
            ("**粗** <b>", "<p><b>粗</b> &lt;b&gt;</p>"),
            ("[主页](http://x.y/)", '<p><a href="http://x.y/">主页</a></p>'),
        ]
        for markdown, expected in cases:
            with self.subTest(markdown=markdown):
                self.assertEqual(self.html(markdown), expected)

    def test_image_is_embedded(self):
        out = self.html("![图](a.png)")
        self.assertIn('<img alt="图" src="data:image/png;base64,iVBORw0KGgo=">', out)

    def test_missing_image_is_an_error(self):
        with self.assertRaises(SystemExit):
            self.html("![图](missing.png)")

    def test_page_of_the_real_guide(self):
        guide = HERE.parent / "docs" / "用户指南.md"
        with tempfile.TemporaryDirectory() as out:
            page = pathlib.Path(out) / "guide.html"
            subprocess.run([sys.executable, str(HERE / "guide_html.py"), str(guide), str(page)], check=True)
            text = page.read_text(encoding="utf-8")
        images = guide.read_text(encoding="utf-8").count("![")
        self.assertEqual(text.count("<img "), images)
        self.assertNotIn("](", text.replace("base64,", ""))
        self.assertIn("<title>星尘助手 用户指南</title>", text)


if __name__ == "__main__":
    unittest.main()

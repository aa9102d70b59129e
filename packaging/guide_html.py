#!/usr/bin/env python3
"""Turns the user guide (UTF-8 markdown) into one self-contained HTML page for the package.

    guide_html.py GUIDE.md OUT.html

Understands what the guide uses: headings, paragraphs, bullet and numbered lists, tables,
images (embedded as data URLs, so the page needs no other file), `code`, **bold** and links.
A missing image is an error: the package must not ship a guide with broken pictures.
"""
import base64
import html
import mimetypes
import pathlib
import re
import sys


def inline(text, base):
    out = []
    pos = 0
    pattern = re.compile(r"!\[([^\]]*)\]\(([^)]+)\)|\[([^\]]+)\]\(([^)]+)\)|`([^`]+)`|\*\*([^*]+)\*\*")
    for m in pattern.finditer(text):
        out.append(html.escape(text[pos:m.start()]))
        if m.group(2) is not None:
            out.append(image(m.group(1), m.group(2), base))
        elif m.group(4) is not None:
            out.append(f'<a href="{html.escape(m.group(4))}">{html.escape(m.group(3))}</a>')
        elif m.group(5) is not None:
            out.append(f"<code>{html.escape(m.group(5))}</code>")
        else:
            out.append(f"<b>{html.escape(m.group(6))}</b>")
        pos = m.end()
    out.append(html.escape(text[pos:]))
    return "".join(out)


def image(alt, src, base):
    path = base / src
    if not path.is_file():
        raise SystemExit(f"guide_html: image {src} not found")
    kind = mimetypes.guess_type(path.name)[0] or "application/octet-stream"
    data = base64.b64encode(path.read_bytes()).decode("ascii")
    return f'<img alt="{html.escape(alt)}" src="data:{kind};base64,{data}">'


def join(text, more):
    """Joins wrapped source lines: Chinese text runs on without a blank, Latin words get one."""
    if not text or (ord(text[-1]) >= 0x2000 and ord(more[0]) >= 0x2000):
        return text + more
    return text + " " + more


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def convert(lines, base):
    body = []
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        if not line:
            i += 1
            continue
        heading = re.match(r"(#{1,4}) (.*)", line)
        if heading:
            level = len(heading.group(1))
            body.append(f"<h{level}>{inline(heading.group(2), base)}</h{level}>")
            i += 1
            continue
        if line.startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-| :]+\|$", lines[i + 1].strip()):
            rows = [cells(line)]
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            head = "".join(f"<th>{inline(c, base)}</th>" for c in rows[0])
            rest = "".join("<tr>" + "".join(f"<td>{inline(c, base)}</td>" for c in r) + "</tr>" for r in rows[1:])
            body.append(f"<table><tr>{head}</tr>{rest}</table>")
            continue
        item = re.match(r"(- |\d+\. )", line)
        if item:
            tag = "ul" if line.startswith("- ") else "ol"
            items = []
            while i < len(lines) and re.match(r"(- |\d+\. )", lines[i]):
                text = re.sub(r"^(- |\d+\. )", "", lines[i].rstrip())
                i += 1
                while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                    text = join(text, lines[i].strip())
                    i += 1
                items.append(f"<li>{inline(text, base)}</li>")
            body.append(f"<{tag}>{''.join(items)}</{tag}>")
            continue
        paragraph = line.strip()
        i += 1
        while i < len(lines) and lines[i].strip() and not re.match(r"(#|\||- |\d+\. )", lines[i]):
            paragraph = join(paragraph, lines[i].strip())
            i += 1
        body.append(f"<p>{inline(paragraph, base)}</p>")
    return body


STYLE = """body{font-family:"Microsoft YaHei","SimSun",sans-serif;max-width:52em;margin:1em auto;padding:0 1em;line-height:1.6}
table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}
img{max-width:100%;border:1px solid #ccc}code{background:#eee;padding:0 3px}"""


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: guide_html.py GUIDE.md OUT.html")
    source = pathlib.Path(sys.argv[1])
    lines = source.read_text(encoding="utf-8").splitlines()
    title = next((l[2:].strip() for l in lines if l.startswith("# ")), "用户指南")
    body = "\n".join(convert(lines, source.parent))
    page = (f'<!DOCTYPE html>\n<html lang="zh-CN"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f"<style>{STYLE}</style></head><body>\n{body}\n</body></html>\n")
    pathlib.Path(sys.argv[2]).write_text(page, encoding="utf-8", newline="\r\n")


if __name__ == "__main__":
    main()

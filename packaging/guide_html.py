#!/usr/bin/env python3
"""Turns the user guide (UTF-8 markdown) into one HTML page for the package, its pictures as
files in a folder beside it.

    guide_html.py GUIDE.md OUT.html [--values build_values.h]

Understands what the guide uses: headings (each gets an id, as markdown viewers make them, so
that [text](#id) links between sections work), paragraphs, bullet and numbered lists, tables,
images, `code`, **bold** and links. The pictures are copied into PICTURES_DIR beside OUT.html
and named by a relative address: some browsers refuse data URLs over 32 KB, and screenshots are
bigger than that. Several pictures alone in one paragraph stand side by side; the widest one
gives way, so that the others (a window with text) keep their natural size.
With --values, every @NAME@ in the text is replaced by the value that the build's header
defines for NAME (the program's version and addresses), and an unknown name is an error.
A missing picture, a picture name outside [A-Za-z0-9._-], two headings with one id and a link
to a section that does not exist are errors: the package must not ship a broken page.
"""
import html
import pathlib
import re
import shutil
import struct
import sys

PICTURES_DIR = "guide-pictures"
PICTURE_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]*\.(png|jpg|jpeg|gif)$")
PLACEHOLDER = re.compile(r"@([A-Z][A-Z0-9_]*)@")
# A table whose first column holds only labels this short keeps them on one line.
SHORT_LABEL = 10
# Room between pictures of one row, and their borders (see STYLE).
ROW_GAP = 8


class GuideError(SystemExit):
    def __init__(self, message):
        super().__init__("guide_html: " + message)


class Page:
    """What a conversion collects beside the HTML: pictures, section ids and in-page links."""

    def __init__(self, base, values=None):
        self.base = pathlib.Path(base)
        self.values = values
        self.pictures = {}  # name -> source path
        self.ids = set()
        self.links = []


def slug(text):
    """The id of a heading as markdown viewers make it: lower case, punctuation dropped,
    blanks turned into hyphens (Chinese characters stay)."""
    plain = re.sub(r"`|\*\*", "", text).strip().lower()
    return re.sub(r"[^\w\- ]", "", plain).replace(" ", "-")


def picture_size(path):
    """Width and height of a PNG, GIF or JPEG file; None when they cannot be read."""
    data = path.read_bytes()
    if data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) >= 24:
        return struct.unpack(">II", data[16:24])
    if data[:6] in (b"GIF87a", b"GIF89a") and len(data) >= 10:
        return struct.unpack("<HH", data[6:10])
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 9 < len(data) and data[i] == 0xFF:
            marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                height, width = struct.unpack(">HH", data[i + 5:i + 9])
                return width, height
            i += 2 + length
    return None


def substitute(text, page):
    if page.values is None:
        return text

    def value(m):
        if m.group(1) not in page.values:
            raise GuideError(f"no value for @{m.group(1)}@")
        return page.values[m.group(1)]
    return PLACEHOLDER.sub(value, text)


def inline(text, page):
    text = substitute(text, page)
    out = []
    pos = 0
    pattern = re.compile(r"!\[([^\]]*)\]\(([^)]+)\)|\[([^\]]+)\]\(([^)]+)\)|`([^`]+)`|\*\*([^*]+)\*\*")
    for m in pattern.finditer(text):
        out.append(html.escape(text[pos:m.start()]))
        if m.group(2) is not None:
            out.append(image(m.group(1), m.group(2), page)[0])
        elif m.group(4) is not None:
            target = m.group(4)
            if target.startswith("#"):
                page.links.append(target[1:])
            out.append(f'<a href="{html.escape(target)}">{inline(m.group(3), page)}</a>')
        elif m.group(5) is not None:
            out.append(f"<code>{html.escape(m.group(5))}</code>")
        else:
            out.append(f"<b>{html.escape(m.group(6))}</b>")
        pos = m.end()
    out.append(html.escape(text[pos:]))
    return "".join(out)


def image(alt, src, page, style=""):
    """The <img> of a picture and its natural size; the file is noted for copying."""
    if not PICTURE_NAME.match(src):
        raise GuideError(f"picture name {src!r}: only [A-Za-z0-9._-] beside the guide")
    path = page.base / src
    if not path.is_file():
        raise GuideError(f"image {src} not found")
    size = picture_size(path)
    if size is None:
        raise GuideError(f"image {src}: size unreadable")
    page.pictures[src] = path
    width, height = size
    attributes = f' style="{style}"' if style else ""
    return (f'<img alt="{html.escape(alt)}" src="{PICTURES_DIR}/{src}" width="{width}" height="{height}"'
            f"{attributes}>"), size


PICTURE_ONLY = re.compile(r"^(\s*!\[[^\]]*\]\([^)]+\))+\s*$")


def picture_row(paragraph, page):
    """A paragraph of pictures only. Side by side, the widest gives way to the others."""
    found = re.findall(r"!\[([^\]]*)\]\(([^)]+)\)", paragraph)
    sizes = []
    for alt, src in found:
        sizes.append(image(alt, src, page)[1])
    if len(found) == 1:
        return f'<p class="pictures">{image(found[0][0], found[0][1], page)[0]}</p>'
    widest = max(range(len(found)), key=lambda k: sizes[k][0])
    others = sum(w for k, (w, _) in enumerate(sizes) if k != widest) + ROW_GAP * len(found)
    total = sum(w for w, _ in sizes)
    share = max(10, int(100 * sizes[widest][0] / total) - 2)
    pictures = []
    for k, (alt, src) in enumerate(found):
        # Browsers without calc() keep the first, proportional, width.
        style = f"max-width:{share}%;max-width:calc(100% - {others}px)" if k == widest else ""
        pictures.append(image(alt, src, page, style)[0])
    return f'<p class="pictures">{" ".join(pictures)}</p>'


def join(text, more):
    """Joins wrapped source lines: Chinese text runs on without a blank, Latin words get one."""
    if not text or (ord(text[-1]) >= 0x2000 and ord(more[0]) >= 0x2000):
        return text + more
    return text + " " + more


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def plain_length(cell):
    return len(re.sub(r"`|\*\*", "", cell))


def convert(lines, base, page=None):
    """The body of the page, one block per entry. `base` is the guide's folder; `page`, when
    given, collects the pictures, ids and links (a fresh one otherwise)."""
    page = page if page is not None else Page(base)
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
            text = substitute(heading.group(2), page)
            ident = slug(text)
            if ident in page.ids:
                raise GuideError(f"two headings with the id {ident!r}")
            page.ids.add(ident)
            body.append(f'<h{level} id="{html.escape(ident)}">{inline(text, page)}</h{level}>')
            i += 1
            continue
        if line.startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-| :]+\|$", lines[i + 1].strip()):
            rows = [cells(line)]
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            head = "".join(f"<th>{inline(c, page)}</th>" for c in rows[0])
            rest = "".join("<tr>" + "".join(f"<td>{inline(c, page)}</td>" for c in r) + "</tr>" for r in rows[1:])
            short = all(plain_length(r[0]) <= SHORT_LABEL for r in rows)
            kind = ' class="labels"' if short else ""
            body.append(f"<table{kind}><tr>{head}</tr>{rest}</table>")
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
                items.append(f"<li>{inline(text, page)}</li>")
            body.append(f"<{tag}>{''.join(items)}</{tag}>")
            continue
        paragraph = line.strip()
        i += 1
        while i < len(lines) and lines[i].strip() and not re.match(r"(#|\||- |\d+\. )", lines[i]):
            paragraph = join(paragraph, lines[i].strip())
            i += 1
        if PICTURE_ONLY.match(paragraph):
            body.append(picture_row(paragraph, page))
        else:
            body.append(f"<p>{inline(paragraph, page)}</p>")
    return body


def check_links(page):
    for target in page.links:
        if target not in page.ids:
            raise GuideError(f"link to a missing section #{target}")


def read_values(path):
    """The string values #defined in the build's header: NAME -> text."""
    values = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        m = re.match(r'#define\s+([A-Z][A-Z0-9_]*)\s+"([^"\\]*)"\s*$', line)
        if m:
            values[m.group(1)] = m.group(2)
    return values


STYLE = """body{font-family:"Microsoft YaHei","SimSun",sans-serif;max-width:52em;margin:1em auto;padding:0 1em;line-height:1.6}
table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}
table.labels td:first-child{white-space:nowrap}
img{max-width:100%;height:auto;border:1px solid #ccc;vertical-align:top}
p.pictures img{margin:0 2px 4px 0}
code{background:#eee;padding:0 3px;word-wrap:break-word;overflow-wrap:anywhere}"""


def write_page(guide, out, values=None):
    """Writes the page and its pictures; returns the picture names."""
    source = pathlib.Path(guide)
    out = pathlib.Path(out)
    lines = source.read_text(encoding="utf-8").splitlines()
    page = Page(source.parent, values)
    title = next((l[2:].strip() for l in lines if l.startswith("# ")), "用户指南")
    body = "\n".join(convert(lines, source.parent, page))
    check_links(page)
    document = (f'<!DOCTYPE html>\n<html lang="zh-CN"><head><meta charset="utf-8">'
                f'<meta name="viewport" content="width=device-width, initial-scale=1">'
                f"<title>{html.escape(title)}</title>"
                f"<style>{STYLE}</style></head><body>\n{body}\n</body></html>\n")
    out.write_text(document, encoding="utf-8", newline="\r\n")
    folder = out.parent / PICTURES_DIR
    if folder.exists():
        shutil.rmtree(folder)  # only this page's pictures: none left from an earlier guide
    folder.mkdir()
    for name, path in sorted(page.pictures.items()):
        shutil.copyfile(path, folder / name)
    return sorted(page.pictures)


def main(argv):
    args = list(argv)
    values = None
    if "--values" in args:
        k = args.index("--values")
        if k + 1 >= len(args):
            raise SystemExit("usage: guide_html.py GUIDE.md OUT.html [--values build_values.h]")
        values = read_values(args[k + 1])
        del args[k:k + 2]
    if len(args) != 2 or any(a.startswith("-") for a in args):
        raise SystemExit("usage: guide_html.py GUIDE.md OUT.html [--values build_values.h]")
    write_page(args[0], args[1], values)


if __name__ == "__main__":
    main(sys.argv[1:])

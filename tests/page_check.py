#!/usr/bin/env python3
"""Checks quill's web page against the colour bulletin it was made from.

    page_check.py PAGE COLOUR_BULLETIN TITLE [--browser CHROMIUM SCRATCH_DIR [--bars N,M]]

The page must parse as HTML with every tag closed in order, fetch nothing and hold no script;
its <title> must be TITLE; and the text of its <pre>, character by character, must be the
colour bulletin's as a caller's terminal shows it (each code page 437 byte as its glyph), in
the colours the bulletin's escape sequences give that character. This interpreter of the
sequences is written apart from the program's, as its twin.

With --browser, the page is also loaded in headless Chromium: the text of the DOM it built
must be the same text, and its screenshot must not be blank. With --bars, it is also laid out
at 390 px and 1280 px wide: it must not scroll sideways, and it must hold three charts, the
first two with N and M bars (the listed callers of each section). Blinking text must show
when the page loads and stand still under prefers-reduced-motion. Exit status 0 when all
holds.
"""

import html.parser
import os
import struct
import subprocess
import sys
import zlib

PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa",
           "#aaaaaa", "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff",
           "#55ffff", "#ffffff"]
VOID = {"meta", "br", "img", "link", "input", "hr"}


def glyph(byte):
    if byte == 0:
        return " "
    if byte == 0x7F:
        return "\u2302"
    if byte < 32:
        return bytes([byte]).decode("cp437")  # never in a bulletin but as CR LF
    return bytes([byte]).decode("cp437")


def bulletin_cells(data):
    """(character, colour, background, blink) of every character the bulletin shows."""
    fg, bg, bold, blink = 7, 0, False, False
    cells, i = [], 0
    while i < len(data):
        if data[i] == 0x1B and i + 1 < len(data) and data[i + 1] == ord("["):
            end = i + 2
            while end < len(data) and chr(data[end]) in "0123456789;":
                end += 1
            if end < len(data) and data[end] == ord("m"):
                for part in data[i + 2:end].decode().split(";"):
                    code = int(part) if part else 0
                    if code == 0:
                        fg, bg, bold, blink = 7, 0, False, False
                    elif code == 1:
                        bold = True
                    elif code == 5:
                        blink = True
                    elif 30 <= code <= 37:
                        fg = code - 30
                    elif 40 <= code <= 47:
                        bg = code - 40
                i = end + 1
                continue
        byte = data[i]
        i += 1
        if byte == 0x0D and i < len(data) and data[i] == 0x0A:
            continue
        char = "\n" if byte == 0x0A else glyph(byte)
        cells.append((char, PALETTE[fg + (8 if bold else 0)], PALETTE[bg], blink))
    return cells


class Page(html.parser.HTMLParser):
    def __init__(self, strict):
        super().__init__(convert_charrefs=True)
        self.strict = strict
        self.stack, self.classes, self.cells = [], [], []
        self.title, self.in_title, self.in_pre, self.pre_start = "", False, 0, False
        self.errors, self.rules = [], {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for name in ("src", "href", "srcset"):
            if name in attrs:
                self.errors.append(f"<{tag}> fetches {attrs[name]}")
        if tag == "script":
            self.errors.append("a script")
        self.pre_start = False  # only a line feed right after <pre> itself is dropped
        if tag in VOID:
            return
        self.stack.append(tag)
        self.classes.append(attrs.get("class", "").split())
        self.in_title |= tag == "title"
        self.in_pre += tag == "pre"
        self.pre_start |= tag == "pre"

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append(f"</{tag}> closes {self.stack[-1:] or 'nothing'}")
            return
        self.stack.pop()
        self.classes.pop()
        if tag == "title":
            self.in_title = False
        if tag == "pre":
            self.in_pre -= 1

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if self.stack and self.stack[-1] == "style":
            for rule in data.split("}"):
                if "{" in rule:
                    selector, body = rule.split("{", 1)
                    self.rules[selector.strip()] = body
            if "url(" in data or "@import" in data:
                self.errors.append("the style sheet fetches something")
        if not self.in_pre:
            return
        if self.pre_start:  # a line feed right after <pre> is not text, as in a browser
            self.pre_start = False
            if data.startswith("\n"):
                data = data[1:]
        classes = [c for level in self.classes for c in level]
        for char in data:
            self.cells.append((char, classes))


def colour_of(rules, classes, prop):
    value = None
    for c in classes:
        body = rules.get("." + c, "")
        for decl in body.split(";"):
            if ":" in decl and decl.split(":", 1)[0].strip() == prop:
                value = decl.split(":", 1)[1].strip()
    return value


def page_cells(page):
    out = []
    for char, classes in page.cells:
        blink = "animation" in "".join(page.rules.get("." + c, "") for c in classes)
        out.append((char, colour_of(page.rules, classes, "color"),
                    colour_of(page.rules, classes, "background"), blink))
    return out


def png_is_blank(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return True
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows = len(raw) // height if height else 0
    pixels = b"".join(raw[r * rows + 1:(r + 1) * rows] for r in range(height))
    return len(set(pixels)) <= 1 or width == 0


def check_browser(chromium, page_path, expected_text, scratch):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + os.path.join(scratch, "profile")]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    url = "file://" + os.path.abspath(page_path)
    dom = subprocess.run([chromium] + flags + ["--dump-dom", url], capture_output=True,
                         timeout=120).stdout.decode("utf-8")
    built = Page(strict=False)
    built.feed(dom)
    text = "".join(c for c, _ in built.cells)
    if text.split("\n") != expected_text.split("\n"):
        return "the browser's text differs from the bulletin's"
    shot = os.path.join(scratch, "page.png")
    subprocess.run([chromium] + flags + ["--screenshot=" + shot, "--window-size=800,900", url],
                   capture_output=True, timeout=120)
    if not os.path.exists(shot) or png_is_blank(shot):
        return "the browser's screenshot is blank"
    return None


PROBE = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="f" src="%s" style="border:0;width:100%%;height:600px"></iframe>
<script>
document.getElementById("f").addEventListener("load", function () {
  var d = this.contentDocument, e = d.documentElement, charts = d.querySelectorAll("svg.chart");
  var bars = [];
  for (var i = 0; i < charts.length; i++) bars.push(charts[i].querySelectorAll("rect.bar").length);
  document.body.setAttribute("data-result", (e.scrollWidth > e.clientWidth ? "overflows" : "fits") +
                             " " + charts.length + " " + bars.join(","));
});
</script></body></html>
"""


def check_layout(chromium, page_path, scratch, bars):
    """The page laid out in a frame of each width, by the test's own script (never the page's)."""
    probe = os.path.join(scratch, "probe.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(PROBE % ("file://" + os.path.abspath(page_path)))
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--allow-file-access-from-files", "--virtual-time-budget=10000",
             "--user-data-dir=" + os.path.join(scratch, "profile")]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    want = f"fits 3 {bars},0"
    for width in (390, 1280):
        dom = subprocess.run([chromium] + flags + [f"--window-size={width},900", "--dump-dom",
                                                   "file://" + probe],
                             capture_output=True, timeout=120).stdout.decode("utf-8")
        at = dom.find('data-result="')
        got = dom[at + 13:dom.find('"', at + 13)] if at >= 0 else "no result"
        if got != want:
            return f"at {width} px the page gives {got!r}, not {want!r}"
    return None


def check_blink(rules, style):
    if "step-end" not in rules.get(".k", ""):
        return "blinking text does not show first (the animation does not hold its start)"
    if "@media (prefers-reduced-motion:reduce){.k{animation:none" not in style:
        return "blinking text moves under prefers-reduced-motion"
    return None


def main(argv):
    page_path, bulletin_path, title = argv[1:4]
    with open(page_path, "rb") as f:
        page_bytes = f.read()
    with open(bulletin_path, "rb") as f:
        expected = bulletin_cells(f.read())
    page = Page(strict=True)
    page.feed(page_bytes.decode("utf-8"))
    page.close()
    problems = list(page.errors)
    if page.stack:
        problems.append(f"unclosed {page.stack}")
    if not page_bytes.startswith(b"<!DOCTYPE html>"):
        problems.append("no HTML5 doctype")
    if page.title != title:
        problems.append(f"the title is {page.title!r}, not {title!r}")
    got = page_cells(page)
    if [c[0] for c in got] != [c[0] for c in expected]:
        problems.append("the text differs from the colour bulletin's")
    else:
        for n, (g, e) in enumerate(zip(got, expected)):
            if g != e:
                problems.append(f"character {n} ({e[0]!r}) is {g[1:]} on the page, {e[1:]} in "
                                "the bulletin")
                break
    style = page_bytes.decode("utf-8").split("<style>")[1].split("</style>")[0]
    problem = check_blink(page.rules, style)
    if problem:
        problems.append(problem)
    if not problems and len(argv) > 5 and argv[4] == "--browser":
        problem = check_browser(argv[5], page_path, "".join(c[0] for c in expected), argv[6])
        if not problem and len(argv) > 8 and argv[7] == "--bars":
            problem = check_layout(argv[5], page_path, argv[6], argv[8])
        if problem:
            problems.append(problem)
    for p in problems:
        print("page_check:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""A Word save judged by LibreOffice: open the original's page (`word html`), change one word,
save (`word save`), then LibreOffice reads the original and the saved file and must find the
same features, feature by feature, apart from the edited word.

  save_roundtrip.py CLI ORIGINAL FROM TO WORK [--page PAGE.json] [--pixels] [--more] [--pages]

With --page the edited content is built from PAGE.json (the page of another file, anchors
dropped); without it the original's own page is edited. A .docx is saved by patching its
package: every entry but the main document part must then keep its stored bytes, and with
--pixels LibreOffice's PDF pages after the first (where the edit is) must be
pixel-identical. A .doc is written anew: LibreOffice must find the same page size and
margins in both, and the same comment authors and headers and footers for each kind of
page in its flat OpenDocument reading. With --more the page also gains, on its first page,
a list item after "second" with a list nested in it, a link around "lists", a coloured word, a changed footnote with a
link, and a new numbered list with a nested level, and LibreOffice must find each of them in
the saved file. With --pages each page of LibreOffice's PDF of the saved file must have the
size, the header line and the footer line of the same page of the original's."""
import json, os, re, shutil, subprocess, sys, zipfile

cli, original, old, new, work = sys.argv[1:6]
page_source = sys.argv[sys.argv.index("--page") + 1] if "--page" in sys.argv else None
written_anew = page_source is not None or original.endswith(".doc")
pixels = "--pixels" in sys.argv
more = "--more" in sys.argv
by_page = "--pages" in sys.argv
# Edits beyond the word (text on the page, its replacement) and what each adds.
MORE = [
    ("second</li>",
     "second</li><li>extra item<ol><li>under extra</li><li>also under</li></ol></li>"),
    ("Between the lists.", 'Between the <a href="https://example.org/more">lists</a>.'),
    ("sits in this", 'sits <span style="color:#00a000">in</span> this'),
    ("A footnote.", 'A changed <a href="https://example.org/note">footnote</a>.'),
    ("sixth</li></ol>",
     "sixth</li></ol><ol><li>new one<ol><li>new inner</li></ol></li><li>new two</li></ol>"),
]
MORE_ADDS = {"list items": 6, "links": 2, "font colour": 1}
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def fail(message):
    failures.append(message)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, timeout=300).stdout


def soffice(path, target, name):
    run("soffice", f"-env:UserInstallation=file://{work}/profile-{name}", "--headless",
        "--norestore", "--convert-to", target, "--outdir", f"{work}/{name}", path)
    stem = os.path.splitext(os.path.basename(path))[0]
    ext = target.split(":")[0]
    return f"{work}/{name}/{stem}.{ext}"


page = json.loads(run(cli, "word", "html", page_source or original))
html = page["html"]
if page_source:
    html = re.sub(r' data-ov-block="[^"]*"', "", html)
if html.count(old) != 1:
    sys.exit(f"the page holds {old!r} {html.count(old)} times, not once")
html = html.replace(old, new)
if more:
    for text, replacement in MORE:
        if html.count(text) != 1:
            sys.exit(f"the page holds {text!r} {html.count(text)} times, not once")
        html = html.replace(text, replacement)
edited = {"html": html}
with open(f"{work}/edited.json", "w", encoding="utf-8") as f:
    json.dump(edited, f, ensure_ascii=False)
saved = f"{work}/saved.docx"
run(cli, "word", "save", original, f"{work}/edited.json", saved)

# LibreOffice's HTML of both, counted feature by feature (it draws text boxes as pictures
# named DrawObject, Frame or, for a .docx's text box shape, Shape: those are not pictures of
# the document).
FEATURES = {
    "headings": r"<h[1-6][ >]", "list items": r"<li[ >]", "bold": r"<(b|strong)>",
    "italic": r"<(i|em)>", "underline": r"<u>", "font colour": r'<font color="#', "links": r'<a href="[hm]',
    "pictures": r'<img (?![^>]*name="(DrawObject|Frame|Shape)\d)',
    "tables": r"<table[ >]", "cells": r"<td[ >]", "merges": r'(colspan|rowspan)="',
    "footnotes": r'class="sdfootnoteanc"', "endnotes": r'class="sdendnoteanc"',
    "headers": r'title="header"', "footers": r'title="footer"', "bookmarks": r'<a name="(?!_)',
    "check boxes": r'<input type="checkbox"', "comments": r"<!--",
}
# A page from another file brings no notes, header or footer of the original's; no page
# shows bookmarks.
NOT_FROM_OTHER_PAGE = {"footnotes", "endnotes", "headers", "footers", "bookmarks"}
NOT_WRITTEN_ANEW = {"bookmarks"}


def features(path, name):
    with open(soffice(path, "html", name), encoding="utf-8", errors="replace") as f:
        text = f.read()
    return {k: len(re.findall(v, text)) for k, v in FEATURES.items()}, text


before, before_html = features(original, "original")
after, after_html = features(saved, "saved")
for key in FEATURES:
    if (page_source and key in NOT_FROM_OTHER_PAGE) or (written_anew and key in NOT_WRITTEN_ANEW):
        continue
    expected = before[key] + (MORE_ADDS.get(key, 0) if more else 0)
    if after[key] != expected:
        fail(f"{key}: {before[key]} in the original, {after[key]} saved, {expected} expected")
if before["headings"] == 0 or before["tables"] + before["check boxes"] == 0:
    fail(f"the original shows too little to judge: {before}")
plain = lambda s: re.sub(r"<[^>]*>|\s+", " ", s)
if new not in plain(after_html) or old in plain(after_html):
    fail(f"the saved file does not read {new!r} in place of {old!r}")
if more:
    for text in ("extra item", "A changed footnote"):
        if text not in " ".join(plain(after_html).split()):
            fail(f"the saved file does not read {text!r}")
    if not re.search(r'<a href="https://example.org/more"[^>]*>(<[^>]*>)*lists', after_html):
        fail("the link added around 'lists' is not in the saved file")
    if not re.search(r'<a href="https://example.org/note"[^>]*>(<[^>]*>)*footnote', after_html):
        fail("the link added in the footnote is not in the saved file")

    def list_depth(text):
        at = after_html.find(text)
        head = after_html[:at]
        return len(re.findall(r"<[ou]l[ >]", head)) - len(re.findall(r"</[ou]l>", head))

    # The new list, and the list nested in the new item of the document's list.
    for texts, steps in ((("new one", "new inner", "new two"), [0, 1, 0]),
                         (("extra item", "under extra", "also under"), [0, 1, 1])):
        depths = [list_depth(t) for t in texts]
        if depths[0] < 1 or depths != [depths[0] + step for step in steps]:
            fail(f"the items {texts} stand at list depths {depths}, not n + {steps}")


# Package: untouched entries keep their stored bytes; the page size is the document's.
def stored(path):
    out = {}
    with open(path, "rb") as raw, zipfile.ZipFile(path) as z:
        for info in z.infolist():
            raw.seek(info.header_offset + 26)
            skip = int.from_bytes(raw.read(2), "little") + int.from_bytes(raw.read(2), "little")
            raw.seek(skip, 1)
            out[info.filename] = raw.read(info.compress_size)
    return out


def page_size(path):
    with zipfile.ZipFile(path) as z:
        return re.findall(r"<w:pgSz [^>]*>", z.read("word/document.xml").decode())


def page_setup(text):
    found = re.search(r"@page\s*{([^}]*)}", text)
    return dict(re.findall(r"([a-z-]+):\s*([^;]+?)\s*(?:;|$)", found.group(1))) if found else {}


def text_boxes(text):
    """Each text box of a flat OpenDocument reading (a frame with a text box, or a shape
    holding text, as LibreOffice reads a .docx's box): its size and place, and its words."""
    boxes = []
    for kind, attributes, content in re.findall(
            r"<draw:(frame|custom-shape)\b([^>]*)>(.*?)</draw:\1>", text, re.S):
        if kind == "frame" and "<draw:text-box" not in content:
            continue
        words = " ".join(plain(re.sub(r"<draw:enhanced-geometry\b.*", "", content, flags=re.S)).split())
        if not words:
            continue
        place = tuple(re.search(rf'svg:{k}="([^"]*)"', attributes).group(1)
                      if re.search(rf'svg:{k}="', attributes) else None
                      for k in ("width", "height", "x", "y"))
        boxes.append((place, words))
    return sorted(boxes)


def flat_reading(path, name):
    """Comment authors, the text of each kind of page's header and footer, and the text
    boxes, as LibreOffice reads the file."""
    with open(soffice(path, "fodt", name), encoding="utf-8", errors="replace") as f:
        text = f.read()
    authors = re.findall(r"<office:annotation\b[^>]*>\s*<dc:creator>([^<]*)</dc:creator>", text)
    stories = set()
    for attributes, page in re.findall(
            r"<style:master-page\b([^>]*[^/])>(.*?)</style:master-page>", text, re.S):
        # A .docx's first page is read as a page style of its own that the next one follows,
        # a .doc's as the first-page header and footer of its page style.
        name = re.search(r'style:name="([^"]*)"', attributes)
        following = re.search(r'style:next-style-name="([^"]*)"', attributes)
        first = following and name and following.group(1) != name.group(1)
        for kind, content in re.findall(
                r"<style:((?:header|footer)(?:-left|-first)?)(?:\s[^>]*[^/])?>(.*?)</style:\1>",
                page, re.S):
            words = " ".join(plain(content).split())
            if words:
                stories.add((kind + "-first" if first and "-" not in kind else kind, words))
    return authors, stories, text_boxes(text)


if written_anew:
    a, b = flat_reading(original, "original-flat"), flat_reading(saved, "saved-flat")
    if a[0] != b[0]:
        fail(f"comment authors: {a[0]} in the original, {b[0]} saved")
    if a[1] != b[1]:
        fail(f"headers and footers: {sorted(a[1])} in the original, {sorted(b[1])} saved")
    if a[2] != b[2]:
        fail(f"text boxes: {a[2]} in the original, {b[2]} saved")
    a, b = page_setup(before_html), page_setup(after_html)
    # LibreOffice leaves out of its export a margin it takes for its default.
    for key in sorted(set(a) | set(b)):
        if key in a and key in b and a[key] != b[key] or key == "size" and a.get(key) != b.get(key):
            fail(f"page {key}: {a.get(key)} in the original, {b.get(key)} saved")
else:
    a, b = stored(original), stored(saved)
    # The link adds a relationship, the changed footnote rewrites its part.
    written = {"word/document.xml"} | (
        {"word/_rels/document.xml.rels", "word/footnotes.xml", "word/numbering.xml"}
        if more else set())
    for name, data in a.items():
        if name not in written and b.get(name) != data:
            fail(f"entry {name} changed")
    if page_size(original) != page_size(saved):
        fail(f"page size {page_size(original)} became {page_size(saved)}")

if pixels and not written_anew:
    pages = {}
    for name, path in (("original", original), ("saved", saved)):
        pdf = soffice(path, "pdf", name + "-pdf")
        run("pdftoppm", "-r", "40", pdf, f"{work}/{name}")
        pages[name] = sorted(p for p in os.listdir(work) if p.startswith(name + "-") and p.endswith(".ppm"))
    if len(pages["original"]) != len(pages["saved"]) or len(pages["original"]) < 2:
        fail(f"pages: {len(pages['original'])} in the original, {len(pages['saved'])} saved")
    for a, b in list(zip(pages["original"], pages["saved"]))[1:]:
        with open(f"{work}/{a}", "rb") as fa, open(f"{work}/{b}", "rb") as fb:
            if fa.read() != fb.read():
                fail(f"page {a} differs from the original's")

def page_furniture(path, name):
    """Each page of LibreOffice's PDF: its size in points, its first and its last line."""
    pdf = soffice(path, "pdf", name)
    info = run("pdfinfo", "-f", "1", "-l", "999", pdf).decode()
    sizes = re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", info)
    texts = run("pdftotext", "-layout", pdf, "-").decode("utf-8", "replace").split("\f")
    pages = []
    for (width, height), text in zip(sizes, texts):
        lines = [" ".join(line.split()) for line in text.splitlines() if line.strip()]
        pages.append((round(float(width)), round(float(height)),
                      lines[0] if lines else "", lines[-1] if lines else ""))
    return pages


if by_page:
    a, b = page_furniture(original, "original-pages"), page_furniture(saved, "saved-pages")
    if len(a) < 2 or a != b:
        fail(f"pages (size, first line, last line): {a} in the original, {b} saved")

if failures:
    sys.exit("\n".join(failures))
print(f"same as the original: {before}")

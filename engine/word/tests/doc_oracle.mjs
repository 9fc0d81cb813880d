// LibreOffice reads each Word fixture (.doc or .docx) and exports it as HTML;
// `orvane-engine word html` converts the same file. The headings, bold, italic, underlined
// and coloured words, links, note references, list items, pictures, check boxes, comments,
// exact and least line heights, header and footer both find must agree; so must the text
// boxes' texts, which LibreOffice draws as pictures in its HTML and keeps as text in its
// OpenDocument export.
// Usage: node doc_oracle.mjs CLI WORKDIR FILE.doc|FILE.docx...
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { basename, extname, join } from "node:path";

const [cli, work, ...files] = process.argv.slice(2);
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });

const decode = (s) =>
  s
    .replace(/&#(\d+);/g, (_, n) => String.fromCodePoint(Number(n)))
    .replace(/&nbsp;/g, " ")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, "&");
const text = (html) => decode(html.replace(/<[^>]*>/g, "")).replace(/\s+/g, " ").trim();
const all = (html, re) => Array.from(html.matchAll(re), (m) => m);
const texts = (html, tag) =>
  all(html, new RegExp(`<${tag}(?:\\s[^>]*)?>([\\s\\S]*?)</${tag}>`, "g"))
    .map((m) => text(m[1]))
    .filter(Boolean)
    .sort();
// The words of the given texts, sorted: runs split or joined differently still agree.
const words = (list) => list.join(" ").split(/\s+/).filter(Boolean).sort();
// Texts of the elements whose own style attribute says `declaration` (formatting carried by
// a block or span rather than by an element of its own).
const styledTexts = (html, declaration) =>
  all(html, /<(p|li|span|td|th)\s[^>]*style="([^"]*)"[^>]*>([\s\S]*?)<\/\1>/g)
    .filter((m) => m[2].split(";").includes(declaration))
    .map((m) => text(m[3]))
    .filter(Boolean);
const headings = (html) =>
  all(html, /<h([1-6])(?:\s[^>]*)?>([\s\S]*?)<\/h\1>/g).map((m) => `h${m[1]}:${text(m[2])}`);
const safeLinks = (html) =>
  all(html, /<a\s[^>]*href="([^"]*)"/g)
    .map((m) => decode(m[1]))
    .filter((href) => /^(https?:|mailto:)/i.test(href))
    .map((href) => decodeURI(href))
    .sort();

let failures = 0;
const expectSame = (file, what, ours, theirs) => {
  const a = JSON.stringify(ours);
  const b = JSON.stringify(theirs);
  if (a !== b) {
    failures++;
    console.error(`${file}: ${what} differ\n  ours:        ${a}\n  LibreOffice: ${b}`);
  }
};

for (const file of files) {
  const name = basename(file, extname(file));
  execFileSync("soffice", [
    `-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore",
    "--convert-to", "html", "--outdir", work, file,
  ], { stdio: "ignore", timeout: 240000 });
  const lo = readFileSync(join(work, `${name}.html`), "utf8");
  const body = lo.replace(/<div title="(header|footer)">[\s\S]*?<\/div>/g, "");
  const ours = JSON.parse(execFileSync(cli, ["word", "html", file], { encoding: "utf8" }));
  const html = ours.html;
  // Headings carry their own weight: bold runs are compared outside them.
  const noHeadings = (h) => h.replace(/<h([1-6])[\s\S]*?<\/h\1>/g, "");

  // Every heading LibreOffice finds is ours; we also know headings by outline level alone,
  // which it shows as formatted paragraphs (their texts are left out of its runs below).
  const ourHeadings = headings(html);
  const missing = headings(body).filter((h) => !ourHeadings.includes(h));
  expectSame(name, "headings LibreOffice finds and we miss", missing, []);
  const headingTexts = new Set(ourHeadings.map((h) => h.slice(3)));
  const outsideHeadings = (list) => list.filter((t) => !headingTexts.has(t));
  expectSame(
    name,
    "bold words",
    words([...texts(noHeadings(html), "strong"), ...styledTexts(noHeadings(html), "font-weight:bold")]),
    words(outsideHeadings(texts(noHeadings(body), "b"))),
  );
  expectSame(
    name,
    "italic words",
    words([...texts(html, "em"), ...styledTexts(html, "font-style:italic")]),
    words(outsideHeadings(texts(body, "i"))),
  );
  // Links are underlined by their character style: compared as links, not here.
  // An unsafe target leaves its text underlined as the style says, in both.
  const noLinks = (h) =>
    h
      .replace(/<u><a href="(https?:|mailto:)[\s\S]*?<\/a><\/u>/g, "")
      .replace(/<a href="(https?:|mailto:)[\s\S]*?<\/a>/g, "")
      .replace(/<\/?a(\s[^>]*)?>/g, "");
  expectSame(name, "underlined texts", texts(noLinks(html), "u"), texts(noLinks(body), "u"));
  expectSame(name, "links", safeLinks(html), safeLinks(body));
  // Coloured words, each with its colour, outside links (which LibreOffice colours itself).
  // A link with an unsafe target is plain text with us, and its words count as link words.
  const linkWords = new Set(words(texts(body, "a")));
  const colouredWords = (list) =>
    list
      .flatMap(([colour, t]) => words([t]).filter((w) => !linkWords.has(w)).map((w) => `${colour.toLowerCase()} ${w}`))
      .sort();
  const withoutLinks = (h) => h.replace(/<a\s[^>]*>[\s\S]*?<\/a>/g, "");
  const ourColours = all(
    withoutLinks(html),
    /<(p|li|span|h[1-6]|td|th)\s[^>]*style="(?:[^"]*;)?color:(#[0-9a-f]{6})[^>]*>([\s\S]*?)<\/\1>/gi,
  ).map((m) => [m[2], text(m[3])]);
  const theirColours = all(withoutLinks(body), /<font color="(#[0-9a-f]{6})">([\s\S]*?)<\/font>/gi).map(
    (m) => [m[1], text(m[2])],
  );
  expectSame(name, "coloured words", colouredWords(ourColours), colouredWords(theirColours));
  expectSame(name, "note references",
    all(html, /id="(foot|end)note-ref-/g).length, all(body, /class="sd(foot|end)noteanc"/g).length);
  // LibreOffice puts numbered headings (and paragraphs with an outline level) in list
  // items; ours stay headings.
  const theirItems = all(body, /<li[\s>]([\s\S]*?)(?=<\/?(li|ol|ul)[\s>])/g).filter(
    (m) => !/^\s*<h[1-6]/.test(m[1]) && !headingTexts.has(text(m[1])),
  );
  expectSame(name, "list items", all(html, /<li\s[^>]*data-ov-label/g).length, theirItems.length);
  // LibreOffice draws text boxes as pictures of their own ("DrawObject1", "Frame1").
  const drawn = all(body, /<img\s[^>]*name="(DrawObject|Frame)\d/g).length;
  expectSame(name, "pictures", all(html, /<img\s/g).length, all(body, /<img\s/g).length - drawn);
  expectSame(name, "check boxes",
    all(html, /<input type="checkbox"/g).length, all(body, /<input type="checkbox"/g).length);
  // Comments: LibreOffice writes them as HTML comments; ours are the list of comment-N items.
  const commentTexts = (h) =>
    all(h, /<li id="comment-\d+"[^>]*>([\s\S]*?)<\/li>/g).map((m) => text(m[1]).replace(/ ?\u2191$/, ""));
  expectSame(name, "comments", commentTexts(html),
    all(body, /<!--([\s\S]*?)-->/g).map((m) => decode(m[1]).replace(/\s+/g, " ").trim()));
  // Exact and least line heights in whole points (LibreOffice gives inches).
  const heights = (h, unit, factor) =>
    all(h, new RegExp(`line-height:\\s*([\\d.]+)${unit}`, "g")).map((m) => Math.round(Number(m[1]) * factor)).sort();
  expectSame(name, "line heights", heights(html, "pt", 1), heights(body, "in", 72));
  if (drawn) {
    execFileSync("soffice", [
      `-env:UserInstallation=file://${work}/profile`, "--headless", "--norestore",
      "--convert-to", "fodt", "--outdir", work, file,
    ], { stdio: "ignore", timeout: 240000 });
    const odf = readFileSync(join(work, `${name}.fodt`), "utf8");
    const boxes = all(odf, /<draw:text-box[^>]*>([\s\S]*?)<\/draw:text-box>/g).map((m) => text(m[1]));
    for (const box of boxes) expectSame(name, `text box "${box}" shown`, text(html).includes(box), true);
  }
  // LibreOffice exports the header and footer of the first page: the first-page one where
  // the document has one (which may be empty), else the default.
  for (const part of ["header", "footer"]) {
    const theirs = all(lo, new RegExp(`<div title="${part}">([\\s\\S]*?)</div>`, "g"))
      .map((m) => text(m[1]))
      .join(" ");
    const first = `first${part[0].toUpperCase()}${part.slice(1)}`;
    const candidates = [text(ours.layout[part] ?? ""), text(ours.layout[first] ?? "")];
    expectSame(name, part, candidates.includes(theirs) ? theirs : candidates[0], theirs);
  }
  // Text deleted under tracked changes, which LibreOffice shows struck through, is hidden.
  expectSame(name, "deleted text", /should not be included/.test(text(html)), false);
}
if (failures) process.exit(1);
console.log(`${files.length} documents agree with LibreOffice`);

import { describe, expect, it } from "vitest";
import type { DocxBodyItem } from "../../src/engine/word";
import { collectDocxBody } from "../../src/word/collectDocxBody";
import { createPictureNotice, PICTURE_NOTICE_TEXT } from "../../src/word/pictureNotice";

function pageOf(html: string): HTMLElement {
  const page = document.createElement("div");
  page.innerHTML = html;
  return page;
}

const collect = (html: string) => collectDocxBody(pageOf(html));
const p = (text: string, headingLevel?: 1 | 2 | 3): DocxBodyItem =>
  headingLevel
    ? { kind: "paragraph", text, headingLevel, spaceAfter: 120 }
    : { kind: "paragraph", text, spaceAfter: 120 };
const empty: DocxBodyItem = { kind: "paragraph", text: "（空文档）" };
const table = (...rows: string[][][]): DocxBodyItem => ({ kind: "table", rows });

describe("collectDocxBody: paragraphs", () => {
  it.each([
    ["an empty page", "", [empty]],
    ["blocks that trim to nothing", "<p> \u00a0\u3000</p><h1>\n</h1><div><br></div>", [empty]],
    [
      "headings 1-3 keep their level, h4-h6 are plain paragraphs",
      "<h1>一</h1><h2>二</h2><h3>三</h3><h4>四</h4><h5>五</h5><h6>六</h6>",
      [p("一", 1), p("二", 2), p("三", 3), p("四"), p("五"), p("六")],
    ],
    [
      "inline formatting reads as plain text, trimmed at the ends only",
      "<p>\u3000\u3000<strong>粗</strong><em>斜</em> <a href='#x'>链</a><sup><a>[1]</a></sup>\u00a0a\u00a0 </p>",
      [p("粗斜 链[1]\u00a0a")],
    ],
    [
      "text typed straight into the page becomes a paragraph",
      "typed here",
      [p("typed here")],
    ],
    [
      "loose text and inline elements between blocks form paragraphs of their own",
      "<div>before <b>bold</b><p>inside</p>after</div><span>tail</span>",
      [p("before bold"), p("inside"), p("after"), p("tail")],
    ],
    [
      "a div without blocks is one paragraph",
      "<div>a <i>b</i></div><div><div>c</div><div>d</div></div>",
      [p("a b"), p("c"), p("d")],
    ],
    [
      "br, line ends in text (the page keeps white space), vertical tab and form feed are line breaks",
      "<p>one<br>two<br><br>three<br></p><h2>x<br>y</h2><p>a\nb\r\nc\u000bd\u000ce\rf\tg  h</p>",
      [p("one\ntwo\n\nthree"), p("x\ny", 2), p("a\nb\nc\nd\ne f\tg  h")],
    ],
    [
      "an li with a nested list gives its own paragraph and one per nested item",
      "<ul><li>outer<ol><li>inner 1</li><li>inner 2<ul><li>deep</li></ul></li></ol>after</li><li>next</li></ul>",
      [p("outer"), p("inner 1"), p("inner 2"), p("deep"), p("after"), p("next")],
    ],
    [
      "a block inside a list item does not run into the item's text",
      "<ol><li>start<div>middle</div>end</li></ol>",
      [p("start"), p("middle"), p("end")],
    ],
    [
      "pictures, check boxes and scripts give nothing",
      "<p><img src='data:image/png;base64,AA=='><input type='checkbox'></p><p>t<script>x()</script></p>",
      [p("t")],
    ],
    [
      "notes list: each note one paragraph with its back link",
      "<p>body<sup><a href='#footnote-1' id='footnote-ref-1'>[1]</a></sup></p>" +
        "<ol><li id='footnote-1'><p>note text</p><p>more <a href='#footnote-ref-1'>↑</a></p></li></ol>",
      [p("body[1]"), p("note text"), p("more ↑")],
    ],
  ])("%s", (_, html, expected) => {
    expect(collect(html)).toEqual(expected);
  });
});

describe("collectDocxBody: the picture notice box is never written", () => {
  it("leaves out the box and keeps the text on both sides in one paragraph", () => {
    const page = pageOf("<p>before<img>after</p><p><img></p>");
    for (const img of Array.from(page.querySelectorAll("img"))) {
      img.replaceWith(createPictureNotice(document));
    }
    expect(collectDocxBody(page)).toEqual([p("beforeafter")]);
  });

  it("recognises a pasted copy that lost its class by its text", () => {
    expect(collect(`<p>x</p><div>${PICTURE_NOTICE_TEXT}</div>`)).toEqual([p("x")]);
  });
});

describe("collectDocxBody: tables", () => {
  it.each([
    [
      "header and body rows, spans dropped, empty cells get one space",
      "<table><thead><tr><th colspan='2'>H</th></tr></thead><tbody><tr><td>\u00a0a\u00a0b</td><td></td></tr></tbody></table>",
      [table([["H"]], [["a b"], [" "]])],
    ],
    [
      "rows of different lengths stay as they are; a row without cells is passed over",
      "<table><tr><td>1</td><td>2</td></tr><tr></tr><tr><td>3</td><td>4</td><td>5</td></tr><tr><td>6</td></tr></table>",
      [table([["1"], ["2"]], [["3"], ["4"], ["5"]], [["6"]])],
    ],
    [
      "a table without rows gives nothing",
      "<table></table><p>x</p>",
      [p("x")],
    ],
    [
      "several blocks and line breaks in one cell stay apart",
      "<table><tr><td><p>first</p><p>second</p>loose<br>line</td><td><ul><li>a</li><li>b</li></ul></td></tr></table>",
      [table([["first", "second", "loose\nline"], ["a", "b"]])],
    ],
    [
      "a nested table is written once, its text inside the cell that holds it",
      "<table><tr><td>outer<table><tr><td>n1</td><td></td></tr><tr><td>n2</td></tr></table></td><td>right</td></tr>" +
        "<tr><td>below</td></tr></table>",
      [table([["outer", "n1", "n2"], ["right"]], [["below"]])],
    ],
  ])("%s", (_, html, expected) => {
    expect(collect(html)).toEqual(expected);
  });

  it("keeps tables and paragraphs in page order", () => {
    expect(collect("<p>a</p><table><tr><td>c</td></tr></table><h3>b</h3>")).toEqual([
      p("a"),
      table([["c"]]),
      p("b", 3),
    ]);
  });
});

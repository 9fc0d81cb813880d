import { describe, expect, it } from "vitest";
import { safeFragment } from "../../src/word/safeFragment";

function cleaned(html: string): string {
  const box = document.createElement("div");
  box.append(safeFragment(document, html));
  return box.innerHTML;
}

describe("safeFragment keeps only the mapping's elements and attributes", () => {
  it.each([
    ["event handlers and classes", "<p onclick='x()' class='c'>t</p>", "<p>t</p>"],
    [
      "formatting elements and list labels",
      "<ol><li value='3' data-ov-label='3.'><b>b</b><i>i</i><u>u</u><span>s</span></li>" +
        "<li value='x' data-ov-label='4.'>n</li></ol>",
      '<ol><li value="3" data-ov-label="3.">' +
        "<b>b</b><i>i</i><u>u</u><span>s</span></li><li data-ov-label=\"4.\">n</li></ol>",
    ],
    [
      "links by scheme",
      "<a href='javascript:alert(1)'>j</a><a href=' JAVASCRIPT:x'>J</a><a href='file:///etc/passwd'>f</a>" +
        "<a href='data:text/html,x'>d</a><a href='vbscript:x'>v</a>" +
        "<a href='https://e.com/' target='_blank'>h</a><a href='mailto:a@b.c'>m</a><a href='#n' id='r'>#</a>",
      '<a>j</a><a>J</a><a>f</a><a>d</a><a>v</a><a href="https://e.com/" target="_blank" rel="noopener noreferrer">h</a>' +
        '<a href="mailto:a@b.c">m</a><a href="#n" id="r">#</a>',
    ],
    [
      "active and foreign elements go with their content; unknown ones give their content",
      "<script>a()</script><style>p{}</style><iframe src='x'></iframe><svg><a href='#'>s</a></svg>" +
        "<font color='red'>kept <code>text</code></font><object data='x'></object>",
      "kept text",
    ],
    [
      "form fields other than check boxes go",
      "<input type='checkbox' checked name='n'><input type='text' value='v'><input>",
      '<input type="checkbox" checked="">',
    ],
    [
      "table spans are numbers",
      "<table><tbody><tr><td colspan='2' rowspan='x' width='9'>a</td></tr></tbody></table>",
      '<table><tbody><tr><td colspan="2">a</td></tr></tbody></table>',
    ],
    [
      "block anchors only on blocks and only as index:hash",
      "<p data-ov-block='3:9af'>a</p><li data-ov-block='12:0'>b</li><td data-ov-block='1:2'>c</td>" +
        "<p data-ov-block='1:2\"x'>d</p><h1 data-ov-block='javascript:x'>e</h1><p data-ov-other='1'>f</p>",
      '<p data-ov-block="3:9af">a</p><li data-ov-block="12:0">b</li><td>c</td><p>d</p><h1>e</h1><p>f</p>',
    ],
    [
      "text box numbers only on paragraphs and headings, and only as numbers",
      "<p data-ov-text-box='0'>a</p><h2 data-ov-text-box='12'>b</h2><li data-ov-text-box='1'>c</li>" +
        "<p data-ov-text-box='1x'>d</p>",
      '<p data-ov-text-box="0">a</p><h2 data-ov-text-box="12">b</h2><li>c</li><p>d</p>',
    ],
    [
      "section ends only on paragraphs, headings and list items, and only as numbers",
      "<p data-ov-section-end='0'></p><li data-ov-section-end='3'>a</li>" +
        "<table data-ov-section-end='1'></table><h1 data-ov-section-end='-1'>b</h1>",
      '<p data-ov-section-end="0"></p><li data-ov-section-end="3">a</li><table></table><h1>b</h1>',
    ],
  ])("%s", (_, html, expected) => {
    expect(cleaned(html)).toBe(expected);
  });

  it("keeps only allow-listed style properties with checked values", () => {
    const cases: [string, string, string][] = [
      // [element, style given, style kept]
      [
        "p",
        "font-family:'Liberation Serif';font-size:10.5pt;color:#1F3864;text-align:justify;" +
          "margin-left:36pt;text-indent:-18pt;margin-top:6pt;margin-bottom:0pt;line-height:1.15",
        "font-family:'Liberation Serif';font-size:10.5pt;color:#1F3864;text-align:justify;" +
          "margin-left:36pt;text-indent:-18pt;margin-top:6pt;margin-bottom:0pt;line-height:1.15",
      ],
      [
        "span",
        "font-weight:bold;font-style:italic;text-decoration:underline line-through;background-color:#ffff00",
        "font-weight:bold;font-style:italic;text-decoration:underline line-through;background-color:#ffff00",
      ],
      ["span", "background:url(https://e.com/x);background-color:url(x)", ""],
      ["p", "background-image:url(javascript:x);color:red;color:#12345", ""],
      ["p", "width:expression(alert(1));font-size:expression(1)", ""],
      ["p", "position:fixed;top:0;display:none;z-index:9;opacity:0", ""],
      ["span", "font-family:'a';background:url(x)'", "font-family:'a'"],
      // A ";" inside the family name cannot start a declaration of its own.
      ["span", "font-family:'x;position:fixed';color:#000000", "color:#000000"],
      ["span", "font-family:x\\27 ;color:#000000", "color:#000000"],
      ["p", "margin-top:-5pt;margin-left:1e9px;font-size:12pt !important", ""],
      ["p", "COLOR:#ABCDEF", "color:#ABCDEF"],
      ["td", "width:120pt;vertical-align:middle;background-color:#d9d9d9;float:left", "width:120pt;vertical-align:middle;background-color:#d9d9d9"],
      ["span", "text-transform:uppercase;font-variant:small-caps", "text-transform:uppercase;font-variant:small-caps"],
      ["span", "text-transform:capitalize;font-variant:all-petite-caps;border-top:none", ""],
      [
        "td",
        "border-top:0.5pt solid #000000;border-right:none;border-bottom:1.5pt double #4472c4;border-left:0.75pt dashed #ff0000",
        "border-top:0.5pt solid #000000;border-right:none;border-bottom:1.5pt double #4472c4;border-left:0.75pt dashed #ff0000",
      ],
      ["td", "border-top:1pt solid url(x);border-left:999pt solid #000000;border:1pt solid #000000;border-image:url(x)", ""],
      ["a", "color:#000000", ""],
      // A table laid out from its grid: its width in points, each column a share of it.
      ["table", "width:432pt;table-layout:fixed", "width:432pt;table-layout:fixed"],
      ["table", "width:50%;table-layout:auto;position:fixed;color:#000000", ""],
      ["col", "width:33.333%", "width:33.333%"],
      ["col", "width:72pt;width:1000%;background-color:#ff0000", ""],
    ];
    const wraps: Record<string, [string, string]> = {
      td: ["<table><tbody><tr>", "</tr></tbody></table>"],
      col: ["<table><colgroup>", "</colgroup></table>"],
    };
    for (const [tag, style, kept] of cases) {
      const wrap = wraps[tag] ?? ["", ""];
      const box = document.createElement("div");
      box.append(safeFragment(document, `${wrap[0]}<${tag} style="${style}">t</${tag}>${wrap[1]}`));
      const el = box.querySelector(tag);
      expect(el?.getAttribute("style") ?? "", `${tag} ${style}`).toBe(kept);
    }
  });

  it("keeps image data URIs of shown types and turns any other picture into the notice box", () => {
    const html = cleaned(
      "<img src='data:image/png;base64,AAAA' alt='a' onerror='x()'>" +
        "<img src='data:image/svg+xml;base64,PHN2Zz4='>" +
        "<img src='https://e.com/x.png'><img src='data:image/x-emf;base64,AAAA'><img src='data:,'>",
    );
    expect(html.match(/<img [^>]*>/g)).toEqual([
      '<img src="data:image/png;base64,AAAA" alt="a">',
      '<img src="data:image/svg+xml;base64,PHN2Zz4=">',
    ]);
    expect(html.match(/该图片格式暂不支持预览/g)).toHaveLength(3);
  });

  it("keeps a picture's size and number, and the number on its notice box", () => {
    const html = cleaned(
      "<img src='data:image/png;base64,AAAA' width='48' height='24' data-ov-picture='2'>" +
        "<img src='data:,' width='9px' data-ov-picture='7'><img src='data:,' data-ov-picture='x'>",
    );
    expect(html).toContain(
      '<img src="data:image/png;base64,AAAA" width="48" height="24" data-ov-picture="2">',
    );
    const boxes = html.match(/<div [^>]*>/g) ?? [];
    expect(boxes).toHaveLength(2);
    expect(boxes[0]).toContain('data-ov-picture="7"');
    expect(boxes[1]).not.toContain("data-ov-picture");
  });
});

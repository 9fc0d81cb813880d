#!/usr/bin/env python3
"""Writes a deck of N slides (default 200) as flat OpenDocument and has LibreOffice save it
as .pptx: every slide has a title, a body of bullet lines, a picture and, every other
slide, a 5 × 4 table. Nothing it writes is committed.

Usage: make-deck.py OUTDIR [N]   → OUTDIR/bench-deck.pptx
"""
import base64, os, struct, subprocess, sys, tempfile, zlib


def png(w, h, seed):
    rows = []
    for y in range(h):
        row = bytearray(b'\x00')
        for x in range(w):
            row += bytes(((x * 7 + seed * 31) % 256, (y * 5 + seed * 17) % 256, (x + y + seed) % 256))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b''))


NS = ' '.join(f'xmlns:{p}="urn:oasis:names:tc:opendocument:xmlns:{u}"' for p, u in [
    ('office', 'office:1.0'), ('style', 'style:1.0'), ('text', 'text:1.0'), ('table', 'table:1.0'),
    ('draw', 'drawing:1.0'), ('fo', 'xsl-fo-compatible:1.0'), ('svg', 'svg-compatible:1.0'),
    ('presentation', 'presentation:1.0')]) + ' xmlns:xlink="http://www.w3.org/1999/xlink"'


def frame(x, y, w, h, inner, style='gr1'):
    return (f'<draw:frame draw:style-name="{style}" svg:x="{x}cm" svg:y="{y}cm" '
            f'svg:width="{w}cm" svg:height="{h}cm">{inner}</draw:frame>')


def slide(i, pictures):
    title = frame(1.5, 0.8, 30, 2.2, f'<draw:text-box><text:p>第 {i} 页 · Quarterly review {i}</text:p></draw:text-box>')
    lines = ''.join(f'<text:p>• 要点 {k}：收入增长 {i + k}%，客户满意度持续提升 item {k}</text:p>' for k in range(1, 6))
    body = frame(1.5, 3.5, 16, 12, f'<draw:text-box>{lines}</draw:text-box>')
    picture = frame(19, 3.5, 12, 8, '<draw:image><office:binary-data>'
                    + pictures[i % len(pictures)] + '</office:binary-data></draw:image>')
    table = ''
    if i % 2 == 0:
        cells = lambda r: ''.join(f'<table:table-cell><text:p>{"地区" if r == 0 else f"R{r}C{c}"} {i}</text:p></table:table-cell>' for c in range(4))
        rows = ''.join(f'<table:table-row>{cells(r)}</table:table-row>' for r in range(5))
        table = frame(19, 12, 12, 5, '<table:table><table:table-column table:number-columns-repeated="4"/>'
                      + rows + '</table:table>', 'gr1')
    return f'<draw:page draw:name="page{i}" draw:master-page-name="Default">{title}{body}{picture}{table}</draw:page>'


def main():
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    pictures = [base64.b64encode(png(160, 120, s)).decode() for s in range(8)]
    doc = (f'<?xml version="1.0" encoding="UTF-8"?><office:document {NS} office:version="1.3" '
           'office:mimetype="application/vnd.oasis.opendocument.presentation">'
           '<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties '
           'fo:page-width="33.867cm" fo:page-height="19.05cm" style:print-orientation="landscape"/>'
           '</style:page-layout><style:style style:name="gr1" style:family="graphic"/></office:automatic-styles>'
           '<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/>'
           '</office:master-styles><office:body><office:presentation>'
           + ''.join(slide(i, pictures) for i in range(1, n + 1))
           + '</office:presentation></office:body></office:document>')
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'bench-deck.fodp')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(doc)
        subprocess.run(['soffice', f'-env:UserInstallation=file://{tmp}/profile', '--headless',
                        '--norestore', '--convert-to', 'pptx:Impress MS PowerPoint 2007 XML',
                        '--outdir', out, src], check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(out, 'bench-deck.pptx')
    if not os.path.exists(path):
        sys.exit('LibreOffice did not write ' + path)
    print(path)


if __name__ == '__main__':
    main()

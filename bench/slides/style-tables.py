#!/usr/bin/env python3
"""Copies a deck with every table given a table style of the deck's own: a
ppt/tableStyles.xml of STYLES definitions (default 24) is written, and each table names one
of them in turn with its header row and banded rows on, as PowerPoint writes styled tables,
and the cells' own fills and borders are taken out so that the style shows.
Nothing it writes is committed.

Usage: style-tables.py IN.pptx OUT.pptx [STYLES]
"""
import re, sys, zipfile

A = 'http://schemas.openxmlformats.org/drawingml/2006/main'


def style(i):
    accent = f'accent{i % 6 + 1}'
    line = lambda side: (f'<a:{side}><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/>'
                         f'</a:solidFill></a:ln></a:{side}>')
    fill = lambda tint: (f'<a:fill><a:solidFill><a:schemeClr val="{accent}"><a:tint val="{tint}"/>'
                         '</a:schemeClr></a:solidFill></a:fill>')
    parts = (f'<a:wholeTbl><a:tcTxStyle><a:fontRef idx="minor"/><a:schemeClr val="dk1"/></a:tcTxStyle>'
             f'<a:tcStyle><a:tcBdr>{"".join(line(s) for s in ("left", "right", "top", "bottom", "insideH", "insideV"))}'
             f'</a:tcBdr>{fill(20000)}</a:tcStyle></a:wholeTbl>'
             f'<a:band1H><a:tcStyle><a:tcBdr/>{fill(40000)}</a:tcStyle></a:band1H>'
             f'<a:band2H><a:tcStyle><a:tcBdr/></a:tcStyle></a:band2H>'
             f'<a:band1V><a:tcStyle><a:tcBdr/>{fill(40000)}</a:tcStyle></a:band1V>'
             f'<a:lastCol><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr/>'
             f'<a:fill><a:solidFill><a:schemeClr val="{accent}"/></a:solidFill></a:fill></a:tcStyle></a:lastCol>'
             f'<a:firstRow><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr>'
             f'{line("bottom")}</a:tcBdr><a:fill><a:solidFill><a:schemeClr val="{accent}"/></a:solidFill>'
             f'</a:fill></a:tcStyle></a:firstRow>')
    return f'<a:tblStyle styleId="{style_id(i)}" styleName="Bench {i}">{parts}</a:tblStyle>'


def style_id(i):
    return '{%08X-0000-4000-8000-%012X}' % (0xBE4C0000 + i, i)


def main():
    src, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    styles = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:tblStyleLst xmlns:a="{A}" '
              f'def="{style_id(0)}">' + ''.join(style(i) for i in range(count)) + '</a:tblStyleLst>')
    n = 0

    def name_style(match):
        nonlocal n
        n += 1
        return (f'<a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{style_id(n % count)}'
                '</a:tableStyleId></a:tblPr>')

    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == 'ppt/tableStyles.xml':
                continue
            if item.filename.startswith('ppt/slides/slide') and item.filename.endswith('.xml'):
                text = re.sub(r'<a:tblPr\s*(/>|>.*?</a:tblPr>)', name_style, data.decode())
                # The cells' own fills and borders would hide the style's.
                data = re.sub(r'<a:tcPr([^>]*?)(/>|>.*?</a:tcPr>)', r'<a:tcPr\1/>', text).encode()
            zout.writestr(item, data)
        zout.writestr('ppt/tableStyles.xml', styles)
    print(f'{n} tables styled', file=sys.stderr)


if __name__ == '__main__':
    main()

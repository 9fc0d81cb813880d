#pragma once
// Builds small Word 97-2003 files for the legacy reader's tests: the FIB fields the reader
// looks at, a piece table, paragraph property pages, and hooks to damage each of them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "containers/little_endian.h"
#include "containers/tests/cfb_builder.h"

namespace orvane::word::testing {

struct DocParagraph {
  std::u16string text;  // ends with its mark: CR, or U+0007 for a cell or row end
  bool fTtp = false;
  bool inTable = false;
  std::vector<uint8_t> sprmsBefore;  // written ahead of the two table sprms (even length)
};

struct DocLayout {
  std::vector<DocParagraph> paragraphs;  // document order
  std::vector<std::size_t> cuts;         // text positions where a new piece starts
  std::vector<bool> compressed;          // per piece; UTF-16 when absent
  std::vector<std::size_t> streamOrder;  // piece indices in stream order (fast save)
  uint16_t nFib = 0x00C1;
  uint16_t extraFlags = 0;
  bool pieceTable = true;
  bool tableStream = true;
  bool papx = true;
  // Damage after layout: piece positions and FcCompressed values, page numbers.
  std::function<void(std::vector<uint32_t>& cps, std::vector<uint32_t>& fcs)> editPieces;
  std::function<void(std::vector<uint32_t>& pages)> editPages;
};

inline void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline std::vector<uint8_t> buildDoc(const DocLayout& layout) {
  constexpr std::size_t kTextStart = 1024;
  std::u16string text;
  struct Mark {
    std::size_t cp;
    const DocParagraph* p;
  };
  std::vector<Mark> marks;
  for (const auto& p : layout.paragraphs) {
    text += p.text;
    marks.push_back({text.size() - 1, &p});
  }
  std::vector<std::size_t> starts{0};
  for (std::size_t c : layout.cuts) starts.push_back(c);
  const std::size_t n = starts.size();
  std::vector<std::size_t> order = layout.streamOrder;
  if (order.empty()) {
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
  }
  auto isCompressed = [&](std::size_t i) {
    return i < layout.compressed.size() && layout.compressed[i];
  };
  auto pieceEnd = [&](std::size_t i) { return i + 1 < n ? starts[i + 1] : text.size(); };

  // Text region: pieces in stream order, 16 bytes apart.
  std::vector<uint8_t> stream(kTextStart, 0);
  std::vector<uint32_t> pieceFc(n);
  for (std::size_t i : order) {
    stream.resize(stream.size() + 16 + (stream.size() % 2), 0);
    pieceFc[i] = static_cast<uint32_t>(stream.size());
    for (std::size_t cp = starts[i]; cp < pieceEnd(i); ++cp) {
      if (isCompressed(i)) {
        stream.push_back(static_cast<uint8_t>(text[cp]));
      } else {
        le::put16(stream, text[cp]);
      }
    }
  }
  const auto fcMac = static_cast<uint32_t>(stream.size());

  // Paragraph runs in stream order: each ends just after its mark.
  struct Run {
    uint32_t fcB;
    const DocParagraph* p;
  };
  std::vector<Run> runs;
  for (const Mark& m : marks) {
    std::size_t i = n - 1;
    while (starts[i] > m.cp) --i;
    const uint32_t per = isCompressed(i) ? 1 : 2;
    runs.push_back({static_cast<uint32_t>(pieceFc[i] + (m.cp - starts[i]) * per + per), m.p});
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.fcB < b.fcB; });

  // PAPX pages, 15 runs each.
  stream.resize((stream.size() + 511) / 512 * 512, 0);
  std::vector<uint32_t> pages, pageFirstFc;
  uint32_t runStart = kTextStart;
  for (std::size_t first = 0; first < runs.size(); first += 15) {
    const std::size_t count = std::min<std::size_t>(15, runs.size() - first);
    std::vector<uint8_t> page(512, 0);
    page[511] = static_cast<uint8_t>(count);
    pageFirstFc.push_back(runStart);
    std::size_t papxAt = 510;
    for (std::size_t j = 0; j < count; ++j) {
      const Run& r = runs[first + j];
      put32(page, 4 * j, runStart);
      put32(page, 4 * (j + 1), r.fcB);
      runStart = r.fcB;
      // cb = 0 form: cb' = (8 + extra) / 2: style 0, the extra sprms, sprmPFInTable,
      // sprmPFTtp.
      const auto& extra = r.p->sprmsBefore;
      papxAt -= 10 + extra.size();
      const uint8_t inTable = r.p->inTable, ttp = r.p->fTtp;
      std::vector<uint8_t> papx{0, static_cast<uint8_t>((8 + extra.size()) / 2), 0, 0};
      papx.insert(papx.end(), extra.begin(), extra.end());
      papx.insert(papx.end(), {0x16, 0x24, inTable, 0x17, 0x24, ttp});
      std::copy(papx.begin(), papx.end(), page.begin() + papxAt);
      page[4 * (count + 1) + 13 * j] = static_cast<uint8_t>(papxAt / 2);
    }
    pages.push_back(static_cast<uint32_t>(stream.size() / 512));
    stream.insert(stream.end(), page.begin(), page.end());
  }

  // Table stream: CLX, then PlcBtePapx.
  std::vector<uint8_t> table;
  std::vector<uint32_t> cps(starts.begin(), starts.end());
  cps.push_back(static_cast<uint32_t>(text.size()));
  std::vector<uint32_t> fcs(n);
  for (std::size_t i = 0; i < n; ++i) {
    fcs[i] = isCompressed(i) ? (pieceFc[i] * 2) | 0x40000000u : pieceFc[i];
  }
  if (layout.editPieces) layout.editPieces(cps, fcs);
  table.push_back(0x02);
  le::put32(table, static_cast<uint32_t>(4 * cps.size() + 8 * fcs.size()));
  for (uint32_t cp : cps) le::put32(table, cp);
  for (uint32_t fc : fcs) {
    le::put16(table, 0);
    le::put32(table, fc);
    le::put16(table, 0);
  }
  const auto lcbClx = static_cast<uint32_t>(table.size());
  if (layout.editPages) layout.editPages(pages);
  const auto fcBte = static_cast<uint32_t>(table.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    le::put32(table, i < pageFirstFc.size() ? pageFirstFc[i] : runStart);
  }
  le::put32(table, runStart);
  for (uint32_t pn : pages) le::put32(table, pn);
  const auto lcbBte = static_cast<uint32_t>(table.size() - fcBte);

  const bool utf16 = !isCompressed(0);
  put16(stream, 0, 0xA5EC);
  put16(stream, 2, layout.nFib);
  put16(stream, 10, static_cast<uint16_t>(0x0200 | (utf16 ? 0x1000 : 0) | layout.extraFlags));
  put32(stream, 24, kTextStart);
  put32(stream, 28, fcMac);
  put32(stream, 258, fcBte);
  put32(stream, 262, layout.papx ? lcbBte : 0);
  put32(stream, 418, 0);
  put32(stream, 422, layout.pieceTable ? lcbClx : 0);

  std::vector<cfb::testing::Node> nodes{{u"WordDocument", false, -1, stream}};
  if (layout.tableStream) nodes.push_back({u"1Table", false, -1, table});
  return cfb::testing::buildCompoundFile(512, nodes).bytes;
}

}  // namespace orvane::word::testing

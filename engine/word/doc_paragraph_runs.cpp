#include "word/doc_paragraph_runs.h"

#include <algorithm>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

constexpr std::size_t kPage = 512;
constexpr uint16_t kSprmPFInTable = 0x2416;
constexpr uint16_t kSprmPFTtp = 0x2417;
constexpr uint16_t kSprmTDefTable = 0xD608;
constexpr uint16_t kSprmPChgTabs = 0xC615;

// Walks the sprms of one property group (after its style index) for the two table flags.
void readTableFlags(std::span<const uint8_t> group, ParagraphRun& run) {
  std::size_t at = 2;
  while (at + 2 <= group.size()) {
    const uint16_t code = le::u16(group, at);
    at += 2;
    std::size_t size = 0;
    switch (code >> 13) {
      case 0:
      case 1:
        size = 1;
        break;
      case 2:
      case 4:
      case 5:
        size = 2;
        break;
      case 3:
        size = 4;
        break;
      case 7:
        size = 3;
        break;
      default:  // 6: variable
        if (code == kSprmTDefTable) {
          if (at + 2 > group.size()) return;
          size = std::size_t{le::u16(group, at)} + 1;
        } else if (code == kSprmPChgTabs && at < group.size() && group[at] == 255) {
          // Tab changes too long for a count byte: deletions with their close zones
          // (4 bytes each), then additions with their descriptors (3 bytes each).
          std::size_t end = at + 1;
          if (end >= group.size()) return;
          end += 1 + 4 * std::size_t{group[end]};
          if (end >= group.size()) return;
          end += 1 + 3 * std::size_t{group[end]};
          size = end - at;
        } else {
          if (at >= group.size()) return;
          size = std::size_t{group[at]} + 1;
        }
    }
    if (at + size > group.size()) return;
    if (code == kSprmPFTtp) run.fTtp = group[at] != 0;
    if (code == kSprmPFInTable) run.inTable = group[at] != 0;
    at += size;
  }
}

void readPage(std::span<const uint8_t> page, std::vector<ParagraphRun>& runs) {
  const std::size_t crun = page[kPage - 1];
  // crun + 1 offsets and crun 13-byte BX entries must fit before the count byte.
  if (crun == 0 || 4 * (crun + 1) + 13 * crun > kPage - 1) return;
  for (std::size_t j = 0; j < crun; ++j) {
    ParagraphRun run{le::u32(page, 4 * j), le::u32(page, 4 * (j + 1))};
    const std::size_t bOffset = page[4 * (crun + 1) + 13 * j];
    if (bOffset != 0) {
      std::size_t at = 2 * bOffset;
      std::size_t length = 0;
      if (page[at] != 0) {
        length = 2 * std::size_t{page[at]} - 1;
        at += 1;
      } else {
        if (at + 1 >= kPage) continue;
        length = 2 * std::size_t{page[at + 1]};
        at += 2;
      }
      if (at + length > kPage) continue;  // the paragraph gives no run at all
      readTableFlags(page.subspan(at, length), run);
    }
    runs.push_back(run);
  }
}

}  // namespace

std::vector<ParagraphRun> readParagraphRuns(std::span<const uint8_t> wordDocument,
                                            std::span<const uint8_t> table, uint32_t fcPlcfBtePapx,
                                            uint32_t lcbPlcfBtePapx) {
  std::vector<ParagraphRun> runs;
  if (lcbPlcfBtePapx <= 4 || (lcbPlcfBtePapx - 4) % 8 != 0) return runs;
  if (uint64_t{fcPlcfBtePapx} + lcbPlcfBtePapx > table.size()) return runs;
  const std::size_t n = (lcbPlcfBtePapx - 4) / 8;
  const std::size_t firstNumber = fcPlcfBtePapx + 4 * (n + 1);
  // Each page is read once, so a list repeating one page cannot multiply the runs.
  std::vector<uint32_t> pages;
  pages.reserve(n);
  for (std::size_t i = 0; i < n; ++i) pages.push_back(le::u32(table, firstNumber + 4 * i));
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  for (uint32_t pn : pages) {
    const uint64_t pageAt = uint64_t{pn} * kPage;
    if (pageAt + kPage > wordDocument.size()) continue;
    readPage(wordDocument.subspan(static_cast<std::size_t>(pageAt), kPage), runs);
  }
  // Runs that overlap must not hand out the same text twice.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const ParagraphRun& a, const ParagraphRun& b) { return a.fcA < b.fcA; });
  std::vector<ParagraphRun> kept;
  kept.reserve(runs.size());
  for (const ParagraphRun& r : runs) {
    if (r.fcB <= r.fcA) continue;
    if (!kept.empty() && r.fcA < kept.back().fcB) continue;
    kept.push_back(r);
  }
  return kept;
}

}  // namespace orvane::word

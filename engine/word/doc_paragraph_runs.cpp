#include "word/doc_paragraph_runs.h"

#include <algorithm>

#include "containers/little_endian.h"
#include "word/doc_sprms.h"

namespace orvane::word {
namespace {

constexpr std::size_t kPage = 512;
constexpr uint16_t kSprmPFInTable = 0x2416;
constexpr uint16_t kSprmPFTtp = 0x2417;

// The property group (after its style index) for the two table flags.
void readTableFlags(std::span<const uint8_t> group, ParagraphRun& run) {
  if (group.size() < 2) return;
  run.istd = le::u16(group, 0);
  run.sprms = group.subspan(2);
  forEachSprm(run.sprms, [&](uint16_t code, std::span<const uint8_t> op) {
    if (code == kSprmPFTtp && !op.empty()) run.fTtp = op[0] != 0;
    if (code == kSprmPFInTable && !op.empty()) run.inTable = op[0] != 0;
  });
}

void readPage(std::span<const uint8_t> page, std::vector<ParagraphRun>& runs) {
  const std::size_t crun = page[kPage - 1];
  // crun + 1 offsets and crun 13-byte BX entries must fit before the count byte.
  if (crun == 0 || 4 * (crun + 1) + 13 * crun > kPage - 1) return;
  for (std::size_t j = 0; j < crun; ++j) {
    ParagraphRun run;
    run.fcA = le::u32(page, 4 * j);
    run.fcB = le::u32(page, 4 * (j + 1));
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

/*
 * Reads paragraph runs from the PAPX pages that a bin table lists. Each page gives consecutive
 * offset pairs and, per run, a property group. From that group come the style, the raw modifiers
 * and the two table flags. Runs from all pages are then sorted and deduplicated by orderedRuns.
 */
#include "word/doc_paragraph_runs.h"

#include "containers/little_endian.h"
#include "word/doc_fkp_pages.h"
#include "word/doc_sprms.h"

namespace orvane::word {
namespace {

constexpr uint16_t kSprmPFInTable = 0x2416;
constexpr uint16_t kSprmPFTtp = 0x2417;

// The property group (after its style index) for the two table flags.
void readTableFlags(std::span<const uint8_t> group, ParagraphRun& run) {
  if (group.size() < 2) return;
  run.istd = le::u16(group, 0);
  // The modifiers stay a view into the page, so the run must not outlive the WordDocument buffer.
  run.sprms = group.subspan(2);
  // Later modifiers overwrite earlier ones, so the last table flag in the group wins.
  forEachSprm(run.sprms, [&](uint16_t code, std::span<const uint8_t> op) {
    if (code == kSprmPFTtp && !op.empty()) run.fTtp = op[0] != 0;
    if (code == kSprmPFInTable && !op.empty()) run.inTable = op[0] != 0;
  });
}

void readPage(std::span<const uint8_t> page, std::vector<ParagraphRun>& runs) {
  // The last byte of a page counts its runs.
  const std::size_t crun = page[kFkpPage - 1];
  // crun + 1 offsets and crun 13-byte BX entries must fit before the count byte.
  if (crun == 0 || 4 * (crun + 1) + 13 * crun > kFkpPage - 1) return;
  for (std::size_t j = 0; j < crun; ++j) {
    ParagraphRun run;
    run.fcA = le::u32(page, 4 * j);
    run.fcB = le::u32(page, 4 * (j + 1));
    // The BX byte is a 2-byte-word offset into the page; zero means no property group, so the run
    // keeps its defaults.
    const std::size_t bOffset = page[4 * (crun + 1) + 13 * j];
    if (bOffset != 0) {
      std::size_t at = 2 * bOffset;
      std::size_t length = 0;
      if (page[at] != 0) {
        // A nonzero first byte counts 2-byte words, and the group is 2·cb − 1 bytes after it (cb =
        // 3 gives 5 bytes). A zero byte is followed by a byte cb', and the group is 2·cb' bytes.
        length = 2 * std::size_t{page[at]} - 1;
        at += 1;
      } else {
        if (at + 1 >= kFkpPage) continue;
        length = 2 * std::size_t{page[at + 1]};
        at += 2;
      }
      if (at + length > kFkpPage) continue;  // the paragraph gives no run at all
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
  for (const auto page : fkpPages(wordDocument, table, fcPlcfBtePapx, lcbPlcfBtePapx)) {
    readPage(page, runs);
  }
  return orderedRuns(std::move(runs));
}

}  // namespace orvane::word

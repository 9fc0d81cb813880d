/*
 * Collects character property runs from every CHPX page the bin table lists. Each page is read on
 * its own, its runs appended in page order, and orderedRuns then sorts them by offset and drops
 * empty or overlapping ones.
 */
#include "word/doc_character_runs.h"

#include "containers/little_endian.h"
#include "word/doc_fkp_pages.h"

namespace orvane::word {
namespace {

void readPage(std::span<const uint8_t> page, std::vector<CharacterRun>& runs) {
  const std::size_t crun = page[kFkpPage - 1];
  // crun + 1 offsets and crun offset bytes must fit before the count byte.
  if (crun == 0 || 4 * (crun + 1) + crun > kFkpPage - 1) return;
  for (std::size_t j = 0; j < crun; ++j) {
    CharacterRun run{le::u32(page, 4 * j), le::u32(page, 4 * (j + 1)), {}};
    // The offset byte times two locates the run's property block in the page; zero means default
    // properties and leaves sprms empty, and a block whose size byte overruns the page is ignored.
    const std::size_t at = 2 * std::size_t{page[4 * (crun + 1) + j]};
    if (at != 0 && at < kFkpPage - 1) {
      const std::size_t cb = page[at];
      if (at + 1 + cb <= kFkpPage) run.sprms = page.subspan(at + 1, cb);
    }
    runs.push_back(run);
  }
}

}  // namespace

std::vector<CharacterRun> readCharacterRuns(std::span<const uint8_t> wordDocument,
                                            std::span<const uint8_t> table, uint32_t fc,
                                            uint32_t lcb) {
  std::vector<CharacterRun> runs;
  for (const auto page : fkpPages(wordDocument, table, fc, lcb)) readPage(page, runs);
  return orderedRuns(std::move(runs));
}

}  // namespace orvane::word

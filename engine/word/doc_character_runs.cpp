#include "word/doc_character_runs.h"

#include <algorithm>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

constexpr std::size_t kPage = 512;

void readPage(std::span<const uint8_t> page, std::vector<CharacterRun>& runs) {
  const std::size_t crun = page[kPage - 1];
  // crun + 1 offsets and crun offset bytes must fit before the count byte.
  if (crun == 0 || 4 * (crun + 1) + crun > kPage - 1) return;
  for (std::size_t j = 0; j < crun; ++j) {
    CharacterRun run{le::u32(page, 4 * j), le::u32(page, 4 * (j + 1)), {}};
    const std::size_t at = 2 * std::size_t{page[4 * (crun + 1) + j]};
    if (at != 0 && at < kPage - 1) {
      const std::size_t cb = page[at];
      if (at + 1 + cb <= kPage) run.sprms = page.subspan(at + 1, cb);
    }
    runs.push_back(run);
  }
}

}  // namespace

std::vector<CharacterRun> readCharacterRuns(std::span<const uint8_t> wordDocument,
                                            std::span<const uint8_t> table, uint32_t fc,
                                            uint32_t lcb) {
  std::vector<CharacterRun> runs;
  if (lcb <= 4 || (lcb - 4) % 8 != 0) return runs;
  if (uint64_t{fc} + lcb > table.size()) return runs;
  const std::size_t n = (lcb - 4) / 8;
  const std::size_t firstNumber = fc + 4 * (n + 1);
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
  std::stable_sort(runs.begin(), runs.end(),
                   [](const CharacterRun& a, const CharacterRun& b) { return a.fcA < b.fcA; });
  std::vector<CharacterRun> kept;
  kept.reserve(runs.size());
  for (const CharacterRun& r : runs) {
    if (r.fcB <= r.fcA) continue;
    if (!kept.empty() && r.fcA < kept.back().fcB) continue;
    kept.push_back(r);
  }
  return kept;
}

}  // namespace orvane::word

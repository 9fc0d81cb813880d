#pragma once
// The formatted disk pages (FKPs) of a Word 97-2003 document: the 512-byte property pages
// that a bin table (PlcBteChpx, PlcBtePapx) lists, and the runs read from them put in order.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::word {

inline constexpr std::size_t kFkpPage = 512;

// The distinct pages the bin table at [fc, fc + lcb) of the table stream lists, in page
// number order: each page once, so a table repeating one page cannot multiply the runs.
// Pages outside the WordDocument stream and a malformed table give none.
std::vector<std::span<const uint8_t>> fkpPages(std::span<const uint8_t> wordDocument,
                                               std::span<const uint8_t> table, uint32_t fc,
                                               uint32_t lcb);

// `runs` (each with stream offsets fcA, fcB) sorted by offset, without empty runs and
// runs that overlap an earlier one, so no text is handed out twice.
template <class Run>
std::vector<Run> orderedRuns(std::vector<Run> runs) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.fcA < b.fcA; });
  std::vector<Run> kept;
  kept.reserve(runs.size());
  for (const Run& r : runs) {
    if (r.fcB <= r.fcA) continue;
    if (!kept.empty() && r.fcA < kept.back().fcB) continue;
    kept.push_back(r);
  }
  return kept;
}

}  // namespace orvane::word

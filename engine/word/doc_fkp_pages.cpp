/*
 * Collects the 512-byte pages that a bin table names. It reads the table's page numbers, sorts
 * them and drops repeats, then cuts out each page that lies wholly inside the WordDocument stream.
 */
#include "word/doc_fkp_pages.h"

#include "containers/little_endian.h"

namespace orvane::word {

std::vector<std::span<const uint8_t>> fkpPages(std::span<const uint8_t> wordDocument,
                                               std::span<const uint8_t> table, uint32_t fc,
                                               uint32_t lcb) {
  std::vector<std::span<const uint8_t>> out;
  if (lcb <= 4 || (lcb - 4) % 8 != 0) return out;
  if (uint64_t{fc} + lcb > table.size()) return out;
  const std::size_t n = (lcb - 4) / 8;
  // The table holds n + 1 offsets of 4 bytes each, then n page numbers. With lcb = 20, n = 2 and
  // the numbers start at fc + 12; the check above keeps every read inside the table.
  const std::size_t firstNumber = fc + 4 * (n + 1);
  std::vector<uint32_t> pages;
  pages.reserve(n);
  for (std::size_t i = 0; i < n; ++i) pages.push_back(le::u32(table, firstNumber + 4 * i));
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  for (uint32_t pn : pages) {
    const uint64_t pageAt = uint64_t{pn} * kFkpPage;
    if (pageAt + kFkpPage > wordDocument.size()) continue;
    out.push_back(wordDocument.subspan(static_cast<std::size_t>(pageAt), kFkpPage));
  }
  return out;
}

}  // namespace orvane::word

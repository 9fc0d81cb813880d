#include "sheet/deflate_level.h"

#include <libdeflate.h>

#include <vector>

namespace orvane::sheet {

namespace {

// Large enough for a ratio that holds for the whole of a repetitive part, small enough
// that probing every level costs a few hundredths of a second.
constexpr size_t kSampleSize = 1u << 20;

}  // namespace

int deflateLevelMatching(std::string_view text, uint64_t storedCompressed, uint64_t storedSize) {
  if (storedSize == 0 || storedCompressed == 0 || storedCompressed >= storedSize || text.empty())
    return 1;
  const double target = double(storedCompressed) / double(storedSize) * 1.01;
  // A slice from the middle: the head of a sheet is its least typical part.
  const size_t length = std::min(text.size(), kSampleSize);
  const std::string_view sample = text.substr((text.size() - length) / 2, length);
  std::vector<uint8_t> out;
  for (int level = 1; level <= kMaxMatchingLevel; ++level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (!c) return 1;
    out.resize(libdeflate_deflate_compress_bound(c, sample.size()));
    const size_t n =
        libdeflate_deflate_compress(c, sample.data(), sample.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    if (n != 0 && double(n) / double(sample.size()) <= target) return level;
  }
  return kMaxMatchingLevel;
}

}  // namespace orvane::sheet

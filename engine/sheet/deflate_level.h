#pragma once
// Choosing how hard to deflate a rewritten part so that a saved package keeps about the
// size its producer gave it: a part deflated more loosely than the original bloats the
// file, one deflated far more tightly costs save time the user waits for.
#include <cstdint>
#include <string_view>

namespace orvane::sheet {

// The lowest libdeflate level (1 to kMaxMatchingLevel) at which a slice of `text`
// deflates no more than 1 % larger, relative to its length, than the original part did
// (`storedCompressed` bytes for `storedSize`); the highest such level when none does.
// Level 1 when there is no original to match (an empty or stored part).
inline constexpr int kMaxMatchingLevel = 6;
int deflateLevelMatching(std::string_view text, uint64_t storedCompressed, uint64_t storedSize);

}  // namespace orvane::sheet

#pragma once
// Deflating a changed text by reusing the compressed blocks of its previous version: the
// blocks that only cover the unchanged beginning are copied bit for bit, so are those at the
// end whose text and 32 KiB window lie wholly in the unchanged end, and only the stretch
// between is compressed anew. A one-word edit of a long part then costs a few blocks instead
// of the whole part, and the part keeps its original compression.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::zip {

// Raw deflate data that inflates to `updated`, given `stored`, the raw deflate data of
// `original`. nullopt when `stored` does not inflate to `original` as expected (damaged,
// or not deflate at all) or when nothing can be reused; the caller then deflates `updated`
// whole. The result is checked by inflating it before it is returned.
std::optional<std::vector<uint8_t>> spliceDeflate(std::span<const uint8_t> stored,
                                                  std::string_view original,
                                                  std::string_view updated, int level);

// CRC-32 of a text, as a ZIP entry records it.
uint32_t crc32(std::string_view text);

}  // namespace orvane::zip

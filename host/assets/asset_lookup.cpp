/*
 * Finds a carried file by exact path with a binary search of the sorted table, and inflates its
 * brotli stream into a string of the recorded size.
 */
#include <brotli/decode.h>

#include <algorithm>

#include "assets/asset_table.h"

namespace orvane::assets {

const AssetEntry* findAsset(std::string_view path) {
  const auto table = assetTable();
  // lower_bound needs the table sorted by path; the equality check then rejects the next larger
  // path.
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  return (it != table.end() && it->path == path) ? &*it : nullptr;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  std::string out(entry.rawSize, '\0');
  std::size_t decodedSize = out.size();
  auto* target = reinterpret_cast<uint8_t*>(out.data());
  // The output size is fixed in advance, so a stream that decodes to any other length counts as
  // damaged.
  if (BrotliDecoderDecompress(entry.size, entry.data, &decodedSize, target) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decodedSize != entry.rawSize) {
    return std::nullopt;
  }
  return out;
}

}  // namespace orvane::assets

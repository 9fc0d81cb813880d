/*
 * Puts an edited entry, trying spliceDeflate first on an entry stored deflated and otherwise
 * putting the whole text for generation to compress.
 */
#include "containers/spliced_put.h"

#include "containers/deflate_splice.h"

namespace orvane::zip {

void putSpliced(Package& package, std::string_view path, std::string_view original,
                std::string_view updated, int level) {
  const auto form = package.storedForm(path);
  // An entry with no stored form is still put, even when its text is unchanged.
  if (form && original == updated) return;
  if (form && form->method == 8) {
    uint16_t method = 0;
    auto spliced = spliceDeflate(package.storedData(path, method), original, updated, level);
    if (spliced) {
      package.putDeflated(path, std::move(*spliced), crc32(updated), updated.size());
      return;
    }
  }
  package.put(path, updated);
}

}  // namespace orvane::zip

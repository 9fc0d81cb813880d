#pragma once
// Replacing a package entry after an edit without recompressing all of it.
#include <string_view>

#include "containers/zip_package.h"

namespace orvane::zip {

// Replaces `path`, whose text was `original`, by `updated`. When the entry is deflated as
// loaded, its compressed blocks before and after the changed stretch are kept and only the
// stretch is deflated, at `level` (spliceDeflate); otherwise, or when splicing fails,
// `updated` is put whole and deflated when the package is generated, so `level` should be
// the level it will be generated at. An unchanged text leaves the entry as it is.
void putSpliced(Package& package, std::string_view path, std::string_view original,
                std::string_view updated, int level);

}  // namespace orvane::zip

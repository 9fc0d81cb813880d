// Compound-file reader on arbitrary bytes: every failure must be a ContainerError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // Any ContainerError from opening, listing or the final lookup ends the input quietly; any
    // other exception escapes to the fuzzer as a finding.
    const auto file = orvane::cfb::CompoundFile::open(std::vector<uint8_t>(data, data + size));
    for (const auto& e : file.entries()) {
      if (e.type != orvane::cfb::DirectoryEntry::Type::Stream) continue;
      // Caught per stream, so one unreadable stream does not stop the rest from being looked up.
      try {
        (void)file.findStream(e.path);
      } catch (const orvane::ContainerError&) {
      }
    }
    (void)file.findStream("worddocument");
  } catch (const orvane::ContainerError&) {
  }
  return 0;
}

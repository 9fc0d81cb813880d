// ZIP reader and writer on arbitrary bytes: every failure must be a ContainerError,
// and whatever loads must survive a replacement and regeneration.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/zip_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto package = orvane::zip::Package::load(std::vector<uint8_t>(data, data + size));
    const auto paths = package.paths();
    for (const auto& path : paths) {
      try {
        (void)package.readBase64(path);
      } catch (const orvane::ContainerError&) {
      }
    }
    if (!paths.empty()) package.put(paths.front() + "x/y", "<replaced/>");
    for (auto method : {orvane::zip::Method::Stored, orvane::zip::Method::Deflate}) {
      try {
        const auto again = orvane::zip::Package::load(package.generate(method));
        (void)again.paths();
      } catch (const orvane::ContainerError&) {
      }
    }
  } catch (const orvane::ContainerError&) {
  }
  return 0;
}

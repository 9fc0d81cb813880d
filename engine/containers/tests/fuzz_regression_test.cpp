// Inputs that once failed under the fuzzers (fixtures/containers/fuzz/, by extension)
// replayed through what the fuzzers do; each must end in success or a ContainerError.
#include <gtest/gtest.h>

#include <filesystem>

#include "../fuzz/exercise.h"
#include "test_files.h"

namespace orvane::fuzz {
namespace {

TEST(FuzzRegressions, KeptInputsAreHandled) {
  const std::filesystem::path dir = std::filesystem::path(ORVANE_FIXTURES_DIR) / "containers/fuzz";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const auto bytes = orvane::testing::fixture("fuzz/" + entry.path().filename().string());
    const auto ext = entry.path().extension();
    SCOPED_TRACE(entry.path().filename().string());
    if (ext == ".zip") exerciseZip(bytes);
    if (ext == ".cfb") exerciseCompoundFile(bytes);
    if (ext == ".xml") exerciseXml(bytes);
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace orvane::fuzz

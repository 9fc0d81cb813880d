/*
 * Test helpers that load fixture files as bytes and turn text into bytes.
 */
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::testing {

// A file under fixtures/containers/.
inline std::vector<uint8_t> fixture(const std::string& name) {
  // ORVANE_FIXTURES_DIR must be defined by the build, and fixtures live in its containers
  // subfolder.
  const std::string path = std::string(ORVANE_FIXTURES_DIR) + "/containers/" + name;
  std::ifstream in(path, std::ios::binary);
  // A missing file throws std::runtime_error, not ContainerError, so it fails a test instead of
  // meeting an expected throw.
  if (!in) throw std::runtime_error("missing fixture " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace orvane::testing

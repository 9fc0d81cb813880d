#pragma once
// Helpers the subcommands share: reading a whole file, reading JSON input and quoting
// JSON strings.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

// The whole file; throws with a message naming the path when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

// The file parsed as JSON. Malformed input throws with a message naming the path and
// where the fault lies, so that every command that takes JSON fails the same way.
nlohmann::json readJsonFile(const std::string& path);

// Appends `s` as a JSON string literal (quotes, backslashes and control characters escaped).
void appendJsonString(std::string& out, std::string_view s);

inline std::string json(std::string_view s) {
  std::string out;
  appendJsonString(out, s);
  return out;
}

}  // namespace orvane::cli

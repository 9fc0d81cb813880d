/*
 * Shared plumbing of the command-line tool: reading a whole file with errors that name the path,
 * parsing a file as JSON on top of that, and quoting strings for the JSON that the commands
 * assemble by hand.
 */
#include "cli/cli_io.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvane::cli {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only a hard read failure counts as an error here; an empty file yields an empty vector.
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

nlohmann::json readJsonFile(const std::string& path) {
  const auto bytes = readFile(path);
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The library's text starts with its own tag ("[json.exception.parse_error.101] ");
    // users need only the description after it.
    std::string_view what = e.what();
    if (auto end = what.find("] "); what.starts_with("[json.") && end != std::string_view::npos)
      what.remove_prefix(end + 2);
    throw std::runtime_error(path + " is not valid JSON: " + std::string(what));
  }
}

void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<uint8_t>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace orvane::cli

/*
 * Test helpers that load a fixture file's bytes and turn read Word blocks into short strings, so a
 * test can compare a reader's output with a plain list of expected lines.
 */
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "word/legacy_word_reader.h"

namespace orvane::word::testing {

// A file under fixtures/word/.
inline std::vector<uint8_t> fixture(const std::string& name) {
  // ORVANE_FIXTURES_DIR must be defined by the build; the name "a.doc" becomes "<dir>/word/a.doc".
  const std::string path = std::string(ORVANE_FIXTURES_DIR) + "/word/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  // Reads the whole stream as raw bytes; binary mode leaves line endings untouched.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Blocks written compactly for comparisons: "p:text" or "table:a|b/c|d".
inline std::vector<std::string> describe(const std::vector<WordBlock>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) {
    if (b.type == WordBlock::Type::Paragraph) {
      out.push_back("p:" + b.text);
      continue;
    }
    // Any block that is not a Paragraph is written as a table, rows joined by "/" and cells by
    // "|": rows {{"a","b"},{"c","d"}} give "table:a|b/c|d".
    std::string t = "table:";
    for (std::size_t r = 0; r < b.rows.size(); ++r) {
      if (r) t += "/";
      for (std::size_t c = 0; c < b.rows[r].size(); ++c) t += (c ? "|" : "") + b.rows[r][c];
    }
    out.push_back(t);
  }
  return out;
}

}  // namespace orvane::word::testing

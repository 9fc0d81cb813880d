#pragma once
// A Word 97-2003 file opened for reading: its streams, its file information block and
// its text, after the checks every reader of it makes first.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/doc_fib.h"
#include "word/doc_text.h"

namespace orvane::word {

struct DocFile {
  std::vector<uint8_t> wordDocument;
  std::optional<std::vector<uint8_t>> table;  // 0Table or 1Table, as the FIB says
  std::optional<std::vector<uint8_t>> data;   // pictures and form field data
  Fib fib;
  DocText text;
};

// Throws WordError with the messages documented on readLegacyWord, and lets
// ContainerError through for bytes that are not a compound file.
DocFile openDocFile(std::span<const uint8_t> bytes);

}  // namespace orvane::word

#pragma once
// The style sheet (STSH) and the font table (SttbfFfn) of a Word 97-2003 document:
// each style's properties resolved through its base styles, and the fonts' names.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "word/doc_sprms.h"

namespace orvane::word {

struct DocStyle {
  bool defined = false;
  int sti = 0x0FFE;  // built-in style identifier; 1-9 are the headings
  ParaProps para;    // resolved through the base styles
  CharProps chars;
};

class DocStyleSheet {
 public:
  // From the STSH at [fc, fc + lcb) of the table stream; a damaged one gives what could
  // be read of it.
  DocStyleSheet(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);
  DocStyleSheet() = default;

  // The style of index `istd`; an undefined index gives the default style.
  const DocStyle& style(std::size_t istd) const {
    return istd < styles_.size() && styles_[istd].defined ? styles_[istd] : fallback_;
  }

 private:
  std::vector<DocStyle> styles_;
  DocStyle fallback_;
};

// The font names of the SttbfFfn at [fc, fc + lcb), by font index; empty where unreadable.
std::vector<std::string> readFontNames(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb);

}  // namespace orvane::word

#include "word/doc_field_codes.h"

#include <vector>

namespace orvane::word {

std::u16string stripFieldCodes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::vector<bool> separated;     // one entry per open field
  std::size_t inInstructions = 0;  // open fields whose separator has not come yet
  for (char16_t c : text) {
    switch (c) {
      case 0x13:  // field begin
        separated.push_back(false);
        ++inInstructions;
        continue;
      case 0x14:  // field separator
        if (!separated.empty() && !separated.back()) {
          separated.back() = true;
          --inInstructions;
        }
        continue;
      case 0x15:  // field end
        if (!separated.empty()) {
          if (!separated.back()) --inInstructions;
          separated.pop_back();
        }
        continue;
      default:
        break;
    }
    if (inInstructions > 0) continue;
    if (c == 0x09 || c >= 0x20) {
      out += c;
    } else if (c == 0x0B || c == 0x0C) {
      out += u'\n';
    } else if (c == 0x1E) {
      out += u'-';
    }
  }
  return out;
}

}  // namespace orvane::word

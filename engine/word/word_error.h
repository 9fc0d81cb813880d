#pragma once
#include <stdexcept>

namespace orvane::word {

// Raised by the Word readers and the item-list parser; the message is shown to the user
// after "解析失败：" (or printed by the command-line tool).
class WordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvane::word

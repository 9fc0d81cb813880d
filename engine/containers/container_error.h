#pragma once
#include <stdexcept>

namespace orvane {

// Raised by the container readers for bytes they cannot read; the message is shown to
// the user after "解析失败：".
class ContainerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvane

#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace orvane {

// Standard Base64 (RFC 4648 alphabet) with "=" padding, no line breaks.
std::string encodeBase64(std::span<const uint8_t> bytes);

}  // namespace orvane

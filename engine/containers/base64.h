#pragma once
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Standard Base64 (RFC 4648 alphabet) with "=" padding, no line breaks.
std::string encodeBase64(std::span<const uint8_t> bytes);

// Decodes RFC 4648 Base64; white space is skipped, padding optional. nullopt for any
// other character or a length no encoder gives.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

}  // namespace orvane

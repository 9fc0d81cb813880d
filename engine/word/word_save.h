#pragma once
// Saving the Word page as a .docx: into a copy of the original package when the page came
// from a .docx, as a new package otherwise (a legacy .doc).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::word {

// `edited` is the page content (see parsePageContent). Throws WordError naming the fault
// for malformed content or an original that is neither a .docx package nor a compound
// file, or whose blocks the content does not match; ContainerError for a damaged package.
std::vector<std::uint8_t> saveWordDocument(std::span<const std::uint8_t> original,
                                           std::string_view edited);

}  // namespace orvane::word

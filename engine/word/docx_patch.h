#pragma once
// Saving the edited Word page into a copy of the .docx it came from. Every entry but the
// main document part keeps its stored bytes (no re-deflate); in the main part each body
// block the page shows untouched keeps its original XML byte for byte, an edited paragraph
// or table is patched, a removed one is gone, and blocks new to the page are written by the
// block writer. What the page never showed (empty paragraphs, section properties) stays.
#include <cstdint>
#include <span>
#include <vector>

#include "word/page_markup.h"

namespace orvane::word {

// Throws WordError when the original holds no readable main document part, or when the
// page's anchors do not belong to it.
std::vector<std::uint8_t> patchDocxPackage(std::span<const std::uint8_t> original,
                                           const PageContent& page);

}  // namespace orvane::word

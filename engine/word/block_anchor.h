#pragma once
// Anchors that tie each block of the page to the body element it came from, so that a
// save can tell untouched blocks from edited ones. The converter writes
// data-ov-block="<index>:<hash>" on every element that stands for a top-level body block
// (index of the element among the body's children, hash of the block's markup in a
// canonical form); the save computes the same hash over what the page gives back.
//
// The canonical form sees element names, attributes sorted by name (without the anchor
// itself, xmlns and rel, which the page adds to links), decoded text merged across
// neighbours, and passes through tbody (which a browser inserts). A list item's nested
// lists are blocks of their own and left out of the item's form.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace orvane::word {

inline constexpr const char* kBlockAnchorAttribute = "data-ov-block";
// On a block the page hands over for a save: the page saw no change inside it since the
// open, so it sends the element empty (a list item keeps its nested lists) and the save
// keeps the original block.
inline constexpr const char* kKeptAttribute = "data-ov-kept";

// Hash of a block element written as HTML (a list item without its nested lists).
std::uint64_t blockHashOfHtml(std::string_view elementHtml);
// Hash of a page element read back.
std::uint64_t blockHashOfElement(pugi::xml_node element);

std::string anchorValue(std::size_t index, std::uint64_t hash);

struct BlockAnchor {
  std::size_t index = 0;
  std::uint64_t hash = 0;
};
std::optional<BlockAnchor> parseAnchor(std::string_view value);

}  // namespace orvane::word

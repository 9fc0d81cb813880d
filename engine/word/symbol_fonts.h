#pragma once
// Characters of the symbol fonts (w:sym) as Unicode.
#include <optional>
#include <string_view>

namespace orvane::word {

// `code` is the w:char value: a font code in the private-use range F020-F0FF or a
// plain byte. Symbol and Wingdings are mapped; any other font's code is taken as a
// Unicode character. nullopt when the character has no known mapping.
std::optional<char32_t> mapSymbolChar(std::string_view font, char32_t code);

}  // namespace orvane::word

#pragma once
// Finding elements in XML text without building a tree, so that a save can copy the parts
// it does not change byte for byte and parse only those it does. The text is read as it
// stands; every function answers npos rather than reading past the end of damaged text.
#include <cstddef>
#include <string_view>

namespace orvane::word {

// The end of the element whose start tag begins at `start` (its "<"), past its end tag;
// npos when the text ends first.
std::size_t elementEnd(std::string_view text, std::size_t start);

// The name of the element whose start tag begins at `lt`.
std::string_view tagName(std::string_view text, std::size_t lt);

// The next "<" from `at` that starts an element or an end tag, past comments, processing
// instructions and doctypes; npos when there is none.
std::size_t nextTag(std::string_view text, std::size_t at);

// The end of the start tag at `lt` (past its ">"), past quoted values; npos when cut short.
std::size_t startTagEnd(std::string_view text, std::size_t lt);

}  // namespace orvane::word

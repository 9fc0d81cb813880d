#pragma once
// Text that any XML 1.0 reader accepts, for the package writers.
#include <string>
#include <string_view>

namespace orvane::word {

// Drops what XML 1.0 cannot carry: control characters other than tab, LF and CR,
// U+FFFE, U+FFFF, surrogates, and bytes that are not well-formed UTF-8.
std::string xmlSafeText(std::string_view utf8);

// Decodes one code point at `pos` and advances past it; -1 for an ill-formed sequence
// (then `pos` advances by one byte). Surrogate code points count as ill-formed.
long nextUtf8CodePoint(std::string_view text, std::size_t& pos);

}  // namespace orvane::word

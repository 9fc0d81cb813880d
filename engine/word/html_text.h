#pragma once
// Text and attribute values for the HTML fragment: escaped, valid UTF-8, and free of
// the characters that do not belong in a document.
#include <optional>
#include <string>
#include <string_view>

namespace orvane::word {

// Appends `text` escaped for element content (& < >) or, with `attribute`, for a
// double-quoted attribute value (also "). Invalid UTF-8 becomes U+FFFD; control
// characters other than tab, line feed and carriage return, and U+FFFE/U+FFFF, are
// dropped.
void appendEscaped(std::string& out, std::string_view text, bool attribute = false);

// `text` (at most its first `maxBytes`) as valid UTF-8 without control characters, for
// messages: a sequence cut at the limit becomes U+FFFD.
std::string cleanText(std::string_view text, std::size_t maxBytes = 200);

void appendUtf8(std::string& out, char32_t codePoint);

// Whether `text` holds anything but white space (the white-space set of the page's trim).
bool hasVisibleText(std::string_view text);

// A link target that may go into an href: http, https and mailto URLs and "#" fragments.
// Anything else (javascript:, file:, data:, relative paths, targets with control
// characters) gives nullopt.
std::optional<std::string> safeHref(std::string_view target);

}  // namespace orvane::word

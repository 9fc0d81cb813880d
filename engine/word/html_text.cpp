/*
 * Makes arbitrary bytes fit for the HTML fragment and for messages. appendClean is the one filter
 * behind both appendEscaped and cleanText: it passes ASCII through a control filter and optional
 * escaping, and checks every other sequence with decodeUtf8, so its output is always valid UTF-8.
 * hasVisibleText uses the same decoder, and safeHref vets link targets by scheme alone.
 */
#include "word/html_text.h"

namespace orvane::word {
namespace {

// Length of the valid UTF-8 sequence at `s[i]` and its code point; 0 when invalid.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  // Gives the length (1 to 4) only when the lead byte, every continuation byte and the decoded
  // value all check out; `cp` is meaningful only for a non-zero result.
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence running past the end is invalid: "\xE4\xB8" at the end of the text gives 0.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0, below its
  // minimum 0x80; ED A0 80 decodes to U+D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  // The byte count follows from the value's size: U+20AC is below 0x10000, so it takes three
  // bytes, E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// With `escape` false, as cleanText calls it, markup characters pass unchanged and only the
// control and UTF-8 filtering applies; `attribute` matters only together with `escape`.
void appendClean(std::string& out, std::string_view text, bool escape, bool attribute) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++i;
      if (escape && c == '&') {
        out += "&amp;";
      } else if (escape && c == '<') {
        out += "&lt;";
      } else if (escape && c == '>') {
        out += "&gt;";
      } else if (escape && attribute && c == '"') {
        out += "&quot;";
      } else if ((byte >= 0x20 && byte != 0x7F) || c == '\t' || c == '\n' || c == '\r') {
        out += c;
      }
      continue;
    }
    char32_t cp;
    const std::size_t len = decodeUtf8(text, i, cp);
    // Each byte that starts no valid sequence gives its own U+FFFD, so a three-byte sequence cut
    // after two bytes gives two replacement characters.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // Valid sequences are copied as they stand, except U+FFFE, U+FFFF and the C1 controls U+0080
    // to U+009F, which are dropped.
    if (cp != 0xFFFE && cp != 0xFFFF && !(cp >= 0x80 && cp < 0xA0)) out.append(text.substr(i, len));
    i += len;
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  appendClean(out, text, true, attribute);
}

std::string cleanText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  // The limit cuts bytes before cleaning, so the result can be shorter after drops, or longer
  // where a three-byte U+FFFD replaces one invalid byte.
  appendClean(out, text.substr(0, maxBytes), false, false);
  return out;
}

bool hasVisibleText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t len = decodeUtf8(text, i, cp);
    if (len == 0) return true;  // shown as U+FFFD
    i += len;
    const bool space = (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 ||
                       (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
                       cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
    if (!space && cp >= 0x20 && cp != 0x7F) return true;
  }
  return false;
}

std::optional<std::string> safeHref(std::string_view target) {
  // Browsers strip leading and trailing spaces and controls, and tabs and newlines
  // anywhere; a target that needs any of that is refused rather than guessed at.
  while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
  while (!target.empty() && target.back() == ' ') target.remove_suffix(1);
  if (target.empty()) return std::nullopt;
  for (char c : target) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  }
  if (target.front() == '#') return std::string(target);
  std::string lower;
  for (std::size_t i = 0; i < target.size() && i < 8; ++i) {
    const char c = target[i];
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::string_view scheme : {"http:", "https:", "mailto:"}) {
    if (lower.starts_with(scheme)) return std::string(target);
  }
  return std::nullopt;
}

}  // namespace orvane::word

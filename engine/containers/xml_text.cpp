/*
 * Filters UTF-8 text down to what XML 1.0 can carry. It decodes one code point at a time and
 * copies the original bytes of each accepted one.
 */
#include "containers/xml_text.h"

#include "containers/utf8.h"

namespace orvane::xml {

std::string safeText(std::string_view text, LineBreakReplacements replacements) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const long cp = utf8::nextCodePoint(text, pos);
    if (cp == 0x0B) {
      out += replacements.verticalTab;
    } else if (cp == 0x0C) {
      out += replacements.formFeed;
    } else if (cp == 0x09 || cp == 0x0A || cp == 0x0D ||
               (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF)) {
      // Copying the span from start to pos keeps the input bytes unchanged. An ill-formed byte
      // decodes to -1, fails every test and is dropped.
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace orvane::xml

#pragma once
// Text that any XML 1.0 reader accepts, for every package writer.
#include <string>
#include <string_view>

namespace orvane::xml {

// What U+000B and U+000C become: formats differ (a space, a line break, nothing), so the
// caller says; by default both are dropped like the other control characters.
struct LineBreakReplacements {
  std::string_view verticalTab;
  std::string_view formFeed;
};

// Drops what XML 1.0 cannot carry: control characters other than tab, LF and CR,
// U+FFFE, U+FFFF, surrogates, and bytes that are not well-formed UTF-8. Everything else
// is kept byte for byte; no markup escaping (use escape() for that).
std::string safeText(std::string_view text, LineBreakReplacements replacements = {});

}  // namespace orvane::xml

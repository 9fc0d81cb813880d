/*
 * Turns the inline content of one page element into a flat sequence of characters, each holding an
 * index into a table of distinct formats, plus atom characters that keep the element they stand
 * for. Reader::walk descends the tree and gives each element its own copy of the inherited
 * CharFormat. It lays the element's own meaning onto that copy first and its style attribute
 * second, so the style wins. The CSS helpers (applyInlineStyle, cssColor, cssTwips,
 * parseCssNumber) turn the allow-listed style properties into CharFormat fields, and decodeUtf8
 * splits text nodes into code points. readPageInline runs the walk from a base format and drops
 * one trailing line break.
 */
#include "word/page_inline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "word/html_text.h"

namespace orvane::word {
namespace {

// Elements nested deeper than this are dropped with all their content, which bounds the recursion
// of walk.
constexpr int kMaxDepth = 200;
constexpr std::string_view kNoticeText =
    "该图片格式暂不支持预览（如 EMF/WMF 矢量图），正文内容不受影响";

// Trims only spaces, tabs and line feeds; a CR or any other white space stays.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// True only when the sup has exactly one element child, an a whose href points at a footnote,
// endnote or comment. Text beside it is not counted, so "<sup> <a href="#footnote-1">1</a></sup>"
// still qualifies.
bool isNoteReference(pugi::xml_node sup) {
  pugi::xml_node only;
  for (pugi::xml_node c = sup.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      if (only) return false;
      only = c;
    }
  }
  if (!only || std::string_view(only.name()) != "a") return false;
  const std::string_view href = only.attribute("href").value();
  return href.starts_with("#footnote-") || href.starts_with("#endnote-") ||
         href.starts_with("#comment-");
}

struct Reader {
  PageInline out;

  // Searches from the newest entry back, so a run of characters in one format matches on the first
  // comparison. Equal formats always share one index, because formats is appended to only here.
  std::uint32_t formatIndex(const CharFormat& f) {
    for (std::size_t i = out.formats.size(); i-- > 0;) {
      if (out.formats[i] == f) return static_cast<std::uint32_t>(i);
    }
    out.formats.push_back(f);
    return static_cast<std::uint32_t>(out.formats.size() - 1);
  }
  void text(std::string_view t, const CharFormat& f) {
    const std::uint32_t index = formatIndex(f);
    for (char32_t c : decodeUtf8(t)) out.chars.push_back({c, index, {}});
  }
  void atom(char32_t kind, pugi::xml_node el, const CharFormat& f) {
    out.chars.push_back({kind, formatIndex(f), el});
  }

  // format is the inherited formatting. Each child element gets its own copy f, so what one
  // element sets never leaks to its siblings.
  void walk(pugi::xml_node parent, const CharFormat& format, int depth) {
    if (depth > kMaxDepth) return;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        text(n.value(), format);
        continue;
      }
      if (n.type() != pugi::node_element) continue;
      const std::string name = lowerAscii(n.name());
      CharFormat f = format;
      if (name == "br") {
        text("\n", format);
        continue;
      }
      if (name == "img") {
        atom(kPictureAtom, n, format);
        continue;
      }
      if (name == "input") {
        atom(kCheckBoxAtom, n, format);
        continue;
      }
      // Lists are skipped whole, text included; scripts and styles hold no page text.
      if (name == "ul" || name == "ol" || name == "script" || name == "style") continue;
      // A sup that is not a note reference falls through and only sets superscript.
      if (name == "sup" && isNoteReference(n)) {
        atom(kNoteAtom, n, format);
        continue;
      }
      if (name == "div" && isPictureNotice(n)) {
        atom(kPictureAtom, n, format);
        continue;
      }
      if (name == "strong" || name == "b")
        f.bold = true;
      else if (name == "em" || name == "i")
        f.italic = true;
      else if (name == "u" || name == "ins")
        f.underline = true;
      else if (name == "s" || name == "strike" || name == "del")
        f.strike = true;
      else if (name == "sup")
        f.vertical = 1;
      else if (name == "sub")
        f.vertical = 2;
      else if (name == "a") {
        // Back links of the notes list are dropped together with their content.
        const std::string_view href = n.attribute("href").value();
        if (href.starts_with("#footnote-ref-") || href.starts_with("#endnote-ref-") ||
            href.starts_with("#comment-ref-")) {
          continue;
        }
        // A link is kept only when safeHref gives a value; otherwise the text keeps the inherited
        // link, if any.
        if (auto safe = safeHref(href)) f.link = *safe;
      }
      // The style attribute comes after the element's own meaning, so "<b
      // style="font-weight:normal">" ends up not bold.
      if (const pugi::xml_attribute style = n.attribute("style"))
        applyInlineStyle(style.value(), f);
      walk(n, f, depth + 1);
    }
  }
};

}  // namespace

// Example: for "12.5pt" the digits give 12, the point sets scale to 0.1 and the 5 adds 0.5. The
// 'p' then stops the loop, giving 12.5 with used = 4. A second point also stops the number, and at
// most 32 characters are read. A sign with no digits, or a lone point, gives nullopt and leaves
// used as it was.
std::optional<double> parseCssNumber(std::string_view text, std::size_t& used) {
  // A sign, digits and at most one point; read by hand (no locale, and the WebAssembly
  // library has no floating-point from_chars).
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0, scale = 0;
  bool digits = false;
  for (; i < text.size() && i < 32; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  used = i;
  return negative ? -value : value;
}

void appendUtf8Char(std::string& out, char32_t c) { appendUtf8(out, c); }

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4. A
    // stray continuation byte or 11111xxx gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // On a bad or truncated sequence only the lead byte is replaced and skipped. The following
    // bytes are then read again as lead bytes, so each of them can add its own U+FFFD.
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Example: "é" is C3 A9, so len is 2 and the mask 0xFF >> 3 keeps 0x03. The loop then yields
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0xFF >> (len + 1));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

bool isPictureNotice(pugi::xml_node el) {
  if (std::string_view(el.name()) != "div") return false;
  const std::string_view cls = el.attribute("class").value();
  // A div counts as the picture notice when its class contains the marker, or when its first text
  // child equals the notice text exactly.
  if (cls.find("ov-docx-picture-notice") != std::string_view::npos) return true;
  return std::string_view(el.child_value()) == kNoticeText;
}

// The value is trimmed and lowered first. Examples: "#abc" gives "AABBCC" and "rgb(255, 0, 10)"
// gives "FF000A". A component outside 0 to 255, a missing comma or text after the third number
// gives nullopt, as does any name not in the table.
std::optional<std::string> cssColor(std::string_view value) {
  const std::string v = lowerAscii(trim(value));
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), hex)) {
    std::string out = v.substr(1);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
  if (v.size() == 4 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), hex)) {
    std::string out;
    for (int i = 1; i < 4; ++i) out += {v[i], v[i]};
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
  if (v.starts_with("rgb(") && v.back() == ')') {
    int parts[3];
    std::string_view inner = std::string_view(v).substr(4, v.size() - 5);
    for (int i = 0; i < 3; ++i) {
      inner = trim(inner);
      auto r = std::from_chars(inner.data(), inner.data() + inner.size(), parts[i]);
      if (r.ec != std::errc() || parts[i] < 0 || parts[i] > 255) return std::nullopt;
      inner = inner.substr(static_cast<std::size_t>(r.ptr - inner.data()));
      inner = trim(inner);
      if (i < 2) {
        if (inner.empty() || inner.front() != ',') return std::nullopt;
        inner.remove_prefix(1);
      }
    }
    if (!trim(inner).empty()) return std::nullopt;
    char buffer[7];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", parts[0], parts[1], parts[2]);
    return std::string(buffer);
  }
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"black", "000000"},  {"white", "FFFFFF"},  {"red", "FF0000"},  {"green", "008000"},
      {"blue", "0000FF"},   {"yellow", "FFFF00"}, {"gray", "808080"}, {"grey", "808080"},
      {"orange", "FFA500"}, {"purple", "800080"}, {"navy", "000080"}, {"maroon", "800000"}};
  for (const auto& [name, rgb] : names) {
    if (v == name) return std::string(rgb);
  }
  return std::nullopt;
}

// Example: "12pt" and "16px" both give 240, and "1cm" gives 1440/2.54 ≈ 566.9, rounded to 567. A
// bare number is accepted only when it is zero; any other unit, a percentage included, gives
// nullopt.
std::optional<int> cssTwips(std::string_view value) {
  const std::string v = lowerAscii(trim(value));
  std::size_t used = 0;
  const auto number = parseCssNumber(v, used);
  if (!number) return std::nullopt;
  const std::string_view unit = std::string_view(v).substr(used);
  double twips;
  if (unit == "pt")
    twips = *number * 20;
  else if (unit == "px")
    twips = *number * 15;
  else if (unit == "in")
    twips = *number * 1440;
  else if (unit == "cm")
    twips = *number * 1440 / 2.54;
  else if (unit == "mm")
    twips = *number * 144 / 2.54;
  else if (unit == "em")
    twips = *number * 240;
  else if (unit.empty() && *number == 0)
    twips = 0;
  else
    return std::nullopt;
  // Lengths beyond 126720 twips either way are rejected, which also keeps the int conversion in
  // range.
  if (std::fabs(twips) > 31680 * 4) return std::nullopt;
  return static_cast<int>(std::lround(twips));
}

// Declarations are applied in order, so a later one overrides an earlier one, and one without a
// colon is skipped. Names and values are compared in lower case; only font-family reads the raw
// value, so the family keeps its case.
void applyInlineStyle(std::string_view style, CharFormat& f) {
  while (!style.empty()) {
    const std::size_t semi = style.find(';');
    const std::string_view decl = style.substr(0, semi);
    style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
    const std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerAscii(trim(decl.substr(0, colon)));
    const std::string_view raw = trim(decl.substr(colon + 1));
    const std::string value = lowerAscii(raw);
    if (name == "font-weight") {
      // Any other weight, such as "normal" or "500", clears bold rather than leaving it as it was.
      f.bold = value == "bold" || value == "bolder" || value == "600" || value == "700" ||
               value == "800" || value == "900";
    } else if (name == "font-style") {
      f.italic = value == "italic" || value == "oblique";
    } else if (name == "text-decoration" || name == "text-decoration-line") {
      if (value.find("underline") != std::string::npos) f.underline = true;
      if (value.find("line-through") != std::string::npos) f.strike = true;
      // "none" clears both, even when an enclosing element set them.
      if (value == "none") f.underline = f.strike = false;
    } else if (name == "text-transform") {
      // Any other value clears caps; font-variant below likewise clears smallCaps for anything but
      // "small-caps".
      f.caps = value == "uppercase";
    } else if (name == "font-variant") {
      f.smallCaps = value == "small-caps";
    } else if (name == "vertical-align") {
      if (value == "super")
        f.vertical = 1;
      else if (value == "sub")
        f.vertical = 2;
    } else if (name == "color") {
      if (auto c = cssColor(value)) f.color = *c;
    } else if (name == "background-color") {
      if (auto c = cssColor(value)) f.background = *c;
    } else if (name == "font-size") {
      // Twips divided by ten give half points, so "12pt" (240 twips) gives 24. Zero or negative
      // sizes are ignored.
      if (auto t = cssTwips(value); t && *t > 0) f.halfPoints = std::clamp(*t / 10, 2, 3276);
    } else if (name == "font-family") {
      // Only the first family of the list is kept, without matching outer quotes, so "\"Times New
      // Roman\", serif" gives Times New Roman. An empty name, or one of 64 characters or more, is
      // ignored.
      std::string_view family = raw.substr(0, raw.find(','));
      family = trim(family);
      if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'') &&
          family.back() == family.front()) {
        family = family.substr(1, family.size() - 2);
      }
      if (!family.empty() && family.size() < 64) f.font = std::string(family);
    }
  }
}

PageInline readPageInline(pugi::xml_node block, const CharFormat& base) {
  Reader reader;
  reader.walk(block, base, 0);
  // The line break an emptied block keeps so that it shows a line.
  if (!reader.out.chars.empty() && reader.out.chars.back().c == '\n') reader.out.chars.pop_back();
  return std::move(reader.out);
}

}  // namespace orvane::word

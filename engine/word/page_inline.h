#pragma once
// The inline content of one page block read back as formatted characters: text with the
// formatting the page shows (elements and the allow-listed style properties), and atoms
// for what the page shows as one object (a picture or its notice box, a note reference,
// a check box). A nested list inside a list item is left to its own blocks.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace orvane::word {

// Placeholders for atoms in the character sequence; each kind its own character.
inline constexpr char32_t kPictureAtom = 0xFFFC;
inline constexpr char32_t kNoteAtom = 0xE000;
inline constexpr char32_t kCheckBoxAtom = 0xE001;

inline bool isAtom(char32_t c) { return c == kPictureAtom || c == kNoteAtom || c == kCheckBoxAtom; }

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool caps = false;       // shown in capitals
  bool smallCaps = false;
  int vertical = 0;        // 1 superscript, 2 subscript
  std::string link;        // the href of a link, empty outside links
  std::string color;       // "RRGGBB" or empty
  std::string background;  // "RRGGBB" or empty
  int halfPoints = 0;      // font size, 0 when not given
  std::string font;        // font family, empty when not given
  bool operator==(const CharFormat&) const = default;
};

struct PageChar {
  char32_t c;
  std::uint32_t format;  // index into PageInline::formats
  pugi::xml_node atom;   // the page element of an atom
};

struct PageInline {
  std::vector<PageChar> chars;
  std::vector<CharFormat> formats;
};

// Reads the inline content of `block`, starting from `base`. A final line break, which the
// page keeps only so an empty block shows a line, is left out, and so are the back links of
// the notes list.
PageInline readPageInline(pugi::xml_node block, const CharFormat& base = {});

// Formatting from an inline style attribute laid over `format`: font-weight, font-style,
// text-decoration, vertical-align, color, background-color, font-size, font-family. Values
// that do not parse are ignored.
void applyInlineStyle(std::string_view style, CharFormat& format);

// A CSS colour ("#rgb", "#rrggbb", "rgb(r, g, b)", a few names) as "RRGGBB".
std::optional<std::string> cssColor(std::string_view value);
// The number at the start of `text` (sign, digits, a decimal point); `used` is its length.
std::optional<double> parseCssNumber(std::string_view text, std::size_t& used);
// A CSS length as twentieths of a point (pt, px, in, cm, mm, em at 12 pt); nullopt otherwise.
std::optional<int> cssTwips(std::string_view value);

bool isPictureNotice(pugi::xml_node element);

// Appends UTF-8.
void appendUtf8Char(std::string& out, char32_t c);
std::u32string decodeUtf8(std::string_view text);

}  // namespace orvane::word

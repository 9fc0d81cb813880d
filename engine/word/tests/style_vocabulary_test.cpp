// The style attribute text every Word reader puts on the page.
#include "word/style_vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::word {
namespace {

// The expected string fixes the order in which styleAttribute writes properties: family, size,
// both colours, alignment, margins, line height, then weight, style, decoration, transform and
// variant. Colours come out as '#' and six lowercase hex digits. A flag set to false is still
// written as its "normal" value, as italic and smallCaps show here.
TEST(StyleVocabulary, WritesEachPropertyInItsCheckedForm) {
  TextFormatting f;
  f.fontFamily = "Liberation Serif";
  f.fontSizePt = 10.5;
  f.color = 0x1F3864;
  f.backgroundColor = 0xFFFF00;
  f.textAlign = TextAlign::justify;
  f.marginLeftPt = 36;
  f.textIndentPt = -18;
  f.marginTopPt = 6;
  f.marginBottomPt = 0;
  f.lineHeight = 1.15;
  f.bold = true;
  f.italic = false;
  f.underline = true;
  f.strike = true;
  f.caps = true;
  f.smallCaps = false;
  EXPECT_EQ(styleAttribute(f),
            "font-family:'Liberation Serif';font-size:10.5pt;color:#1f3864;"
            "background-color:#ffff00;text-align:justify;margin-left:36pt;text-indent:-18pt;"
            "margin-top:6pt;margin-bottom:0pt;line-height:1.15;font-weight:bold;"
            "font-style:normal;text-decoration:underline line-through;text-transform:uppercase;"
            "font-variant:normal");
  // A default-constructed TextFormatting sets nothing, so the attribute is the empty string with
  // no separators.
  EXPECT_EQ(styleAttribute({}), "");
}

// With both lineHeight and lineHeightPt set, only the point value is written. An underline set to
// false, with no strike set, writes text-decoration:none instead of leaving decoration out.
TEST(StyleVocabulary, ExactLineHeightWinsAndDecorationCanBeSwitchedOff) {
  TextFormatting f;
  f.lineHeight = 2;
  f.lineHeightPt = 14;
  f.underline = false;
  EXPECT_EQ(styleAttribute(f), "line-height:14pt;text-decoration:none");
}

// Every field here is out of range: NaN, infinity, an indent of a billion points, a negative space
// before, a line height of 500 and a family of only whitespace. Each one is dropped, so nothing is
// written at all.
TEST(StyleVocabulary, HostileAndOutOfRangeValuesAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TextFormatting f;
  f.fontSizePt = nan;
  f.marginLeftPt = inf;
  f.textIndentPt = 1e9;
  f.marginTopPt = -4;  // negative space before is no spacing
  f.lineHeight = 500;
  f.fontFamily = "  \n ";
  EXPECT_EQ(styleAttribute(f), "");
}

// quotedFontFamily puts the name in single quotes and backslash-escapes quotes and backslashes, so
// a name cannot close the string and add declarations. It drops control characters such as the
// newline and 0x01.
TEST(StyleVocabulary, FontFamilyCannotLeaveItsString) {
  struct Case {
    const char* name;
    const char* quoted;
  } cases[] = {
      {"Arial", "'Arial'"},
      {"宋体", "'宋体'"},
      {"x';background:url(http://e/)", "'x\\';background:url(http://e/)'"},
      {"a\\'b", "'a\\\\\\'b'"},
      {"line\nbreak\x01", "'linebreak'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotedFontFamily(c.name).value_or("none"), c.quoted) << c.name;
  }
  // Long names are cut on a character boundary.
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "字";
  const auto cut = quotedFontFamily(longName);
  ASSERT_TRUE(cut);
  // Each 字 is three UTF-8 bytes, so the 64-character limit gives 192 bytes plus the two quotes.
  EXPECT_EQ(cut->size(), 2 + 64 * 3);
}

TEST(StyleVocabulary, ColoursAreSixHexDigitsOnly) {
  EXPECT_EQ(parseHexColor("1F3864"), 0x1F3864u);
  // Only six bare hex digits parse. A keyword, the three-digit short form, a non-hex digit, a
  // leading '#', seven digits and the empty string all give no value.
  for (const char* bad : {"auto", "fff", "12345G", "#123456", "1234567", ""}) {
    EXPECT_FALSE(parseHexColor(bad)) << bad;
  }
}

}  // namespace
}  // namespace orvane::word

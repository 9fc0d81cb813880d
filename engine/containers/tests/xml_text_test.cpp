/*
 * Checks three things about safeText. It keeps every code point XML can carry and drops the rest,
 * ill-formed UTF-8 included. Callers can map vertical tab and form feed to strings they choose. On
 * random bytes it returns a fixed point made only of code points from tab upward.
 */
#include "containers/xml_text.h"

#include <gtest/gtest.h>

#include <random>

#include "containers/utf8.h"

namespace orvane::xml {
namespace {

TEST(XmlText, DropsWhatXmlCannotCarryAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string_view in;
    std::string_view out;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded NUL; a plain literal would end the string_view at it.
  const Case cases[] = {
      {"plain text, markup and CJK", "中文 <&> \"'", "中文 <&> \"'"},
      {"astral and last code point", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
       "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"tab, LF and CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"C0 controls go",
       "a\0b\x01"
       "c\x08"
       "d\x1F"
       "e"sv,
       "abcde"},
      {"DEL and C1 controls stay", "\x7F\xC2\x85", "\x7F\xC2\x85"},
      {"VT and FF go by default", "a\vb\fc", "abc"},
      {"U+FFFE and U+FFFF go, U+FFFD stays", "x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD",
       "xyz\xEF\xBF\xBD"},
      {"encoded surrogates go", "\xED\xA0\x80ok\xED\xBF\xBF", "ok"},
      {"stray bytes go, the text around stays",
       "\xFF"
       "a\x80"
       "b\xC3",
       "ab"},
      {"cut sequences go",
       "\xE4\xB8"
       "a\xF0\x9F\x98",
       "a"},
      {"overlong and past U+10FFFF go",
       "\xC0\xAF"
       "a\xE0\x80\xAF\xF4\x90\x80\x80",
       "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeText(c.in), c.out) << c.name;
}

TEST(XmlText, CallersChooseWhatVerticalTabAndFormFeedBecome) {
  // A form feed with no replacement set is still dropped.
  EXPECT_EQ(safeText("a\vb\fc", {.verticalTab = " "}), "a bc");
  // The C0 control 0x01 is dropped whatever the options.
  EXPECT_EQ(safeText("a\vb\fc\x01", {.verticalTab = "\n", .formFeed = "<br/>"}), "a\nb<br/>c");
}

TEST(XmlText, OutputIsStableAndWellFormedForAnyBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // The fixed seed 11 makes the 2000 inputs, each 0 to 23 random bytes, the same on every run.
    std::string bytes(random() % 24, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string once = safeText(bytes);
    // Running safeText again on its own output changes nothing.
    EXPECT_EQ(safeText(once), once);
    // nextCodePoint advances pos, so this walks every code point and checks that none lies below
    // tab.
    for (std::size_t pos = 0; pos < once.size();) ASSERT_GE(utf8::nextCodePoint(once, pos), 0x09);
  }
}

}  // namespace
}  // namespace orvane::xml

// Code page text to UTF-8: single-byte pages, two-byte characters and damaged sequences.
#include "sheet/codepages/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::sheet {
namespace {

std::string decode(std::vector<uint8_t> bytes, uint16_t codePage) {
  std::string out;
  appendCodePageText(out, bytes, codePage);
  return out;
}

TEST(CodePage, DecodesEachPageAndMarksWhatItCannot) {
  struct Case {
    uint16_t codePage;
    std::vector<uint8_t> bytes;
    std::string text;
  };
  const std::vector<Case> cases{
      {1252, {'a', 0x80, 0x93, 0xE9, 0xFF}, "a€“éÿ"},
      {1252, {0x81, 0x8D}, "\uFFFD\uFFFD"},  // bytes without a character
      {1251, {0xCF, 0xF0, 0xE8}, "При"},
      {10000, {0x80, 0xA5}, "Ä•"},
      {936, {0xD6, 0xD0, 'x', 0xCE, 0xC4}, "中x文"},
      {950, {0xA4, 0xA4, 0xA4, 0xE5}, "中文"},
      {932, {0x93, 0xFA, 0xB1, 0x82, 0xA0}, "日ｱあ"},  // 0xB1 stands alone: half-width katakana
      {949, {0xC7, 0xD1, 0xB1, 0xDB}, "한글"},
      {936, {0xD6, '1'}, "\uFFFD1"},  // a trail outside the range is read on its own
      {936, {'a', 0xD6}, "a\uFFFD"},  // a lead byte at the end
      {936, {0xFF}, "\uFFFD"},
      {12345, {0x80}, "€"},  // a code page without a table reads as Windows-1252
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, c.codePage), c.text) << c.codePage;
}

TEST(CodePage, RecordValuesForAliasesAndUnknownPages) {
  EXPECT_EQ(codePageFromRecord(936), 936);
  EXPECT_EQ(codePageFromRecord(0x8000), 10000);
  EXPECT_EQ(codePageFromRecord(0x8001), 1252);
  EXPECT_EQ(codePageFromRecord(367), 1252);
  EXPECT_EQ(codePageFromRecord(1200), 1252);  // UTF-16 is BIFF8's, never a BIFF5 byte page
}

}  // namespace
}  // namespace orvane::sheet

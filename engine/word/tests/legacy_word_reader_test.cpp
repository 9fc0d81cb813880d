// The legacy .doc reader on files written by LibreOffice and on hand-made ones that
// show each layout the reader must survive.
#include "word/legacy_word_reader.h"

#include <gtest/gtest.h>

#include "containers/compound_file.h"
#include "containers/container_error.h"
#include "containers/utf16.h"
#include "word/doc_field_codes.h"
#include "word/tests/doc_builder.h"
#include "word/tests/word_test_support.h"

namespace orvane::word {
namespace {

using testing::buildDoc;
using testing::describe;
using testing::DocLayout;
using testing::fixture;
using Strings = std::vector<std::string>;

Strings read(const std::vector<uint8_t>& bytes) { return describe(readLegacyWord(bytes)); }

TEST(LegacyWordReader, EnglishDocumentFromLibreOffice) {
  EXPECT_EQ(
      read(fixture("doc/english.doc")),
      (Strings{
          "p:Quarterly “Report”", "p:The team’s results were “good” – better than last year’s.",
          "p:First line\nsecond line",  // a line break keeps the two lines apart
          "p:A nonbreaking co-operation and a tab\there.",
          "p:Read the manual for details.",  // hyperlink: display text only
          "p:Page number 1 here done.",      // a PAGE field inside a link's result
          "p:A claim with a source.",        // the footnote mark vanishes
          "table:A1|B1/A2|B2", "p:After the grid.",
          // A cell of two paragraphs stays in its table.
          "table:Name|Remarks/Alpha|first paragraph\nsecond paragraph/|Beta", "p:On a new page.",
          "p:Footnote text.",  // notes follow the main text
      }));
}

TEST(LegacyWordReader, ChineseDocumentFromLibreOffice) {
  EXPECT_EQ(read(fixture("doc/chinese.doc")),
            (Strings{
                "p:季度报告",
                "p:本季度销售额增长了百分之十二，详见附表。",  // ideographic spaces trimmed
                "p:生僻字𠀀与表情😀都在基本平面之外。",
                "table:地区|一月|二月/华东|１２０|１３５",
                "p:结束。",
                "p:脚注内容。",
            }));
}

TEST(LegacyWordReader, NestedTableHeadersAndTextBoxesFromLibreOffice) {
  EXPECT_EQ(read(fixture("doc/stories.doc")),
            (Strings{
                "p:Body one  end.",  // the text box's own text comes with the other stories
                "table:outer\nin1\nin2|right",  // the nested table stays in its cell, once
                "p:Body two.",
                "p:Header text",
                "p:Footer text",
                "p:Box text",
            }));
}

// The FIB of a LibreOffice file, changed in place to stand for other kinds of file.
std::vector<uint8_t> withFib(std::size_t offset, uint16_t value, bool orFlag, uint16_t nFib = 0) {
  auto bytes = fixture("doc/english.doc");
  for (std::size_t at = 512; at + 512 <= bytes.size(); at += 512) {
    if (bytes[at] != 0xEC || bytes[at + 1] != 0xA5) continue;
    uint16_t v = value;
    if (orFlag) v |= static_cast<uint16_t>(bytes[at + offset] | (bytes[at + offset + 1] << 8));
    testing::put16(bytes, at + offset, v);
    if (nFib) testing::put16(bytes, at + 2, nFib);
    return bytes;
  }
  throw std::runtime_error("no FIB found");
}

TEST(LegacyWordReader, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases{
      {"Word 6.0 nFib", withFib(2, 0x0065, false), kWord95Message},
      {"Word 95 nFib", withFib(2, 0x0068, false), kWord95Message},
      {"Word 95 identifier and nFib", withFib(0, 0xA5DC, false, 0x0068), kWord95Message},
      {"fEncrypted", withFib(10, 0x0100, true), kEncryptedMessage},
      {"fObfuscated", withFib(10, 0x8000, true), kEncryptedMessage},
      {"wIdent", withFib(0, 0xA5DC, false), "wIdent 校验失败，非 Word 97-2003 格式"},
      {"no WordDocument stream",
       cfb::testing::buildCompoundFile(512, {{u"Other", false, -1, {1, 2, 3}}}).bytes,
       "缺少 WordDocument 流"},
  };
  for (const Case& c : cases) {
    try {
      readLegacyWord(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const WordError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
  }
  EXPECT_THROW(readLegacyWord(std::vector<uint8_t>{'P', 'K', 3, 4}), ContainerError);
  EXPECT_THROW(readLegacyWord({}), ContainerError);
}

DocLayout layout(std::vector<testing::DocParagraph> paragraphs) {
  DocLayout s;
  s.paragraphs = std::move(paragraphs);
  return s;
}

TEST(LegacyWordReader, ReadsTheRootStreamsNotAnEmbeddedDocument) {
  // The same file's streams, with an embedded object's WordDocument listed first.
  const auto file = cfb::CompoundFile::open(buildDoc(layout({{u"Main text\r"}})));
  const auto stream = [&](const char* name) { return *file.findStream(name); };
  const auto bytes = cfb::testing::buildCompoundFile(
                         512, {{u"ObjectPool", true, -1, {}},
                               {u"_1", true, 0, {}},
                               {u"WordDocument", false, 1, std::vector<uint8_t>(600, 0x41)},
                               {u"1Table", false, 1, std::vector<uint8_t>(600, 0x42)},
                               {u"WordDocument", false, -1, stream("WordDocument")},
                               {u"1Table", false, -1, stream("1Table")}})
                         .bytes;
  EXPECT_EQ(read(bytes), Strings{"p:Main text"});
}

TEST(LegacyWordReader, CompressedPiecesUseTheWordCodeTable) {
  DocLayout s = layout({{u"\x93Quoted\x94 \x85 \x80 caf\xE9\r"}, {u"Second\r"}});
  s.cuts = {13};
  s.compressed = {true, false};
  // 0x80 has no entry in the compressed-text table and stays U+0080.
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:“Quoted” … \u0080 café", "p:Second"}));
}

TEST(LegacyWordReader, FastSavedPiecesComeOutInDocumentOrder) {
  // "Hello big world." was edited: the inserted word lives at the end of the stream.
  DocLayout s = layout({{u"Hello big world.\r"}, {u"Next one.\r"}});
  s.cuts = {6, 10};
  s.streamOrder = {0, 2, 1};
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:Hello big world.", "p:Next one."}));

  // A paragraph mark in a piece stored before the piece that starts the paragraph.
  s = layout({{u"One\r"}, {u"Two\r"}, {u"Three\r"}});
  s.cuts = {4, 8};
  s.compressed = {true, false, true};
  s.streamOrder = {2, 1, 0};
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:One", "p:Two", "p:Three"}));
}

TEST(LegacyWordReader, DamagedPieceTablesNeverMultiplyTheText) {
  const auto base = [] {
    DocLayout s = layout({{u"Alpha\r"}, {u"Beta\r"}});
    s.cuts = {6};
    return s;
  };
  // Decreasing positions: the piece table is refused and the FIB's text range is read.
  DocLayout s = base();
  s.editPieces = [](auto& cps, auto&) { cps[1] = 100, cps[2] = 3; };
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:Alpha", "p:Beta"}));

  // Four thousand pieces over the same bytes give that text once.
  s = base();
  s.editPieces = [](auto& cps, auto& fcs) {
    for (int i = 0; i < 4000; ++i) {
      cps.push_back(cps.back() + 5);
      fcs.push_back(fcs[1]);
    }
  };
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:Alpha", "p:Beta"}));

  // A piece claiming two billion characters is cut at the end of the stream.
  s = base();
  s.editPieces = [](auto& cps, auto&) { cps.back() = 0x7FFFFFF0; };
  const auto bytes = buildDoc(s);
  const auto blocks = readLegacyWord(bytes);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].text, "Alpha");
  EXPECT_EQ(blocks[1].text, "Beta");
  std::size_t total = 0;
  for (const auto& b : blocks) total += b.text.size();
  EXPECT_LT(total, 3 * bytes.size());  // at most the stream's bytes, as UTF-8

  // A piece table claiming more bytes than its stream holds is no piece table.
  s = base();
  s.editPieces = [](auto& cps, auto& fcs) {
    cps.resize(3);
    fcs.resize(2);
  };
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:Alpha", "p:Beta"}));
}

TEST(LegacyWordReader, RepeatedOrOverlappingParagraphRunsGiveTheTextOnce) {
  DocLayout s = layout({{u"Alpha\r"}, {u"Beta\r"}});
  s.editPages = [](auto& pages) { pages.assign(5000, pages[0]); };
  EXPECT_EQ(read(buildDoc(s)), (Strings{"p:Alpha", "p:Beta"}));
}

TEST(LegacyWordReader, TablesFromParagraphMarks) {
  using P = testing::DocParagraph;
  const P ttp{u"\x07", true, true};
  struct Case {
    const char* what;
    std::vector<P> paragraphs;
    Strings expected;
  };
  const std::vector<Case> cases{
      {"2 x 2 then a paragraph",
       {{u"a\x07", false, true},
        {u"b\x07", false, true},
        ttp,
        {u"c\x07", false, true},
        {u"d\x07", false, true},
        ttp,
        {u"after\r"}},
       {"table:a|b/c|d", "p:after"}},
      {"short row padded",
       {{u"a\x07", false, true}, {u"b\x07", false, true}, ttp, {u"c\x07", false, true}, ttp},
       {"table:a|b/c|"}},
      {"cells after the last row end form a row",
       {{u"a\x07", false, true}, ttp, {u"b\x07", false, true}, {u"after\r"}},
       {"table:a/b", "p:after"}},
      {"two-paragraph cell, with a field and an empty paragraph",
       {{u"one\r", false, true},
        {u"\r", false, true},
        {u"\x13 REF x \x14two\x15\x07", false, true},
        {u"x\x07", false, true},
        ttp},
       {"table:one\ntwo|x"}},
      {"empty paragraphs inside a table and outside",
       {{u"a\x07", false, true}, {u"\r"}, ttp, {u"\r"}, {u"after\r"}},
       {"table:a", "p:after"}},
      {"a line break at the end of a cell", {{u"a\x0b\x07", false, true}, ttp}, {"table:a"}},
      // The row ends are only recognised if the walk steps over every sprm before them.
      {"sprms of every operand size before the row-end flag",
       {{u"a\x07", false, true},
        {u"\x07", true, true, {0x00, 0x00, 1,             // 1 byte (spra 0)
                               0x00, 0x24, 1,             // 1 byte (spra 1)
                               0x03, 0x44, 1,   0,        // 2 bytes (spra 2)
                               0x24, 0x64, 1,   0, 0, 0,  // 4 bytes (spra 3)
                               0x0E, 0x84, 1,   0,        // 2 bytes (spra 4)
                               0x00, 0xE0, 1,   2, 3,     // 3 bytes (spra 7)
                               0x08, 0xD6, 3,   0, 9, 9,  // sprmTDefTable: count, count - 1
                               0x15, 0xC6, 255, 1, 1, 1,
                               2,    2,    1,   3, 3, 3,  // sprmPChgTabs, long form
                               0x15, 0xC6, 2,   9, 9}},   // sprmPChgTabs, short form
        {u"b\x07", false, true},
        ttp},
       {"table:a/b"}},
      {"in-table paragraphs with no cell mark still form a cell",
       {{u"lost?\r", false, true}, {u"after\r"}},
       {"table:lost?", "p:after"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(buildDoc(layout(c.paragraphs))), c.expected) << c.what;
  }
}

TEST(LegacyWordReader, WithoutRunsOrPiecesTheTextIsSplitAtLineEnds) {
  DocLayout s = layout({{u"First\r"},
                        {u"Sec\x13 PAGE \x14"
                         u"ond\x15\n"},
                        {u"  \r"},
                        {u"Third\r"}});
  const Strings expected{"p:First", "p:Second", "p:Third"};
  s.papx = false;
  EXPECT_EQ(read(buildDoc(s)), expected);
  s.papx = true;
  s.tableStream = false;
  EXPECT_EQ(read(buildDoc(s)), expected);
  s.tableStream = true;
  s.pieceTable = false;  // runs are found in the FIB's text range
  EXPECT_EQ(read(buildDoc(s)), expected);
}

std::string strip(std::u16string_view text) { return utf16::toUtf8(stripFieldCodes(text)); }

TEST(StripFieldCodes, KeepsResultsNeverInstructions) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const std::vector<Case> cases{
      {u"\x13 HYPERLINK \"http://x\" \x14link\x15 text", "link text"},
      // A field inside another's instructions shows nothing of them.
      {u"\x13 IF \x13 PAGE \x14"
       u"3\x15 = 3 \"yes\" \x14yes\x15",
       "yes"},
      // A field inside another's result resolves the same way.
      {u"\x13 HYPERLINK x \x14see \x13 PAGE \x14"
       u"7\x15!\x15",
       "see 7!"},
      {u"\x13 never closed", ""},
      {u"stray \x15\x14 marks", "stray  marks"},
      {u"a\x0b"
       u"b\x0c"
       u"c",
       "a\nb\nc"},
      {u"non\x1e"
       u"breaking\x1f, pic\x01\x08 note\x02 tab\t",
       "non-breaking, pic note tab\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip(c.in), c.out) << utf16::toUtf8(c.in);
}

}  // namespace
}  // namespace orvane::word

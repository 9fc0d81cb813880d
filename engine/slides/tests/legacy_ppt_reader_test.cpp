#include "slides/legacy_ppt_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "containers/container_error.h"
#include "slides/legacy_slides.h"
#include "slides/tests/ppt_builder.h"

namespace orvane::slides {
namespace {

using namespace orvane::slides::testing;
using Lines = std::vector<std::string>;
using Slides = std::vector<Lines>;

Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/ppt/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string failureOf(const Bytes& bytes) {
  try {
    readLegacyPpt(bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// Decks written by LibreOffice: every text box in presentation order, Chinese text, text
// inside a group, and the page size (2.54 cm × 120 cm) in EMU.
TEST(LegacyPptReader, ReadsDecksWrittenByLibreOffice) {
  const LegacyDeck deck = readLegacyPpt(fixture("three-slides.ppt"));
  EXPECT_EQ(deck.W, 914400);
  EXPECT_EQ(deck.H, 43200638);  // 27213 master units, 43200637.5 rounded half up
  EXPECT_EQ(deck.slides, (Slides{{"中文标题", "副标题文字"},
                                 {"Second slide", "First point", "第二点", "Loose box"},
                                 {"Grouped 文字", "Second in group"}}));
  EXPECT_EQ(readLegacyPpt(fixture("one-box.ppt")).slides, (Slides{{"Only box"}}));
}

// A presentation as PowerPoint keeps it: placeholder texts in the slide list, a title
// master stored as a slide container but listed among the masters, slides listed in an
// order unlike the stream's, and one edit naming the document.
struct ListedDeck {
  Bytes stream;
  uint32_t editOffset = 0;
};

ListedDeck listedDeck() {
  StreamBuilder s;
  ListedDeck out;
  const uint32_t slideA = s.add(slide({textChars(u"Title A"), textChars(u"Box on A")}));
  const uint32_t slideB = s.add(slide({textChars(u"Box on B")}));
  const uint32_t titleMaster = s.add(slide({textChars(u"Master title style")}));
  const uint32_t doc = s.add(document({
      documentAtom(5760, 4320),
      slideList({slidePersist(5)}, 1),  // the masters: the title master
      slideList({slidePersist(4),       // B first, then A
                 textHeader(0), textChars(u"Title B"), textHeader(1),
                 textChars(u"Point one\rPoint two"), slidePersist(3), textHeader(0),
                 textChars(u"Title A"), textHeader(2), textChars(u"not on the slide")}),
  }));
  const uint32_t dir = s.add(persistDirectory(1, {doc, 0, slideA, slideB, titleMaster}));
  out.editOffset = s.add(userEdit(0, dir, 1));
  out.stream = s.data;
  return out;
}

TEST(LegacyPptReader, SlideListTextsComeFirstAndOnceInListOrder) {
  const ListedDeck d = listedDeck();
  const LegacyDeck deck = readLegacyPpt(pptFile(d.stream, currentUser(d.editOffset)));
  EXPECT_EQ(deck.W, 9144000);
  EXPECT_EQ(deck.H, 6858000);
  // The title the slide repeats in its own atoms appears once; the title master is no slide.
  EXPECT_EQ(deck.slides,
            (Slides{{"Title B", "Point one", "Point two", "Box on B"}, {"Title A", "Box on A"}}));
}

TEST(LegacyPptReader, WithoutAnEditChainTheStreamIsScanned) {
  const ListedDeck d = listedDeck();
  const Slides expected{{"Title B", "Point one", "Point two", "Box on B"},
                        {"Title A", "Box on A"},
                        {"Master title style"}};  // the persist map names it
  EXPECT_EQ(readLegacyPpt(pptFile(d.stream)).slides, expected);
  // A current-user record pointing at no edit, or an edit pointing at itself.
  EXPECT_EQ(readLegacyPpt(pptFile(d.stream, currentUser(d.editOffset + 1))).slides, expected);
  Bytes loop = d.stream;
  StreamBuilder tail{loop};
  const uint32_t selfEdit = tail.next();
  tail.add(userEdit(selfEdit, 0, 1));
  EXPECT_EQ(readLegacyPpt(pptFile(tail.data, currentUser(selfEdit))).slides, expected);
}

// An incremental save appends a new document (slides reordered), a replacement for one
// slide, a persist directory for the changed objects and an edit pointing at the first.
TEST(LegacyPptReader, IncrementalSaveShowsTheNewestEdit) {
  StreamBuilder s;
  const uint32_t one = s.add(slide({textChars(u"One")}));
  const uint32_t two = s.add(slide({textChars(u"Two")}));
  const uint32_t three = s.add(slide({textChars(u"Three")}));
  const uint32_t doc = s.add(document(
      {documentAtom(5760, 4320), slideList({slidePersist(2), slidePersist(3), slidePersist(4)})}));
  const uint32_t dir = s.add(persistDirectory(1, {doc, one, two, three}));
  const uint32_t firstEdit = s.add(userEdit(0, dir, 1));

  const uint32_t twoEdited = s.add(slide({textChars(u"Two, edited")}));
  const uint32_t doc2 = s.add(document(
      {documentAtom(7680, 4320), slideList({slidePersist(4), slidePersist(2), slidePersist(3)})}));
  const uint32_t dir2 = s.add(persistDirectory({{1, {doc2}}, {3, {twoEdited}}}));
  const uint32_t secondEdit = s.add(userEdit(firstEdit, dir2, 1));

  const LegacyDeck live = readLegacyPpt(pptFile(s.data, currentUser(secondEdit)));
  EXPECT_EQ(live.W, 12192000);
  EXPECT_EQ(live.slides, (Slides{{"Three"}, {"One"}, {"Two, edited"}}));

  // The stream scan takes the first document's size and order; the replaced slide
  // container is no longer named by the persist map and is skipped.
  const LegacyDeck scanned = readLegacyPpt(pptFile(s.data));
  EXPECT_EQ(scanned.W, 9144000);
  EXPECT_EQ(scanned.slides, (Slides{{"One"}, {"Two, edited"}, {"Three"}}));
}

TEST(LegacyPptReader, SlideSizeFromTheDocumentAtom) {
  struct Case {
    uint32_t w, h;
    double W, H;
  };
  for (const Case& c : {Case{5760, 4320, 9144000, 6858000}, Case{7680, 4320, 12192000, 6858000},
                        Case{100000, 50000, 100000, 50000}, Case{0, 4320, 9144000, 6858000}}) {
    StreamBuilder s;
    s.add(document({documentAtom(c.w, c.h)}));
    const LegacyDeck deck = readLegacyPpt(pptFile(s.data));
    EXPECT_EQ(deck.W, c.W) << c.w << "x" << c.h;
    EXPECT_EQ(deck.H, c.H) << c.w << "x" << c.h;
  }
}

TEST(LegacyPptReader, SplitsAndCleansTextAtoms) {
  StreamBuilder s;
  s.add(slide({textChars(u"Title\rFirst line\vSecond\u0007Third"),
               textChars(u"  \u00a0\u3000 "),                  // blank: nothing
               textChars(u"\u0001Con\u0002trol\tin\tside\t"),  // controls out, tabs inside stay
               textChars(u"a\u00a0b"),                         // no-break space → space
               textChars(std::u16string(u"lone ") + char16_t(0xD800) + u"x"),
               textBytes({0x93, 'q', 0x94, ' ', 0x81, 0xE9})}));
  const LegacyDeck deck = readLegacyPpt(pptFile(s.data));
  ASSERT_EQ(deck.slides.size(), 1u);
  EXPECT_EQ(deck.slides[0], (Lines{"Title", "First line", "Second", "Third", "Control\tin\tside",
                                   "a b", "lone \uFFFDx", "\u201Cq\u201D \u0081\u00E9"}));
}

TEST(LegacyPptReader, DamagedRecordsYieldWhatCameBefore) {
  // Texts nested 16 containers below the slide are found, 17 are not.
  auto nested = [](int levels, const Bytes& inner) {
    Bytes b = inner;
    for (int i = 0; i < levels; ++i) b = record(61444, b, 0xF);
    return b;
  };
  StreamBuilder s;
  s.add(container(1006, {nested(16, textChars(u"deep")), nested(17, textChars(u"too deep"))}));
  // A record whose length runs past its container ends that container's walk.
  Bytes broken = container(1006, {textChars(u"kept"), record(4000, Bytes(4, 'x'))});
  broken[broken.size() - 4 - 4] = 0xFF;  // the last atom claims 255 bytes
  s.add(broken);
  EXPECT_EQ(readLegacyPpt(pptFile(s.data)).slides, (Slides{{"deep"}, {"kept"}}));

  // A stream of garbage reads as an empty deck of the default size.
  const LegacyDeck empty = readLegacyPpt(pptFile(Bytes(37, 0xFF)));
  EXPECT_TRUE(empty.slides.empty());
  EXPECT_EQ(empty.W, 9144000);
}

TEST(LegacyPptReader, FailsWithFixedMessages) {
  const ListedDeck d = listedDeck();
  EXPECT_EQ(failureOf(compoundFile({{u"WordDocument", Bytes(600, 1)}})), kMissingPptStream);
  EXPECT_EQ(failureOf(pptFile(d.stream, currentUser(d.editOffset, kEncryptedToken))),
            kEncryptedPpt);
  // An edit naming an encryption session, and an encrypted .pptx package.
  StreamBuilder s{d.stream};
  const uint32_t edit = s.add(userEdit(0, 0, 1, 6));
  EXPECT_EQ(failureOf(pptFile(s.data, currentUser(edit))), kEncryptedPpt);
  EXPECT_EQ(failureOf(compoundFile(
                {{u"EncryptionInfo", Bytes(200, 1)}, {u"EncryptedPackage", Bytes(900, 2)}})),
            kEncryptedPpt);
  EXPECT_THROW(readLegacyPpt(Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0}), ContainerError);
}

TEST(LegacyPptReader, RefusesPowerPoint95AndOlder) {
  // An older version in the current user's atom or in the newest edit, or the stream of
  // PowerPoint 4 and 95: refused rather than shown as an empty deck.
  const ListedDeck d = listedDeck();
  EXPECT_EQ(failureOf(pptFile(d.stream, currentUser(d.editOffset, kPlainToken, 0x3F3, 3))),
            kOldPpt);
  EXPECT_EQ(failureOf(pptFile(d.stream, currentUser(d.editOffset, kPlainToken, 0x3F4, 2))),
            kOldPpt);
  Bytes old = d.stream;
  old[d.editOffset + 8 + 7] = 2;  // the edit's major version
  EXPECT_EQ(failureOf(pptFile(old, currentUser(d.editOffset))), kOldPpt);
  EXPECT_EQ(failureOf(compoundFile({{u"PP40", Bytes(600, 1)}})), kOldPpt);
  // The versions PowerPoint 97 and later write read as usual.
  EXPECT_FALSE(readLegacyPpt(pptFile(d.stream, currentUser(d.editOffset))).slides.empty());
}

TEST(LegacySlides, LinesAreCutByCodePoints) {
  EXPECT_EQ(chunkLegacyLine(std::string(100, 'a')),
            (Lines{std::string(46, 'a'), std::string(46, 'a'), std::string(8, 'a')}));
  std::string emoji;
  for (int i = 0; i < 47; ++i) emoji += "\U0001F600";  // two UTF-16 units each
  const Lines pieces = chunkLegacyLine(emoji);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 46u * 4);
  EXPECT_EQ(pieces[1], "\U0001F600");
  EXPECT_TRUE(chunkLegacyLine("").empty());
}

TEST(LegacySlides, OneTextBlockPerSlide) {
  LegacyDeck deck;
  deck.W = 12192000;
  deck.H = 6858000;
  deck.slides = {Lines(20, "x"), Lines(21, "x"), {}, {std::string(50, 'b')}};
  const auto slides = legacySlideRecords(deck);
  ASSERT_EQ(slides.size(), 4u);
  ASSERT_EQ(slides[0].shapes.size(), 1u);
  const ShapeRecord& box = slides[0].shapes[0];
  EXPECT_EQ(box.x, 457200);
  EXPECT_EQ(box.y, 457200);
  EXPECT_EQ(box.cx, 12192000 - 914400);
  EXPECT_EQ(box.cy, 6858000 - 914400);
  EXPECT_EQ(box.fontSize, 1800);
  EXPECT_FALSE(box.anchor.has_value());
  EXPECT_EQ(box.color, "#1A2233");
  EXPECT_EQ(slides[1].shapes[0].fontSize, 1400);
  EXPECT_TRUE(slides[2].shapes.empty());
  EXPECT_EQ(slides[2].bgColor, "#FFFFFF");
  EXPECT_EQ(slides[3].shapes[0].lines, (Lines{std::string(46, 'b'), "bbbb"}));
  for (const auto& s : slides) EXPECT_TRUE(s.runs.empty());
}

}  // namespace
}  // namespace orvane::slides

// Writing replaced texts back: the same elements in the same order as read, the other
// parts untouched, slides that did not parse kept, text made safe for XML.
#include <gtest/gtest.h>

#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "deck_fixtures.h"
#include "slides/deck.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;
using testing::partText;
using testing::shapeXml;
using testing::slideXml;
using testing::withParts;

using RunsPerSlide = std::vector<std::vector<std::string>>;

// Copies each slide's runs in slide order, so index i of the result is the list replaceSlideTexts
// reads for slide i.
RunsPerSlide runsOf(const Deck& deck) {
  RunsPerSlide out;
  for (const auto& s : deck.slides) out.push_back(s.runs);
  return out;
}

// Each text with a marker appended, so that every element is seen to receive its own entry.
RunsPerSlide marked(RunsPerSlide runs) {
  // Every text gets its own suffix: for example, the second text of the first slide gets " 改0.1".
  // A text written into a neighbouring element would then fail the comparison, and the non-ASCII
  // marker checks the UTF-8 round trip too.
  for (size_t i = 0; i < runs.size(); ++i) {
    for (size_t k = 0; k < runs[i].size(); ++k) {
      runs[i][k] += " 改" + std::to_string(i) + "." + std::to_string(k);
    }
  }
  return runs;
}

TEST(ReplaceTexts, EveryTextLandsInItsElementAndOtherPartsKeepTheirBytes) {
  // One fixture has its slides listed out of numeric order and the other does not, so both
  // orderings are checked.
  for (const char* file : {"lo-16x9.pptx", "hand-features.pptx"}) {
    SCOPED_TRACE(file);
    const auto original = deckFixture(file);
    const Deck before = openDeck(original);
    const RunsPerSlide edited = marked(runsOf(before));
    const auto saved = replaceSlideTexts(original, edited);

    const Deck after = openDeck(saved);
    // The part list must be unchanged: replacing texts neither drops nor reorders slides.
    EXPECT_EQ(after.parts, before.parts);
    EXPECT_EQ(runsOf(after), edited);

    const auto oldPackage = zip::Package::load(original);
    const auto newPackage = zip::Package::load(saved);
    // The writer may add folder entries for the rewritten parts; nothing else is added.
    auto newFiles = newPackage.paths();
    // Entries ending in "/" are folder entries. Once they are removed, the file lists must match
    // exactly.
    std::erase_if(newFiles, [](const std::string& p) { return p.ends_with("/"); });
    EXPECT_EQ(newFiles, oldPackage.paths());
    for (const auto& path : oldPackage.paths()) {
      // before.parts lists the slide parts read. Only these may differ byte for byte, and every
      // other entry must be copied unchanged.
      const bool slide =
          std::find(before.parts.begin(), before.parts.end(), path) != before.parts.end();
      if (!slide) EXPECT_EQ(newPackage.readBytes(path), oldPackage.readBytes(path)) << path;
    }
  }
}

TEST(ReplaceTexts, WritesIntoThePartEachSlideWasReadFrom) {
  // Slides numbered 1, 3, 4 shown as 1, 4, 3: the second slide's texts go into slide 4.
  const auto original = deckFixture("hand-features.pptx");
  RunsPerSlide runs = runsOf(openDeck(original));
  // The last text of the second slide in shown order. The assertions below expect it in
  // slide4.xml, not slide3.xml.
  runs[1].back() = "moved on";
  runs[2].back() = "chart caption";
  const auto saved = replaceSlideTexts(original, runs);
  EXPECT_NE(partText(saved, "ppt/slides/slide4.xml").find("<a:t>moved on</a:t>"),
            std::string::npos);
  EXPECT_NE(partText(saved, "ppt/slides/slide3.xml").find("<a:t>chart caption</a:t>"),
            std::string::npos);

  // Without a usable slide list the numeric order holds: the third slide is part 4.
  const auto unlisted = withParts(
      original,
      {{"ppt/presentation.xml", std::string("<p:presentation ") + testing::kSlideNamespaces +
                                    "><p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>"}});
  // The replacement presentation part has a slide size but no slide list, so the reader falls back
  // to numeric part order.
  const Deck numeric = openDeck(unlisted);
  ASSERT_EQ(numeric.parts.back(), "ppt/slides/slide4.xml");
  RunsPerSlide numericRuns = runsOf(numeric);
  numericRuns[2].back() = "third is four";
  EXPECT_NE(partText(replaceSlideTexts(unlisted, numericRuns), "ppt/slides/slide4.xml")
                .find("<a:t>third is four</a:t>"),
            std::string::npos);
}

TEST(ReplaceTexts, AlternateContentAndDecorationStayAsTheyWere) {
  const auto original = deckFixture("hand-features.pptx");
  RunsPerSlide runs = runsOf(openDeck(original));
  // Every element of the first slide gets "x", but the alternate-content text is not among the
  // runs read, so it must survive as it was.
  for (auto& text : runs[0]) text = "x";
  const auto saved = replaceSlideTexts(original, runs);
  const std::string slide = partText(saved, "ppt/slides/slide1.xml");
  EXPECT_NE(slide.find("<a:t>Alternate text</a:t>"), std::string::npos);
  // Seven is the number of elements read from the first slide; all of them now read "x".
  EXPECT_EQ(openDeck(saved).slides[0].runs, std::vector<std::string>(7, "x"));
}

TEST(ReplaceTexts, UnchangedSlidesKeepTheirBytesAndMissingEntriesKeepTheirText) {
  const auto original = deckFixture("lo-16x9.pptx");
  RunsPerSlide runs = runsOf(openDeck(original));
  runs[0].resize(2);  // fewer texts than elements: the rest stay
  runs[0][1] = "";    // an empty text leaves its element empty
  runs.resize(1);     // slides without an entry stay
  const auto saved = replaceSlideTexts(original, runs);
  const auto after = openDeck(saved);
  EXPECT_EQ(after.slides[0].runs[1], "");
  // Entries past the two given keep their text; the third element is still "Second point".
  EXPECT_EQ(after.slides[0].runs[2], "Second point");
  for (const char* part : {"ppt/slides/slide2.xml", "ppt/slides/slide3.xml"}) {
    // Slides 2 and 3 have no entry, so their parts must come back byte-identical.
    EXPECT_EQ(zip::Package::load(saved).readBytes(part),
              zip::Package::load(original).readBytes(part));
  }
}

TEST(ReplaceTexts, TextIsEscapedAndCharactersXmlForbidsAreDropped) {
  const auto original = deckFixture("lo-4x3.pptx");
  RunsPerSlide runs = runsOf(openDeck(original));
  // Markup characters must be escaped on write. Reading them back unescapes them, so the run
  // equals the input exactly.
  runs[0][0] = "a<b & \"c\" 'd'>";
  runs[0][1] = "line\vtab\tbell\x07 end\xEF\xBF\xBF!";
  // A four-byte UTF-8 sequence must pass through unchanged, not be split or dropped.
  runs[0][2] = "中文，标点。\xF0\x9F\x98\x80";
  const auto saved = replaceSlideTexts(original, runs);
  const std::string slide = partText(saved, "ppt/slides/slide1.xml");
  EXPECT_FALSE(xml::Document::parse(slide).hasParserError());
  const auto after = openDeck(saved).slides[0].runs;
  EXPECT_EQ(after[0], "a<b & \"c\" 'd'>");
  EXPECT_EQ(after[1], "line tab\tbell end!");
  EXPECT_EQ(after[2], "中文，标点。\xF0\x9F\x98\x80");
}

TEST(ReplaceTexts, ASlideThatDidNotParseKeepsItsBytes) {
  // The unclosed "<trailing" makes the part fail to parse, while the other slides of the fixture
  // stay readable.
  const std::string broken = slideXml(shapeXml({"first"}) + shapeXml({"second"})) + "<trailing";
  const auto original =
      withParts(deckFixture("hand-features.pptx"), {{"ppt/slides/slide1.xml", broken}});
  const Deck deck = openDeck(original);
  RunsPerSlide runs = runsOf(deck);
  for (auto& slide : runs) {
    for (auto& text : slide) text = "replaced";
  }
  const auto saved = replaceSlideTexts(original, runs);
  // Even though replacement texts were supplied for it, the broken part is written back exactly as
  // it was.
  EXPECT_EQ(partText(saved, "ppt/slides/slide1.xml"), broken);
  EXPECT_NE(partText(saved, "ppt/slides/slide4.xml").find("<a:t>replaced</a:t>"),
            std::string::npos);
}

TEST(ReplaceTexts, ATextInsideAnotherIsPartOfItAndNotAnElementOfItsOwn) {
  const auto original =
      withParts(deckFixture("hand-features.pptx"),
                {{"ppt/slides/slide1.xml",
                  slideXml("<p:sp><p:txBody><a:p><a:r><a:t>outer <a:t>inner</a:t></a:t></a:r></a:p>"
                           "<a:p><a:r><a:t>next</a:t></a:r></a:p></p:txBody></p:sp>")}});
  // The nested element's text joins its parent's, giving two runs rather than three.
  EXPECT_EQ(openDeck(original).slides[0].runs, (std::vector<std::string>{"outer inner", "next"}));
  // A single slide entry holding two texts, one for each element counted above.
  const auto saved = replaceSlideTexts(original, {{"one", "two"}});
  EXPECT_EQ(openDeck(saved).slides[0].runs, (std::vector<std::string>{"one", "two"}));
}

TEST(ReplaceTexts, SavedDecksStayCompactAndChangeOnlyTheChangedTexts) {
  for (const char* file : {"lo-16x9.pptx", "hand-features.pptx"}) {
    SCOPED_TRACE(file);
    const auto original = deckFixture(file);
    const Deck before = openDeck(original);
    RunsPerSlide runs = runsOf(before);
    const std::string old = runs[0][0];
    runs[0][0] = "新标题 <&>";
    const auto saved = replaceSlideTexts(original, runs);
    // Untouched entries are copied as stored and the changed part deflated: the saved
    // deck is about as large as the one it came from.
    EXPECT_LT(static_cast<double>(saved.size()), original.size() * 1.03);
    EXPECT_EQ(openDeck(saved).slides.size(), before.slides.size());

    // The slide part is the old one with that one text replaced, every other byte kept.
    std::string expected = partText(original, before.parts[0]);
    // Searching for ">old<" finds the text as element content rather than inside an attribute.
    const auto at = expected.find(">" + old + "<");
    ASSERT_NE(at, std::string::npos);
    // at + 1 skips the '>'. The old text is swapped for its escaped form, and every other byte of
    // the part stays as it was.
    expected.replace(at + 1, old.size(), "新标题 &lt;&amp;&gt;");
    EXPECT_EQ(partText(saved, before.parts[0]), expected);
  }
}

TEST(ReplaceTexts, AnEmptyTextElementOpensUpForItsNewText) {
  const auto original = withParts(
      deckFixture("hand-features.pptx"),
      {{"ppt/slides/slide1.xml",
        slideXml("<p:sp><p:txBody><a:p><a:r><a:t/></a:r><a:r><a:t a=\"x>y\">b</a:t></a:r></a:p>"
                 "</p:txBody></p:sp>")}});
  // The empty element must be rewritten as an open and close pair around "filled". The second
  // element's attribute holds a '>' that must not be taken for the end of its start tag.
  const auto saved = replaceSlideTexts(original, {{"filled", "c"}});
  const std::string part = partText(saved, "ppt/slides/slide1.xml");
  EXPECT_NE(part.find("<a:r><a:t>filled</a:t></a:r><a:r><a:t a=\"x>y\">c</a:t>"), std::string::npos)
      << part;
}

}  // namespace
}  // namespace orvane::slides

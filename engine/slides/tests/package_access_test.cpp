// Package access: targets, relationships, slide size and order, pictures, colours, fills,
// and the text a saved slide may hold.
#include "slides/package_access.h"

#include <gtest/gtest.h>

#include "deck_fixtures.h"
#include "slides/colors.h"
#include "slides/slide_text.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;
using testing::withParts;

// Root element of a relationships part; relsXml wraps a body of rel() elements in it so a test can
// swap in a whole relationships part.
const std::string kRelsHead =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// Relationship types are built as this prefix plus a short suffix such as "slideLayout", and
// readRels keys byType by that suffix, as the lookups below show.
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string relsXml(const std::string& body) { return kRelsHead + body + "</Relationships>"; }

// The extra text is pasted raw after the Target attribute, so it must begin with a space, as in "
// TargetMode=\"External\"".
std::string rel(const std::string& id, const std::string& type, const std::string& target,
                const std::string& extra = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelType + type + "\" Target=\"" + target +
         "\"" + extra + "/>";
}

// A leading "/" makes the target package-absolute and ignores the base; ".." pops one segment and
// pops above the root are dropped, so "../../../a.png" from ppt/slides gives "a.png"; "." and the
// empty segment from "//" vanish; "./x/../y.png" goes ppt/slides/x, back up, then y.png; a URL
// passes through unchanged.
TEST(ResolveTarget, RelativeAbsoluteAndExternalTargets) {
  const struct {
    const char *base, *target, *expected;
  } cases[] = {
      {"ppt/slides", "/ppt/media/a.png", "ppt/media/a.png"},
      {"ppt/slides", "../media/image1.png", "ppt/media/image1.png"},
      {"ppt/slides", "./x/../y.png", "ppt/slides/y.png"},
      {"ppt/slides", "../../../a.png", "a.png"},
      {"", "ppt/presentation.xml", "ppt/presentation.xml"},
      {"ppt", "slides//slide1.xml", "ppt/slides/slide1.xml"},
      {"ppt/slides", "https://example.invalid/a.png", "https://example.invalid/a.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveTarget(c.base, c.target), c.expected) << c.base << " + " << c.target;
  }
}

TEST(ReadRels, FirstOfATypeAndLastOfAnIdWinExternalOnesAreLeftOut) {
  // The slide's relationships are replaced with duplicate types, a duplicate id and an external
  // target, to pin which entry wins in each map.
  const auto deck = withParts(
      deckFixture("hand-features.pptx"),
      {{"ppt/slides/_rels/slide1.xml.rels",
        relsXml(rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                rel("rId2", "slideLayout", "../slideLayouts/slideLayout9.xml") +
                rel("rId3", "image", "../media/image1.png") +
                rel("rId3", "image", "../media/image2.png") +
                rel("rId4", "image", "../media/image1.png", " TargetMode=\"External\""))}});
  const auto package = zip::Package::load(deck);
  // byType keeps the first slideLayout (layout1, not layout9), while byId still holds rId2 and
  // keeps the last rId3 (image2); the external rId4 is absent from byId. A part with no
  // relationships part yields empty maps rather than a throw.
  const RelMap rels = readRels(package, "ppt/slides/slide1.xml");
  EXPECT_EQ(rels.byType.at("slideLayout"), "ppt/slideLayouts/slideLayout1.xml");
  EXPECT_EQ(rels.byId.at("rId2"), "ppt/slideLayouts/slideLayout9.xml");
  EXPECT_EQ(rels.byId.at("rId3"), "ppt/media/image2.png");
  EXPECT_FALSE(rels.byId.contains("rId4"));
  EXPECT_TRUE(readRels(package, "ppt/slides/slide99.xml").byId.empty());
}

// Each dimension falls back on its own: a zero cx becomes 12192000 while the valid cy 5143500 is
// kept; a non-numeric cx or a missing cy defaults, and a missing sldSz gives 12192000 by 6858000.
TEST(SlideSize, DefaultsForZeroOrMissingValues) {
  const auto base = deckFixture("hand-features.pptx");
  const std::string head = std::string("<p:presentation ") + testing::kSlideNamespaces + ">";
  const struct {
    std::string presentation;
    double w, h;
  } cases[] = {
      {head + "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>", 9144000, 6858000},
      {head + "<p:sldSz cx=\"0\" cy=\"5143500\"/></p:presentation>", 12192000, 5143500},
      {head + "<p:sldSz cx=\"wide\"/></p:presentation>", 12192000, 6858000},
      {head + "</p:presentation>", 12192000, 6858000},
  };
  for (const auto& c : cases) {
    const auto package =
        zip::Package::load(withParts(base, {{"ppt/presentation.xml", c.presentation}}));
    EXPECT_EQ(readSlideSize(package), std::make_pair(c.w, c.h)) << c.presentation;
  }
}

// Only names of the exact form ppt/slides/slide<digits>.xml in lowercase count, so Slide3,
// slide4.XML, slide.xml and slide5a are dropped; order is by number, which puts slide007 (7)
// between slide2 and slide10 while keeping its spelled name.
TEST(SlideList, NumericOrderAndExactNames) {
  zip::Package package;
  for (const char* name :
       {"ppt/slides/slide10.xml", "ppt/slides/slide2.xml", "ppt/slides/slide1.xml",
        "ppt/slides/Slide3.xml", "ppt/slides/slide4.XML", "ppt/slides/slide.xml",
        "ppt/slides/slide5a.xml", "ppt/slides/slide007.xml"}) {
    package.put(name, "<x/>");
  }
  EXPECT_EQ(listSlideParts(package),
            (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/slides/slide2.xml",
                                      "ppt/slides/slide007.xml", "ppt/slides/slide10.xml"}));
}

TEST(SlideList, PresentationOrderWithNumericFallbackWhenTheListIsBroken) {
  const auto base = deckFixture("hand-features.pptx");
  // The fixture's slide parts, in numeric order, are what every rejected list falls back to.
  const std::vector<std::string> numeric{"ppt/slides/slide1.xml", "ppt/slides/slide3.xml",
                                         "ppt/slides/slide4.xml"};
  const std::string head = std::string("<p:presentation ") + testing::kSlideNamespaces + ">";
  auto list = [&](const std::string& ids) {
    return head + "<p:sldIdLst>" + ids +
           "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>";
  };
  const struct {
    const char* what;
    std::string presentation;
    std::vector<std::string> expected;
  } cases[] = {
      {"the deck's own order",
       list("<p:sldId id=\"256\" r:id=\"rId1\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
            "<p:sldId id=\"258\" r:id=\"rId2\"/>"),
       {"ppt/slides/slide1.xml", "ppt/slides/slide4.xml", "ppt/slides/slide3.xml"}},
      {"a subset", list("<p:sldId id=\"257\" r:id=\"rId3\"/>"), {"ppt/slides/slide4.xml"}},
      {"no list", head + "</p:presentation>", numeric},
      {"an empty list", list(""), numeric},
      {"an unknown id",
       list("<p:sldId id=\"256\" r:id=\"rId1\"/><p:sldId id=\"257\" r:id=\"rId77\"/>"), numeric},
      {"a part listed twice",
       list("<p:sldId id=\"256\" r:id=\"rId1\"/><p:sldId id=\"257\" r:id=\"rId1\"/>"), numeric},
      {"a relationship that is not a slide", list("<p:sldId id=\"256\" r:id=\"rIdM\"/>"), numeric},
  };
  for (const auto& c : cases) {
    const auto package =
        zip::Package::load(withParts(base, {{"ppt/presentation.xml", c.presentation}}));
    EXPECT_EQ(presentationSlideParts(package), c.expected) << c.what;
  }
  // A slide relationship whose part is missing.
  const auto missing = zip::Package::load(withParts(
      base,
      {{"ppt/_rels/presentation.xml.rels", relsXml(rel("rId1", "slide", "slides/slide1.xml") +
                                                   rel("rId2", "slide", "slides/slide9.xml"))},
       {"ppt/presentation.xml",
        list("<p:sldId id=\"256\" r:id=\"rId1\"/><p:sldId id=\"257\" r:id=\"rId2\"/>")}}));
  // A listed slide relationship whose part is absent from the package also sends the whole list to
  // the numeric fallback.
  EXPECT_EQ(presentationSlideParts(missing), numeric);
}

// Only picture types become data URLs, with the extension matched regardless of case (.JPG gives
// image/jpeg); SVG, HTML, missing parts and external URLs give "". A miss is still stored in
// imgCache, so a repeated lookup need not reopen the package.
TEST(ImageDataUrl, PictureTypesOnlyAndMissingPartsCached) {
  auto package = zip::Package::load(deckFixture("hand-features.pptx"));
  package.put("ppt/media/evil.svg", "<svg/>");
  package.put("ppt/media/page.html", "<script>alert(1)</script>");
  package.put("ppt/media/photo.JPG", "jpeg bytes");
  DeckContext context;
  context.zip = &package;
  EXPECT_EQ(imageDataUrl(context, "ppt/media/image1.png").substr(0, 22), "data:image/png;base64,");
  // The payload is the base64 of the exact bytes put into the package above.
  EXPECT_EQ(imageDataUrl(context, "ppt/media/photo.JPG"), "data:image/jpeg;base64,anBlZyBieXRlcw==");
  EXPECT_EQ(imageDataUrl(context, "ppt/media/evil.svg"), "");
  EXPECT_EQ(imageDataUrl(context, "ppt/media/page.html"), "");
  EXPECT_EQ(imageDataUrl(context, "ppt/media/none.png"), "");
  EXPECT_EQ(imageDataUrl(context, "https://example.invalid/a.png"), "");
  EXPECT_TRUE(context.imgCache.contains("ppt/media/none.png"));
}

// The counter starts one byte short of room for two charges: the first use of a picture costs
// nothing, the second adds url.size() and ends at budget minus 1, and a third would pass the
// budget, so it gets "".
TEST(ImageDataUrl, RepeatedPicturesStopAtTheirBudget) {
  const auto package = zip::Package::load(deckFixture("hand-features.pptx"));
  DeckContext context;
  context.zip = &package;
  const std::string url = imageDataUrl(context, "ppt/media/image1.png");
  context.repeatedPictureBytes = kRepeatedPictureBudget - url.size() - 1;
  EXPECT_EQ(pictureForRecord(context, "ppt/media/image1.png"), url);  // first use: free
  EXPECT_EQ(pictureForRecord(context, "ppt/media/image1.png"), url);  // charged
  EXPECT_EQ(pictureForRecord(context, "ppt/media/image1.png"), "");   // over the budget
  // Another picture's first use is still free even with the budget spent.
  EXPECT_EQ(pictureForRecord(context, "ppt/media/image2.png").substr(0, 10), "data:image");
  std::vector<ShapeRecord> copies(1);
  copies[0].img = url;
  // Copied shapes are charged like repeats; with the budget spent, the copy loses its picture.
  chargeCopiedPictures(context, copies);
  EXPECT_EQ(copies[0].img, "");
}

// A colour container parsed from text, resolved against a context.
std::optional<std::string> colorOf(const DeckContext& context, const std::string& inner) {
  const auto doc = xml::Document::parse(
      "<a:solidFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + inner +
      "</a:solidFill>");
  // resolveColor is given the fill container, not the colour child, and finds the colour element
  // inside it.
  return resolveColor(context, doc.documentElement());
}

// The modifiers do not scale RGB linearly: a 50 % tint of black gives #BCBCBC rather than #808080,
// and a 50 % lumMod of C0504D gives #632523 rather than #602826.
TEST(ResolveColor, ExplicitSchemeAndBuiltInColours) {
  DeckContext bare;
  // Modifiers apply in order: darker 50 %, lighter 40 %, a tint and a shade.
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val=\"c0504d\"><a:lumMod val=\"50000\"/></a:srgbClr>"),
            "#632523");
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val=\"4F81BD\"><a:lumMod val=\"60000\"/>"
                          "<a:lumOff val=\"40000\"/></a:srgbClr>"),
            "#95B3D7");
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val=\"000000\"><a:tint val=\"50000\"/></a:srgbClr>"),
            "#BCBCBC");
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val=\"FFFFFF\"><a:shade val=\"50000\"/></a:srgbClr>"),
            "#BCBCBC");
  const auto doc = xml::Document::parse(
      "<a:solidFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:schemeClr val=\"phClr\"><a:alpha val=\"25000\"/></a:schemeClr></a:solidFill>");
  const ColorValue placeholder{"#123456", 1};
  // phClr takes the placeholder colour passed in and the alpha child applies on top: 25000 gives
  // 0.25, so alpha is counted in hundred-thousandths.
  const auto withAlpha = resolveColorValue(bare, doc.documentElement(), &placeholder);
  ASSERT_TRUE(withAlpha);
  EXPECT_EQ(withAlpha->color, "#123456");
  EXPECT_DOUBLE_EQ(withAlpha->alpha, 0.25);
  // With no theme, sysClr uses its lastClr, tx1 and bg1 have built-in values, and other scheme
  // names and phClr with no placeholder stay unresolved.
  EXPECT_EQ(colorOf(bare, "<a:sysClr val=\"windowText\" lastClr=\"000000\"/>"), "#000000");
  EXPECT_EQ(colorOf(bare, "<a:schemeClr val=\"tx1\"/>"), "#1A2233");
  EXPECT_EQ(colorOf(bare, "<a:schemeClr val=\"bg1\"/>"), "#FFFFFF");
  EXPECT_EQ(colorOf(bare, "<a:schemeClr val=\"accent1\"/>"), std::nullopt);
  EXPECT_EQ(colorOf(bare, "<a:schemeClr val=\"phClr\"/>"), std::nullopt);
  EXPECT_EQ(colorOf(bare, "<a:prstClr val=\"red\"/>"), "#FF0000");
  // Only "#" and six hex digits ever leave the resolver.
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val=\"F00\"/>"), std::nullopt);
  EXPECT_EQ(colorOf(bare, "<a:srgbClr val='1\"/&gt;x'/>"), std::nullopt);

  const auto package = zip::Package::load(deckFixture("hand-features.pptx"));
  DeckContext themed;
  themed.zip = &package;
  // Loading the master's colour map and its theme makes scheme names resolve through both: bg2
  // maps to lt2, which the theme defines, and tx1 now comes from the theme rather than the
  // built-in #1A2233.
  loadThemeColors(themed, "ppt/slideMasters/slideMaster1.xml");
  EXPECT_EQ(themed.clrMap->at("bg2"), "lt2");
  EXPECT_EQ(themed.themeMap->at("accent2"), "C0504D");
  EXPECT_EQ(colorOf(themed, "<a:schemeClr val=\"bg2\"/>"), "#F0F4FA");
  EXPECT_EQ(colorOf(themed, "<a:schemeClr val=\"tx1\"/>"), "#000000");
  EXPECT_EQ(colorOf(themed, "<a:schemeClr val=\"accent1\"/>"), "#4F81BD");
}

// Only direct fill children of spPr count, so a line's fill is ignored; the first fill child
// decides, so noFill before solidFill gives no fill; a gradient reports its first stop's colour.
TEST(ResolveFill, FirstFillChildDecides) {
  const auto package = zip::Package::load(deckFixture("hand-features.pptx"));
  DeckContext context;
  context.zip = &package;
  const std::map<std::string, std::string> rels{{"rId5", "ppt/media/image1.png"}};
  auto fillOf = [&](const std::string& inner) {
    const auto doc = xml::Document::parse(
        "<p:spPr xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        inner + "</p:spPr>");
    return resolveFill(context, doc.documentElement(), rels);
  };
  EXPECT_EQ(fillOf("<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>").fill,
            std::nullopt);
  EXPECT_EQ(fillOf("<a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>").fill,
            std::nullopt);
  EXPECT_EQ(fillOf("<a:solidFill><a:srgbClr val=\"00ff00\"/></a:solidFill>").fill, "#00FF00");
  EXPECT_EQ(fillOf("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"112233\"/></a:gs>"
                   "<a:gs pos=\"1\"><a:srgbClr val=\"445566\"/></a:gs></a:gsLst></a:gradFill>")
                .fill,
            "#112233");
  // A picture fill sets img through the relationship map and leaves fill empty; an rId missing
  // from the map gives no img.
  const auto picture = fillOf("<a:blipFill><a:blip r:embed=\"rId5\"/></a:blipFill>");
  EXPECT_EQ(picture.fill, std::nullopt);
  EXPECT_EQ(picture.img.value_or("").substr(0, 22), "data:image/png;base64,");
  EXPECT_EQ(fillOf("<a:blipFill><a:blip r:embed=\"rId9\"/></a:blipFill>").img, std::nullopt);
}

TEST(SlideText, TrimAndCollapse) {
  // Trimming also strips ideographic and no-break spaces; collapsing turns each run of spaces,
  // newlines or ideographic spaces into one space and trims both ends.
  EXPECT_EQ(trimWhiteSpace("\u3000\u00a0 a b\t\n"), "a b");
  EXPECT_EQ(collapseWhiteSpace(" a \u3000\n b  "), "a b");
}

}  // namespace
}  // namespace orvane::slides

// The drawing layer of .ppt slides: shapes, fills, outlines, pictures, groups, texts with
// their formats, the master's background and decorations.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
#include "slides/ppt_shape_style.h"
#include "slides/tests/ppt_builder.h"

namespace orvane::slides {
namespace {

using namespace orvane::slides::testing;

Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/ppt/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string textOf(const LegacyShape& s) {
  std::string out;
  for (const auto& p : s.paragraphs) {
    if (!out.empty()) out += "|";
    for (const auto& r : p.runs) out += r.text;
  }
  return out;
}

const LegacyShape* withText(const LegacyDrawing& d, const std::string& text) {
  for (const auto& s : d.shapes) {
    if (textOf(s) == text) return &s;
  }
  return nullptr;
}

constexpr double kCm = 360000;  // EMU
constexpr double kMasterUnit = 12700.0 / 8;

TEST(LegacyDrawing, ShapesPicturesAndTextsWrittenByLibreOffice) {
  const LegacyDeck deck = readLegacyPpt(fixture("drawing.ppt"));
  ASSERT_EQ(deck.drawings.size(), 1u);
  const LegacyDrawing& d = deck.drawings[0];
  EXPECT_EQ(d.bgColor, "#FFFFFF");
  ASSERT_EQ(d.shapes.size(), 8u);

  // Boxes at 0.5 cm from the left, 2 cm wide, in master units.
  const LegacyShape& box = d.shapes[0];
  EXPECT_NEAR(box.x, 0.5 * kCm, kMasterUnit);
  EXPECT_NEAR(box.y, 0.5 * kCm, kMasterUnit);
  EXPECT_NEAR(box.cx, 2 * kCm, kMasterUnit);
  EXPECT_NEAR(box.cy, 3 * kCm, kMasterUnit);
  EXPECT_EQ(box.fill, "#4472C4");
  ASSERT_TRUE(box.line);
  EXPECT_EQ(box.line->color, "#1F3864");
  EXPECT_NEAR(box.line->width, 0.1 * kCm, 400);
  EXPECT_EQ(textOf(box), "Blue box");
  EXPECT_EQ(box.paragraphs[0].runs[0].color, "#FFFFFF");
  EXPECT_EQ(box.paragraphs[0].runs[0].size, 1000);

  const LegacyShape& ellipse = d.shapes[1];
  EXPECT_EQ(ellipse.geometry, "ellipse");
  EXPECT_EQ(ellipse.fill, "#E03C31");
  EXPECT_FALSE(ellipse.line);
  EXPECT_EQ(d.shapes[2].geometry, "triangle");
  EXPECT_EQ(d.shapes[2].fill, "#FFC000");
  ASSERT_TRUE(d.shapes[2].line);
  EXPECT_EQ(d.shapes[2].line->color, "#000000");

  const LegacyShape& picture = d.shapes[3];
  EXPECT_TRUE(picture.isPic);
  EXPECT_EQ(picture.img.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << picture.img;
  EXPECT_NEAR(picture.cy, 5 * kCm, kMasterUnit);

  const LegacyShape* title = withText(d, "红色标题 Bold");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->paragraphs[0].align, "center");
  EXPECT_FALSE(title->fill);
  const auto& titleRuns = title->paragraphs[0].runs;
  ASSERT_EQ(titleRuns.size(), 2u);
  EXPECT_EQ(titleRuns[1].text, "Bold");
  EXPECT_TRUE(titleRuns[1].bold);
  EXPECT_EQ(titleRuns[1].size, 1200);
  EXPECT_EQ(titleRuns[1].color, "#C00000");

  const LegacyShape* list = withText(d, "First bullet|第二项");
  ASSERT_NE(list, nullptr);
  for (const auto& p : list->paragraphs) EXPECT_FALSE(p.bullet.empty());

  // The group's children land where the page placed them.
  const LegacyShape* grouped = withText(d, "Grouped two");
  ASSERT_NE(grouped, nullptr);
  EXPECT_NEAR(grouped->y, 29 * kCm, 2 * kMasterUnit);
  EXPECT_NEAR(grouped->cy, 2 * kCm, 2 * kMasterUnit);
  EXPECT_EQ(grouped->fill, "#FFC000");
  ASSERT_NE(withText(d, "Grouped one"), nullptr);

  // Drawn: each shape a record, the picture as a picture, texts broken to their boxes.
  const auto slides = legacySlideRecords(deck);
  ASSERT_EQ(slides[0].shapes.size(), 8u);
  EXPECT_TRUE(slides[0].shapes[3].isPic);
  EXPECT_EQ(slides[0].shapes[0].color, "#FFFFFF");
  EXPECT_GT(slides[0].shapes[0].lines.size(), 1u);  // "Blue box" does not fit 2 cm at 10 pt
}

// A PNG blip as the Pictures stream keeps it: two UIDs' worth of header, a tag, the data.
Bytes pngBlip() {
  Bytes body(16, 0x11);
  body.push_back(0xFF);
  for (int b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})
    body.push_back(static_cast<uint8_t>(b));
  return record(0xF01E, body, 0, 0x6E0);
}

Bytes fbse(uint32_t pictureOffset, const Bytes& embedded = {}) {
  Bytes body(36, 0);
  body[28] = pictureOffset & 0xFF;
  body[29] = (pictureOffset >> 8) & 0xFF;
  body.insert(body.end(), embedded.begin(), embedded.end());
  return record(0xF007, body, 2);
}

// A WordArt text: the geometry text and its typeface as complex properties.
Bytes wordArtProperties(std::u16string_view text, std::u16string_view face) {
  auto utf16 = [](std::u16string_view from) {
    Bytes data;
    for (char16_t c : from) put16(data, c);
    put16(data, 0);
    return data;
  };
  const Bytes data = utf16(text), faceData = utf16(face);
  Bytes body;
  put16(body, 0xC0 | 0x8000);
  put32(body, static_cast<uint32_t>(data.size()));
  put16(body, 0xC5 | 0x8000);
  put32(body, static_cast<uint32_t>(faceData.size()));
  put16(body, 0x181);
  put32(body, 0x00008000);  // green
  body.insert(body.end(), data.begin(), data.end());
  body.insert(body.end(), faceData.begin(), faceData.end());
  return record(0xF00B, body, 3, 3);
}

Bytes styledText() {
  // "Big\rNext": one paragraph run (a "–" bullet, centred) over both paragraphs; "Big"
  // bold, 24 pt, red; the rest as the master says.
  Bytes style = words({9});
  put16(style, 0);                   // level
  put32(style, 0x1 | 0x80 | 0x800);  // has bullet, bullet char, alignment
  put16(style, 1);                   // bullet on
  put16(style, 0x2013);              // "–"
  put16(style, 1);                   // centred
  put32(style, 3);                   // first character run
  put32(style, 0x1 | 0x20000 | 0x40000);
  put16(style, 1);  // bold
  put16(style, 24);
  put32(style, 0xFE0000FF);  // red, as RGB
  put32(style, 6);
  put32(style, 0);
  return textBox({textHeader(4), textChars(u"Big\rNext"), record(4001, style)});
}

TEST(LegacyDrawing, GroupsPicturesWordArtAndTheMaster) {
  StreamBuilder s;
  const uint32_t master = s.add(container(
      1016,
      {slideAtom(0, 0), colorScheme({0xFFFFFF, 0x000000, 0x808080, 0x000000, 0x00CCFF, 0, 0, 0}),
       drawing({shape({fsp(1, kHaveAnchorAndSpt), fopt({{0x181, 0x08000004}, {0x1BF, 0x100010}}),
                       clientAnchor(0, 0, 576, 36)}),
                shape({fsp(1, kHaveAnchorAndSpt), clientAnchor(100, 100, 200, 200),
                       placeholderData()})},
               shape({fsp(1, 0xC00), fopt({{0x181, 0x00332211}, {0x1BF, 0x100010}})}))}));
  const uint32_t slideAt = s.add(container(
      1006,
      {slideAtom(0x80000000, 0x7),
       drawing(
           {group({shape({groupSpace(0, 0, 1000, 1000), fsp(0, 0x201),
                          clientAnchor(576, 576, 1152, 1152)}),
                   shape({fsp(3, 0xA02),
                          fopt({{0x181, 0x0000FF}, {0x1BF, 0x100010}, {0x1FF, 0x80000}}),
                          childAnchor(500, 500, 1000, 1000)})}),
            shape({fsp(136, kHaveAnchorAndSpt), wordArtProperties(u"Art", u"Impact"),
                   clientAnchor(0, 0, 576, 288)}),
            shape({fsp(75, kHaveAnchorAndSpt), fopt({{0x4104, 1}}), clientAnchor(0, 0, 576, 576)}),
            shape({fsp(75, kHaveAnchorAndSpt), fopt({{0x4104, 2}}), clientAnchor(0, 0, 576, 576)}),
            shape({fsp(202, kHaveAnchorAndSpt), clientAnchor(0, 0, 1152, 576), styledText()}),
            shape({fsp(75, kHaveAnchorAndSpt), fopt({{0x4104, 3}}),
                   clientAnchor(0, 0, 576, 576)})})}));
  const Bytes emf = record(0xF01A, Bytes(16 + 34 + 10, 0), 0, 0x3D4);
  const Bytes tiff = record(0xF029, Bytes(16 + 1 + 8, 0), 0, 0x6E4);
  const uint32_t doc = s.add(document(
      {documentAtom(5760, 4320),
       container(1035,
                 {container(0xF000, {container(0xF001, {fbse(0, emf), fbse(0), fbse(0, tiff)})})}),
       slideList({masterPersist(2, 0x80000000)}, 1), slideList({slidePersist(3)})}));
  const uint32_t dir = s.add(persistDirectory(1, {doc, master, slideAt}));
  const uint32_t edit = s.add(userEdit(0, dir, 1));
  const Bytes file = compoundFile({{u"PowerPoint Document", s.data},
                                   {u"Current User", currentUser(edit)},
                                   {u"Pictures", pngBlip()}});

  const LegacyDeck deck = readLegacyPpt(file);
  ASSERT_EQ(deck.drawings.size(), 1u);
  const LegacyDrawing& d = deck.drawings[0];
  EXPECT_EQ(d.bgColor, "#112233");  // the master's background
  ASSERT_EQ(d.shapes.size(), 7u);   // the master's decoration, not its placeholder, first

  EXPECT_EQ(d.shapes[0].fill, "#FFCC00");  // scheme colour 4
  EXPECT_NEAR(d.shapes[0].cy, 36 * kMasterUnit, 1e-6);

  // A 1000-unit group space in a one-inch anchor at one inch: the child's half lies
  // half an inch further in.
  const LegacyShape& ellipse = d.shapes[1];
  EXPECT_EQ(ellipse.geometry, "ellipse");
  EXPECT_NEAR(ellipse.x, 914400 * 1.5, 1e-6);
  EXPECT_NEAR(ellipse.cx, 914400 * 0.5, 1e-6);
  EXPECT_EQ(ellipse.fill, "#FF0000");
  EXPECT_FALSE(ellipse.line);

  EXPECT_TRUE(d.shapes[2].wordArt);
  EXPECT_EQ(textOf(d.shapes[2]), "Art");
  EXPECT_EQ(d.shapes[2].paragraphs[0].runs[0].color, "#008000");
  EXPECT_EQ(d.shapes[2].paragraphs[0].runs[0].font, "Impact");

  EXPECT_TRUE(d.shapes[3].notice);  // the metafile
  EXPECT_TRUE(d.shapes[6].notice);  // and the TIFF picture
  EXPECT_EQ(d.shapes[4].img.rfind("data:image/png;base64,", 0), 0u);

  const LegacyShape& text = d.shapes[5];
  ASSERT_EQ(text.paragraphs.size(), 2u);
  EXPECT_EQ(text.paragraphs[0].align, "center");
  EXPECT_EQ(text.paragraphs[1].bullet, "–");
  const LegacyRun& big = text.paragraphs[0].runs[0];
  EXPECT_EQ(big.text, "Big");
  EXPECT_TRUE(big.bold);
  EXPECT_EQ(big.size, 2400);
  EXPECT_EQ(big.color, "#FF0000");
  EXPECT_EQ(text.paragraphs[1].runs[0].size, 1800);
  EXPECT_FALSE(text.paragraphs[1].runs[0].bold);

  const auto slides = legacySlideRecords(deck);
  EXPECT_EQ(slides[0].bgColor, "#112233");
  EXPECT_EQ(slides[0].shapes[3].placeholder, std::string(kLegacyPictureNotice));
}

constexpr double kPt = 12700;  // EMU

const LegacyShape* startingWith(const LegacyDrawing& d, const std::string& text) {
  for (const auto& s : d.shapes) {
    if (textOf(s).rfind(text, 0) == 0) return &s;
  }
  return nullptr;
}

TEST(LegacyDrawing, ParagraphFormatsTypefacesAndVerticalTextWrittenByLibreOffice) {
  const LegacyDeck deck = readLegacyPpt(fixture("formats.ppt"));
  ASSERT_EQ(deck.drawings.size(), 3u);
  const LegacyDrawing& d = deck.drawings[0];

  // A hanging indent: lines at 1.2 cm, the first line 0.8 cm further out; 0.3 cm before
  // and 0.25 cm after each paragraph.
  const LegacyShape* hanging = startingWith(d, "Hanging indent");
  ASSERT_NE(hanging, nullptr);
  ASSERT_EQ(hanging->paragraphs.size(), 3u);
  const LegacyParagraph& first = hanging->paragraphs[0];
  ASSERT_TRUE(first.marginLeft && first.indent);
  EXPECT_NEAR(*first.marginLeft, 1.2 * kCm, kMasterUnit);
  EXPECT_NEAR(*first.indent, -0.8 * kCm, 2 * kMasterUnit);
  ASSERT_TRUE(first.spaceBefore && first.spaceAfter && first.lineSpacing);
  EXPECT_FALSE(first.spaceBefore->percent);
  EXPECT_NEAR(first.spaceBefore->value, 0.3 * kCm / kPt, 0.2);
  EXPECT_NEAR(first.spaceAfter->value, 0.25 * kCm / kPt, 0.2);
  EXPECT_TRUE(first.lineSpacing->percent);
  ASSERT_TRUE(hanging->paragraphs[1].lineSpacing);
  EXPECT_GT(hanging->paragraphs[1].lineSpacing->value, 140);  // one and a half lines

  // Typefaces from the font list, the east-Asian one apart.
  const LegacyRun& serif = hanging->paragraphs[2].runs.at(0);
  EXPECT_EQ(serif.font, "DejaVu Serif");
  EXPECT_EQ(serif.fontEastAsian, "Noto Serif CJK SC");

  const LegacyShape* vertical = startingWith(d, "Vertical text");
  ASSERT_NE(vertical, nullptr);
  EXPECT_EQ(vertical->vertical, "eaVert");

  // Bullets by level, each level further in; a right-aligned paragraph 20 points apart.
  const LegacyShape* list = startingWith(d, "Square bullet");
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->paragraphs.size(), 4u);
  EXPECT_FALSE(list->paragraphs[0].bullet.empty());
  EXPECT_EQ(list->paragraphs[1].level, 1);
  EXPECT_GT(list->paragraphs[1].marginLeft.value_or(0), list->paragraphs[0].marginLeft.value_or(0));
  const LegacyParagraph& right = list->paragraphs[3];
  EXPECT_EQ(right.align, "right");
  ASSERT_TRUE(right.lineSpacing);
  EXPECT_FALSE(right.lineSpacing->percent);
  EXPECT_NEAR(right.lineSpacing->value, 20, 0.2);

  // Drawn: the first line starts 0.8 cm left of the others, and the vertical box turns.
  const auto slides = legacySlideRecords(deck);
  const ShapeRecord& drawn = slides[0].shapes[hanging - d.shapes.data()];
  ASSERT_TRUE(drawn.text);
  ASSERT_GE(drawn.text->lines.size(), 3u);
  EXPECT_NEAR(drawn.text->lines[1].x - drawn.text->lines[0].x, 0.8 * kCm / kPt, 0.5);
  EXPECT_EQ(drawn.text->lines[0].spans.at(0).size, 11);
  EXPECT_EQ(slides[0].shapes[vertical - d.shapes.data()].text->rotation, 90);
}

TEST(LegacyDrawing, DashesArrowheadsShadesAndCropWrittenByLibreOffice) {
  const LegacyDeck deck = readLegacyPpt(fixture("formats.ppt"));
  ASSERT_EQ(deck.drawings.size(), 3u);
  const auto& shapes = deck.drawings[1].shapes;
  ASSERT_EQ(shapes.size(), 8u);

  // Dashes as LibreOffice stores them (its dots become long dashes): triangle heads at
  // both ends, a circle and a diamond, an open arrow.
  const struct {
    std::size_t index;
    const char *dash, *head, *tail;
  } lines[] = {{0, "lgDash", "triangle", "triangle"},
               {1, "lgDash", "", ""},
               {5, "lgDash", "oval", "diamond"},
               {6, "lgDashDot", "", "arrow"}};
  for (const auto& want : lines) {
    SCOPED_TRACE(want.index);
    ASSERT_TRUE(shapes[want.index].line);
    EXPECT_EQ(shapes[want.index].line->dash, want.dash);
    EXPECT_EQ(shapes[want.index].line->head, want.head);
    EXPECT_EQ(shapes[want.index].line->tail, want.tail);
  }

  // Red to yellow at 30° from top-to-bottom, counter-clockwise: 60° clockwise from
  // left-to-right.
  ASSERT_TRUE(shapes[2].paint);
  EXPECT_EQ(shapes[2].paint->kind, "linear");
  EXPECT_NEAR(shapes[2].paint->angle, 60, 0.01);
  ASSERT_EQ(shapes[2].paint->stops.size(), 2u);
  EXPECT_EQ(shapes[2].paint->stops[0].color, "#C00000");
  EXPECT_EQ(shapes[2].paint->stops[1].color, "#FFE000");
  // White in the middle, dark blue at the edge.
  ASSERT_TRUE(shapes[3].paint);
  EXPECT_EQ(shapes[3].paint->kind, "radial");
  EXPECT_EQ(shapes[3].paint->stops.front().color, "#FFFFFF");
  EXPECT_EQ(shapes[3].paint->stops.back().color, "#002060");
  // Axial: purple in the middle, white at both ends.
  ASSERT_TRUE(shapes[7].paint);
  ASSERT_EQ(shapes[7].paint->stops.size(), 4u);
  EXPECT_EQ(shapes[7].paint->stops.front().color, "#FFFFFF");
  EXPECT_EQ(shapes[7].paint->stops[1].color, "#7030A0");
  EXPECT_NEAR(shapes[7].paint->stops[1].pos, 0.5, 0.01);
  EXPECT_EQ(shapes[7].paint->stops.back().color, "#FFFFFF");

  // The picture's top and left halves are cut away: only orange is left.
  ASSERT_TRUE(shapes[4].isPic);
  ASSERT_TRUE(shapes[4].crop);
  EXPECT_NEAR(shapes[4].crop->t, 0.5, 0.01);
  EXPECT_NEAR(shapes[4].crop->l, 0.5, 0.01);
  EXPECT_EQ(shapes[4].crop->b, 0);

  const auto slides = legacySlideRecords(deck);
  EXPECT_EQ(slides[1].shapes[0].line->tail, "triangle");
  EXPECT_TRUE(slides[1].shapes[2].paint);
  EXPECT_TRUE(slides[1].shapes[4].crop);
}

TEST(LegacyDrawing, PresetAdjustmentsTurnsAndMirrorsWrittenByLibreOffice) {
  const LegacyDeck deck = readLegacyPpt(fixture("formats.ppt"));
  ASSERT_EQ(deck.drawings.size(), 3u);
  const auto& shapes = deck.drawings[2].shapes;
  ASSERT_EQ(shapes.size(), 21u);

  // The adjust values LibreOffice wrote (21600ths of the box) as the presets measure them
  // (100000ths, mostly of the shorter side).
  const struct {
    std::size_t index;
    const char* geometry;
    std::map<std::string, double> adjust;
  } cases[] = {
      {0, "rightArrow", {{"adj1", 30556}, {"adj2", 85926}}},
      {1, "parallelogram", {{"adj", 66667}}},
      {3, "can", {{"adj", 18519}}},
      {4, "homePlate", {{"adj", 71111}}},
      {5, "upArrow", {{"adj1", 62963}, {"adj2", 68866}}},
      {6, "downArrow", {{"adj1", 44444}, {"adj2", 55093}}},
      {9, "wedgeRectCallout", {{"adj1", -40741}, {"adj2", 88889}}},
      {11, "leftRightArrow", {{"adj1", 44444}, {"adj2", 27778}}},
      {12, "upDownArrow", {{"adj1", 44444}, {"adj2", 29762}}},
      {16, "star8", {{"adj", 26852}}},
      {18, "roundRect", {{"adj", 27778}}},
      {19, "triangle", {{"adj", 18519}}},
      {20, "trapezoid", {{"adj", 13889}}},
  };
  for (const auto& want : cases) {
    SCOPED_TRACE(want.geometry);
    const LegacyShape& shape = shapes[want.index];
    EXPECT_EQ(shape.geometry, want.geometry);
    ASSERT_EQ(shape.adjust.size(), want.adjust.size());
    for (const auto& [name, value] : want.adjust) {
      ASSERT_TRUE(shape.adjust.count(name)) << name;
      EXPECT_NEAR(shape.adjust.at(name), value, std::abs(value) * 0.01 + 50) << name;
    }
  }

  // A quarter-turned arrow is anchored by the box it covers: its own box is 3.2 × 2 cm.
  const LegacyShape& turned = shapes[7];
  EXPECT_NEAR(turned.rotation, 90, 0.01);
  EXPECT_NEAR(turned.cx, 3.2 * kCm, 2 * kMasterUnit);
  EXPECT_NEAR(turned.cy, 2 * kCm, 2 * kMasterUnit);
  EXPECT_TRUE(shapes[8].flipH);
  EXPECT_EQ(shapes[8].geometry, "rtTriangle");
  EXPECT_TRUE(shapes[20].flipV);  // the preset trapezoid stands on its long side

  const auto slides = legacySlideRecords(deck);
  EXPECT_EQ(slides[2].shapes[0].adjust.size(), 2u);
  EXPECT_EQ(slides[2].shapes[7].rot, turned.rotation);
}

// A group turned a quarter clockwise and mirrored left to right, its space 1000 units
// across a one-inch square at one inch; its child fills the space's top-left quarter and
// is itself turned 30°.
TEST(LegacyDrawing, GroupsTurnAndMirrorTheirShapes) {
  StreamBuilder s;
  const uint32_t slideAt = s.add(container(
      1006,
      {slideAtom(0, 0),
       drawing({group(
           {shape({groupSpace(0, 0, 1000, 1000), fsp(0, 0x241), fopt({{0x0004, 90u << 16}}),
                   clientAnchor(576, 576, 1152, 1152)}),
            shape({fsp(1, 0xA00), fopt({{0x0004, 30u << 16}}), childAnchor(0, 0, 500, 500)})})})}));
  const uint32_t doc = s.add(document({documentAtom(5760, 4320), slideList({slidePersist(2)})}));
  const uint32_t dir = s.add(persistDirectory(1, {doc, slideAt}));
  const uint32_t edit = s.add(userEdit(0, dir, 1));
  const LegacyDeck deck = readLegacyPpt(pptFile(s.data, currentUser(edit)));
  ASSERT_EQ(deck.drawings.size(), 1u);
  ASSERT_EQ(deck.drawings[0].shapes.size(), 1u);
  const LegacyShape& child = deck.drawings[0].shapes[0];
  // Mirrored, the quarter goes top-right; turned, bottom-right: its centre at 1.75 inch.
  constexpr double kInch = 914400;
  EXPECT_NEAR(child.x + child.cx / 2, 1.75 * kInch, 1);
  EXPECT_NEAR(child.y + child.cy / 2, 1.75 * kInch, 1);
  EXPECT_NEAR(child.cx, 0.5 * kInch, 1);
  // A mirrored space turns its shapes the other way: 90° − 30°, and mirrors them too.
  EXPECT_NEAR(child.rotation, 60, 1e-9);
  EXPECT_TRUE(child.flipH);
  EXPECT_FALSE(child.flipV);
}

// Typefaces by index into the document's font list; a symbol font's characters and
// bullets shown by their Unicode characters.
TEST(LegacyDrawing, FontListTypefacesAndSymbolCharacters) {
  Bytes style = words({3});
  put16(style, 0);                        // level
  put32(style, 0x1 | 0x2 | 0x10 | 0x80);  // bullet on, with its font and character
  put16(style, 0x3);
  put16(style, u'n');  // Wingdings' black square
  put16(style, 1);     // font 1
  put32(style, 3);     // one character run: Arial text, Wingdings symbols
  put32(style, 0x10000 | 0x800000);
  put16(style, 0);
  put16(style, 1);
  StreamBuilder s;
  const uint32_t slideAt = s.add(container(
      1006,
      {slideAtom(0, 0),
       drawing({shape({fsp(202, kHaveAnchorAndSpt), clientAnchor(0, 0, 1152, 576),
                       textBox({textHeader(4), textChars(u"A\uF0FC"), record(4001, style)})})})}));
  const uint32_t doc = s.add(document({documentAtom(5760, 4320), fontList({u"Arial", u"Wingdings"}),
                                       slideList({slidePersist(2)})}));
  const uint32_t dir = s.add(persistDirectory(1, {doc, slideAt}));
  const uint32_t edit = s.add(userEdit(0, dir, 1));
  const LegacyDeck deck = readLegacyPpt(pptFile(s.data, currentUser(edit)));
  ASSERT_EQ(deck.drawings.size(), 1u);
  ASSERT_EQ(deck.drawings[0].shapes.size(), 1u);
  const LegacyParagraph& p = deck.drawings[0].shapes[0].paragraphs.at(0);
  EXPECT_EQ(p.bullet, "\u25A0");
  EXPECT_EQ(p.bulletFont, "");
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].text, "A\u2714");
  EXPECT_EQ(p.runs[0].font, "Arial");
}

// Shades by their focus: where the first colour stands, the back colour at the ends.
TEST(LegacyDrawing, ShadeStopsFollowTheFocus) {
  const std::vector<uint8_t> none;
  const ppt::Stream stream(none);
  const ppt::Properties defaults;
  const struct {
    int32_t focus;
    std::vector<std::pair<double, std::string>> stops;
  } cases[] = {
      {0, {{0, "#FF0000"}, {1, "#0000FF"}}},
      {100, {{0, "#0000FF"}, {1, "#FF0000"}}},
      {50, {{0, "#0000FF"}, {0.5, "#FF0000"}, {0.5, "#FF0000"}, {1, "#0000FF"}}},
      {-100, {{0, "#FF0000"}, {1, "#0000FF"}}},  // the colours swapped, then at the end
  };
  for (const auto& want : cases) {
    SCOPED_TRACE(want.focus);
    ppt::Properties props;
    props.values = {{0x180, 4},
                    {0x181, 0x0000FF},
                    {0x183, 0xFF0000},
                    {0x18C, static_cast<uint32_t>(want.focus)}};
    const auto paint = ppt::gradientOf(stream, props, defaults, ppt::kDefaultScheme);
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->kind, "linear");
    EXPECT_EQ(paint->angle, 90);  // no angle: top to bottom
    ASSERT_EQ(paint->stops.size(), want.stops.size());
    for (std::size_t i = 0; i < want.stops.size(); ++i) {
      EXPECT_NEAR(paint->stops[i].pos, want.stops[i].first, 1e-9);
      EXPECT_EQ(paint->stops[i].color, want.stops[i].second);
    }
  }
  ppt::Properties solid;
  solid.values = {{0x180, 0}};
  EXPECT_FALSE(ppt::gradientOf(stream, solid, defaults, ppt::kDefaultScheme));
}

TEST(LegacyDrawing, FilesWithoutDrawingsKeepTheTextView) {
  StreamBuilder s;
  const uint32_t slideA = s.add(slide({textChars(u"Only text")}));
  const uint32_t doc = s.add(document({documentAtom(5760, 4320), slideList({slidePersist(2)})}));
  const uint32_t dir = s.add(persistDirectory(1, {doc, slideA}));
  const uint32_t edit = s.add(userEdit(0, dir, 1));
  const LegacyDeck deck = readLegacyPpt(pptFile(s.data, currentUser(edit)));
  EXPECT_TRUE(deck.drawings.empty());
  const auto slides = legacySlideRecords(deck);
  ASSERT_EQ(slides[0].shapes.size(), 1u);
  EXPECT_EQ(slides[0].shapes[0].lines, std::vector<std::string>{"Only text"});
}

}  // namespace
}  // namespace orvane::slides

// The drawing layer of .ppt slides: shapes, fills, outlines, pictures, groups, texts with
// their formats, the master's background and decorations.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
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
  EXPECT_EQ(box.line, "#1F3864");
  EXPECT_NEAR(box.lineWidth, 0.1 * kCm, 400);
  EXPECT_EQ(textOf(box), "Blue box");
  EXPECT_EQ(box.paragraphs[0].runs[0].color, "#FFFFFF");
  EXPECT_EQ(box.paragraphs[0].runs[0].size, 1000);

  const LegacyShape& ellipse = d.shapes[1];
  EXPECT_EQ(ellipse.geometry, "ellipse");
  EXPECT_EQ(ellipse.fill, "#E03C31");
  EXPECT_FALSE(ellipse.line);
  EXPECT_EQ(d.shapes[2].geometry, "triangle");
  EXPECT_EQ(d.shapes[2].fill, "#FFC000");
  EXPECT_EQ(d.shapes[2].line, "#000000");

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

// A WordArt text: the geometry text as a complex property.
Bytes wordArtProperties(std::u16string_view text) {
  Bytes data;
  for (char16_t c : text) put16(data, c);
  put16(data, 0);
  Bytes body;
  put16(body, 0xC0 | 0x8000);
  put32(body, static_cast<uint32_t>(data.size()));
  put16(body, 0x181);
  put32(body, 0x00008000);  // green
  body.insert(body.end(), data.begin(), data.end());
  return record(0xF00B, body, 3, 2);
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
            shape({fsp(136, kHaveAnchorAndSpt), wordArtProperties(u"Art"),
                   clientAnchor(0, 0, 576, 288)}),
            shape({fsp(75, kHaveAnchorAndSpt), fopt({{0x4104, 1}}), clientAnchor(0, 0, 576, 576)}),
            shape({fsp(75, kHaveAnchorAndSpt), fopt({{0x4104, 2}}), clientAnchor(0, 0, 576, 576)}),
            shape({fsp(202, kHaveAnchorAndSpt), clientAnchor(0, 0, 1152, 576), styledText()})})}));
  const Bytes emf = record(0xF01A, Bytes(16 + 34 + 10, 0), 0, 0x3D4);
  const uint32_t doc = s.add(
      document({documentAtom(5760, 4320),
                container(1035, {container(0xF000, {container(0xF001, {fbse(0, emf), fbse(0)})})}),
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
  ASSERT_EQ(d.shapes.size(), 6u);   // the master's decoration, not its placeholder, first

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

  EXPECT_TRUE(d.shapes[3].notice);  // the metafile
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

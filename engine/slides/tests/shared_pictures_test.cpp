// Drawings that share their pictures: each distinct picture once per deck, named by its
// number in every drawing that shows it.
#include "slides/shared_pictures.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "deck_fixtures.h"
#include "slides/deck.h"
#include "slides/slide_renderer.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;
using testing::partText;
using testing::withParts;

// The numbers a drawing names its pictures by.
std::set<std::string> pictureNumbers(const std::string& svg) {
  static const std::regex kNumber("data-picture=\"([0-9]+)\"");
  std::set<std::string> out;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kNumber), end; it != end; ++it)
    out.insert((*it)[1]);
  return out;
}

TEST(SharedPictures, OnePictureOnTwoSlidesIsShelvedOnceAndNamedByBoth) {
  // Slide 1 becomes a copy of slide 2, which shows media/image1.png (a picture and a
  // video's poster); slide 3's background is media/image2.png.
  const auto original = deckFixture("lo-16x9.pptx");
  const auto deckBytes =
      withParts(original, {{"ppt/slides/slide1.xml", partText(original, "ppt/slides/slide2.xml")},
                           {"ppt/slides/_rels/slide1.xml.rels",
                            partText(original, "ppt/slides/_rels/slide2.xml.rels")}});
  OpenDeck deck(deckBytes);
  ASSERT_EQ(deck.size(), 3u);

  PictureShelf shelf;
  std::vector<std::string> shared;
  for (std::size_t i = 0; i < deck.size(); ++i) {
    const std::string standalone = renderSlide(deck.slide(i));
    shared.push_back(sharePictures(standalone, shelf));
    SCOPED_TRACE(i);
    EXPECT_NE(standalone.find("href=\"data:image/png;base64,"), std::string::npos);
    EXPECT_EQ(shared[i].find("data:"), std::string::npos);
    EXPECT_EQ(shared[i].find("href"), std::string::npos);
  }
  EXPECT_EQ(pictureNumbers(shared[0]), std::set<std::string>{"0"});
  EXPECT_EQ(pictureNumbers(shared[1]), std::set<std::string>{"0"});
  EXPECT_EQ(pictureNumbers(shared[2]), std::set<std::string>{"1"});
  // Everything but the pictures is drawn as before.
  const std::regex kSharedPicture(" data-picture=\"[0-9]+\"");
  const std::regex kInlinePicture(" href=\"data:image/[^\"]*\"");
  EXPECT_EQ(std::regex_replace(shared[1], kSharedPicture, ""),
            std::regex_replace(renderSlide(deck.slide(1)), kInlinePicture, ""));

  // Drawing a slide again names the same numbers; nothing new is shelved.
  EXPECT_EQ(sharePictures(renderSlide(deck.slide(0)), shelf), shared[0]);
  ASSERT_EQ(shelf.size(), 2u);

  const auto package = zip::Package::load(deckBytes);
  const auto first = shelf.picture(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->mimeType, "image/png");
  EXPECT_EQ(first->bytes, package.readBytes("ppt/media/image1.png"));
  EXPECT_EQ(shelf.picture(1)->bytes, package.readBytes("ppt/media/image2.png"));
  EXPECT_FALSE(shelf.picture(2));
}

TEST(SharedPictures, PicturesToldApartByContentAndTypedByTheirMediaType) {
  PictureShelf shelf;
  // Same length, same start and end: apart only in the middle, where a sample may miss.
  const std::string a =
      "data:image/png;base64," + std::string(4000, 'A') + "QUFB" + std::string(4000, 'A');
  const std::string b =
      "data:image/png;base64," + std::string(4000, 'A') + "QkJC" + std::string(4000, 'A');
  EXPECT_EQ(shelf.numberOf(a), 0u);
  EXPECT_EQ(shelf.numberOf(b), 1u);
  EXPECT_EQ(shelf.numberOf(std::string(a)), 0u);

  const struct {
    std::string uri, type;
  } types[] = {{"data:image/jpg;base64,QUJD", "image/jpeg"},
               {"data:image/jpeg;base64,QUJD", "image/jpeg"},
               {"data:image/gif;base64,QUJD", "image/gif"},
               {"data:image/webp;base64,QUJD", "image/webp"}};
  for (const auto& t : types) {
    const auto picture = shelf.picture(shelf.numberOf(t.uri));
    ASSERT_TRUE(picture) << t.uri;
    EXPECT_EQ(picture->mimeType, t.type);
    EXPECT_EQ(picture->bytes, (std::vector<uint8_t>{'A', 'B', 'C'}));
  }
}

}  // namespace
}  // namespace orvane::slides
